#include "CategoryService.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "StructureEditor.h"
#include "Error.h"
#include "TestSupport.h"

#include <QTest>

using namespace folioman;
using namespace folioman::admin;
using mysql::Connection;

class TestStructureEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;
    ConsoleSession session{"admin", "系统管理员"};
    QString top;  // the installed two-level category's tables
    QString docs;

    qint64 count(const QString &sql) { return c->query(sql).rows.value(0).value(0).toLongLong(); }
    QString text(const QString &sql) { return c->query(sql).rows.value(0).value(0).toString(); }
    QString columnType(const QString &table, const QString &column)
    {
        return text(QString("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='folioman' AND "
                            "TABLE_NAME=%1 AND COLUMN_NAME=%2")
                        .arg(c->quote(table), c->quote(column)));
    }
    QString lastLog() { return text("SELECT eventlog FROM dbloginlog ORDER BY visittime DESC, eventlog DESC LIMIT 1"); }

private slots:
    void initTestCase()
    {
        QVERIFY(db::startDatabase());
        c = mysql::openConnection();
        QList<CategoryEntry> levels;
        for (const CategoryEntry &e : loadCategories(*c))
            if (e.class_desc == "传统文书档案")
                levels = loadLevels(*c, e.tablename);
        QCOMPARE(levels.size(), 2);
        QVERIFY(levels[0].topLevel && !levels[1].topLevel);
        QCOMPARE(levels[0].childtable, levels[1].tablename);
        top = levels[0].tablename;
        docs = levels[1].tablename;
    }
    void cleanupTestCase()
    {
        c.reset();
        db::stopDatabase();
    }
    void init() { c->execute("DELETE FROM dbloginlog"); }

    void unregisteredLevel()
    {
        c->execute("INSERT INTO dbchildlist VALUES ('ghost_parent', 'ghost_child'); "
                   "INSERT INTO dbtableinfo (tablename, content_desc) VALUES ('ghost_parent', '幽灵')");
        const QList<CategoryEntry> levels = loadLevels(*c, "ghost_parent");
        QCOMPARE(levels.size(), 2);
        QVERIFY(levels[0].registered);
        QVERIFY(!levels[1].registered);
        QCOMPARE(levels[1].tablename, QString("ghost_child"));
        c->execute("DELETE FROM dbchildlist WHERE tablename='ghost_parent'; DELETE FROM dbtableinfo WHERE tablename='ghost_parent'");
    }

    void rename()
    {
        const CategoryEntry e = loadCategories(*c).last();
        QCOMPARE(renameCategory(*c, e.row_id, "  新的名字'\\ "), 1);
        QCOMPARE(text("SELECT class_desc FROM dbclasslist WHERE row_id=" + QString::number(e.row_id)), QString("新的名字'\\"));
        QCOMPARE(renameCategory(*c, e.row_id, "新的名字'\\"), 0); // edited back: nothing changes
        renameCategory(*c, e.row_id, e.class_desc);
    }

    void addTextAndNumberFields()
    {
        addField(*c, session, docs, "abcd", "名称", FieldKind::Text, "40");
        QCOMPARE(columnType(docs, "abcd"), QString("varchar(40)"));
        QCOMPARE(text("SELECT IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_NAME=" + c->quote(docs)
                      + " AND COLUMN_NAME='abcd'"), QString("YES"));
        const auto row = c->query("SELECT gorder, dorder, gwidth, dwidth, dtop, dleft, gdescription, dvisible FROM dbugridinterface "
                                  "WHERE tablename=" + c->quote(docs) + " AND gfield='abcd'").rows;
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toInt(), 20);
        QCOMPARE(row[0][1].toInt(), 20);
        QCOMPARE(row[0][2].toInt(), 45);
        QCOMPARE(row[0][3].toInt(), 300);
        QCOMPARE(row[0][4].toInt(), 5);
        QCOMPARE(row[0][5].toInt(), 0);
        QCOMPARE(row[0][6].toString(), QString("名称"));
        QCOMPARE(row[0][7].toInt(), 1); // the column default
        QCOMPARE(lastLog(), "添加字段:" + docs + "-->abcd");

        addField(*c, session, docs, " Num2 ", "数量字段", FieldKind::Number, "");
        QCOMPARE(columnType(docs, "Num2"), QString("int(11)"));
        QCOMPARE(count("SELECT dwidth FROM dbugridinterface WHERE tablename=" + c->quote(docs) + " AND gfield='Num2'"), 60);
        QCOMPARE(lastLog(), "添加字段:" + docs + "-->Num2");
    }

    void refusedFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("refusal");
        const QString tooShort = "必须4位以上英文字符";
        const QString badName = "字段名必须由字母开头的字母或数字组成";
        const QString badWidth = "字段大小必须是1到16383之间的整数";
        QTest::newRow("three letters") << "abc" << "名称名称" << 0 << "20" << tooShort;
        QTest::newRow("one Chinese character") << "abcde" << "名" << 0 << "20" << tooShort;
        QTest::newRow("three letters of title") << "abcde" << "abc" << 1 << "" << tooShort;
        QTest::newRow("digit first") << "1abc" << "名称" << 0 << "20" << badName;
        QTest::newRow("blank inside") << "ab cd" << "名称" << 0 << "20" << badName;
        QTest::newRow("back quote") << "ab`d) ; DROP TABLE dboper; --" << "名称" << 0 << "20" << badName;
        QTest::newRow("Chinese letters") << "名称名称" << "名称" << 0 << "20" << badName;
        QTest::newRow("width empty") << "wxyz" << "名称" << 0 << "" << badWidth;
        QTest::newRow("width zero") << "wxyz" << "名称" << 0 << "0" << badWidth;
        QTest::newRow("width too large") << "wxyz" << "名称" << 0 << "16384" << badWidth;
        QTest::newRow("width not a number") << "wxyz" << "名称" << 0 << "20) NULL, DROP COLUMN pid" << badWidth;
    }
    void refusedFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, title);
        QFETCH(int, kind);
        QFETCH(QString, width);
        QFETCH(QString, refusal);
        const qint64 layoutRows = count("SELECT COUNT(*) FROM dbugridinterface");
        const qint64 columns = count("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_NAME=" + c->quote(docs));
        try {
            addField(*c, session, docs, field, title, FieldKind(kind), width);
            QFAIL("the field should be refused");
        } catch (const Error &e) {
            QCOMPARE(e.text(), refusal);
        }
        QCOMPARE(count("SELECT COUNT(*) FROM dbugridinterface"), layoutRows);
        QCOMPARE(count("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_NAME=" + c->quote(docs)), columns);
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), 0);
    }

    void widthLimitsAccepted()
    {
        QVERIFY(!checkNewField("wmax", "宽度最大", FieldKind::Text, "16383"));
        addField(*c, session, docs, "wone", "宽度一", FieldKind::Text, "1");
        QCOMPARE(columnType(docs, "wone"), QString("varchar(1)"));
        // The widest text that the check lets through is still too wide for the row here:
        // that is the database's refusal, shown as such, with no log row.
        c->execute("DELETE FROM dbloginlog");
        QVERIFY_THROWS_EXCEPTION(Error, addField(*c, session, docs, "wmax", "宽度最大", FieldKind::Text, "16383"));
        QVERIFY(columnType(docs, "wmax").isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), 0);
    }

    // A column that exists already is the database's refusal: no log row.
    void duplicateColumnIsDatabaseError()
    {
        QVERIFY_THROWS_EXCEPTION(Error, addField(*c, session, docs, "MainTitle", "题名题名", FieldKind::Text, "20"));
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), 0);
    }

    void removeField()
    {
        addField(*c, session, top, "Keep", "保留字段", FieldKind::Text, "10");
        c->execute("UPDATE dbtableinfo SET keywordfield='MainTitle,Keep,DocNo', keyworddescr='题名,保留,文号', "
                   "copyfield='Keep', typicalfield='ArchiveNo,keep', groupfield='FilingYear,Keep', orderField='Keep desc, ArchiveNo' "
                   "WHERE tablename=" + c->quote(top));
        const qint64 affected = admin::removeField(*c, session, top, "Keep");
        QCOMPARE(affected, 1); // the layout row; the ALTER reports none
        QVERIFY(columnType(top, "Keep").isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM dbugridinterface WHERE tablename=" + c->quote(top) + " AND gfield='Keep'"), 0);
        const auto info = c->query("SELECT keywordfield, keyworddescr, copyfield, typicalfield, groupfield, orderField "
                                   "FROM dbtableinfo WHERE tablename=" + c->quote(top)).rows.value(0);
        QCOMPARE(info.value(0).toString(), QString("MainTitle,DocNo"));
        QCOMPARE(info.value(1).toString(), QString("题名,文号"));
        QCOMPARE(info.value(2).toString(), QString(""));
        QCOMPARE(info.value(3).toString(), QString("ArchiveNo"));
        QCOMPARE(info.value(4).toString(), QString("FilingYear"));
        QCOMPARE(info.value(5).toString(), QString("ArchiveNo"));
        QCOMPARE(lastLog(), "移去字段:" + top + "-->Keep");
    }

    void requiredColumnsStay_data()
    {
        QTest::addColumn<QString>("column");
        for (const QString &col : requiredColumns())
            QTest::newRow(qPrintable(col)) << col;
        QTest::newRow("other case") << "ARCHIVENO";
    }
    void requiredColumnsStay()
    {
        QFETCH(QString, column);
        QVERIFY_THROWS_EXCEPTION(Error, admin::removeField(*c, session, top, column));
        QVERIFY(!columnType(top, column).isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), 0);
    }

    void badNamesNeverReachSql()
    {
        QVERIFY_THROWS_EXCEPTION(Error, admin::removeField(*c, session, top, "MainTitle`; DROP TABLE dboper; -- "));
        QVERIFY_THROWS_EXCEPTION(Error, admin::removeField(*c, session, "dboper` DROP COLUMN user_pw; -- ", "MainTitle"));
        QVERIFY(!columnType("dboper", "user_pw").isEmpty());
        QVERIFY(!columnType(top, "MainTitle").isEmpty());
    }

    void savedHiddenRowsLoseFlags()
    {
        c->execute("UPDATE dbugridinterface SET dvisible=0, allowquery=1, allowcopy=1, allowgroup=1 WHERE tablename="
                   + c->quote(docs) + " AND gfield='DocNo'");
        afterLayoutSaved(*c, docs);
        QCOMPARE(count("SELECT allowquery + allowcopy + allowgroup FROM dbugridinterface WHERE tablename=" + c->quote(docs)
                       + " AND gfield='DocNo'"), 0);
        QVERIFY(count("SELECT COUNT(*) FROM dbugridinterface WHERE tablename=" + c->quote(docs) + " AND allowquery=1") > 0);
    }
};

FOLIOMAN_TEST_MAIN(TestStructureEditor)
#include "tst_structureeditor.moc"

