// The detail view of found records in the main window against the real vaultkeeper: the
// fields and attachments of the record at the given position, stepping through the result,
// closing, and 收藏 with each of its outcomes.
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBEdit.h"
#include "DBcomboBoxEx.h"
#include "DataPacket.h"
#include "Messages.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "SqlText.h"
#include "TableDesc.h"
#include "TestSupport.h"
#include "cDM.h"
#include "FormWidgets.h"
#include "fmMain.h"
#include "frShowAttach.h"
#include "frShowDetail.h"
#include "AttachStore.h"
#include "FormWidgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::test::RecordCategory;
using folioman::test::formWidget;

namespace {

// The search frame's part: it frees the view when the view asks.
class SearchHost : public QWidget
{
public:
    using QWidget::QWidget;
    QList<QObject *> closed;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == folioman::win::WM_KILLFRAME) {
            auto *frame = reinterpret_cast<QObject *>(static_cast<folioman::win::TMessageEvent *>(e)->wParam());
            closed << frame;
            delete frame;
            return true;
        }
        return QWidget::event(e);
    }
};

// The names the attachment list of a view shows.
QStringList attachmentsShown(TfrShowDetail *view)
{
    QStringList out;
    auto *list = folioman::test::formWidget<QListWidget>(view->AttachmentFrame(), QStringLiteral("ListBox1"));
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void attach(const QString &table, int rowId, const QString &name)
{
    const QString folder = RecordFolder(table, rowId);
    QDir().mkpath(folder);
    QFile f(folder + name);
    if (f.open(QIODevice::WriteOnly))
        f.write("scan");
}

const QString NotAvailable = QStringLiteral("该档案实体借出或未入库\r\r条目不可利用状态,收藏失败!");
constexpr int CollectRight = 7;

} // namespace

class TestShowDetail : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    RecordCategory m_cat;
    TUserRec m_admin;
    std::unique_ptr<TfmMain> m_main;
    TTableDesc m_level;
    folioman::data::TClientDataSet m_found; // the search result

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }
    int count(const QString &sql)
    {
        folioman::data::DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.value(0).value(0).toInt();
    }
    QString table() const { return m_cat.tables.first(); }
    // The position of the record with this archive number in the result.
    int positionOf(const QString &archiveNo)
    {
        m_found.locate(QStringLiteral("ArchiveNo"), QVariantList{archiveNo});
        return m_found.recNo() - 1;
    }
    int basketRows(int rowId)
    {
        return count("SELECT COUNT(*) FROM dbusingdetail WHERE tablename=" + QuotedSql(table())
                     + " AND srowid=" + QString::number(rowId) + " AND accid=" + QuotedSql(m_admin.account));
    }
    static TDBEdit *editorOf(QWidget *form, const QString &field)
    {
        for (TDBEdit *e : form->findChildren<TDBEdit *>())
            if (e->DataField().compare(field, Qt::CaseInsensitive) == 0)
                return e;
        return nullptr;
    }
    QString field(const char *name) { return m_found.fieldByName(QString::fromLatin1(name))->asString(); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(folioman::win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}), 0);
        m_fx.start();
        cDM->DCOMCon.setActivationTimeout(120000);
        cDM->OpenConnection();
        QCOMPARE(cDM->Login(QStringLiteral("tst-showdetail"), QStringLiteral("admin"), QStringLiteral("908172")), 1);
        m_admin = Globals().CurrentUser;
        QVERIFY(m_admin.hasRight(CollectRight));
        m_cat = folioman::test::CreateRecordCategory(2, QStringLiteral("测试条目详情"), 20);
        exec("UPDATE " + table() + " SET EntityStatus=0");
        const TableChain chain = WalkChain(table(), true);
        m_level = *chain.front();
        cDM->QueryData("SELECT * FROM " + table() + " ORDER BY ArchiveNo", m_found);
        QVERIFY(m_found.recordCount() > 10);
        m_main = folioman::test::ShowMainWindow(1200, 800);
        QVERIFY(m_main);
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_fx.stop();
    }

    void init()
    {
        Globals().CurrentUser = m_admin;
        Globals().RefreshPending = false;
        m_fx.toasts.clear();
    }

    void showsAndSteps()
    {
        SearchHost host(formWidget<QWidget>(m_main, "Panel1"));
        host.setGeometry(formWidget<QWidget>(m_main, "Panel1")->rect());
        host.show();
        const int third = positionOf("A-0003");
        attach(table(), m_found.fieldByName("row_id")->asInteger(), QStringLiteral("卷皮.pdf"));
        m_found.next();
        attach(table(), m_found.fieldByName("row_id")->asInteger(), QStringLiteral("目录, 第1页.jpg"));
        attach(table(), m_found.fieldByName("row_id")->asInteger(), QStringLiteral("备考表.doc"));
        m_found.first();
        TfrShowDetail *view = TfrShowDetail::CreateIn(&host, &host, &m_level, &m_found, third);
        QVERIFY(view->isVisible());
        QCOMPARE(m_found.recNo(), third + 1);
        QCOMPARE(view->RowId(), m_found.fieldByName("row_id")->asInteger());
        QCOMPARE(formWidget<QLabel>(view, "Label0")->text(), QStringLiteral("案卷"));
        QVERIFY(formWidget<TPNGButton>(view, "btSubmit")->isVisibleTo(view)); // the level may be used
        QCOMPARE(formWidget<TPNGButton>(view, "btSubmit")->caption(), QStringLiteral("收藏"));
        QVERIFY(formWidget(view, "Box1")->isVisibleTo(view));
        QCOMPARE(formWidget<TPNGButton>(view, "btClose")->geometry().topRight(), QPoint(view->width() - 2, -2));
        QCOMPARE(formWidget(view, "Box2")->width(), 258);
        QCOMPARE(formWidget(view, "Box2")->geometry().right(), view->width() - 1);

        // every field in a plain edit that only shows
        TDBEdit *title = editorOf(view, "MainTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("2018年度合同第3号"));
        QVERIFY(view->findChildren<TDBcomboBoxEx *>().isEmpty());
        QVERIFY(editorOf(view, "Retention")); // a pick list in the entry forms
        for (TDBEdit *e : view->findChildren<TDBEdit *>())
            QVERIFY2(e->isReadOnly(), qPrintable(e->DataField()));
        // the buttons stand 20 pixels below the last editor
        int bottom = 0;
        for (TDBEdit *e : view->findChildren<TDBEdit *>())
            bottom = std::max(bottom, e->geometry().bottom() + 1);
        QCOMPARE(formWidget<TPNGButton>(view, "btSubmit")->y(), bottom + 20);
        // the record's attachments, with download
        QVERIFY(view->AttachmentFrame());
        QCOMPARE(view->AttachmentFrame()->parentWidget(), formWidget(view, "Box2"));
        QCOMPARE(view->AttachmentFrame()->RowId, view->RowId());
        QCOMPARE(attachmentsShown(view), QStringList{"卷皮.pdf"});
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            m_main->grab().save(QDir(shots).filePath(QStringLiteral("record-detail.png")));

        clickAt(formWidget<TPNGButton>(view, "PNGButton1"), formWidget<TPNGButton>(view, "PNGButton1")->rect().center());
        QCOMPARE(field("ArchiveNo"), QStringLiteral("A-0004"));
        QCOMPARE(view->RowId(), m_found.fieldByName("row_id")->asInteger());
        QCOMPARE(title->text(), QStringLiteral("2019年度通知第4号"));
        QCOMPARE(view->AttachmentFrame()->RowId, view->RowId()); // the files follow the record
        QCOMPARE(attachmentsShown(view), (QStringList{"备考表.doc", "目录, 第1页.jpg"}));
        view->PNGButton2Click();
        view->PNGButton2Click();
        QCOMPARE(field("ArchiveNo"), QStringLiteral("A-0002"));
        QCOMPARE(view->RowId(), m_found.fieldByName("row_id")->asInteger());
        QCOMPARE(title->text(), QStringLiteral("2017年度通知第2号"));
        QVERIFY(attachmentsShown(view).isEmpty());
        QCOMPARE(m_found.changeCount(), 0); // nothing was edited through the view

        // 返回 and 关闭 ask the host to free the view
        QPointer<TfrShowDetail> alive(view);
        clickAt(formWidget<TPNGButton>(view, "btBack"), formWidget<TPNGButton>(view, "btBack")->rect().center());
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(host.closed.size(), 1);
    }

    void keepsTheCurrentRecordWithoutPosition()
    {
        QWidget host;
        m_found.setRecNo(5);
        const int id = m_found.fieldByName("row_id")->asInteger();
        std::unique_ptr<TfrShowDetail> view(TfrShowDetail::CreateIn(&host, &host, &m_level, &m_found));
        QCOMPARE(m_found.recNo(), 5);
        QCOMPARE(view->RowId(), id);
    }

    void noCollectWhereTheLevelIsNotUsed()
    {
        QWidget host;
        TTableDesc level = m_level;
        level.canusing = false;
        std::unique_ptr<TfrShowDetail> view(TfrShowDetail::CreateIn(&host, &host, &level, &m_found, 0));
        QVERIFY(!formWidget<TPNGButton>(view, "btSubmit")->isVisibleTo(view.get()));
    }

    void collect_data()
    {
        QTest::addColumn<QString>("archiveNo");
        QTest::addColumn<int>("entityStatus");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("typical");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("rows");
        QTest::newRow("in the storeroom") << "A-0005" << 0 << true << "ArchiveNo,MainTitle" << "条目已收入收藏" << 2500 << 1;
        QTest::newRow("lent") << "A-0006" << 1 << true << "ArchiveNo,MainTitle" << NotAvailable << 2500 << 0;
        QTest::newRow("not yet stored") << "A-0007" << -1 << true << "ArchiveNo,MainTitle" << NotAvailable << 2500 << 0;
        QTest::newRow("without the right") << "A-0009" << 0 << false << "ArchiveNo,MainTitle" << "你无此权限!" << 2500 << 0;
        QTest::newRow("no typical fields") << "A-0010" << 0 << true << "" << "条目已收入收藏" << 2500 << 1;
    }

    void collect()
    {
        QFETCH(QString, archiveNo);
        QFETCH(int, entityStatus);
        QFETCH(bool, right);
        QFETCH(QString, typical);
        QFETCH(QString, toast);
        QFETCH(int, time);
        QFETCH(int, rows);
        exec("UPDATE " + table() + " SET EntityStatus=" + QString::number(entityStatus) + " WHERE ArchiveNo=" + QuotedSql(archiveNo));
        if (!right)
            Globals().CurrentUser.user_able &= ~(1 << CollectRight);
        TTableDesc level = m_level;
        level.typicalfield = typical;
        QWidget host;
        std::unique_ptr<TfrShowDetail> view(TfrShowDetail::CreateIn(&host, &host, &level, &m_found, positionOf(archiveNo)));
        view->btSubmitClick();
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{toast, time}}));
        QCOMPARE(basketRows(view->RowId()), rows);
        QCOMPARE(Globals().RefreshPending, rows > 0); // the basket counters follow
        if (rows > 0 && typical.isEmpty())
            QCOMPARE(count("SELECT COUNT(*) FROM dbusingdetail WHERE typicalfield='' AND srowid=" + QString::number(view->RowId())), 1);
    }

    // One view, several collects: each starts with a fresh error number, so a refused
    // statement does not make the next outcome look like one, and only "no row, no error" is
    // the not-available text.
    void collectOutcomesInTurn()
    {
        QWidget host;
        TTableDesc level = m_level;
        level.typicalfield = QStringLiteral("ArchiveNo,NoSuchField");
        exec("UPDATE " + table() + " SET EntityStatus=1 WHERE ArchiveNo='A-0012'");
        std::unique_ptr<TfrShowDetail> view(TfrShowDetail::CreateIn(&host, &host, &level, &m_found, positionOf("A-0011")));
        view->btSubmitClick(); // the server refuses the unknown column and says so
        QCOMPARE(m_fx.toasts.size(), 1);
        QVERIFY2(m_fx.toasts.first().first.contains(QStringLiteral("NoSuchField")), qPrintable(m_fx.toasts.first().first));
        QCOMPARE(m_fx.toasts.first().first, cDM->LastError());
        QCOMPARE(basketRows(view->RowId()), 0);

        level.typicalfield = QStringLiteral("ArchiveNo,MainTitle");
        view->PNGButton1Click(); // A-0012, lent
        view->btSubmitClick();
        QCOMPARE(m_fx.toasts.value(1), qMakePair(NotAvailable, 2500));
        view->PNGButton2Click(); // back to A-0011
        view->btSubmitClick();
        QCOMPARE(m_fx.toasts.value(2), qMakePair(QStringLiteral("条目已收入收藏"), 2500));
        view->btSubmitClick();
        QCOMPARE(m_fx.toasts.value(3), qMakePair(QStringLiteral("该条目已收藏了！"), 500));
        QCOMPARE(basketRows(view->RowId()), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM dbusingdetail WHERE srowid=" + QString::number(view->RowId())
                       + " AND typicalfield='A-0011|2016年度合同第11号'"),
                 1);
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    QApplication app(argc, argv);
    TestShowDetail tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_showdetail.moc"
