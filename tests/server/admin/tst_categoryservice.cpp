#include "CategoryService.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "Error.h"
#include "TestSupport.h"

#include <QTest>

using namespace folioman;
using namespace folioman::admin;
using mysql::Connection;

class TestCategoryService : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;
    ConsoleSession session{"admin", "系统管理员"};

    qint64 count(const QString &sql) { return c->query(sql).rows.value(0).value(0).toLongLong(); }
    QString text(const QString &sql) { return c->query(sql).rows.value(0).value(0).toString(); }
    bool tableExists(const QString &t)
    {
        return count("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='folioman' AND TABLE_NAME=" + c->quote(t)) == 1;
    }
    CategoryEntry entry(const QString &name)
    {
        for (const CategoryEntry &e : loadServiceList(*c))
            if (e.class_desc == name)
                return e;
        qFatal("no category %s", qPrintable(name));
    }
    CategoryEntry create(int levels, const QString &name)
    {
        createCategory(*c, db::sqlScript(QString("template-%1level.sql").arg(levels)), name);
        return entry(name);
    }
    // class_index, bitIndex of every category in row_id order.
    QList<std::pair<int, qint64>> numbering()
    {
        QList<std::pair<int, qint64>> out;
        for (const auto &r : c->query("SELECT class_index, bitIndex FROM dbclasslist ORDER BY row_id").rows)
            out.append({r.value(0).toInt(), r.value(1).toLongLong()});
        return out;
    }
    void expectCleanNumbering()
    {
        const auto n = numbering();
        for (int i = 0; i < n.size(); ++i) {
            QCOMPARE(n[i].first, i);
            QCOMPARE(n[i].second, qint64(1) << i);
        }
    }
    void resetCategories()
    {
        // Back to the installed category alone.
        QList<CategoryEntry> others;
        for (const CategoryEntry &e : loadCategories(*c))
            if (e.class_desc != "传统文书档案")
                others << e;
        removeCategories(*c, session, others);
        c->execute("DELETE FROM dbloginlog");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(db::startDatabase());
        c = mysql::openConnection();
    }
    void cleanupTestCase()
    {
        c.reset();
        db::stopDatabase();
    }
    void init() { resetCategories(); }

    void createFromEachTemplate_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<QString>("name");
        QTest::newRow("single level") << 1 << "简化文书档案";
        QTest::newRow("two levels") << 2 << "人事档案";
        QTest::newRow("three levels, quote in the name") << 3 << "科技'档案\\";
    }
    void createFromEachTemplate()
    {
        QFETCH(int, levels);
        QFETCH(QString, name);
        const CategoryEntry e = create(levels, name);
        QVERIFY(e.isCategory);
        QVERIFY(e.row_id > 0);
        const QStringList tables = levelTables(*c, e.tablename);
        QCOMPARE(tables.size(), levels);
        for (const QString &t : tables) {
            QVERIFY(tableExists(t));
            QVERIFY(count("SELECT COUNT(*) FROM dbugridinterface WHERE tablename=" + c->quote(t)) > 0);
        }
        expectCleanNumbering();
    }

    void templateWithoutName()
    {
        createCategory(*c, db::sqlScript("template-1level.sql"), QString());
        QCOMPARE(count("SELECT COUNT(*) FROM dbclasslist WHERE class_desc='新档案类目'"), 1);
    }

    void templateTooShortForTheName()
    {
        const qint64 before = count("SELECT COUNT(*) FROM dbclasslist");
        try {
            createCategory(*c, "CREATE TABLE never_made (a INT);\n-- 2\n-- 3\n", "名字");
            QFAIL("a template of three lines cannot take the name");
        } catch (const TemplateFailed &) {
            QFAIL("nothing may run");
        } catch (const Error &) {
        }
        QVERIFY(!tableExists("never_made"));
        QCOMPARE(count("SELECT COUNT(*) FROM dbclasslist"), before);
    }

    // The database's own text follows the toast text.
    void failingTemplateShowsDatabaseText()
    {
        try {
            createCategory(*c, "-- 1\n-- 2\n-- 3\n-- 4\n-- 5\n-- 6\nCREATE TABLE dboper (a INT);\n", "重复");
            QFAIL("the template should fail");
        } catch (const TemplateFailed &e) {
            QVERIFY(e.text().startsWith("创建表时出错"));
            QVERIFY2(e.text().contains("1050"), qPrintable(e.text())); // table exists
        }
    }

    void clearEmptiesEveryLevelAndLogsOnce()
    {
        const CategoryEntry e = create(2, "会计档案");
        const QStringList t = levelTables(*c, e.tablename);
        c->execute(QString("INSERT INTO %1 (ArchiveNo) VALUES ('a'),('b'); INSERT INTO %2 (ArchiveNo, pid) VALUES ('c', 1)")
                       .arg(t[0], t[1]));
        c->execute("INSERT INTO dbusingregist (LendUser) VALUES ('某人')");
        const CategoryEntry system = entry("档案利用记录");
        QVERIFY(!system.isCategory);
        QCOMPARE(clearCategories(*c, session, {e, system}), 4);
        QCOMPARE(count("SELECT COUNT(*) FROM " + t[0]) + count("SELECT COUNT(*) FROM " + t[1]), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM dbusingregist"), 0);
        const auto log = c->query("SELECT eventlog, user, oper FROM dbloginlog").rows;
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0][0].toString(), QString("清空档案:会计档案;档案利用记录;"));
        QCOMPARE(log[0][1].toString(), QString("admin"));
        QCOMPARE(clearCategories(*c, session, {}), 0);
    }

    // Removing the second of three categories: its tables and catalogue rows go, a checked
    // system table stays, the third category takes number 1 and bit 2, and every user's
    // mask still grants the same categories.
    void removeRenumbersAndRemapsMasks()
    {
        const CategoryEntry first = entry("传统文书档案");
        const CategoryEntry second = create(2, "基建档案");
        const CategoryEntry third = create(1, "照片档案");
        QCOMPARE(numbering().size(), 3);
        c->execute("INSERT INTO dbfrtemplate (tablename, name) VALUES (" + c->quote(second.tablename) + ", '目录')");
        c->execute("INSERT INTO dboper (user_name, user_able2) VALUES ('u_first_third', 5), ('u_second', 2), "
                   "('u_all', -1), ('u_high', 8 | 16 | 1)");
        const QStringList gone = levelTables(*c, second.tablename);

        const QList<CategoryEntry> removed = removeCategories(*c, session, {second, entry("系统登录日志")});
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0].row_id, second.row_id);
        for (const QString &t : gone) {
            QVERIFY(!tableExists(t));
            for (const char *catalogue : {"dbugridinterface", "dbfrtemplate", "dbchildlist", "dbtableinfo"})
                QCOMPARE(count(QString("SELECT COUNT(*) FROM %1 WHERE tablename=%2").arg(catalogue, c->quote(t))), 0);
        }
        QVERIFY(tableExists("dbloginlog"));
        QCOMPARE(count("SELECT COUNT(*) FROM dbclasslist WHERE row_id=" + QString::number(second.row_id)), 0);
        QCOMPARE(count("SELECT class_index FROM dbclasslist WHERE row_id=" + QString::number(third.row_id)), 1);
        QCOMPARE(count("SELECT bitIndex FROM dbclasslist WHERE row_id=" + QString::number(third.row_id)), 2);
        QCOMPARE(count("SELECT bitIndex FROM dbclasslist WHERE row_id=" + QString::number(first.row_id)), 1);
        expectCleanNumbering();
        QCOMPARE(count("SELECT user_able2 FROM dboper WHERE user_name='u_first_third'"), 3);
        QCOMPARE(count("SELECT user_able2 FROM dboper WHERE user_name='u_second'"), 0);
        QCOMPARE(count("SELECT user_able2 FROM dboper WHERE user_name='u_all'"), -1);
        QCOMPARE(count("SELECT user_able2 FROM dboper WHERE user_name='u_high'"), 4 | 8 | 1);
        QCOMPARE(text("SELECT eventlog FROM dbloginlog"), QString("已移去档案:基建档案;"));
        c->execute("DELETE FROM dboper WHERE user_name LIKE 'u\\_%'");
        QVERIFY(removeCategories(*c, session, {entry("系统登录日志")}).isEmpty());
    }

    // A statement that fails half way: what was removed before it is renumbered and logged,
    // and the failure is still reported.
    void partialFailureStillRenumbers()
    {
        const CategoryEntry a = create(1, "甲类");
        const CategoryEntry b = create(1, "乙类");
        const CategoryEntry d = create(1, "丁类");
        c->execute("INSERT INTO dboper (user_name, user_able2) VALUES ('u_d', 8)");
        c->run("CREATE TRIGGER refuse_b BEFORE DELETE ON dbugridinterface FOR EACH ROW BEGIN IF OLD.tablename = "
               + c->quote(b.tablename) + " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
        try {
            removeCategories(*c, session, {a, b});
            QFAIL("the removal should fail");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("refused"), qPrintable(e.text()));
        }
        c->run("DROP TRIGGER refuse_b");
        QVERIFY(!tableExists(a.tablename));
        QVERIFY(!tableExists(b.tablename)); // dropped just before the failing statement
        QCOMPARE(count("SELECT COUNT(*) FROM dbclasslist WHERE row_id=" + QString::number(b.row_id)), 1);
        expectCleanNumbering();
        QCOMPARE(count("SELECT class_index FROM dbclasslist WHERE row_id=" + QString::number(d.row_id)), 2);
        QCOMPARE(count("SELECT user_able2 FROM dboper WHERE user_name='u_d'"), 4);
        QCOMPARE(text("SELECT eventlog FROM dbloginlog"), QString("已移去档案:甲类;"));
        c->execute("DELETE FROM dboper WHERE user_name='u_d'");
    }

    void childChainChecks()
    {
        const CategoryEntry e = create(2, "循环");
        const QStringList t = levelTables(*c, e.tablename);
        c->execute(QString("INSERT INTO dbchildlist VALUES (%1, %2)").arg(c->quote(t[1]), c->quote(t[0])));
        QCOMPARE(levelTables(*c, e.tablename), t); // the loop back ends the chain
        c->execute("DELETE FROM dbchildlist WHERE tablename=" + c->quote(t[1]));

        c->execute("UPDATE dbchildlist SET childtable='x; DROP TABLE dboper' WHERE tablename=" + c->quote(t[0]));
        const qint64 classes = count("SELECT COUNT(*) FROM dbclasslist");
        QVERIFY_THROWS_EXCEPTION(Error, removeCategories(*c, session, {e}));
        QVERIFY_THROWS_EXCEPTION(Error, clearCategories(*c, session, {e}));
        QVERIFY(tableExists(t[0]));
        QVERIFY(tableExists("dboper"));
        QCOMPARE(count("SELECT COUNT(*) FROM dbclasslist"), classes);
        c->execute("UPDATE dbchildlist SET childtable=" + c->quote(t[1]) + " WHERE tablename=" + c->quote(t[0]));
    }

    void remap_data()
    {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<quint32>("expected");
        // four categories at bits 0..3, the one at bit 1 removed
        QTest::newRow("kept bits move down") << quint32(0b1101) << quint32(0b111);
        QTest::newRow("removed bit dropped") << quint32(0b0010) << quint32(0);
        QTest::newRow("all rights stay all") << quint32(0xFFFFFFFF) << quint32(0xFFFFFFFF);
        QTest::newRow("future bits move with them") << quint32(0x30) << quint32(0x18);
        QTest::newRow("nothing") << quint32(0) << quint32(0);
    }
    void remap()
    {
        QFETCH(quint32, mask);
        QFETCH(quint32, expected);
        QCOMPARE(remapMask(mask, {{0, 0}, {2, 1}, {3, 2}}, 4, 3), expected);
    }
};

FOLIOMAN_TEST_MAIN(TestCategoryService)
#include "tst_categoryservice.moc"

