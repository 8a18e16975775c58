// The driver's exports: preview forms, sorting and overlay printing in prepared pages, progress,
// page settings, the designer, and the library as the client loads it.
#include "TestSupport.h"

#include "ClassObject.h"
#include "Dialogs.h"
#include "Messages.h"
#include "PacketCodec.h"
#include "RecordListFixture.h"
#include "ReportKit.h"
#include "ReportPreview.h"
#include "ReportDesigner.h"
#include "fmV.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLibrary>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QTest>

using namespace folioman;
using namespace folioman::reportkit;

namespace {

struct Streams
{
    QBuffer templ, data;
    Streams(const report::Report &r, int rows)
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, rows);
        templ.setData(report::toXml(r));
        data.setData(data::packetToBytes(ds.data()));
        templ.open(QIODevice::ReadWrite);
        data.open(QIODevice::ReadWrite);
    }
};

// The archive numbers of the data band in prepared order.
QStringList printedArchiveNos(TfmV *v)
{
    QStringList out;
    for (const auto &page : v->frPreview1->pages())
        for (const auto &item : page.items)
            if (item.text.startsWith(QLatin1String("A-")))
                out << item.text;
    return out;
}

QList<int> g_progress;
void recordProgress(int n) { g_progress << n; }

// Posts land in the event loop; counts the WM_KILLFRP a widget receives.
class KillCounter : public QWidget
{
public:
    int kills = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Type(win::WM_KILLFRP)) {
            ++kills;
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

class TestReportKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { win::dialogs::clear(); }

    void sortFieldsSortDescending_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("first");
        QTest::newRow("quoted ArchiveNo") << true << "'ArchiveNo'" << "A-00005";
        QTest::newRow("double quotes inside single") << true << "'\"ArchiveNo\"'" << "A-00005";
        QTest::newRow("empty") << true << "" << "A-00001";
        QTest::newRow("only quotes") << true << "''" << "A-00001";
        QTest::newRow("no variable") << false << "" << "A-00001";
    }
    void sortFieldsSortDescending()
    {
        QFETCH(bool, declared);
        QFETCH(QString, value);
        QFETCH(QString, first);
        report::Report r = test::recordListTemplate();
        if (declared)
            r.setVariable(QStringLiteral("排序字段"), value);
        Streams s(r, 5);
        QWidget parent;
        QWidget *form = nullptr;
        QString error;
        QVERIFY(ViewFRP(&s.templ, &s.data, &parent, &form, 0, 55, 600, 500, nullptr, nullptr, &error));
        QCOMPARE(error, QString());
        const QStringList nos = printedArchiveNos(previewForm(form));
        QCOMPARE(nos.size(), 5);
        QCOMPARE(nos.first(), first);
        QCOMPARE(form->objectName(), QStringLiteral("fmV"));
        QCOMPARE(form->geometry(), QRect(0, 55, 600, 445));
    }

    void overlayPrinting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes and a blank") << "是 " << true;
        QTest::newRow("other value") << "否" << false;
        QTest::newRow("absent") << QString() << false;
    }
    void overlayPrinting()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        report::Report r = test::recordListTemplate();
        if (!value.isNull())
            r.setVariable(QStringLiteral("不打印表线"), value);
        auto &header = r.pages[0].bands[0];
        header.views[1].tag = QStringLiteral("99"); // the printed caption 档号
        header.views[2].tag = QStringLiteral("98"); // 题名 keeps its text, loses its frame
        Streams s(r, 3);
        QWidget parent;
        QWidget *form = nullptr;
        QVERIFY(ViewFRP(&s.templ, &s.data, &parent, &form, 0, 0, 400, 400, nullptr, nullptr, nullptr));
        bool caption99 = false;
        int frame98 = -1;
        for (const auto &item : previewForm(form)->frPreview1->pages().first().items) {
            caption99 = caption99 || item.text == QStringLiteral("档号");
            if (item.text == QStringLiteral("题名"))
                frame98 = item.frame.lines;
        }
        QCOMPARE(caption99, !on);
        QCOMPARE(frame98 == 0, on);
    }

    void killGoesToTheFormsOwnParent()
    {
        Streams s(test::recordListTemplate(), 2);
        KillCounter first, second;
        QWidget *f1 = nullptr, *f2 = nullptr;
        QVERIFY(ViewFRP(&s.templ, &s.data, &first, &f1, 0, 0, 300, 300, nullptr, nullptr, nullptr));
        QVERIFY(ViewFRP(&s.templ, &s.data, &second, &f2, 0, 0, 300, 300, nullptr, nullptr, nullptr));
        win::PostMessage(f1, win::WM_KILLFRP);
        QTRY_COMPARE(first.kills, 1);
        QCoreApplication::processEvents();
        QCOMPARE(second.kills, 0);
        // a second ViewFRP reuses the form
        QWidget *again = f1;
        QVERIFY(ViewFRP(&s.templ, &s.data, &first, &again, 0, 0, 300, 300, nullptr, nullptr, nullptr));
        QCOMPARE(again, f1);
    }

    void progressCountsAndPercentages()
    {
        report::Report r = test::recordListTemplate();
        r.twoPass = false;
        Streams one(r, 20);
        QWidget parent;
        QWidget *form = nullptr;
        g_progress.clear();
        QVERIFY(ViewFRP(&one.templ, &one.data, &parent, &form, 0, 0, 300, 300, recordProgress, nullptr, nullptr));
        QVERIFY(!g_progress.isEmpty());
        QCOMPARE(g_progress.last(), 20); // raw counts

        Streams two(test::recordListTemplate(), 20);
        QWidget parent2;
        QWidget *form2 = nullptr;
        g_progress.clear();
        QVERIFY(ViewFRP(&two.templ, &two.data, &parent2, &form2, 0, 0, 300, 300, recordProgress, nullptr, nullptr));
        QVERIFY(!g_progress.isEmpty());
        QCOMPARE(g_progress.last(), 100);
        for (int p : g_progress)
            QVERIFY(p >= 0 && p <= 100);
        // a smaller run on the same form measures its own first pass
        Streams small(test::recordListTemplate(), 4);
        g_progress.clear();
        QVERIFY(ViewFRP(&small.templ, &small.data, &parent2, &form2, 0, 0, 300, 300, recordProgress, nullptr, nullptr));
        QCOMPARE(g_progress.last(), 100);
    }

    void variablesReachTheReport()
    {
        Streams s(test::recordListTemplate(), 1);
        QWidget parent;
        QWidget *form = nullptr;
        const QStringList vars{QStringLiteral("ReportName='卷内目录'"), QStringLiteral("corpname='某局'")};
        QVERIFY(ViewFRP(&s.templ, &s.data, &parent, &form, 0, 0, 300, 300, nullptr, &vars, nullptr));
        QCOMPARE(previewForm(form)->frPreview1->pages().first().items.first().text, QStringLiteral("某局 卷内目录"));
    }

    void failureComesBackAsText()
    {
        QBuffer templ, data;
        templ.setData("<folioman-report version=\"1\"><broken");
        templ.open(QIODevice::ReadWrite);
        data.open(QIODevice::ReadWrite);
        QWidget parent;
        QWidget *form = nullptr;
        QString error;
        QCOMPARE(ViewFRP(&templ, &data, &parent, &form, 0, 0, 10, 10, nullptr, nullptr, &error), nullptr);
        QVERIFY(!error.isEmpty());
        QCOMPARE(form, nullptr);
        QVERIFY(parent.findChildren<TfmV *>().isEmpty());
    }

    void pageSettingsUnits()
    {
        report::Report r = test::recordListTemplate();
        QBuffer templ;
        templ.setData(report::toXml(r));
        templ.open(QIODevice::ReadWrite);
        win::dialogs::setNextDialogAction([](QDialog &d) {
            auto *size = d.findChild<QComboBox *>(QStringLiteral("ComB1"));
            size->setCurrentIndex(size->findData(report::kPaperCustom));
            d.findChild<QLineEdit *>(QStringLiteral("E1"))->setText(QStringLiteral("210.5"));
            d.findChild<QLineEdit *>(QStringLiteral("E2"))->setText(QStringLiteral("297"));
            d.findChild<QLineEdit *>(QStringLiteral("E3"))->setText(QStringLiteral("10"));
            d.findChild<QLineEdit *>(QStringLiteral("E4"))->setText(QStringLiteral("10,0"));
            return int(QDialog::Accepted);
        });
        QString error;
        QVERIFY(setPgSize(&templ, &error));
        const report::Report back = report::fromXml(templ.data());
        QCOMPARE(back.pages[0].marginLeft, 36);
        QCOMPARE(back.pages[0].marginTop, 36);
        QCOMPARE(back.pages[0].width, 2105);
        QCOMPARE(back.pages[0].height, 2970);
        QCOMPARE(templ.data(), report::toXml(back));

        const QByteArray before = templ.data();
        win::dialogs::setNextDialogAction([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("E3"))->setText(QStringLiteral("50"));
            return int(QDialog::Rejected);
        });
        QVERIFY(!setPgSize(&templ, &error));
        QCOMPARE(templ.data(), before);
    }

    void designerKeepsOrDiscards()
    {
        Streams s(test::recordListTemplate(), 2);
        const QString caption = QStringLiteral("案卷目录");
        win::dialogs::setNextDialogAction([](QDialog &d) {
            auto &designer = static_cast<report::ReportDesigner &>(d);
            designer.select(0, -1);
            designer.addBand(report::BandType::ReportTitle);
            return int(QDialog::Rejected);
        });
        QString error;
        QCOMPARE(DesgnFRP(&s.templ, &s.data, nullptr, &caption, &error), nullptr);
        QCOMPARE(error, QString());

        QString title;
        win::dialogs::setNextDialogAction([&](QDialog &d) {
            title = d.windowTitle();
            static_cast<report::ReportDesigner &>(d).addBand(report::BandType::ReportTitle);
            return int(QDialog::Accepted);
        });
        std::unique_ptr<QBuffer> out(DesgnFRP(&s.templ, &s.data, nullptr, &caption, &error));
        QVERIFY(out);
        QVERIFY(title.contains(caption));
        QCOMPARE(out->pos(), out->size());
        const report::Report edited = report::fromXml(out->data());
        QVERIFY(edited.pages[0].band(report::BandType::ReportTitle));
    }

    void showKeepsThePacketOrderAtPageWidth()
    {
        report::Report r = test::recordListTemplate();
        r.setVariable(QStringLiteral("排序字段"), QStringLiteral("'ArchiveNo'"));
        Streams s(r, 4);
        QWidget parent;
        parent.resize(640, 480);
        QWidget *form = nullptr;
        g_progress.clear();
        QVERIFY(ShowFRP(&s.templ, &s.data, &parent, &form, recordProgress, nullptr, nullptr));
        QCOMPARE(form->geometry(), parent.rect());
        QCOMPARE(printedArchiveNos(previewForm(form)).first(), QStringLiteral("A-00001"));
        QCOMPARE(previewForm(form)->frPreview1->zoomMode(), report::ReportPreview::ZoomMode::PageWidth);
        QVERIFY(!g_progress.isEmpty());
        QVERIFY(!previewForm(form)->ProgressProc); // cleared at the end
    }

    void printWithoutPreviewNeedsAPrinter()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer; printing without a dialog would print on it");
        Streams s(test::recordListTemplate(), 2);
        QString error;
        QCOMPARE(PrintFRP2(&s.templ, &s.data, nullptr, &error), 0);
        QCOMPARE(error, QStringLiteral("没有安装打印机"));
    }

    void getVariableReadsTheDictionary()
    {
        report::Report r = test::recordListTemplate();
        Streams s(r, 0);
        QVariant value = 5;
        const QString name = QStringLiteral("ReportName"), none = QStringLiteral("nosuch");
        getVariable(&s.templ, &name, &value, nullptr);
        QCOMPARE(value.toString(), QStringLiteral("'案卷目录'"));
        getVariable(&s.templ, &none, &value, nullptr);
        QCOMPARE(value.toString(), QString());
    }

    void theLibraryAsTheClientLoadsIt()
    {
        std::unique_ptr<QLibrary> lib = com::loadProgramLibrary(QStringLiteral("reportkit.so"));
        for (const char *name : {"ViewFRP", "DesgnFRP", "PrintFRP", "PrintFRP2", "ShowFRP", "NextFRP", "PrevFRP",
                                 "SetBounds", "ZoomFRP", "setPgSize", "getVariable"})
            QVERIFY2(lib->resolve(name), name);
        auto view = reinterpret_cast<ViewFRPProc>(lib->resolve("ViewFRP"));
        auto bounds = reinterpret_cast<SetBoundsProc>(lib->resolve("SetBounds"));
        Streams s(test::recordListTemplate(), 3);
        QWidget parent;
        QWidget *form = nullptr;
        QString error;
        QVERIFY(view(&s.templ, &s.data, &parent, &form, 0, 55, 500, 400, nullptr, nullptr, &error));
        QCOMPARE(form->parentWidget(), &parent);
        QCOMPARE(form->objectName(), QStringLiteral("fmV"));
        bounds(form, 0, 55, 700, 600);
        QCOMPARE(form->geometry(), QRect(0, 55, 700, 545));
        // an expression the engine cannot evaluate comes back as text, not as an exception
        report::Report bad = test::recordListTemplate();
        bad.pages[0].bands[0].views[0].text = QStringLiteral("[NoSuchFunction(1)]");
        Streams b(bad, 1);
        QCOMPARE(view(&b.templ, &b.data, &parent, &form, 0, 0, 10, 10, nullptr, nullptr, &error), nullptr);
        QVERIFY(!error.isEmpty());
    }

private:
    static TfmV *previewForm(QWidget *w) { return qobject_cast<TfmV *>(w); }
};

QTEST_MAIN(TestReportKit)
#include "tst_reportkit.moc"
