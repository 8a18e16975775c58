// The user page, the account editor, the role list, the password change and the login log,
// driven as a user drives them, against the real vaultkeeper with its embedded database.
#include "FormWidgets.h"
#include "Box.h"
#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "PNGButton.h"
#include "Password.h"
#include "RpcClientData.h"
#include "MouseHelpers.h"
#include "TestSupport.h"
#include "TransPnl.h"
#include "fmShowTop.h"
#include "frConfirm.h"
#include "TreeViewEH.h"
#include "frChangePw.h"
#include "frRoleBase.h"
#include "frSysLog.h"
#include "frUserAuth.h"
#include "frUserEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

using folioman::test::formWidget;

using namespace folioman::kit;
using namespace folioman::client;

using namespace folioman;
using folioman::test::RpcClientData;

namespace {

void toggle(QTreeWidgetItem *node)
{
    node->setCheckState(0, TTreeViewEH::isChecked(node) ? Qt::Unchecked : Qt::Checked);
}

// Types text key by key (also characters that have no key of their own).
void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

} // namespace

class TestUserScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<RpcClientData> db;
    QStringList toasts;
    TUserAccount admin;

    QString masks(const QString &name)
    {
        return db->value("SELECT CONCAT_WS(',', user_able, user_able2, user_able3) FROM dboper WHERE user_name='" + name + "'").toString();
    }
    int idOf(const QString &name) { return db->value("SELECT row_id FROM dboper WHERE user_name='" + name + "'").toInt(); }
    void exec(const QString &sql)
    {
        int code = 0;
        db->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }
    bool toasted(const QString &text) { return toasts.contains(text); }

private slots:
    void initTestCase()
    {
        db = std::make_unique<RpcClientData>();
        const QByteArray rec = db->userRecord();
        QCOMPARE(rec.size(), 100);
        admin.row_id = qFromLittleEndian<qint32>(rec.constData() + 84);
        admin.user_name = "admin";
        admin.user_able = admin.user_able2 = admin.user_able3 = -1;
        QCOMPARE(admin.row_id, idOf("admin"));
        kit::setToastObserver([this](const QString &text, int) { toasts << text; });
    }

    void cleanupTestCase()
    {
        kit::setToastObserver({});
        kit::setConfirmAnswerer({});
        db.reset();
    }

    void init()
    {
        toasts.clear();
        db->commands.clear();
    }

    // The own account keeps 帐户管理 and its password; the page's current user follows.
    void ownRightsSave()
    {
        TUserAccount reported;
        std::unique_ptr<TfrUserAuth> page(TfrUserAuth::CreateIn(*db, admin, nullptr, nullptr));
        page->CurrentUserChanged = [&](const TUserAccount &a) { reported = a; };
        page->resize(1140, 560);
        QTRY_COMPARE(formWidget<QLabel>(page, "Label1")->text(), QString("帐号:admin"));
        QCOMPARE(page->man->currentItem()->text(0), QString("admin [系统管理员]"));
        QCOMPARE(formWidget<TTreeViewEH>(page, "TreeView1")->nodes().size(), 20);
        QCOMPARE(formWidget<TTreeViewEH>(page, "TreeView1")->checkedMask(), -1 & 0xFFFFF);
        QCOMPARE(formWidget<TTreeViewEH>(page, "TreeView3")->nodes().size(), 3);
        const QString pw = db->value("SELECT user_pw FROM dboper WHERE user_name='admin'").toString();

        toggle(formWidget<TTreeViewEH>(page, "TreeView1")->nodes().at(0)); // 帐户管理
        toggle(formWidget<TTreeViewEH>(page, "TreeView1")->nodes().at(2)); // 数据维护
        QCOMPARE(formWidget<TPNGButton>(page, "PNGButton1")->caption(), QString("点此保存"));
        clickAt(formWidget<TPNGButton>(page, "PNGButton1"), {5, 5});
        QCOMPARE(db->commands, QStringList({QString("  UPDATE dboper set user_able=1048571, user_able2=-1, user_able3=-1 WHERE row_id=%1").arg(admin.row_id)}));
        QCOMPARE(masks("admin"), QString("1048571,-1,-1"));
        QCOMPARE(db->value("SELECT user_pw FROM dboper WHERE user_name='admin'").toString(), pw);
        QCOMPARE(reported.user_able, 1048571);
        QVERIFY(toasted("已保存!"));
        QCOMPARE(formWidget<TPNGButton>(page, "PNGButton1")->caption(), QString("系统功能许可"));
        QVERIFY(TTreeViewEH::isChecked(formWidget<TTreeViewEH>(page, "TreeView1")->nodes().at(0)));
        exec("UPDATE dboper SET user_able=-1 WHERE user_name='admin'");

        const int sent = int(db->commands.size());
        clickAt(formWidget<TPNGButton>(page, "PNGButton4"), {5, 5});
        QVERIFY(toasted("管理员不能删除自己!"));
        QCOMPARE(int(db->commands.size()), sent);
    }

    // Boxes move by their background; Box0 keeps 6 pixels below Box1; a box whose tree has
    // unsaved checks stays.
    void boxesMove()
    {
        std::unique_ptr<TfrUserAuth> page(TfrUserAuth::CreateIn(*db, admin, nullptr, nullptr));
        page->resize(1140, 560);
        page->show();
        const QPoint box1 = formWidget<TBox>(page, "Box1")->pos();
        dragBy(formWidget<TBox>(page, "Box1"), {1, 1}, {30, 20});
        QCOMPARE(formWidget<TBox>(page, "Box1")->pos(), box1 + QPoint(30, 20));
        QCOMPARE(formWidget<TBox>(page, "Box0")->pos(), QPoint(formWidget<TBox>(page, "Box1")->x(), formWidget<TBox>(page, "Box1")->geometry().bottom() + 7));
        toggle(formWidget<TTreeViewEH>(page, "TreeView3")->nodes().at(0));
        const QPoint box3 = formWidget<TBox>(page, "Box3")->pos();
        dragBy(formWidget<TBox>(page, "Box3"), {1, 1}, {15, 15});
        QCOMPARE(formWidget<TBox>(page, "Box3")->pos(), box3);
        const QPoint box2 = formWidget<TBox>(page, "Box2")->pos();
        dragBy(formWidget<TBox>(page, "Box2"), {1, 1}, {-10, 5});
        QCOMPARE(formWidget<TBox>(page, "Box2")->pos(), box2 + QPoint(-10, 5));
    }

    // A new account through the editor, changed and deleted without reloading the list.
    void accountLifecycle()
    {
        std::unique_ptr<TfrUserAuth> page(TfrUserAuth::CreateIn(*db, admin, nullptr, nullptr));
        page->resize(1140, 560);
        page->show();
        clickAt(formWidget<TPNGButton>(page, "PNGButton3"), {5, 5});
        auto *editor = qobject_cast<TfrUserEdit *>(page->overlayFrame());
        QVERIFY(editor);
        QVERIFY(formWidget<QFrame>(page, "Panel0")->isVisible() && formWidget<TTransPnl>(page, "TransPnl1")->isVisible());
        QCOMPARE(formWidget<QFrame>(page, "Panel0")->size(), QSize(400, 350));
        QCOMPARE(formWidget<QLineEdit>(editor, "Edit3")->text(), QString("908172"));
        QCOMPARE(formWidget<QLineEdit>(editor, "Edit4")->text(), QString("908172"));

        type(formWidget<QLineEdit>(editor, "Edit1"), "abc");
        type(formWidget<QLineEdit>(editor, "Edit2"), "王五");
        clickAt(formWidget<TPNGButton>(editor, "PNGButton1"), {5, 5});
        QVERIFY(toasted("必须4个字符或数字！"));
        QVERIFY(db->commands.isEmpty());
        type(formWidget<QLineEdit>(editor, "Edit1"), "clerk1");
        clickAt(formWidget<TPNGButton>(editor, "PNGButton1"), {5, 5});
        QVERIFY(toasted("已保存了!"));
        QVERIFY(db->commands.first().startsWith("  INSERT INTO  dboper(user_name,user_pw,user_Oper,user_able,user_able2,user_able3)VALUES('clerk1','$y$"));
        QCOMPARE(masks("clerk1"), QString("-2,0,0"));
        QCOMPARE(kit::checkPassword("908172", db->value("SELECT user_pw FROM dboper WHERE user_name='clerk1'").toString()),
                 kit::PasswordCheck::Match);
        QTRY_VERIFY(!formWidget<QFrame>(page, "Panel0")->isVisible());
        QCOMPARE(page->man->currentItem()->text(0), QString("clerk1 [王五]"));
        const int id = idOf("clerk1");
        QCOMPARE(page->selectedAccount()->row_id, id);

        // Another account with 帐户管理: every category and every role.
        QTRY_COMPARE(formWidget<QLabel>(page, "Label1")->text(), QString("帐号:clerk1"));
        toggle(formWidget<TTreeViewEH>(page, "TreeView1")->nodes().at(0));
        clickAt(formWidget<TPNGButton>(page, "PNGButton1"), {5, 5});
        QCOMPARE(db->commands.last(), QString("  UPDATE dboper set user_able=1048575, user_able2=-1, user_able3=-1 WHERE row_id=%1").arg(id));
        QCOMPARE(masks("clerk1"), QString("1048575,-1,-1"));

        // Roles alone: only user_able3 changes.
        toggle(formWidget<TTreeViewEH>(page, "TreeView3")->nodes().at(1));
        QCOMPARE(formWidget<TPNGButton>(page, "PNGButton8")->caption(), QString("点此保存"));
        clickAt(formWidget<TPNGButton>(page, "PNGButton8"), {5, 5});
        QCOMPARE(masks("clerk1"), QString("1048575,-1,5")); // the three roles less the second

        // The editor without a key typed writes nothing.
        const int sent = int(db->commands.size());
        clickAt(formWidget<TPNGButton>(page, "PNGButton5"), {5, 5});
        editor = qobject_cast<TfrUserEdit *>(page->overlayFrame());
        QVERIFY(editor);
        QCOMPARE(formWidget<QLineEdit>(editor, "Edit3")->text(), QString());
        clickAt(formWidget<TPNGButton>(editor, "PNGButton1"), {5, 5});
        QCOMPARE(int(db->commands.size()), sent);
        QTRY_VERIFY(!formWidget<QFrame>(page, "Panel0")->isVisible());

        // A new full name, no password typed: the stored password stays.
        const QString pw = db->value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(id)).toString();
        clickAt(formWidget<TPNGButton>(page, "PNGButton5"), {5, 5});
        editor = qobject_cast<TfrUserEdit *>(page->overlayFrame());
        type(formWidget<QLineEdit>(editor, "Edit2"), "赵六");
        clickAt(formWidget<TPNGButton>(editor, "PNGButton1"), {5, 5});
        QCOMPARE(db->commands.last(), QString("  UPDATE dboper set user_name='clerk1', user_oper='赵六' WHERE row_id=%1").arg(id));
        QVERIFY(toasted("已修改了!"));
        QCOMPARE(db->value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(id)).toString(), pw);
        QCOMPARE(page->man->currentItem()->text(0), QString("clerk1 [赵六]"));
        QCOMPARE(formWidget<QLabel>(page, "Label2")->text(), QString("实名:赵六"));

        // A taken name fails at the unique key and leaves the list as it was.
        const int nodes = page->man->topLevelItemCount();
        clickAt(formWidget<TPNGButton>(page, "PNGButton3"), {5, 5});
        editor = qobject_cast<TfrUserEdit *>(page->overlayFrame());
        type(formWidget<QLineEdit>(editor, "Edit1"), "clerk1");
        type(formWidget<QLineEdit>(editor, "Edit2"), "x");
        clickAt(formWidget<TPNGButton>(editor, "PNGButton1"), {5, 5});
        QVERIFY2(toasted("用户名称已存在!"), qPrintable(toasts.join("|")));
        QCOMPARE(page->man->topLevelItemCount(), nodes);
        clickAt(formWidget<TPNGButton>(editor, "btClose"), {5, 5});
        QTRY_VERIFY(!formWidget<QFrame>(page, "Panel0")->isVisible());

        QStringList asked;
        kit::setConfirmAnswerer([&](const QString &q) { asked << q; return 1; });
        clickAt(formWidget<TPNGButton>(page, "PNGButton4"), {5, 5});
        QTRY_COMPARE(db->commands.last(), QString("DELETE FROM dboper WHERE(row_id=%1)").arg(id));
        QCOMPARE(asked, QStringList({"要删除[clerk1]吗"}));
        QCOMPARE(idOf("clerk1"), 0);
        QCOMPARE(page->FindUserNode(id), nullptr);
        kit::setConfirmAnswerer({});
    }

    // The role list: delete the second of three and add one; the masks keep their roles.
    void roleList()
    {
        exec("INSERT INTO dboper (user_name, user_oper, user_able3) VALUES ('r1', 'a', 6), ('r2', 'b', 1)");
        std::unique_ptr<TfrUserAuth> page(TfrUserAuth::CreateIn(*db, admin, nullptr, nullptr));
        page->resize(1140, 560);
        page->show();
        clickAt(formWidget<TPNGButton>(page, "PNGButton7"), {5, 5});
        auto *roles = qobject_cast<TfrRoleBase *>(page->overlayFrame());
        QVERIFY(roles);
        QCOMPARE(formWidget<QFrame>(page, "Panel0")->size(), QSize(300, 400));
        QCOMPARE(roles->CDS->recordCount(), 3);
        QVERIFY(!formWidget<TPNGButton>(roles, "PNGButton3")->isEnabled());
        roles->CDS->setRecNo(2);
        QCOMPARE(roles->CDS->fieldByName("description")->asString(), QString("业务部门"));
        clickAt(formWidget<TPNGButton>(roles, "PNGButton2"), {5, 5});
        QVERIFY(formWidget<TPNGButton>(roles, "PNGButton3")->isEnabled());
        clickAt(formWidget<TPNGButton>(roles, "PNGButton1"), {5, 5});
        roles->CDS->fieldByName("description")->setAsString("外协单位");
        clickAt(formWidget<TPNGButton>(roles, "PNGButton3"), {5, 5});
        QVERIFY(toasted("已保存！"));
        QVERIFY(db->commands.last().contains("ROW_NUMBER() OVER"));
        const auto rows = db->QueryData("SELECT description, seqno, permits FROM dbrole ORDER BY seqno").rows;
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).at(0).toString() + rows.at(1).at(0).toString() + rows.at(2).at(0).toString(),
                 QString("档案室领导外协单位"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows.at(i).at(1).toInt(), i + 1);
            QCOMPARE(rows.at(i).at(2).toLongLong(), qint64(2) << i);
        }
        QCOMPARE(masks("r1").section(',', 2), QString("2")); // 业务部门 and 领导 -> 领导
        QCOMPARE(masks("r2").section(',', 2), QString("1")); // 档案室
        QCOMPARE(masks("admin").section(',', 2), QString("-1"));
        QTRY_VERIFY(!formWidget<QFrame>(page, "Panel0")->isVisible());
        QCOMPARE(formWidget<TTreeViewEH>(page, "TreeView3")->nodes().at(2)->text(0), QString("外协单位"));
        // The page shows the renumbered masks, not the ones it had read before.
        page->man->setCurrentItem(page->FindUserNode(idOf("r1")));
        QTRY_COMPARE(formWidget<QLabel>(page, "Label1")->text(), QString("帐号:r1"));
        QCOMPARE(formWidget<TTreeViewEH>(page, "TreeView3")->checkedMask(), 2);
    }

    void passwordChange()
    {
        exec("INSERT INTO dboper (user_name, user_pw, user_oper) VALUES ('pwuser', '" + kit::hashPassword("old-pw1") + "', 'p')");
        TfrChangePw page(*db, idOf("pwuser"));
        page.show();
        formWidget<QLineEdit>(&page, "Edit1")->setText("wrong");
        formWidget<QLineEdit>(&page, "Edit2")->setText("new-pw2 ");
        formWidget<QLineEdit>(&page, "Edit3")->setText("new-pw2 ");
        clickAt(formWidget<TPNGButton>(&page, "PNGButton3"), {5, 5});
        QCOMPARE(toasts.last(), QString("旧密码不正确!"));
        formWidget<QLineEdit>(&page, "Edit1")->setText("old-pw1");
        formWidget<QLineEdit>(&page, "Edit3")->setText("new-pw2");
        clickAt(formWidget<TPNGButton>(&page, "PNGButton3"), {5, 5});
        QCOMPARE(toasts.last(), QString("两次新密码不一致!"));
        formWidget<QLineEdit>(&page, "Edit3")->setText("new-pw2 ");
        clickAt(formWidget<TPNGButton>(&page, "PNGButton3"), {5, 5});
        QCOMPARE(toasts.last(), QString("已修改!"));
        // The server takes the new password, trimmed.
        RpcClientData again("pwuser", "new-pw2");
        QCOMPARE(again.value("SELECT 7").toInt(), 7);
    }

    // The log of this account set only, newest first, 25 rows a packet as the grid scrolls.
    void loginLog()
    {
        QStringList values;
        for (int i = 0; i < 60; ++i)
            values << QString("('log%1', 'admin', 'a', '登录', '%2', '2030-01-01 00:00:00' + INTERVAL %1 MINUTE)").arg(i).arg(db->sob());
        values << "('otherset', 'x', 'x', 'x', 'other', '2031-01-01 00:00:00')";
        exec("INSERT INTO dbloginlog (id, user, oper, eventlog, sobook, visittime) VALUES " + values.join(','));
        TfrSysLog log(*db, db->sob());
        log.resize(640, 480);
        log.show();
        log.ShowLog();
        QCOMPARE(log.CDS->recordCount(), 25);
        QCOMPARE(log.CDS->fieldByName("id")->asString(), QString("log59"));
        QCOMPARE(formWidget<TDBGridEh>(&log, "DBGrid1")->model()->rowCount(), 25);
        QVERIFY(formWidget<TDBGridEh>(&log, "DBGrid1")->model()->canFetchMore({}));
        formWidget<TDBGridEh>(&log, "DBGrid1")->model()->fetchMore({});
        QCOMPARE(log.CDS->recordCount(), 50);
        log.CDS->fetchAll();
        QVERIFY(log.CDS->recordCount() >= 60);
        QCOMPARE(db->packetSizes.mid(0, 2), QList<int>({25, 25}));
        QVERIFY(!log.CDS->locate("id", "otherset"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestUserScreens)
#include "tst_userscreens.moc"
