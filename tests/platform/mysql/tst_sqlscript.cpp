#include "SqlScript.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::mysql;

class TestSqlScript : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << "select 1; select 2" << QStringList{"select 1", "select 2"};
        QTest::newRow("empty statements") << ";;  select 1;\n;\n" << QStringList{"select 1"};
        QTest::newRow("quoted delimiters")
            << "insert into t values ('a;b', \"c;d\", `e;f`);select ';'"
            << QStringList{"insert into t values ('a;b', \"c;d\", `e;f`)", "select ';'"};
        QTest::newRow("backslash escapes")
            << "select 'it\\'s;', \"say \\\";\";select 2"
            << QStringList{"select 'it\\'s;', \"say \\\";\"", "select 2"};
        QTest::newRow("doubled quotes") << "select 'a'';b';select 2" << QStringList{"select 'a'';b'", "select 2"};
        QTest::newRow("backtick has no escape") << "select `a\\`;select 2" << QStringList{"select `a\\`", "select 2"};
        QTest::newRow("comments")
            << "-- one; two\nselect 1; # three; four\n/* five; six */ select 2;--\nselect 3"
            << QStringList{"select 1", "select 2", "select 3"};
        QTest::newRow("double dash needs a blank") << "select 1--1;" << QStringList{"select 1--1"};
        QTest::newRow("executable comment kept")
            << "/*!40101 SET NAMES utf8mb4 */;" << QStringList{"/*!40101 SET NAMES utf8mb4 */"};
        QTest::newRow("delimiter")
            << "DELIMITER $$\ncreate procedure p() begin select 1; select 2; end$$\ndelimiter ;\nselect 3;"
            << QStringList{"create procedure p() begin select 1; select 2; end", "select 3"};
        QTest::newRow("delimiter word inside a statement")
            << "select delimiter from t;" << QStringList{"select delimiter from t"};
        QTest::newRow("unterminated quote") << "select 'abc;" << QStringList{"select 'abc;"};
        QTest::newRow("chinese") << "insert into t values ('档案；室');" << QStringList{"insert into t values ('档案；室')"};
    }
    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QStringList got;
        for (const ScriptStatement &s : splitScript(script))
            got << s.text;
        QCOMPARE(got, statements);
    }

    void bootstrapMode()
    {
        const auto s = splitScript("IF @a THEN\n  INSERT INTO t VALUES (1); END IF;\nselect 'x;\n';  \nselect 2",
                                   SplitMode::DelimiterAtLineEnd);
        QCOMPARE(s.size(), 3);
        QCOMPARE(s.at(0).text, QString("IF @a THEN\n  INSERT INTO t VALUES (1); END IF"));
        QCOMPARE(s.at(1).text, QString("select 'x;\n'"));
    }

    void lineNumbers()
    {
        const auto s = splitScript("-- head\n\nselect 1;\n/* a\nb */ select\n 2;\nselect 'x\ny'; select 3");
        QCOMPARE(s.size(), 3 + 1);
        QCOMPARE(s.at(0).line, 3);
        QCOMPARE(s.at(1).line, 5);
        QCOMPARE(s.at(2).line, 7);
        QCOMPARE(s.at(3).line, 8);
    }
};

FOLIOMAN_TEST_MAIN(TestSqlScript)
#include "tst_sqlscript.moc"
