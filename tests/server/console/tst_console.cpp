// The console frames inside a plain window standing in for the server program's window: a
// host with the real embedded database, a tab strip and an overlay that answers confirmations.
#include "ButtonEdit.h"
#include "CategoryService.h"
#include "ClientDataSet.h"
#include "ConsoleHost.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "IceTabSet.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "Password.h"
#include "StructureEditor.h"
#include "FormWidgets.h"
#include "TestSupport.h"
#include "TransPnl.h"
#include "fmShowTop.h"
#include "frAccount.h"
#include "frAlterDatabase.h"
#include "frAlterTable.h"
#include "frAlterTitle.h"
#include "frBackup.h"
#include "frDeveloper.h"
#include "frExecSQL.h"
#include "frLogin.h"
#include "frMenu.h"
#include "frService.h"
#include "frStructure.h"
#include "frSysLog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::console;

using namespace folioman;

namespace {

class Host : public TConsoleHost
{
public:
    QWidget window;
    TIceTabSet *tabs = nullptr;
    QWidget *area = nullptr;
    std::unique_ptr<mysql::Connection> connection;
    QStringList asked;
    int nextAnswer = 1;
    int menus = 0;

    Host()
    {
        window.resize(900, 700);
        tabs = new TIceTabSet(&window);
        tabs->setGeometry(0, 0, 900, 28);
        area = new QWidget(&window);
        area->setGeometry(0, 28, 900, 672);
    }
    mysql::Connection *MyConnection() override { return connection.get(); }
    void ShowConfirm(const QString &text, std::function<void(int)> callback, QWidget *) override
    {
        asked << text;
        callback(nextAnswer);
    }
    void ShowAdminMenu() override { ++menus; }
    TIceTabSet *tabSet() override { return tabs; }
    QWidget *pageArea() override { return area; }
};

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT
    Host *host = nullptr;
    QStringList toasts;

    mysql::Connection &c() { return *host->connection; }
    qint64 count(const QString &sql) { return c().query(sql).rows.value(0).value(0).toLongLong(); }
    QString text(const QString &sql) { return c().query(sql).rows.value(0).value(0).toString(); }
    template <typename Frame, typename... Args>
    Frame *open(Args &&...args)
    {
        auto *f = new Frame(std::forward<Args>(args)..., host->area);
        f->setGeometry(host->area->rect());
        f->show();
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(db::startDatabase());
        host = new Host;
        host->connection = mysql::openConnection();
        console::setConsoleHost(host);
        host->window.show();
        kit::setToastObserver([this](const QString &t, int) { toasts << t; });
        c().execute(QString("INSERT INTO dboper (user_name, user_pw, user_oper, user_able) VALUES ('boss', %1, '王主任', 1), "
                            "('clerk', %2, '李文员', 2)")
                        .arg(c().quote(kit::hashPassword("pw1")), c().quote(kit::hashPassword("pw2"))));
        admin::AdminAccount() = {"boss", "王主任"};
    }
    void cleanupTestCase()
    {
        kit::setToastObserver({});
        console::setConsoleHost(nullptr);
        delete host;
        db::stopDatabase();
    }
    void init()
    {
        toasts.clear();
        host->asked.clear();
        host->nextAnswer = 1;
        win::dialogs::clear();
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");
        QTest::newRow("wrong password") << "boss" << "nope" << "帐号或密码无效!";
        QTest::newRow("no admin bit") << "clerk" << "pw2" << "该帐号无有管理员权限!";
        QTest::newRow("administrator") << "boss" << "pw1" << "";
    }
    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        admin::AdminAccount() = {};
        c().execute("DELETE FROM dbloginlog");
        auto *start = open<TfrLogin>();
        click(test::formWidget<TPNGButton>(start, "PNGButton0"));
        TfrAccount *account = start->account();
        QVERIFY(account && account->isVisible());
        test::formWidget<TButtonEdit>(account, "edtUser")->setText(user);
        test::formWidget<TButtonEdit>(account, "editPW")->setText(password);
        const int menus = host->menus;
        QTest::keyClick(test::formWidget<TButtonEdit>(account, "editPW"), Qt::Key_Return);
        if (toast.isEmpty()) {
            QCOMPARE(host->menus, menus + 1);
            QVERIFY(test::formWidget<TButtonEdit>(account, "editPW")->text().isEmpty());
            QCOMPARE(admin::AdminAccount().account, user);
            QCOMPARE(text("SELECT eventlog FROM dbloginlog"), QString("后台登录"));
        } else {
            QCOMPARE(toasts, QStringList{toast});
            QCOMPARE(host->menus, menus);
            QCOMPARE(test::formWidget<TButtonEdit>(account, "editPW")->text(), password);
            QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), 0);
        }
        delete start;
        admin::AdminAccount() = {"boss", "王主任"};
    }

    // A tool whose tab is open is selected again, never built twice; with four tabs the
    // new-tab button goes.
    void menuOpensEachToolOnce()
    {
        auto *menu = open<TfrMenu>();
        click(test::formWidget<TPNGButton>(menu, "m3rUrlLabel1"));
        QCOMPARE(host->tabs->Tabs().Count(), 1);
        QWidget *backup = menu->tool(1);
        QVERIFY(qobject_cast<TfrBackup *>(backup));
        QCOMPARE(host->tabs->GetActiveTab()->Caption(), QString("备份与恢复"));
        host->tabs->SetActiveTab(nullptr);
        click(test::formWidget<TPNGButton>(menu, "m3rUrlLabel2"));
        host->tabs->SetActiveTab(nullptr);
        click(test::formWidget<TPNGButton>(menu, "m3rUrlLabel4"));
        QCOMPARE(host->tabs->Tabs().Count(), 3);
        QVERIFY(host->tabs->ShowNewTab());
        click(test::formWidget<TPNGButton>(menu, "m3rUrlLabel1"));
        QCOMPARE(host->tabs->Tabs().Count(), 3);
        QCOMPARE(menu->tool(1), backup);
        QCOMPARE(host->tabs->GetActiveTab()->Tag(), 1);
        host->tabs->SetActiveTab(nullptr);
        click(test::formWidget<TPNGButton>(menu, "m3rUrlLabel5"));
        QCOMPARE(host->tabs->Tabs().Count(), 4);
        QVERIFY(!host->tabs->ShowNewTab());
        QVERIFY(qobject_cast<TfrDeveloper *>(menu->tool(4)));
        while (host->tabs->Tabs().Count())
            host->tabs->RemoveTab(host->tabs->Tabs()[0]);
        delete menu;
    }

    void backupAndRestore()
    {
        auto *frame = open<TfrBackup>();
        const qint64 rows = count("SELECT COUNT(*) FROM dbloginlog");
        host->nextAnswer = 2;
        click(test::formWidget<TPNGButton>(frame, "PNGButton1"));
        QVERIFY(win::dialogs::shown().isEmpty()); // cancelled: no file asked for
        host->nextAnswer = 1;
        win::dialogs::setNextFileName(QString());
        click(test::formWidget<TPNGButton>(frame, "PNGButton1"));
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), rows); // dialog cancelled

        const QString file = test::stateDir() + "/console-backup";
        win::dialogs::setNextFileName(file);
        click(test::formWidget<TPNGButton>(frame, "PNGButton1"));
        QCOMPARE(host->asked.last(), QString("备份时将导致前端应用程序断开，请先退出前端应用程序再备份。要备份数据库吗?"));
        QVERIFY(QFile::exists(file + ".sql"));
        QCOMPARE(toasts.last(), QString("备份成功!"));
        QVERIFY(!test::formWidget<QProgressBar>(frame, "ProgressBar1")->isVisible());

        c().execute("UPDATE dbSysvalue SET ini_value='改后' WHERE row_id=1");
        win::dialogs::clear();
        win::dialogs::setNextFileName(file + ".sql");
        click(test::formWidget<TPNGButton>(frame, "PNGButton2"));
        QCOMPARE(host->asked.last(), QString("要从文件恢复数据库吗?"));
        // The dialog offers the database's name, in a real folder rather than the current one.
        const QFileInfo offered(win::dialogs::shown().value(0).text);
        QCOMPARE(offered.fileName(), QString("folioman"));
        QVERIFY(offered.isAbsolute());
        QCOMPARE(toasts.last(), QString("恢复数据库成功!"));
        QVERIFY(text("SELECT ini_value FROM dbSysvalue WHERE row_id=1") != "改后");
        QCOMPARE(text("SELECT eventlog FROM dbloginlog ORDER BY visittime DESC, eventlog DESC LIMIT 1"),
                 "恢复数据库从:" + file + ".sql");
        delete frame;
    }

    void sqlConsole()
    {
        c().execute("DELETE FROM dbloginlog; INSERT INTO dbloginlog (id, eventlog, visittime) VALUES ('x', '旧的', '2000-01-01')");
        auto *dev = open<TfrDeveloper>();
        auto *devSql = test::formWidget<TPNGButton>(dev, "PNGButton3");
        auto *devLog = test::formWidget<TPNGButton>(dev, "PNGButton2");
        auto *devPanel = test::formWidget<QFrame>(dev, "Panel0");
        click(devSql);
        auto *exec = qobject_cast<TfrExecSQL *>(dev->subFrame());
        QVERIFY(exec && devPanel->isVisible());
        auto *memo = test::formWidget<QPlainTextEdit>(exec, "Memo1");
        auto *query = test::formWidget<TPNGButton>(exec, "PNGButton1");
        auto *run = test::formWidget<TPNGButton>(exec, "PNGButton2");
        auto *quit = test::formWidget<TPNGButton>(exec, "PNGButton3");
        auto *grid = test::formWidget<TDBGridEh>(exec, "DBGrid1");
        c().run("CREATE TABLE flags (row_id INT PRIMARY KEY, ok BIT(1), name VARCHAR(20))");
        c().execute("INSERT INTO flags VALUES (1, b'1', '甲')");
        memo->setPlainText("SELECT * FROM flags");
        click(query);
        QVERIFY(grid->isVisible());
        // Numbers get 48 pixels, bits 30, unless the field's name needs more ("row_id" does).
        const int rowIdTitle = grid->titleWidth(*grid->Columns().at(0));
        QVERIFY(rowIdTitle > 48);
        QCOMPARE(grid->columnWidth(0), rowIdTitle);
        QCOMPARE(grid->columnWidth(1), 30);
        QCOMPARE(grid->columnWidth(2), 95);
        // Rows of one table with a row_id are written back as they are posted.
        QCOMPARE(exec->editedTable(), QString("flags"));
        exec->MyQuery1->edit();
        exec->MyQuery1->fieldByName("name")->setAsString("乙'\\");
        exec->MyQuery1->post();
        QCOMPARE(text("SELECT name FROM flags WHERE row_id=1"), QString("乙'\\"));
        QCOMPARE(exec->MyQuery1->changeCount(), 0);
        memo->setPlainText("SELECT COUNT(*) AS n FROM flags");
        click(query);
        QVERIFY(exec->editedTable().isEmpty());
        QVERIFY(!grid->AllowEditing());

        const QString script = "UPDATE flags SET name='它''s' WHERE row_id=1; UPDATE dboper SET user_pw='x' WHERE row_id=-1;";
        memo->setPlainText(script);
        click(run);
        QCOMPARE(text("SELECT name FROM flags"), QString("它's"));
        QCOMPARE(text("SELECT eventlog FROM dbloginlog WHERE eventlog LIKE '运行SQL:%' ORDER BY visittime DESC LIMIT 1"),
                 QString("运行SQL:UPDATE flags SET name='它''s' WHERE row_id=1; UPDATE dboper SET user_pw='***' WHERE row_id=-1;"));

        memo->setPlainText("SELEC nonsense");
        win::dialogs::setNextAnswer(QMessageBox::Ok);
        click(query);
        QCOMPARE(win::dialogs::shown().size(), 1); // the database's error in a message box
        QCOMPARE(win::dialogs::shown()[0].kind, win::dialogs::Shown::MessageBox);

        click(quit);
        QTRY_VERIFY(!dev->subFrame());
        QVERIFY(!devPanel->isVisible());
        click(devLog);
        auto *log = qobject_cast<TfrSysLog *>(dev->subFrame());
        QVERIFY(log);
        auto *logGrid = test::formWidget<QTableView>(log, "DBGrid1");
        QVERIFY(logGrid);
        auto *model = logGrid->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("编号"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("事件"));
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(model->index(0, 3).data().toString().startsWith("运行SQL:")); // newest first
        QCOMPARE(model->index(1, 3).data().toString(), QString("旧的"));
        delete dev;
    }

    void serviceRemovesCheckedCategory()
    {
        admin::createCategory(c(), db::sqlScript("template-1level.sql"), "待删档案");
        auto *frame = open<TfrService>();
        auto *list = test::formWidget<QListWidget>(frame, "ListBox1");
        auto *remove = test::formWidget<TPNGButton>(frame, "btRemove");
        int index = -1;
        for (int i = 0; i < frame->entries().size(); ++i)
            if (frame->entries()[i].class_desc == "待删档案")
                index = i;
        QVERIFY(index >= 0);
        const qint32 rowId = frame->entries()[index].row_id;
        const int items = list->count();
        click(remove); // nothing checked: nothing asked
        QVERIFY(host->asked.isEmpty());
        frame->setChecked(index, true);
        host->nextAnswer = 2;
        click(remove);
        QCOMPARE(list->count(), items);
        host->nextAnswer = 1;
        click(remove);
        QCOMPARE(host->asked.last(), QString("移去档案就是销毁数据,可能会犯罪!\r要移去已选档案吗?"));
        QCOMPARE(toasts.last(), QString("已移去所选档案种类!"));
        QCOMPARE(list->count(), items - 1);
        QCOMPARE(count("SELECT COUNT(*) FROM dbclasslist WHERE row_id=" + QString::number(rowId)), 0);
        delete frame;
    }

    void fieldsAreAddedAndRemoved()
    {
        const QString table = admin::loadLevels(c(), admin::loadCategories(c()).first().tablename).first().tablename;
        c().execute("DELETE FROM dbloginlog");
        auto *frame = open<TfrAlterTable>(table);
        auto *addField = test::formWidget<TPNGButton>(frame, "PNGButton1");
        auto *save = test::formWidget<TPNGButton>(frame, "PNGButton2");
        auto *addOk = test::formWidget<TPNGButton>(frame, "PNGButton3");
        auto *removeField = test::formWidget<TPNGButton>(frame, "PNGButton5");
        auto *styleOk = test::formWidget<TPNGButton>(frame, "PNGButton6");
        auto *drawer = test::formWidget<QFrame>(frame, "Panel0");
        auto *styleBox = test::formWidget<QFrame>(frame, "Panel1");
        auto *shade = test::formWidget<TTransPnl>(frame, "TransPnl1");
        auto *field = test::formWidget<TButtonEdit>(frame, "edtField");
        auto *title = test::formWidget<TButtonEdit>(frame, "edtTitle");
        auto *width = test::formWidget<TButtonEdit>(frame, "edtWidth");
        auto *grid = test::formWidget<TDBGridEh>(frame, "DBGrid1");
        auto *memo = test::formWidget<QPlainTextEdit>(frame, "DBMemo1");
        auto *styles = test::formWidget<QListWidget>(frame, "dblistBoxEx2");
        const int rows = frame->CDS->recordCount();
        QVERIFY(rows > 0);
        click(addField);
        QVERIFY(drawer->isVisible() && shade->isVisible());
        QTest::keyClicks(field, "9ab c");    // the key filter lets "abc" through
        QCOMPARE(field->text(), QString("abc"));
        title->setText("名称");
        click(addOk);
        QCOMPARE(toasts.last(), QString("必须4位以上英文字符"));
        QVERIFY(drawer->isVisible());
        QTest::keyClick(field, Qt::Key_D);
        width->setText("40");
        click(addOk);
        QCOMPARE(toasts.last(), QString("已增加了!"));
        QVERIFY(!drawer->isVisible());
        QCOMPARE(frame->CDS->recordCount(), rows + 1);
        QCOMPARE(text("SELECT eventlog FROM dbloginlog"), "添加字段:" + table + "-->abcd");
        QVERIFY(field->text().isEmpty());

        QVERIFY(frame->CDS->locate("gfield", "abcd"));
        host->nextAnswer = 1;
        click(removeField);
        QCOMPARE(host->asked.last(), QString("要移去字段abcd吗?"));
        QCOMPARE(toasts.last(), QString("已移去字段:abcd1"));
        QCOMPARE(frame->CDS->recordCount(), rows);

        // Layout edits: a hidden row loses its flags when saved.
        QVERIFY(frame->CDS->locate("gfield", "DocNo"));
        frame->CDS->edit();
        frame->CDS->fieldByName("dvisible")->setAsInteger(0);
        QVERIFY(save->isEnabled());
        click(save);
        QCOMPARE(toasts.last(), QString("保存成功!"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(count("SELECT allowquery + allowcopy + allowgroup + dvisible FROM dbugridinterface WHERE tablename="
                       + c().quote(table) + " AND gfield='DocNo'"), 0);

        // The input type: a mandatory choice loses its stored keys.
        QVERIFY(frame->CDS->locate("gfield", "MainTitle"));
        c().execute("UPDATE dbugridinterface SET keylist='k1;k2' WHERE tablename=" + c().quote(table) + " AND gfield='MainTitle'");
        frame->reload();
        QVERIFY(frame->CDS->locate("gfield", "MainTitle"));
        TColumnEh *style = grid->ColumnByField("dfstyle");
        QCOMPARE(style->ButtonStyle(), TColumnButtonStyle::Ellipsis);
        emit grid->cellButtonClick(style);
        QVERIFY(styleBox->isVisible());
        QVERIFY(!memo->isVisible());
        styles->setCurrentRow(3);
        QVERIFY(memo->isVisible());
        memo->setPlainText("甲;乙");
        click(styleOk);
        QCOMPARE(toasts.last(), QString("已保存!"));
        const auto row = c().query("SELECT dfstyle, picklist, keylist FROM dbugridinterface WHERE tablename=" + c().quote(table)
                                   + " AND gfield='MainTitle'").rows.value(0);
        QCOMPARE(row.value(0).toInt(), 3);
        QCOMPARE(row.value(1).toString(), QString("甲;乙"));
        QCOMPARE(row.value(2).toString(), QString(""));
        delete frame;
    }

    void keyColumnsShowTheirTexts()
    {
        const QString table = admin::loadLevels(c(), admin::loadCategories(c()).first().tablename).first().tablename;
        std::unique_ptr<TfrAlterTable> owner(open<TfrAlterTable>(table));
        TfrAlterTable *frame = owner.get();
        auto *grid = test::formWidget<TDBGridEh>(frame, "DBGrid1");
        QCOMPARE(grid->ColumnByField("dvisible")->displayText("-1"), QString("停用"));
        QCOMPARE(grid->ColumnByField("dfstyle")->displayText("3"), QString("选项"));
        QVERIFY(grid->ColumnByField("gfield")->ReadOnly());
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("序号"));
        QCOMPARE(TfrAlterTable::keyText("dvisible", -1), QString("停用"));
        QCOMPARE(TfrAlterTable::keyText("galign", 2), QString("中对齐"));
        QCOMPARE(TfrAlterTable::keyText("dfstyle", 5), QString(""));
        QCOMPARE(TfrAlterTable::keyColor("dfstyle", 9), 0x808080);
        QCOMPARE(TfrAlterTable::keyColor("galign", 1), 0x0000FF);
    }

    // The category list opens the levels; a rename shows in both.
    void renameThroughTheStructureFrames()
    {
        auto *list = open<TfrAlterDatabase>();
        auto *categories = test::formWidget<QListWidget>(list, "ListBox1");
        auto *panel = test::formWidget<QFrame>(list, "Panel0");
        QVERIFY(categories->count() > 0);
        list->ListBox1Change(0);
        auto *levels = qobject_cast<TfrStructure *>(list->subFrame());
        QVERIFY(levels && panel->isVisible());
        const QString old = list->entries()[0].class_desc;
        QCOMPARE(test::formWidget<QLabel>(levels, "Label1")->text(), old);
        click(test::formWidget<TPNGButton>(levels, "PNGButton2"));
        auto *title = qobject_cast<TfrAlterTitle *>(levels->subFrame());
        QVERIFY(title);
        auto *name = test::formWidget<TButtonEdit>(title, "edtDocTitle");
        title->edtDocTitleButtonClick(); // unchanged: nothing runs
        QVERIFY(toasts.isEmpty());
        name->setText(" 新名称 ");
        name->setModified(true);
        title->edtDocTitleButtonClick();
        QCOMPARE(toasts.last(), QString("已更改了!"));
        QCOMPARE(categories->item(0)->text(), QString("新名称"));
        QCOMPARE(test::formWidget<QLabel>(levels, "Label1")->text(), QString("新名称"));
        QTRY_VERIFY(!levels->subFrame());
        click(test::formWidget<TPNGButton>(levels, "btBack"));
        QTRY_VERIFY(!list->subFrame());
        QCOMPARE(categories->item(0)->text(), QString("新名称")); // reloaded from the database
        delete list;
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestConsole)
#include "tst_console.moc"
