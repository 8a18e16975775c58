// The report printing frame in the running client: the real vaultkeeper with its database, the
// real driver library loaded from the program folder, the main window's overlay as the parent.
#include "FormWidgets.h"
#include "TestSupport.h"
#include "ClientFixture.h"
#include "ModalHelpers.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Error.h"
#include "Messages.h"
#include "PNGButton.h"
#include "TrPanel.h"
#include "Paths.h"
#include "cDM.h"
#include "fmMain.h"
#include "frPrintItem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

using folioman::test::formWidget;

using namespace folioman;
using namespace folioman::client;

namespace {

// The list frame's part: frees the print frame on WM_KILLFRAME.
class OwnerFrame : public QWidget
{
public:
    int kills = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Type(win::WM_KILLFRAME)) {
            ++kills;
            delete reinterpret_cast<QObject *>(static_cast<win::TMessageEvent *>(e)->wParam());
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

class TestPrintItem : public QObject
{
    Q_OBJECT

    test::ClientFixture m_fx;
    std::unique_ptr<TfmMain> m_main;
    OwnerFrame *m_owner = nullptr;
    data::TClientDataSet m_records;

    static void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError()));
    }

    int templateId(const QString &table, const QString &name)
    {
        data::DataPacket p;
        cDM->QueryData(QStringLiteral("SELECT row_id FROM dbfrtemplate WHERE tablename='%1' AND name='%2'")
                           .arg(table, name), p);
        return p.rows.isEmpty() ? 0 : p.rows.first().value(0).toInt();
    }

    QByteArray storedTemplate(int id)
    {
        data::DataPacket p;
        cDM->QueryData(QStringLiteral("SELECT frfcontent FROM dbfrtemplate WHERE row_id=%1").arg(id), p);
        return p.rows.isEmpty() ? QByteArray() : p.rows.first().value(0).toByteArray();
    }

    void loadRecords(int count)
    {
        exec(QStringLiteral("DELETE FROM utwsjh"));
        QStringList values;
        for (int i = 1; i <= count; ++i)
            values << QStringLiteral("('WS-2024-%1', '办发〔2024〕%2号', '办公室', '关于档案工作第%2项安排的通知', '2024-03-%3', %4, '永久', -1)")
                          .arg(i, 4, 10, QLatin1Char('0')).arg(i).arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(2 + i % 9);
        exec(QStringLiteral("INSERT INTO utwsjh (ArchiveNo, DocNo, Responser, MainTitle, CreateDate, PageNum, Retention, archiving) VALUES ")
             + values.join(QLatin1Char(',')));
        cDM->QueryData(QStringLiteral(" SELECT *  FROM utwsjh ORDER BY ArchiveNo"), m_records);
    }

    TfrPrintItem *openList(const QStringList &variables)
    {
        auto *frame = TfrPrintItem::CreateIn(m_owner, &m_records, formWidget<TOverlayPanel>(m_main, "Panel0"));
        frame->setGeometry(formWidget<TOverlayPanel>(m_main, "Panel0")->rect());
        frame->ShowReport(templateId(QStringLiteral("utwsjh"), QStringLiteral("文书档案目录")),
                          QStringLiteral("文书档案目录"), &variables);
        return frame;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}), 0);
        m_fx.start();
        cDM->DCOMCon.setActivationTimeout(120000);
        cDM->OpenConnection();
        QCOMPARE(cDM->Login(QStringLiteral("test"), QStringLiteral("admin"), QStringLiteral("908172")), 1);
        Globals().CorpName = QStringLiteral("某某市档案馆");
        m_main = std::make_unique<TfmMain>();
        m_main->resize(1100, 800);
        m_main->show();
        formWidget<TOverlayPanel>(m_main, "Panel0")->setGeometry(20, 60, 1000, 700);
        formWidget<TOverlayPanel>(m_main, "Panel0")->show();
        m_owner = new OwnerFrame;
        m_owner->setParent(m_main.get());
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_fx.stop();
    }

    void init() { m_fx.toasts.clear(); }

    void missingDriverGivesItsText()
    {
        const QString saved = ReportDriver::fileName;
        ReportDriver::fileName = QStringLiteral("no-such-reportkit.so");
        QString text;
        try {
            TfrPrintItem frame(m_owner, &m_records, formWidget<TOverlayPanel>(m_main, "Panel0"));
        } catch (const Error &e) {
            text = e.text();
        }
        ReportDriver::fileName = saved;
        QCOMPARE(text, QStringLiteral("Unable to Load reportkit.DLL"));
    }

    void installedTemplatesAreThere()
    {
        const QByteArray form = storedTemplate(137);
        QVERIFY(form.startsWith("<?xml"));
        QVERIFY(form.contains("调卷单"));
        for (const auto &[table, name] : {std::pair{"utwsjh", "文书档案目录"}, std::pair{"utwsjh", "文书档案登记表"},
                                          std::pair{"wsdj", "收发文登记簿"}, std::pair{"wsdj", "收发文登记表"}}) {
            const int id = templateId(QString::fromUtf8(table), QString::fromUtf8(name));
            QVERIFY2(id > 0, name);
            QVERIFY(storedTemplate(id).contains("<folioman-report"));
        }
    }

    void previewsPrintsAndCloses()
    {
        loadRecords(12);
        auto *frame = openList({QStringLiteral("ReportName='文书档案目录'")});
        QVERIFY2(frame->Form(), qPrintable(frame->lastError()));
        QCOMPARE(frame->Form()->objectName(), QStringLiteral("fmV"));
        QCOMPARE(frame->Form()->parentWidget(), frame);
        QCOMPARE(frame->Form()->geometry(), QRect(0, 55, frame->width(), frame->height() - 55));
        QVERIFY(formWidget<folioman::kit::TPNGButton>(frame, "PNGButton4")->isVisible()); // admin holds the report-design right
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty()) {
            formWidget<TOverlayPanel>(m_main, "Panel0")->raise();
            m_main->grab().save(QDir(shots).filePath(QStringLiteral("printitem-preview.png")));
        }

        // the frame follows its size
        frame->resize(900, 600);
        QCOMPARE(frame->Form()->geometry(), QRect(0, 55, 900, 545));
        // and so does its bar: 退出 50 pixels in from the right edge, 打印, 设置 and 设计 6 apart to
        // its left, the zoom button at the left
        const auto at = [frame](const char *name) {
            return formWidget<folioman::kit::TPNGButton>(frame, QString::fromLatin1(name))->geometry();
        };
        for (int i = 0; i < 4; ++i) {
            const char *names[] = {"PNGButton1", "PNGButton2", "PNGButton3", "PNGButton4"};
            QCOMPARE(at(names[i]), QRect(900 - 50 - 72 - i * 78, 3, 72, 34));
        }
        QCOMPARE(at("btScale"), QRect(20, 8, 28, 28));

        // 打印: no printer on this machine, the pages go to a PDF file
        const QString pdf = QDir(test::stateDir()).filePath(QStringLiteral("list.pdf"));
        whenModal("QFileDialog", [pdf](QDialog *d) {
            // typed as a user types it; accept() would wait for the folder's listing
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pdf);
            d->done(QDialog::Accepted);
        });
        frame->PNGButton2Click();
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("某某市档案馆文书档案目录")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("WS-2024-0001")));
        QVERIFY(text.contains(QStringLiteral("WS-2024-0012")));
        QVERIFY(text.contains(QStringLiteral("共 12 条")));

        // 退出: the preview asks the frame, the frame asks its owner, which frees it
        QPointer<TfrPrintItem> alive(frame);
        const int kills = m_owner->kills;
        frame->PNGButton1Click();
        QTRY_COMPARE(m_owner->kills, kills + 1);
        QVERIFY(alive.isNull());
    }

    void printCommandOfAListFrame()
    {
        loadRecords(4);
        QWidget overlay(m_main.get());
        overlay.setGeometry(20, 60, 900, 650);
        overlay.hide();
        TfrPrintItem::PrintRecords(m_owner, &m_records, &overlay, QStringLiteral("utwsjh"),
                                   QStringLiteral("文书档案目录"));
        // two templates: the chooser shows them and waits
        auto *chooser = m_main->overlayFrame();
        QVERIFY(m_main->overlayShown());
        QVERIFY(chooser);
        QVERIFY(QMetaObject::invokeMethod(chooser, "templateChosen", Q_ARG(int, 1)));
        QTRY_VERIFY(overlay.findChild<TfrPrintItem *>());
        auto *frame = overlay.findChild<TfrPrintItem *>();
        QCOMPARE(frame->TemplateName(), QStringLiteral("文书档案登记表"));
        QVERIFY2(frame->Form(), qPrintable(frame->lastError()));
        QVERIFY(overlay.isVisible());
        QVERIFY(!m_main->overlayShown());
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            m_main->grab().save(QDir(shots).filePath(QStringLiteral("printitem-sheet.png")));
    }

    void installedTemplatesPrintTheirRecords_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        const QString archive = QStringLiteral(" SELECT *  FROM utwsjh ORDER BY ArchiveNo");
        QTest::newRow("utwsjh list") << "utwsjh" << "文书档案目录" << archive
                                     << QStringList{"某某市档案馆文书档案目录", "WS-2024-0003", "办发〔2024〕3号", "共 3 条"};
        QTest::newRow("utwsjh sheet") << "utwsjh" << "文书档案登记表" << archive
                                      << QStringList{"文书档案登记表", "WS-2024-0001", "关于档案工作第2项安排的通知", "保管期限"};
        const QString reg = QStringLiteral(" SELECT *  FROM wsdj ORDER BY row_id");
        QTest::newRow("wsdj list") << "wsdj" << "收发文登记簿" << reg
                                   << QStringList{"某某市档案馆收发文登记簿", "市政府办公室", "共 2 条"};
        QTest::newRow("wsdj sheet") << "wsdj" << "收发文登记表" << reg
                                    << QStringList{"收发文登记表", "来文单位", "市政府办公室"};
        QTest::newRow("retrieval form") << "利用查询" << "调卷单"
                                        << QStringLiteral(" SELECT ArchiveNo, typicalfield, tablename FROM dbusingdetail ORDER BY row_id")
                                        << QStringList{"某某市档案馆调卷单", "WS-2024-0002", "调卷人", "共 2 件"};
    }
    void installedTemplatesPrintTheirRecords()
    {
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        loadRecords(3);
        exec(QStringLiteral("DELETE FROM wsdj"));
        exec(QStringLiteral("INSERT INTO wsdj (MainTitle, DocNo, FileUnit, CreateDate, Quantity, Security) VALUES "
                            "('关于报送年度档案工作总结的通知', '市办〔2024〕8号', '市政府办公室', '2024-05-06', 2, '内部'),"
                            "('转发档案安全检查方案', '市档〔2024〕2号', '市档案局', '2024-06-11', 1, '公开')"));
        exec(QStringLiteral("DELETE FROM dbusingdetail"));
        exec(QStringLiteral("INSERT INTO dbusingdetail (tablename, srowid, ArchiveNo, typicalfield, accid) VALUES "
                            "('utwsjh', 1, 'WS-2024-0001', 'WS-2024-0001|关于档案工作第1项安排的通知', 'admin'),"
                            "('utwsjh', 2, 'WS-2024-0002', 'WS-2024-0002|关于档案工作第2项安排的通知', 'admin')"));
        data::TClientDataSet rows;
        cDM->QueryData(source, rows);
        auto *frame = TfrPrintItem::CreateIn(m_owner, &rows, formWidget<TOverlayPanel>(m_main, "Panel0"));
        frame->setGeometry(formWidget<TOverlayPanel>(m_main, "Panel0")->rect());
        const QStringList vars{QStringLiteral("ReportName='%1'").arg(name)};
        frame->ShowReport(templateId(table, name), name, &vars);
        QVERIFY2(frame->Form(), qPrintable(frame->lastError()));
        const QString pdf = QDir(test::stateDir()).filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        whenModal("QFileDialog", [pdf](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pdf);
            d->done(QDialog::Accepted);
        });
        frame->PNGButton2Click();
        const QString text = pdfText(pdf);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in: ") + text.left(600)));
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            QFile::copy(pdf, QDir(shots).filePath(QFileInfo(pdf).fileName()));
        delete frame;
    }

    void designerStoresOnlyKeptChanges()
    {
        loadRecords(3);
        const int id = templateId(QStringLiteral("utwsjh"), QStringLiteral("文书档案目录"));
        const QByteArray before = storedTemplate(id);
        auto *frame = openList({QStringLiteral("ReportName='复查目录'")});
        QVERIFY(frame->Form());

        // discarded: nothing is stored
        whenModal("ReportDesigner", [](QDialog *d) {
            d->findChild<QToolButton *>(QStringLiteral("addBand"))->click();
            d->reject();
        });
        frame->PNGButton4Click();
        QCOMPARE(storedTemplate(id), before);

        // kept: the row holds what the designer handed back, and the preview shows it
        QString caption;
        whenModal("ReportDesigner", [&](QDialog *d) {
            caption = d->windowTitle();
            d->findChild<QToolButton *>(QStringLiteral("addBand"))->click();
            d->findChild<QToolButton *>(QStringLiteral("close"))->click();
        });
        frame->PNGButton4Click();
        QVERIFY(caption.contains(QStringLiteral("文书档案目录")));
        const QByteArray after = storedTemplate(id);
        QVERIFY(after != before);
        QCOMPARE(after, frame->templateBytes());
        QVERIFY(frame->Form());
        QVERIFY(frame->lastError().isEmpty());
        // shown again with the caller's variables
        const QString pdf = QDir(test::stateDir()).filePath(QStringLiteral("redesigned.pdf"));
        whenModal("QFileDialog", [pdf](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pdf);
            d->done(QDialog::Accepted);
        });
        frame->PNGButton2Click();
        QVERIFY(pdfText(pdf).contains(QStringLiteral("某某市档案馆复查目录")));

        // put the installed template back for the other cases
        data::TClientDataSet row;
        cDM->QueryData(QStringLiteral("SELECT row_id, frfcontent FROM dbfrtemplate WHERE row_id=%1").arg(id), row);
        row.edit();
        row.fieldByName(QStringLiteral("frfcontent"))->setValue(before);
        row.post();
        cDM->ApplyDelta(QStringLiteral("dbfrtemplate"), row.delta(), QStringLiteral("row_id"));
        delete frame;
    }

    void cancelledSettingsStoreNothing()
    {
        loadRecords(2);
        const int id = templateId(QStringLiteral("utwsjh"), QStringLiteral("文书档案目录"));
        const QByteArray before = storedTemplate(id);
        auto *frame = openList({});
        QWidget *form = frame->Form();
        QVERIFY(form);
        whenModal("PageSettingsDialog", [](QDialog *d) { d->reject(); });
        frame->PNGButton3Click();
        QCOMPARE(storedTemplate(id), before);
        QCOMPARE(frame->templateBytes(), before);
        delete frame;
    }

    void brokenTemplateKeepsItAndLetsTheUserLeave()
    {
        loadRecords(1);
        exec(QStringLiteral("INSERT INTO dbfrtemplate (tablename, name, description, frfcontent, forder) "
                            "VALUES ('utwsjh-test', '坏模板', '', '<folioman-report version=\"1\"><broken', 9)"));
        const int id = templateId(QStringLiteral("utwsjh-test"), QStringLiteral("坏模板"));
        auto *frame = TfrPrintItem::CreateIn(m_owner, &m_records, formWidget<TOverlayPanel>(m_main, "Panel0"));
        frame->ShowReport(id, QStringLiteral("坏模板"));
        QCOMPARE(frame->Form(), nullptr);
        QCOMPARE(frame->lastError(), QStringLiteral("模板无法正常加载!"));
        QVERIFY(!m_fx.toasts.isEmpty());
        QCOMPARE(m_fx.toasts.last(), qMakePair(QStringLiteral("模板无法正常加载!"), 2500));
        QVERIFY(frame->templateBytes().startsWith("<folioman-report")); // kept for 设置 and 设计
        QVERIFY(!formWidget<folioman::kit::TTrPanel>(m_main, "Panel3")->isVisible());
        QPointer<TfrPrintItem> alive(frame);
        const int kills = m_owner->kills;
        frame->PNGButton1Click();
        QTRY_COMPARE(m_owner->kills, kills + 1);
        QVERIFY(alive.isNull());
    }

    void progressOnlyAbove160Records_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("shown");
        QTest::newRow("160") << 160 << false;
        QTest::newRow("161") << 161 << true;
    }
    void progressOnlyAbove160Records()
    {
        QFETCH(int, records);
        QFETCH(bool, shown);
        loadRecords(records);
        formWidget<QProgressBar>(m_main, "ProgressBar1")->setValue(0);
        bool seen = false;
        QMetaObject::Connection c = connect(formWidget<QProgressBar>(m_main, "ProgressBar1"), &QProgressBar::valueChanged, this,
                                            [&](int) { seen = true; });
        auto *frame = openList({QStringLiteral("ReportName='文书档案目录'")});
        disconnect(c);
        QVERIFY(frame->Form());
        QCOMPARE(seen, shown);
        QVERIFY(!formWidget<folioman::kit::TTrPanel>(m_main, "Panel3")->isVisible()); // hidden again on the way out
        delete frame;
    }
};

QTEST_MAIN(TestPrintItem)
#include "tst_printitem.moc"
