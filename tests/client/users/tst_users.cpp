#include "ClientDataSet.h"
#include "EmbeddedClientData.h"
#include "Error.h"
#include "PasswordChange.h"
#include "Password.h"
#include "RoleStore.h"
#include "SysLog.h"
#include "TestSupport.h"
#include "UserAccounts.h"
#include "TreeViewEH.h"

#include <QApplication>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;

using namespace folioman;
using folioman::test::EmbeddedClientData;

namespace {

// The tables of the database that the user pages read and write, as the server creates them.
const char *Schema[] = {
    "CREATE TABLE dboper (row_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, user_name VARCHAR(40) NOT NULL,"
    " user_pw VARCHAR(255) NOT NULL DEFAULT '', user_oper VARCHAR(40) NOT NULL DEFAULT '',"
    " user_able INT NOT NULL DEFAULT 0, user_able2 INT NOT NULL DEFAULT 0, user_able3 INT NOT NULL DEFAULT 0,"
    " threadid INT NOT NULL DEFAULT 0, UNIQUE KEY ux_user_name (user_name))",
    "CREATE TABLE dbrole (row_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, description VARCHAR(60) NOT NULL DEFAULT '',"
    " seqno INT NOT NULL DEFAULT 0, permits BIGINT NOT NULL DEFAULT 0)",
    "CREATE TABLE dbloginlog (id VARCHAR(64) NOT NULL DEFAULT '', user VARCHAR(40) NOT NULL DEFAULT '',"
    " oper VARCHAR(40) NOT NULL DEFAULT '', eventlog TEXT NULL, sobook VARCHAR(40) NOT NULL DEFAULT '',"
    " visittime DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP)",
    // Two record tables of pre-archive records.
    "CREATE TABLE da1wj (row_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, title VARCHAR(60) NOT NULL DEFAULT '',"
    " archiving INT NOT NULL DEFAULT 0, permits BIGINT NOT NULL DEFAULT 0)",
    "CREATE TABLE da2aj (row_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, archiving INT NOT NULL DEFAULT 0,"
    " permits BIGINT NOT NULL DEFAULT 0)",
};

} // namespace

class TestUsers : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmbeddedClientData> db;

    void exec(const QString &sql) { db->connection().run(sql); }
    QVariant value(const QString &sql) { return db->value(sql); }
    QString masks(const QString &name)
    {
        return value("SELECT CONCAT_WS(',', user_able, user_able2, user_able3) FROM dboper WHERE user_name='" + name + "'")
            .toString();
    }
    int idOf(const QString &name) { return value("SELECT row_id FROM dboper WHERE user_name='" + name + "'").toInt(); }
    TUserAccount account(const QString &name)
    {
        for (const auto &a : TUserStore(*db).loadUsers())
            if (a.user_name == name)
                return a;
        return {};
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<EmbeddedClientData>();
        for (const char *sql : Schema)
            exec(sql);
    }

    void cleanupTestCase()
    {
        db.reset();
        EmbeddedClientData::stopServer();
    }

    void init()
    {
        for (const char *t : {"dboper", "dbrole", "dbloginlog", "da1wj", "da2aj"})
            exec(QString("DELETE FROM %1").arg(t));
        exec("INSERT INTO dboper (user_name, user_pw, user_oper, user_able, user_able2, user_able3) VALUES"
             " ('admin', '" + kit::hashPassword("908172") + "', '管理员', -1, -1, -1),"
             " ('clerk', '" + kit::hashPassword("secret1") + "', '张三', 128, 6, 1)");
        db->commands.clear();
        db->queries.clear();
    }

    // The list never brings the stored password to the client.
    void listLeavesPasswordsOnServer()
    {
        const auto users = TUserStore(*db).loadUsers();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.at(1).nodeText(), QString("clerk [张三]"));
        QCOMPARE(users.at(1).user_able2, 6);
        QVERIFY(!db->queries.first().contains("*"));
        QVERIFY(!db->queries.first().contains("user_pw"));
    }

    // Rights saves: the own account (known by row_id) keeps 帐户管理; 帐户管理 brings every
    // category and role; only the three masks are written, never the password.
    void rightsSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("own account unticks 帐户管理") << "admin" << true << 0x82 << "131,-1,-1";
        QTest::newRow("other account gets 帐户管理") << "clerk" << false << 0x81 << "129,-1,-1";
        QTest::newRow("other account without it") << "clerk" << false << 0x300 << "768,6,1";
    }
    void rightsSave()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        QFETCH(int, ticked);
        QFETCH(QString, stored);
        const QString pwBefore = value("SELECT user_pw FROM dboper WHERE user_name='" + name + "'").toString();
        TUserAccount a = account(name);
        UserRights::applyFunctionRights(a, ticked, own);
        TUserStore store(*db);
        QVERIFY(store.saveMasks(a));
        QCOMPARE(masks(name), stored);
        QCOMPARE(db->commands, QStringList({QString("  UPDATE dboper set user_able=%1, user_able2=%2, user_able3=%3 WHERE row_id=%4")
                                                .arg(a.user_able).arg(a.user_able2).arg(a.user_able3).arg(idOf(name))}));
        QCOMPARE(value("SELECT user_pw FROM dboper WHERE user_name='" + name + "'").toString(), pwBefore);
    }

    // The editor's save of an existing account: the password only when typed, only hashed.
    void accountSave()
    {
        TUserStore store(*db);
        TUserAccount a = account("clerk");
        const QString pwBefore = value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(a.row_id)).toString();
        a.user_oper = "李四's \\";
        QVERIFY(store.saveAccount(a, QString()));
        QCOMPARE(db->commands.last(), QString("  UPDATE dboper set user_name='clerk', user_oper='李四\\'s \\\\' WHERE row_id=%1").arg(a.row_id));
        QCOMPARE(value("SELECT user_oper FROM dboper WHERE row_id=" + QString::number(a.row_id)).toString(), QString("李四's \\"));
        QCOMPARE(value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(a.row_id)).toString(), pwBefore);

        QVERIFY(store.saveAccount(a, "newpass9"));
        QVERIFY(db->commands.last().contains(", user_pw='$y$"));
        QVERIFY(!db->commands.last().contains("newpass9"));
        const QString stored = value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(a.row_id)).toString();
        QCOMPARE(kit::checkPassword("newpass9", stored), kit::PasswordCheck::Match);
        QCOMPARE(masks("clerk"), QString("128,6,1"));
    }

    // A new account: default masks, the initial password as a hash, its row_id read back so
    // that it can be changed and deleted at once; a taken name fails at the unique key.
    void newAccountAndDelete()
    {
        TUserStore store(*db);
        TUserAccount a = TUserStore::newAccount();
        QCOMPARE(TUserStore::initialPassword(), QString("908172"));
        a.user_name = "newuser";
        a.user_oper = "王五";
        QVERIFY(store.addAccount(a, TUserStore::initialPassword()));
        QCOMPARE(a.row_id, idOf("newuser"));
        QVERIFY(db->commands.last().startsWith("  INSERT INTO  dboper(user_name,user_pw,user_Oper,user_able,user_able2,user_able3)VALUES('newuser','$y$"));
        QVERIFY(db->commands.last().endsWith("','王五',-2,0,0)"));
        QCOMPARE(masks("newuser"), QString("-2,0,0"));
        QCOMPARE(kit::checkPassword("908172", value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(a.row_id)).toString()),
                 kit::PasswordCheck::Match);

        a.user_able3 = 2;
        QVERIFY(store.saveMasks(a));
        QCOMPARE(masks("newuser"), QString("-2,0,2"));

        TUserAccount twin = TUserStore::newAccount();
        twin.user_name = "newuser";
        twin.user_oper = "x";
        QVERIFY(!store.addAccount(twin, "whatever"));
        QCOMPARE(store.lastErrorCode(), 1062);
        QCOMPARE(twin.row_id, 0);
        QVERIFY_THROWS_EXCEPTION(Error, store.deleteAccount(twin)); // no key: nothing is sent

        const int admin = idOf("admin");
        QCOMPARE(TUserStore::deleteRefusal(account("admin"), admin), QString("管理员不能删除自己!"));
        QCOMPARE(TUserStore::deleteRefusal(a, admin), QString());
        QVERIFY(store.deleteAccount(a));
        QCOMPARE(db->commands.last(), QString("DELETE FROM dboper WHERE(row_id=%1)").arg(a.row_id));
        QCOMPARE(value("SELECT COUNT(*) FROM dboper").toInt(), 2);
    }

    void initialPasswordIsASetting()
    {
        test::writeStateFile("settings.ini", "[Client]\nInitialPassword=changeme1\n");
        QCOMPARE(TUserStore::initialPassword(), QString("changeme1"));
        test::writeStateFile("settings.ini", "");
        QCOMPARE(TUserStore::initialPassword(), QString("908172"));
    }

    void editorChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("abc") << " abc " << "张三" << "123456" << "123456" << false << "必须4个字符或数字！" << int(TUserEditCheck::Name);
        QTest::newRow("abcd") << "abcd" << "张三" << "123456" << "123456" << false << "" << int(TUserEditCheck::None);
        QTest::newRow("10 hanzi = 20 bytes") << "一二三四五六七八九十" << "张三" << "1" << "1" << false << "" << int(TUserEditCheck::None);
        QTest::newRow("11 hanzi = 22 bytes") << "一二三四五六七八九十百" << "张三" << "1" << "1" << false
                                             << "用户名称不能超过20个字节！" << int(TUserEditCheck::Name);
        QTest::newRow("no full name") << "abcd" << "  " << "1" << "1" << false << "必须填写姓名！" << int(TUserEditCheck::Oper);
        QTest::newRow("no password") << "abcd" << "张三" << " " << "1" << false << "密码不能为空！" << int(TUserEditCheck::Password);
        QTest::newRow("no confirmation") << "abcd" << "张三" << "1" << "" << false << "" << int(TUserEditCheck::Confirm);
        QTest::newRow("differ") << "abcd" << "张三" << "1" << "2" << false << "两次录入的密码不同，请确认密码！" << int(TUserEditCheck::Confirm);
        QTest::newRow("existing keeps password") << "abcd" << "张三" << "" << "" << true << "" << int(TUserEditCheck::None);
        QTest::newRow("new needs password") << "abcd" << "张三" << "" << "" << false << "密码不能为空！" << int(TUserEditCheck::Password);
    }
    void editorChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, oper);
        QFETCH(QString, pw);
        QFETCH(QString, confirm);
        QFETCH(bool, existing);
        QFETCH(QString, message);
        QFETCH(int, field);
        const auto c = TUserEditCheck::check(name, oper, pw, confirm, existing);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
    }

    // The check tree: one group with three children, and a lone node.
    void treePropagation_data()
    {
        QTest::addColumn<bool>("canClear");
        QTest::addColumn<QString>("before"); // checks of group, a, b, c, lone
        QTest::addColumn<int>("toggle");     // node index in that order
        QTest::addColumn<QString>("after");
        QTest::newRow("child checks its parent") << false << "00000" << 2 << "10100";
        QTest::newRow("last child unchecks parent") << false << "10100" << 2 << "00000";
        QTest::newRow("other child keeps parent") << false << "11100" << 2 << "11000";
        QTest::newRow("parent checks all children") << false << "00000" << 0 << "11110";
        QTest::newRow("parent keeps its checked children") << false << "00010" << 0 << "10010";
        QTest::newRow("parent stays without canClear") << false << "11010" << 0 << "11010";
        QTest::newRow("parent clears with canClear") << true << "11010" << 0 << "00000";
        QTest::newRow("lone node") << false << "00000" << 4 << "00001";
    }
    void treePropagation()
    {
        QFETCH(bool, canClear);
        QFETCH(QString, before);
        QFETCH(int, toggle);
        QFETCH(QString, after);
        TTreeViewEH tree;
        tree.canClear = canClear;
        QTreeWidgetItem *group = tree.addNode("group");
        tree.addNode("a", group);
        tree.addNode("b", group);
        tree.addNode("c", group);
        tree.addNode("lone");
        int mask = 0;
        for (int i = 0; i < before.size(); ++i)
            if (before.at(i) == '1')
                mask |= 1 << i;
        tree.setCheckedMask(mask);
        QVERIFY(!tree.Modified);
        QTreeWidgetItem *node = tree.nodes().at(toggle);
        node->setCheckState(0, TTreeViewEH::isChecked(node) ? Qt::Unchecked : Qt::Checked); // as a click does
        QString got;
        for (auto *n : tree.nodes())
            got += TTreeViewEH::isChecked(n) ? '1' : '0';
        QCOMPARE(got, after);
        QVERIFY(tree.Modified);
        QCOMPARE(tree.currentItem(), node);
    }

    // itembit: one mask per top-level node, bit i = child i; the node is checked by the low 16 bits.
    void treeItemBits()
    {
        TTreeViewEH tree;
        QTreeWidgetItem *g1 = tree.addNode("g1");
        for (int i = 0; i < 3; ++i)
            tree.addNode(QString::number(i), g1);
        QTreeWidgetItem *g2 = tree.addNode("g2");
        tree.addNode("x", g2);
        QTreeWidgetItem *g3 = tree.addNode("g3");
        tree.addNode("y", g3);
        tree.SetStrings({"5", "abc", "65536"});
        tree.Modified = true;
        tree.setItemCheck();
        QVERIFY(!tree.Modified);
        QCOMPARE(TTreeViewEH::isChecked(g1), true);
        QCOMPARE(TTreeViewEH::isChecked(g1->child(0)), true);
        QCOMPARE(TTreeViewEH::isChecked(g1->child(1)), false);
        QCOMPARE(TTreeViewEH::isChecked(g1->child(2)), true);
        QCOMPARE(TTreeViewEH::isChecked(g2), false);
        QCOMPARE(TTreeViewEH::isChecked(g3), false); // bit 16 only: outside the low 16 bits
        tree.GetItemCheck();
        QCOMPARE(tree.itembit, QStringList({"5", "0", "0"}));
    }

    // Deleting the second of three roles: seqno 1, 2 with permits 2, 4; every user's and every
    // record's mask still names the same roles.
    void roleDeleteRenumbers()
    {
        exec("INSERT INTO dbrole (row_id, description, seqno, permits) VALUES (1, '甲', 1, 2), (2, '乙', 2, 4), (3, '丙', 3, 8)");
        exec("UPDATE dboper SET user_able3=6 WHERE user_name='clerk'"); // 乙 and 丙
        exec("INSERT INTO dboper (user_name, user_able3) VALUES ('onlyb', 2), ('ac', 5), ('none', 0)");
        exec("INSERT INTO da1wj (title, permits) VALUES ('c', 4), ('ab', 3), ('open', 0), ('all', -1)");
        exec("INSERT INTO da2aj (permits) VALUES (5)");

        data::TClientDataSet cds;
        cds.setData(db->QueryData(TRoleStore::ListSql));
        QVERIFY(cds.locate("row_id", 2));
        cds.deleteRecord();
        cds.append();
        cds.fieldByName("description")->setAsString("丁's");
        cds.post();
        QVERIFY(cds.locate("row_id", 1));
        cds.edit();
        cds.fieldByName("description")->setAsString("甲一");
        cds.post();

        TRoleStore store(*db);
        QVERIFY(store.save(cds.delta()));
        QCOMPARE(db->commands.size(), 1); // one batch: one transaction
        QVERIFY(db->commands.first().contains("ROW_NUMBER() OVER"));
        QVERIFY(!db->commands.first().contains("@"));

        const auto roles = db->QueryData("SELECT description, seqno, permits FROM dbrole ORDER BY seqno").rows;
        QCOMPARE(roles.size(), 3);
        QCOMPARE(roles.at(0), data::Row({"甲一", 1, qint64(2)}));
        QCOMPARE(roles.at(1), data::Row({"丙", 2, qint64(4)}));
        QCOMPARE(roles.at(2), data::Row({"丁's", 3, qint64(8)}));
        // Old bits: 甲 1, 乙 2, 丙 4. New bits: 甲 1, 丙 2, 丁 4.
        QCOMPARE(masks("clerk"), QString("128,6,2"));
        QCOMPARE(masks("onlyb"), QString("0,0,0"));
        QCOMPARE(masks("ac"), QString("0,0,3"));
        QCOMPARE(masks("none"), QString("0,0,0"));
        QCOMPARE(masks("admin"), QString("-1,-1,-1"));
        QCOMPARE(db->QueryData("SELECT title, permits FROM da1wj ORDER BY row_id").rows,
                 QList<data::Row>({{"c", qint64(2)}, {"ab", qint64(1)}, {"open", qint64(0)}, {"all", qint64(-1)}}));
        QCOMPARE(value("SELECT permits FROM da2aj").toLongLong(), qint64(3));

        // Saving again without a change renumbers to the same values.
        data::Delta none;
        none.fields = cds.fieldDefs();
        QVERIFY(store.save(none));
        QCOMPARE(masks("ac"), QString("0,0,3"));
    }

    // A record whose only role would go is not opened to all: the save is refused as a whole.
    void roleDeleteRefusedForRecords()
    {
        exec("INSERT INTO dbrole (row_id, description, seqno, permits) VALUES (1, '甲', 1, 2), (2, '乙', 2, 4)");
        exec("UPDATE dboper SET user_able3=2 WHERE user_name='clerk'");
        exec("INSERT INTO da1wj (title, permits) VALUES ('only b', 2)");
        data::TClientDataSet cds;
        cds.setData(db->QueryData(TRoleStore::ListSql));
        QVERIFY(cds.locate("row_id", 2));
        cds.deleteRecord();
        TRoleStore store(*db);
        QVERIFY(!store.save(cds.delta()));
        QCOMPARE(store.lastErrorCode(), TRoleStore::RoleInUseError);
        QCOMPARE(value("SELECT COUNT(*) FROM dbrole").toInt(), 2);
        QCOMPARE(masks("clerk"), QString("128,6,2"));
        QCOMPARE(value("SELECT permits FROM da1wj").toLongLong(), qint64(2));
        // The refused save left nothing behind that would stop the next one.
        exec("DELETE FROM da1wj");
        QVERIFY(store.save(cds.delta()));
        QCOMPARE(masks("clerk"), QString("128,6,0"));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("nowValid");
        QTest::newRow("wrong old") << "nope" << "abcdef" << "abcdef" << "旧密码不正确!" << int(TPasswordChange::OldPassword) << "secret1";
        QTest::newRow("same as old") << "secret1" << " secret1 " << " secret1 " << "新密码不能与旧密码相同!" << int(TPasswordChange::NewPassword) << "secret1";
        QTest::newRow("empty") << "secret1" << "   " << "   " << "新密码不能为空!" << int(TPasswordChange::NewPassword) << "secret1";
        QTest::newRow("repeat differs") << "secret1" << "abc " << "abc" << "两次新密码不一致!" << int(TPasswordChange::Repeat) << "secret1";
        QTest::newRow("old password with a nul and junk") << QString("secret1") + QChar(0) + "junk" << "abcdef" << "abcdef"
                                                          << "旧密码不正确!" << int(TPasswordChange::OldPassword) << "secret1";
        const QString nulNew = QString("abc") + QChar(0) + "def";
        QTest::newRow("new password with a nul") << "secret1" << nulNew << nulNew << "新密码不能包含空字符!"
                                                 << int(TPasswordChange::NewPassword) << "secret1";
        QTest::newRow("trailing blank stored without it") << "secret1" << "abc " << "abc " << "已修改!" << int(TPasswordChange::None) << "abc";
    }
    void passwordChange()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(int, field);
        QFETCH(QString, nowValid);
        const int id = idOf("clerk");
        const auto r = TPasswordChange::run(*db, id, oldPw, newPw, repeat);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.field), field);
        const QString stored = value("SELECT user_pw FROM dboper WHERE row_id=" + QString::number(id)).toString();
        QCOMPARE(kit::checkPassword(nowValid, stored), kit::PasswordCheck::Match);
        QVERIFY(kit::isPasswordHash(stored));
        for (const QString &sql : db->commands)
            QVERIFY(!sql.contains(newPw.trimmed()));
    }

    // A change that reaches no row says so instead of keeping quiet.
    void passwordChangeWithoutRow()
    {
        const int id = idOf("clerk");
        // The account is renamed away between the check and the change: simulate with a
        // data source whose statements reach nothing.
        struct NoRow : IClientData
        {
            EmbeddedClientData &db;
            explicit NoRow(EmbeddedClientData &d) : db(d) {}
            data::DataPacket QueryData(const QString &sql) override { return db.QueryData(sql); }
            int ExecCommand(const QString &, int &) override { return 0; }
            PacketSource OpenProvider(const QString &sql) override { return db.OpenProvider(sql); }
        } noRow(*db);
        const auto r = TPasswordChange::run(noRow, id, "secret1", "abcdef", "abcdef");
        QVERIFY(!r.changed);
        QCOMPARE(r.message, QString("密码未修改!"));
        QCOMPARE(TPasswordChange::run(*db, 99999, "secret1", "abcdef", "abcdef").message, QString("旧密码不正确!"));
    }

    // The log of the current account set, newest first, 25 rows per packet.
    void sysLogPaging()
    {
        QStringList values;
        for (int i = 0; i < 60; ++i)
            values << QString("('id%1', 'admin', '管理员', '登录', 'sob1', '2026-01-01 00:00:00' + INTERVAL %1 MINUTE)").arg(i);
        values << "('other', 'x', 'x', 'x', 'sob''2', '2027-01-01 00:00:00')";
        exec("INSERT INTO dbloginlog (id, user, oper, eventlog, sobook, visittime) VALUES " + values.join(','));

        data::TClientDataSet cds;
        SysLog::open(cds, *db, "sob1");
        QCOMPARE(db->queries.last(), QString("SELECT  * FROM  dbloginlog  WHERE sobook='sob1' ORDER BY visittime DESC "));
        QCOMPARE(cds.recordCount(), 25);
        QCOMPARE(cds.fieldByName("id")->asString(), QString("id59"));
        QVERIFY(cds.hasMoreRecords());
        QVERIFY(cds.getNextPacket());
        QCOMPARE(cds.recordCount(), 50);
        cds.fetchAll();
        QCOMPARE(cds.recordCount(), 60);
        QCOMPARE(db->packetSizes, QList<int>({25, 25, 10}));
        cds.last();
        QCOMPARE(cds.fieldByName("id")->asString(), QString("id0"));
        QCOMPARE(SysLog::commandText("sob'2"), QString("SELECT  * FROM  dbloginlog  WHERE sobook='sob\\'2' ORDER BY visittime DESC "));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestUsers)
#include "tst_users.moc"
