#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "DatabaseDump.h"
#include "MaintenanceGate.h"
#include "Password.h"
#include "Error.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTest>
#include <QtConcurrent>

#include <bit>

using namespace folioman::kit;

using namespace folioman;
using namespace folioman::admin;
using mysql::Connection;

namespace {

// Everything a restore must give back: each table's definition and rows, the views, the
// routines and the triggers.
QStringList describe(Connection &c)
{
    QStringList out;
    for (const auto &t : c.query("SHOW FULL TABLES").rows) {
        const QString name = t.value(0).toString();
        const bool view = t.value(1).toString() == "VIEW";
        out << (view ? "view " : "table ") + name;
        QString definition = c.query(QString("SHOW CREATE %1 `%2`").arg(view ? "VIEW" : "TABLE", name)).rows.value(0).value(1).toString();
        // The log rows that the backup and the restore themselves write move the log's counter.
        if (name == "dbloginlog")
            definition.remove(QRegularExpression(" AUTO_INCREMENT=\\d+"));
        out << definition;
        if (view)
            continue;
        const auto rows = c.query(QString("SELECT * FROM `%1` ORDER BY 1").arg(name));
        for (const auto &r : rows.rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isNull() ? QString("<null>") : v.typeId() == QMetaType::QByteArray ? QString(v.toByteArray().toHex()) : v.toString());
            out << cells.join("|");
        }
    }
    for (const auto &r : c.query("SELECT ROUTINE_TYPE, ROUTINE_NAME, ROUTINE_DEFINITION, SQL_MODE FROM information_schema.ROUTINES "
                                 "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1, 2")
                             .rows)
        out << "routine " + r.value(0).toString() + " " + r.value(1).toString() + " " + r.value(2).toString() + " "
                   + r.value(3).toString();
    for (const auto &r : c.query("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT "
                                 "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY 1")
                             .rows)
        out << "trigger " + r.value(0).toString() + " " + r.value(1).toString() + " " + r.value(2).toString() + " "
                   + r.value(3).toString() + " " + r.value(4).toString();
    return out;
}

void compareDescriptions(const QStringList &a, const QStringList &b)
{
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        QCOMPARE(a.at(i), b.at(i));
}

// Helpers that read on connections of their own to database; with fails, none can be opened.
DumpReaders readersOn(const QString &database, int count, qint64 keysPerRange, bool fails = false)
{
    DumpReaders readers;
    readers.count = count;
    readers.keysPerRange = keysPerRange;
    readers.open = [database, fails]() -> std::unique_ptr<Connection> {
        if (fails)
            throw Error("no more connections");
        return std::make_unique<Connection>(database);
    };
    return readers;
}

// The script writeDump gives on a connection of its own to database, without its first line
// (the header names the time).
QByteArray dumpOf(const QString &database, const DumpReaders &readers, DumpStats *stats = nullptr)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Connection dumper(database);
    const DumpStats s = writeDump(dumper, out, {}, readers);
    if (stats)
        *stats = s;
    return out.data().mid(out.data().indexOf('\n') + 1);
}

// Every value of t.v by id, exactly: NULL or not, its bytes as the server writes them, and
// the value as read (a double by its bits, so that -0 and the last digit count).
QStringList valuesOf(Connection &c)
{
    QStringList out;
    for (const auto &r : c.query("SELECT id, v IS NULL, HEX(CAST(v AS BINARY)), v FROM t ORDER BY id").rows) {
        const QVariant v = r.value(3);
        const QString typed = v.typeId() == QMetaType::Double       ? QString::number(std::bit_cast<quint64>(v.toDouble()), 16)
                              : v.typeId() == QMetaType::QByteArray ? QString(v.toByteArray().toHex())
                                                                    : v.toString();
        out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), typed}.join('|');
    }
    return out;
}

} // namespace

class TestDatabaseDump : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;
    ConsoleSession session{"admin", "系统管理员"};

    qint64 count(Connection &on, const QString &sql) { return on.query(sql).rows.value(0).value(0).toLongLong(); }

    std::unique_ptr<Connection> freshDatabase(const QString &name)
    {
        c->run("DROP DATABASE IF EXISTS " + name);
        c->run("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4");
        return std::make_unique<Connection>(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(db::startDatabase());
        c = mysql::openConnection();
        // Values that a dump easily spoils: Chinese text, quotes, backslashes, line breaks,
        // NUL bytes in text and blobs, bits, decimals, dates, NULLs and a zero key.
        c->run("CREATE TABLE samples (row_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, title VARCHAR(200), note TEXT, "
               "data LONGBLOB, small VARBINARY(16), flag BIT(1), bits BIT(12), amount DECIMAL(12,3), ratio DOUBLE, "
               "born DATE, seen DATETIME(3), at TIME, yr YEAR, stamp TIMESTAMP NULL, kind ENUM('甲','乙'), tags SET('a','b'))");
        c->execute("SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO'; INSERT INTO samples VALUES "
                   "(0, '零号', NULL, NULL, NULL, b'0', b'0', 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, '')");
        c->execute(QString("INSERT INTO samples (title, note, data, small, flag, bits, amount, ratio, born, seen, at, yr, stamp, kind, tags) "
                           "VALUES (%1, %2, X'00275C0D0A1A22FF00', X'5C27', b'1', b'101010101010', -12345.678, 3.25e-10, "
                           "'2024-02-29', '2024-03-01 12:34:56.789', '-12:00:01', 2024, '2024-05-05 05:05:05', '乙', 'a,b')")
                       .arg(c->quote("档案\"题名\" 'O''Neil' \\ 反斜杠\r\n第二行\t制表"), c->quote(QString::fromUtf8("含\0零字节", 13))));
        c->execute(QString("INSERT INTO samples (title, data) VALUES (%1, X'')").arg(c->quote(QString(300, QChar(0x4E2D)))));
        c->run("CREATE TABLE audit (row_id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(100))");
        c->run("CREATE TRIGGER samples_ai AFTER INSERT ON samples FOR EACH ROW INSERT INTO audit (what) VALUES (CONCAT('新增:', NEW.title))");
        c->run("CREATE VIEW v_titles AS SELECT row_id, title FROM samples");
        c->run("CREATE VIEW a_over_view AS SELECT title FROM v_titles WHERE row_id > 0");
        c->run("CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2");
        // Enough rows that the inserts are cut into several statements.
        QString rows;
        for (int i = 0; i < 3000; ++i)
            rows += QString("%1(%2, X'%3')").arg(i ? "," : "").arg(c->quote(QString("第%1件 ").arg(i) + QString(200, 'x'))).arg(i, 8, 16, QChar('0'));
        c->execute("INSERT INTO samples (title, data) VALUES " + rows);
    }
    void cleanupTestCase()
    {
        c.reset();
        db::stopDatabase();
    }

    // A backup restored into an empty database gives every table, view, routine and trigger
    // back as it was; the log row names the file exactly, quote and backslash included.
    void backupRestoresIntoEmptyDatabase()
    {
        const QString file = test::stateDir() + "/备份 O'Neil\\x.sql";
        const QStringList original = describe(*c);
        int lastPercent = -1;
        QList<int> seen;
        const DumpStats stats = backupDatabase(*c, session, file, [&](int p) {
            seen << p;
            QVERIFY(p > lastPercent);
            lastPercent = p;
        });
        QCOMPARE(seen.last(), 100);
        QVERIFY(stats.rows > 3000);
        QCOMPARE(stats.triggers, 1);
        QCOMPARE(stats.views, 2);
        QVERIFY(stats.routines >= 6); // the folioman procedures and twice()
        QCOMPARE(QFile(file).size(), stats.bytes);
        QCOMPARE(count(*c, "SELECT COUNT(*) FROM dbloginlog WHERE eventlog=" + c->quote("备份数据库到:" + file)), 1);

        auto target = freshDatabase("restored");
        restoreDatabase(*target, session, file, test::stateDir() + "/safety1.sql");
        c->execute("DELETE FROM dbloginlog WHERE eventlog LIKE '备份数据库到:%'");
        target->execute("DELETE FROM dbloginlog WHERE eventlog LIKE '恢复数据库从:%' OR eventlog LIKE '备份数据库到:%'");
        compareDescriptions(describe(*target), original);
        // The trigger came back working, and the procedures run.
        target->execute("INSERT INTO samples (title) VALUES ('触发')");
        QCOMPARE(count(*target, "SELECT COUNT(*) FROM audit WHERE what='新增:触发'"), 1);
        QCOMPARE(count(*target, "SELECT twice(21)"), 42);
        QCOMPARE(count(*target, "SELECT COUNT(*) FROM a_over_view"), count(*c, "SELECT COUNT(*) FROM samples WHERE row_id > 0") + 1);
        target.reset();
        c->run("DROP DATABASE restored");
    }

    // Rows written while the dump runs are not in it: it reads one snapshot, on its helper
    // connections as well.
    void backupIsOneSnapshot_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::newRow("one connection") << 0;
        QTest::newRow("key ranges on three helpers") << 3;
    }
    void backupIsOneSnapshot()
    {
        QFETCH(int, helpers);
        Connection other("folioman");
        const qint64 before = count(*c, "SELECT COUNT(*) FROM audit");
        const QString lateTitle = c->query("SELECT title FROM samples WHERE row_id=2900").rows.value(0).value(0).toString();
        QVERIFY(!lateTitle.isEmpty());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Connection dumper("folioman");
        bool inserted = false;
        const DumpStats stats = writeDump(
            dumper, out,
            [&](int) {
                if (!inserted) {
                    other.execute("INSERT INTO audit (what) VALUES ('后来的'); UPDATE samples SET title='改了' WHERE row_id IN (0, 2900)");
                    inserted = true;
                }
            },
            helpers ? readersOn("folioman", helpers, 100) : DumpReaders());
        QVERIFY(inserted);
        QCOMPARE(stats.ranges > 0, helpers > 0);
        auto target = freshDatabase("snap");
        runDumpScript(*target, QString::fromUtf8(out.data()));
        QCOMPARE(count(*target, "SELECT COUNT(*) FROM audit"), before);
        QCOMPARE(target->query("SELECT title FROM samples WHERE row_id=0").rows.value(0).value(0).toString(), QString("零号"));
        QCOMPARE(target->query("SELECT title FROM samples WHERE row_id=2900").rows.value(0).value(0).toString(), lateTitle);
        target.reset();
        c->run("DROP DATABASE snap");
        c->execute("DELETE FROM audit WHERE what='后来的'; UPDATE samples SET title='零号' WHERE row_id=0");
        c->execute(QString("UPDATE samples SET title=%1 WHERE row_id=2900").arg(c->quote(lateTitle)));
    }

    // A broken statement in the middle of a restore is reported with its text and the
    // database's message, and the database is as it was before the restore.
    void failedRestorePutsDatabaseBack()
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        {
            Connection dumper("folioman");
            writeDump(dumper, out);
        }
        QString script = QString::fromUtf8(out.data());
        // Break it after the first tables were already replaced.
        const qsizetype at = script.indexOf("DROP TABLE IF EXISTS `samples`");
        QVERIFY(at > 0);
        script.insert(at, "INSERT INTO dbrole (description) VALUES ('破损' ;\n");
        const QString file = test::writeStateFile("broken.sql", script.toUtf8());

        // Changes after the backup that the failed restore must not lose.
        c->execute("INSERT INTO audit (what) VALUES ('恢复前')");
        c->execute("UPDATE dbclasslist SET class_desc='改过的名字' WHERE row_id=1");
        const QStringList before = describe(*c);
        const QString safety = test::stateDir() + "/safety/before.sql";
        const qint64 logRows = count(*c, "SELECT COUNT(*) FROM dbloginlog");
        try {
            restoreDatabase(*c, session, file, safety);
            QFAIL("the restore should have failed");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("INSERT INTO dbrole (description) VALUES ('破损'"), qPrintable(e.text()));
            QVERIFY2(e.text().indexOf("破损") < e.text().indexOf("1064"), qPrintable(e.text()));
            QVERIFY(e.text().contains("数据库已还原为恢复前的状态"));
        }
        QVERIFY(QFile::exists(safety));
        compareDescriptions(describe(*c), before);
        QCOMPARE(count(*c, "SELECT COUNT(*) FROM dbloginlog"), logRows);
        c->execute("DELETE FROM audit WHERE what='恢复前'");
    }

    void restoreRefusesWhatIsNoScript_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("7z archive") << QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8);
        QTest::newRow("GBK text") << QByteArray("SELECT '\xB5\xB5\xB0\xB8';");
    }
    void restoreRefusesWhatIsNoScript()
    {
        QFETCH(QByteArray, bytes);
        const QString file = test::writeStateFile("not-a-script.bin", bytes);
        const QStringList before = describe(*c);
        QVERIFY_THROWS_EXCEPTION(Error, restoreDatabase(*c, session, file, test::stateDir() + "/never.sql"));
        QVERIFY(!QFile::exists(test::stateDir() + "/never.sql"));
        compareDescriptions(describe(*c), before);
        QVERIFY_THROWS_EXCEPTION(Error, restoreDatabase(*c, session, test::stateDir() + "/missing.sql", test::stateDir() + "/never.sql"));
    }

    // Only a whole backup of this program that stays in its database is restored.
    void restoreScriptChecks_data()
    {
        QTest::addColumn<QString>("body");    // statements between the header and the trailer
        QTest::addColumn<QString>("refusal"); // a part of the refusal, "" when taken
        QTest::newRow("own tables") << "DROP TABLE IF EXISTS `t`;\nCREATE TABLE `t` (a INT);\nINSERT INTO `t` (`a`) VALUES (1);" << "";
        QTest::newRow("the same database by name") << "INSERT INTO folioman.t VALUES (1);\nSELECT `folioman`.`t`.`a` FROM t;" << "";
        QTest::newRow("a table's column") << "CREATE VIEW v AS SELECT t.a, x.b FROM t JOIN u x ON t.a = x.a;" << "";
        QTest::newRow("names in strings and numbers") << "INSERT INTO t VALUES ('mysql.user', 1.5, X'2E', \"a\");" << "";
        QTest::newRow("USE") << "USE mysql;" << "切换了数据库";
        QTest::newRow("USE in an executable comment") << "/*!40101 USE mysql */;" << "切换了数据库";
        QTest::newRow("another database's table") << "INSERT INTO mysql.user VALUES (1);" << "用到了数据库 mysql";
        QTest::newRow("back-quoted") << "DROP TABLE IF EXISTS `mysql`.`db`;" << "用到了数据库 mysql";
        QTest::newRow("in a routine") << "DELIMITER ;;\nCREATE PROCEDURE p() BEGIN DELETE FROM mysql.proc; END;;\nDELIMITER ;" << "用到了数据库 mysql";
        QTest::newRow("a column of another database") << "SELECT elsewhere.t.a FROM t;" << "用到了数据库 elsewhere";
        QTest::newRow("information_schema") << "CREATE VIEW v AS SELECT * FROM information_schema.TABLES;" << "用到了数据库 information_schema";
        QTest::newRow("CREATE DATABASE") << "CREATE DATABASE other;" << "整个数据库";
        QTest::newRow("DROP SCHEMA") << "drop schema folioman;" << "整个数据库";
    }
    void restoreScriptChecks()
    {
        QFETCH(QString, body);
        QFETCH(QString, refusal);
        const QString script = "-- folioman database backup, 2024-01-01T00:00:00\nSET NAMES utf8mb4;\n" + body + "\n-- end of backup\n";
        const QStringList databases{"folioman", "mysql", "information_schema", "performance_schema", "restored"};
        const QString problem = restoreScriptProblem(script, "folioman", databases);
        if (refusal.isEmpty()) {
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY2(problem.contains(refusal), qPrintable(problem));
            QVERIFY2(problem.contains("数据库未改动"), qPrintable(problem));
        }
    }

    // A file that is not a whole backup is refused before anything is touched: no safety
    // backup, no change, no log row.
    void restoreRefusesWhatIsNoWholeBackup_data()
    {
        QTest::addColumn<QString>("cut");     // what is made of a real backup
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty file") << "empty" << "没有备份的文件头";
        QTest::newRow("no header") << "no header" << "没有备份的文件头";
        QTest::newRow("cut at a statement") << "cut" << "文件可能被截断";
        QTest::newRow("cut inside a statement") << "cut inside" << "文件可能被截断";
        QTest::newRow("leaves the database") << "use" << "切换了数据库";
    }
    void restoreRefusesWhatIsNoWholeBackup()
    {
        QFETCH(QString, cut);
        QFETCH(QString, refusal);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        {
            Connection dumper("folioman");
            writeDump(dumper, out);
        }
        QString script = QString::fromUtf8(out.data());
        QVERIFY(script.startsWith("-- folioman database backup, "));
        QVERIFY(script.endsWith("\n-- end of backup\n"));
        const qsizetype samples = script.indexOf("DROP TABLE IF EXISTS `samples`");
        QVERIFY(samples > 0);
        if (cut == "empty")
            script.clear();
        else if (cut == "no header")
            script = script.mid(script.indexOf('\n') + 1);
        else if (cut == "cut") // ends after a whole statement, before the table samples
            script.truncate(samples);
        else if (cut == "cut inside")
            script.truncate(samples + 12);
        else if (cut == "use")
            script.insert(samples, "USE mysql;\n");
        const QString file = test::writeStateFile("partial.sql", script.toUtf8());
        QFile::remove(test::stateDir() + "/never.sql");
        const QStringList before = describe(*c);
        const qint64 logRows = count(*c, "SELECT COUNT(*) FROM dbloginlog");
        try {
            restoreDatabase(*c, session, file, test::stateDir() + "/never.sql");
            QFAIL("the restore should have been refused");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(refusal), qPrintable(e.text()));
            QVERIFY2(e.text().contains("数据库未改动"), qPrintable(e.text()));
            QVERIFY2(!e.text().contains("还原为恢复前"), qPrintable(e.text()));
        }
        QVERIFY(!QFile::exists(test::stateDir() + "/never.sql"));
        QCOMPARE(count(*c, "SELECT COUNT(*) FROM dbloginlog"), logRows);
        compareDescriptions(describe(*c), before);
    }

    // Reading large tables in key ranges on helper connections writes the same script, byte
    // for byte, as reading them on the dump's one connection: keys with gaps, negative and
    // huge keys, ranges of one key, ranges wider than the table, statements cut inside a
    // range, and helpers that cannot be opened.
    void keyRangesWriteTheSameScript_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<qint64>("keysPerRange");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("inRanges");
        QTest::newRow("one helper, a key a range") << 1 << qint64(1) << false << true;
        QTest::newRow("three helpers, 7 keys a range") << 3 << qint64(7) << false << true;
        QTest::newRow("three helpers, 500 keys a range") << 3 << qint64(500) << false << true;
        QTest::newRow("sized by the table's estimates") << 3 << qint64(0) << false << true;
        QTest::newRow("ranges wider than the table") << 3 << qint64(1000000) << false << false;
        QTest::newRow("helpers cannot be opened") << 3 << qint64(7) << true << false;
    }
    void keyRangesWriteTheSameScript()
    {
        QFETCH(int, helpers);
        QFETCH(qint64, keysPerRange);
        QFETCH(bool, fails);
        QFETCH(bool, inRanges);
        auto db = freshDatabase("ranges");
        // Keys 1..3000 with every tenth missing, and a few far out; rows long enough that
        // the INSERTs are cut inside ranges.
        // Names that quoting must keep apart from the statement around them.
        db->run("CREATE TABLE spread (`i``d` BIGINT PRIMARY KEY, `title FROM x` VARCHAR(600), data BLOB, ratio DOUBLE, seen DATETIME)");
        db->run("INSERT INTO spread SELECT seq, CONCAT('第', seq, '件 ''引号'' \\\\ ', REPEAT('档', 150)), "
                "IF(seq % 7 = 0, NULL, UNHEX(REPEAT(HEX(seq), 20))), seq / 3, '1969-12-31 23:59:59' + INTERVAL seq MINUTE "
                "FROM seq_1_to_3000 WHERE seq % 10 <> 0");
        db->run("INSERT INTO spread VALUES (-9223372036854775808, '最小', X'00', -0.1, NULL), (-5, '', '', 1e300, NULL), "
                "(0, NULL, NULL, NULL, '2038-01-19 03:14:07'), (9223372036854775807, '最大', X'FF', 2.5e-300, NULL), "
                "(4000000000000, '远', NULL, 0, NULL)");
        // Tables read on the dump's own connection whatever the helpers: no key, a key of
        // two columns, a text key, an integer key of a table outside InnoDB.
        db->run("CREATE TABLE loose (a INT, b TEXT)");
        db->run("INSERT INTO loose VALUES (2, 'x'), (1, NULL), (2, 'x')");
        db->run("CREATE TABLE pairs (a INT, b INT, note VARCHAR(20), PRIMARY KEY (a, b))");
        db->run("INSERT INTO pairs SELECT seq % 5, seq, CONCAT('对', seq) FROM seq_1_to_200");
        db->run("CREATE TABLE named (code VARCHAR(10) PRIMARY KEY, n INT)");
        db->run("INSERT INTO named VALUES ('b', 2), ('a', 1)");
        // A table of another engine scans its rows as they were written, not in key order.
        db->run("CREATE TABLE unordered (id INT PRIMARY KEY, n INT) ENGINE=MyISAM");
        db->run("INSERT INTO unordered VALUES (50, 1), (10, 2), (30, 3)");
        db->run("CREATE TABLE covered (id INT PRIMARY KEY, name VARCHAR(20), KEY (name))");
        db->run("INSERT INTO covered SELECT seq, CONCAT('n', 1000 - seq) FROM seq_1_to_300");
        db->run("ANALYZE TABLE spread");
        if (!inRanges && !fails)
            db->run("DELETE FROM spread WHERE `i``d` < 0 OR `i``d` > 3000"); // one range covers the rest

        const QByteArray single = dumpOf("ranges", DumpReaders());
        DumpStats stats;
        const QByteArray ranged = dumpOf("ranges", readersOn("ranges", helpers, keysPerRange, fails), &stats);
        QCOMPARE(stats.ranges > 0, inRanges);
        QVERIFY(single.count("INSERT INTO `spread`") >= 2);
        if (single != ranged) {
            qsizetype at = 0;
            while (at < single.size() && at < ranged.size() && single.at(at) == ranged.at(at))
                ++at;
            QFAIL(qPrintable(QString("the scripts differ at byte %1 of %2: ...%3... against ...%4...")
                                 .arg(at)
                                 .arg(single.size())
                                 .arg(QString::fromUtf8(single.mid(std::max<qsizetype>(0, at - 40), 80)),
                                      QString::fromUtf8(ranged.mid(std::max<qsizetype>(0, at - 40), 80)))));
        }
        db.reset();
        c->run("DROP DATABASE ranges");
    }

    // Values that a dump easily spoils come back from a backup read in key ranges exactly:
    // the bytes the server writes for them and the value read back (doubles by their bits).
    void awkwardValuesComeBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value"); // an SQL expression

        QTest::newRow("empty text") << "TEXT" << "''";
        QTest::newRow("quotes and backslashes") << "TEXT" << "'\\'\\\\\"%_\\\\0'";
        QTest::newRow("line ends, tab and ^Z") << "TEXT" << "CONCAT('a', CHAR(13), CHAR(10), CHAR(9), CHAR(26), 'b')";
        QTest::newRow("NUL inside text") << "TEXT" << "CONCAT('前', CHAR(0), '后')";
        QTest::newRow("Chinese of GBK") << "VARCHAR(40)" << "'档案管理〔2024〕镕堃 ——“引”'";
        QTest::newRow("four-byte characters") << "VARCHAR(20)" << "'😀🀄𠀀'";
        QTest::newRow("text beyond one statement") << "LONGTEXT" << "REPEAT('长文本\\'\\\\', 200000)";
        QTest::newRow("every byte in a blob") << "BLOB"
                                             << "UNHEX('000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
                                                "5C27225A7F80FF00')";
        QTest::newRow("empty blob") << "BLOB" << "X''";
        QTest::newRow("binary key text") << "VARBINARY(8)" << "X'5C00275C'";
        QTest::newRow("double 0.1") << "DOUBLE" << "0.1";
        QTest::newRow("double 1e300") << "DOUBLE" << "1e300";
        QTest::newRow("double largest") << "DOUBLE" << "1.7976931348623157e308";
        QTest::newRow("double smallest normal") << "DOUBLE" << "-2.2250738585072014e-308";
        QTest::newRow("double one third") << "DOUBLE" << "1/3e0";
        QTest::newRow("double negative zero (kept as 0)") << "DOUBLE" << "-0e0";
        QTest::newRow("float 0.1") << "FLOAT" << "0.1";
        QTest::newRow("decimal of 65 digits") << "DECIMAL(65,30)" << "-12345678901234567890123456789012345.123456789012345678901234567890";
        QTest::newRow("bigint smallest") << "BIGINT" << "-9223372036854775808";
        QTest::newRow("bigint unsigned largest") << "BIGINT UNSIGNED" << "18446744073709551615";
        QTest::newRow("boolean") << "BOOLEAN" << "TRUE";
        QTest::newRow("bit of 64") << "BIT(64)" << "b'1000000000000000000000000000000000000000000000000000000000000001'";
        QTest::newRow("date-time before 1970") << "DATETIME(6)" << "'1901-12-13 20:45:51.999999'";
        QTest::newRow("zero date-time") << "DATETIME" << "'0000-00-00 00:00:00'";
        QTest::newRow("timestamp at the epoch") << "TIMESTAMP NULL" << "'1970-01-01 00:00:01'";
        QTest::newRow("timestamp at its end") << "TIMESTAMP(3) NULL" << "'2038-01-19 03:14:07.999'";
        QTest::newRow("negative time") << "TIME(6)" << "'-838:59:59.000000'";
        QTest::newRow("year") << "YEAR" << "1901";
        QTest::newRow("enum and set") << "SET('甲','乙','c')" << "'甲,c'";
    }
    void awkwardValuesComeBack()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        auto from = freshDatabase("awk");
        from->run("CREATE TABLE t (id INT PRIMARY KEY, v " + type + ")");
        // Written at UTC, in a mode that takes zero dates: as the restore puts them back.
        from->run("SET SESSION time_zone='+00:00', SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO'");
        from->run(QString("INSERT INTO t VALUES (1, %1), (2, NULL), (3, %1), (4, %1)").arg(value));
        const QStringList original = valuesOf(*from);
        QCOMPARE(original.size(), 4);
        QVERIFY2(original.at(0).startsWith("1|0|"), qPrintable(original.at(0)));
        DumpStats stats;
        const QByteArray script = dumpOf("awk", readersOn("awk", 2, 1), &stats);
        QCOMPARE(stats.ranges, 4);
        auto back = freshDatabase("awk_back");
        runDumpScript(*back, QString::fromUtf8(script));
        compareDescriptions(valuesOf(*back), original);
        from.reset();
        back.reset();
        c->run("DROP DATABASE awk");
        c->run("DROP DATABASE awk_back");
    }

    // A backup that cannot be saved leaves neither a file nor a log row.
    void failedBackupLeavesNothing()
    {
        const QString file = test::stateDir() + "/no/such/folder/x.sql";
        const qint64 logRows = count(*c, "SELECT COUNT(*) FROM dbloginlog");
        QVERIFY_THROWS_EXCEPTION(Error, backupDatabase(*c, session, file));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(count(*c, "SELECT COUNT(*) FROM dbloginlog"), logRows);
        QCOMPARE(int(MaintenanceGate::instance().work()), int(MaintenanceGate::Work::None));
    }

    // While a backup or restore runs, client calls are refused with a clear text; afterwards
    // they pass again.
    void clientCallsWaitOutMaintenance()
    {
        auto &gate = MaintenanceGate::instance();
        QString refusal;
        backupDatabase(*c, session, test::stateDir() + "/gate.sql", [&](int) {
            if (!refusal.isEmpty())
                return;
            // A client's thread, as the remote data module calls it.
            refusal = QtConcurrent::run([&gate] {
                          try {
                              const auto pass = gate.enterShared();
                          } catch (const Error &e) {
                              return e.text();
                          }
                          return QString();
                      }).result();
        });
        QCOMPARE(refusal, MaintenanceGate::busyText(MaintenanceGate::Work::Backup));
        QVERIFY(!refusal.isEmpty());
        { const auto pass = gate.enterShared(); }

        // A client call still running keeps the maintenance from starting.
        {
            const auto pass = gate.enterShared();
            QVERIFY_THROWS_EXCEPTION(Error, gate.enterExclusive(MaintenanceGate::Work::Restore, 50));
        }
        // ... and one that ends within the wait lets it start.
        auto running = std::make_unique<MaintenanceGate::SharedPass>(gate.enterShared());
        QTimer::singleShot(50, [&] { running.reset(); });
        QFuture<bool> later = QtConcurrent::run([&gate] {
            const auto ex = gate.enterExclusive(MaintenanceGate::Work::Restore, 5000);
            return gate.work() == MaintenanceGate::Work::Restore;
        });
        while (!later.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(later.result());
        QCOMPARE(int(gate.work()), int(MaintenanceGate::Work::None));
    }
};

FOLIOMAN_TEST_MAIN(TestDatabaseDump)
#include "tst_databasedump.moc"
