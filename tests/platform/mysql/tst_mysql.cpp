#include "Connection.h"
#include "EmbeddedServer.h"
#include "JoinedParts.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "SqlError.h"
#include "SqlScript.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTest>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <ctime>

using namespace folioman;
using namespace folioman::mysql;
using data::FieldType;

namespace {

// The answers whose bytes the table compares: every type, awkward values, answers in many pieces.
QList<std::pair<QString, QString>> bytesCases()
{
    QList<std::pair<QString, QString>> cases;
    cases.emplaceBack("every type, nulls, zero date", "select t.*, n + 1 as calc from Wire t order by row_id");
    cases.emplaceBack("no rows", "select * from Wire where row_id < 0");
    cases.emplaceBack("23 rows", "select seq, concat('档', seq) from seq_1_to_23");
    cases.emplaceBack("24 rows", "select seq from seq_1_to_24");
    cases.emplaceBack("256 rows", "select seq, seq / 3 from seq_1_to_256");
    cases.emplaceBack("70000 rows", "select seq, -seq, seq * 1e300 from seq_1_to_70000");
    cases.emplaceBack("extremes", "select 18446744073709551615, -9223372036854775808, 2147483647, -2147483648, "
                                  "cast(1e308 as double), 0.1e-300, '' as empty");
    cases.emplaceBack("last of several results", "select 1; select 'two', 2.5");
    cases.emplaceBack("no result at all", "do 1");
    cases.emplaceBack("temporal expressions", "select cast('2024-12-31 23:59:59.999' as datetime(3)), "
                                              "cast('838:59:59' as time), cast('-01:00:00' as time), "
                                              "cast('2024-02-29' as date), timestamp('2024-01-01')");
    cases.emplaceBack("awkward values",
                      "select '' as empty, null as nothing, '档案😀𠀀' as wide, convert('檔案' using gbk) as gbk, "
                      "0.1e0 as tenth, 1e300 as huge, -0e0 as negzero, 5e-324 as tiny, "
                      "cast('1969-12-31 23:59:59' as datetime) as before1970, cast('1900-01-01 00:00:00' as datetime) as old, "
                      "cast('2026-03-29 02:30:00' as datetime) as gap, cast('2026-10-25 02:30:00' as datetime) as twice, "
                      "true as yes, false as no, 9223372036854775807 as big, -9223372036854775807 - 1 as small, "
                      "x'00ff00' as bytes, cast(x'' as binary) as nobytes");
    cases.emplaceBack("dates the calendar refuses", "select d, dt from Cal order by row_id");
    // Answers bigger than a piece: a value longer than a piece, and rows of many lengths
    // that end anywhere in a piece.
    cases.emplaceBack("text longer than a piece", "select 1, repeat('档', 700000), 2");
    cases.emplaceBack("rows across pieces", "select seq, repeat('é', seq % 3001), seq * 0.1e0 from seq_1_to_3000");
    // A head bigger than the first piece.
    QStringList columns;
    for (int i = 0; i < 200; ++i)
        columns.append(QString("%1 as column_with_a_rather_long_name_to_make_the_head_large_%1").arg(i));
    cases.emplaceBack("200 fields", "select " + columns.join(", "));
    // Numbers in every length the server writes them: doubles short and long, with and without
    // an exponent, and integers with leading zeros.
    cases.emplaceBack("doubles of every length", "select seq * 0.001e0, -seq / 3e0, seq / 7, seq * 1.25e0, "
                                                 "123456789012345 + seq / 10e0, 9007199254740993 + seq, "
                                                 "seq * 1e-310, 1e22 / seq from seq_1_to_3000");
    cases.emplaceBack("zero-filled integers", "select * from Fill order by row_id");
    // Characters at the edges of each UTF-8 length, and runs of Chinese text cut by others.
    cases.emplaceBack("UTF-8 of every length",
                      "select cast(x'c280dfbfe0a080ed9fbfee8080efbfbff0908080f3bfbfbff48fbfbf' as char) as edges, "
                      "concat(repeat('档案管理', 50), 'x', repeat('é𠀀', 20), '文') as runs, "
                      "concat(name, '中') from Wire");
    // Several results, the earlier one long enough to go in parts.
    cases.emplaceBack("a long result, then another",
                      "select seq, repeat('x', 100) from seq_1_to_3000; select 'two', 2.5");
    cases.emplaceBack("two long results", "select seq, repeat('x', 100) from seq_1_to_3000; "
                                          "select seq, -seq, repeat('y', 90) from seq_1_to_4000");
    cases.emplaceBack("a long result, then none", "select seq, repeat('x', 100) from seq_1_to_3000; do 1");
    return cases;
}

} // namespace

class TestMysql : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;

    qint64 count(const QString &sql) { return c->query(sql).rows.value(0).value(0).toLongLong(); }

private slots:
    void initTestCase()
    {
        const QString data = test::stateDir() + "/data";
        int installs = 0;
        QVERIFY(EmbeddedServer::start(win::programDir(), data, [&](Connection &) { ++installs; }));
        QCOMPARE(installs, 1);
        // Same folder again in this process: nothing to do; another folder: refused.
        QVERIFY(!EmbeddedServer::start(win::programDir(), data));
        QVERIFY_THROWS_EXCEPTION(Error, EmbeddedServer::start(win::programDir(), test::stateDir() + "/other"));
        c = openConnection(QString());
        c->run("CREATE DATABASE t");
        c->run("USE t");
    }

    // The shutdown waits for a connection that another thread still holds.
    void cleanupTestCase()
    {
        c.reset();
        std::atomic<bool> opened{false}, closed{false};
        QThread *holder = QThread::create([&] {
            auto own = openConnection("t");
            opened = true;
            QThread::msleep(300);
            own->query("select 1");
            own.reset();
            closed = true;
        });
        holder->start();
        QTRY_VERIFY(opened.load());
        EmbeddedServer::stop();
        QVERIFY(closed.load());
        QVERIFY(!EmbeddedServer::isRunning());
        QVERIFY(holder->wait(10000));
        delete holder;
        QVERIFY_THROWS_EXCEPTION(Error, openConnection("t"));
    }

    void serverSettings()
    {
        const auto p = c->query("select @@character_set_server, @@character_set_connection, @@lower_case_table_names,"
                                " @@autocommit, @@plugin_dir, @@default_storage_engine, @@innodb_file_per_table, @@tmpdir");
        QCOMPARE(p.rows.size(), 1);
        const auto r = p.rows.at(0);
        QCOMPARE(r.at(0).toString(), QString("utf8mb4"));
        QCOMPARE(r.at(1).toString(), QString("utf8mb4"));
        QCOMPARE(r.at(2).toInt(), 1);
        QCOMPARE(r.at(3).toInt(), 1);
        QCOMPARE(QDir(r.at(4).toString()).absolutePath(), QDir(win::programDir() + "/plugin").absolutePath());
        QCOMPARE(r.at(5).toString(), QString("InnoDB"));
        QCOMPARE(r.at(6).toInt(), 1);
        QCOMPARE(QDir(r.at(7).toString()).absolutePath(), QDir(test::stateDir() + "/run/dbtmp").absolutePath());
        QVERIFY(qgetenv("TMPDIR") != QDir(r.at(7).toString()).path().toLocal8Bit());
        c->run("CREATE TEMPORARY TABLE tmpx (a INT) ENGINE=Aria");
        QVERIFY(!QDir(test::stateDir() + "/run/dbtmp").entryList(QDir::Files).isEmpty());
        c->run("DROP TEMPORARY TABLE tmpx");
    }

    // Procedures and functions need the system tables of the bootstrap.
    void storedProcedures()
    {
        c->run("CREATE PROCEDURE addTwo(IN a INT, OUT b INT) BEGIN SET b = a + 2; END");
        c->run("CALL addTwo(40, @r)");
        QCOMPARE(count("select @r"), 42);
        QCOMPARE(count("select count(*) from mysql.func"), 0);
        QVERIFY(count("select count(*) from mysql.proc where name = 'addTwo'") == 1);
    }

    void packetFields()
    {
        c->run("CREATE TABLE Types (row_id INT AUTO_INCREMENT PRIMARY KEY, n INT NOT NULL, big BIGINT, "
               "name VARCHAR(20) NOT NULL DEFAULT '', memo TEXT, pic BLOB, d DATE, dt DATETIME, tm TIME, "
               "money DECIMAL(10,2), f DOUBLE, flag BIT(1), ts TIMESTAMP NULL, bin VARBINARY(8))");
        c->execute("INSERT INTO Types VALUES (NULL, -7, 9000000000, '档案', 'long text', X'00FF10', "
                   "'2024-02-29', '2024-03-01 08:09:10', '23:59:58', 12.5, 0.25, b'1', NULL, X'0102'), "
                   "(NULL, 0, NULL, '', NULL, NULL, '0000-00-00', NULL, NULL, NULL, NULL, b'0', NULL, NULL)");
        const auto p = c->query("select t.*, n + 1 as calc from types t order by row_id");
        const QStringList names{"row_id", "n", "big", "name", "memo", "pic", "d", "dt", "tm", "money", "f", "flag", "ts", "bin", "calc"};
        const QList<FieldType> types{FieldType::Integer, FieldType::Integer, FieldType::LargeInt, FieldType::String,
                                     FieldType::Memo, FieldType::Blob, FieldType::Date, FieldType::DateTime,
                                     FieldType::Time, FieldType::Bcd, FieldType::Float, FieldType::Boolean,
                                     FieldType::DateTime, FieldType::Blob, FieldType::LargeInt};
        QCOMPARE(p.fields.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(p.fields.at(i).name, names.at(i));
            QCOMPARE(int(p.fields.at(i).type), int(types.at(i)));
        }
        const auto &id = p.fields.at(0);
        QVERIFY(id.key && id.autoInc && !id.required);
        QCOMPARE(id.table, QString("types"));
        QVERIFY(p.fields.at(1).required);  // NOT NULL without a default
        QVERIFY(!p.fields.at(3).required); // NOT NULL with a default
        QCOMPARE(p.fields.at(3).size, 20);
        QVERIFY(!p.fields.at(3).key && !p.fields.at(3).readOnly);
        QVERIFY(p.fields.at(14).readOnly);

        QCOMPARE(p.rows.size(), 2);
        const auto r = p.rows.at(0);
        QCOMPARE(r.at(1), QVariant(-7));
        QCOMPARE(r.at(2), QVariant(qint64(9000000000)));
        QCOMPARE(r.at(3), QVariant(QString("档案")));
        QCOMPARE(r.at(4), QVariant(QString("long text")));
        QCOMPARE(r.at(5), QVariant(QByteArray("\x00\xff\x10", 3)));
        QCOMPARE(r.at(6), QVariant(QDate(2024, 2, 29)));
        QCOMPARE(r.at(7), QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 9, 10))));
        QCOMPARE(r.at(8), QVariant(QTime(23, 59, 58)));
        QCOMPARE(r.at(9), QVariant(12.5));
        QCOMPARE(r.at(10), QVariant(0.25));
        QCOMPARE(r.at(11), QVariant(true));
        QVERIFY(!r.at(12).isValid());
        QCOMPARE(r.at(13), QVariant(QByteArray("\x01\x02", 2)));
        QCOMPARE(r.at(14), QVariant(qint64(-6)));
        const auto z = p.rows.at(1);
        QCOMPARE(z.at(3), QVariant(QString("")));
        QVERIFY(!z.at(2).isValid() && !z.at(4).isValid() && !z.at(5).isValid());
        QVERIFY(!z.at(6).isValid()); // the zero date reads as Null
        QCOMPARE(z.at(11), QVariant(false));
    }

    // The bytes written straight from the rows are those of the packet encoded afterwards;
    // taken in parts, the parts and the answer after them join to the same bytes (tiny parts:
    // every row after the first closes one at the start; the program's own sizes: only answers
    // beyond 64 KiB send any).
    void bytesAsThePacket_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qsizetype>("firstPart"); // 0: not in parts
        QTest::addColumn<qsizetype>("largestPart");
        struct Mode
        {
            const char *name;
            qsizetype first, largest;
        };
        const AnswerParts own;
        for (const Mode &mode : {Mode{"", 0, 0}, Mode{", parts of 1 B to 4 KiB", 1, 4096},
                                 Mode{", parts of 64 KiB to 1 MiB", own.firstPart, own.largestPart}})
            for (const auto &[name, sql] : bytesCases())
                QTest::newRow(qPrintable(name + mode.name)) << sql << mode.first << mode.largest;
    }

    void bytesAsThePacket()
    {
        QFETCH(QString, sql);
        QFETCH(qsizetype, firstPart);
        QFETCH(qsizetype, largestPart);
        c->run("CREATE TABLE IF NOT EXISTS Wire (row_id INT AUTO_INCREMENT PRIMARY KEY, n INT NOT NULL, "
               "big BIGINT UNSIGNED, tiny TINYINT, name VARCHAR(20) NOT NULL DEFAULT '', memo TEXT, pic BLOB, "
               "d DATE, dt DATETIME(6), tm TIME, money DECIMAL(30,10), f DOUBLE, fl FLOAT, flag BIT(1), "
               "bits BIT(12), ts TIMESTAMP NULL, bin VARBINARY(8), y YEAR)");
        if (count("select count(*) from Wire") == 0) {
            c->run("SET SESSION sql_mode = ''");
            c->execute("INSERT INTO Wire VALUES (NULL, -7, 18446744073709551615, -128, '档案𠀀', 'long\ntext', "
                       "X'00FF10', '2024-02-29', '2024-03-01 08:09:10.123456', '-12:00:01', "
                       "12345678901234567890.0123456789, -0.1, 3.25, b'1', b'101010101010', "
                       "'2024-05-05 05:05:05', X'0102', 2024), "
                       "(NULL, 0, NULL, NULL, '', NULL, NULL, '0000-00-00', '0000-00-00 00:00:00', '00:00:00', "
                       "NULL, NULL, NULL, b'0', b'0', NULL, X'', 0), "
                       "(NULL, 2147483647, 0, 127, 'x', '', X'', '9999-12-31', '1000-01-01 00:00:00', "
                       "'838:59:59', -0.5, 1e-310, -3e38, NULL, NULL, NULL, NULL, NULL)");
            c->run("SET SESSION sql_mode = DEFAULT");
        }
        c->run("CREATE TABLE IF NOT EXISTS Cal (row_id INT AUTO_INCREMENT PRIMARY KEY, d DATE, dt DATETIME)");
        if (count("select count(*) from Cal") == 0) {
            // Kept as typed: days past the month's end, leap days of years that have none,
            // the year 0 and the month 0.
            c->run("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
            c->execute("INSERT INTO Cal (d, dt) VALUES ('2024-02-30', '2024-02-30 10:00:00'), "
                       "('2023-02-29', '2023-02-29 23:59:59'), ('2000-02-29', '2000-02-29 00:00:00'), "
                       "('1900-02-29', '1900-02-29 12:00:00'), ('2024-04-31', '2024-04-31 01:02:03'), "
                       "('0000-01-01', '0000-01-01 00:00:00'), ('2024-00-10', '2024-00-10 00:00:00'), "
                       "('2024-12-00', '2024-12-00 00:00:00'), ('9999-12-31', '9999-12-31 23:59:59'), "
                       "('0001-01-01', '0001-01-01 00:00:00')");
            c->run("SET SESSION sql_mode = DEFAULT");
        }
        c->run("CREATE TABLE IF NOT EXISTS Fill (row_id INT AUTO_INCREMENT PRIMARY KEY, i INT(10) ZEROFILL, "
               "b BIGINT(20) UNSIGNED ZEROFILL, s SMALLINT(6) ZEROFILL, d DOUBLE(20,4) ZEROFILL)");
        if (count("select count(*) from Fill") == 0)
            c->execute("INSERT INTO Fill (i, b, s, d) VALUES (0, 0, 0, 0), (12, 34, 56, 7.5), "
                       "(4294967295, 18446744073709551615, 65535, 1234567.125), (NULL, NULL, NULL, NULL)");
        const QByteArray expected = data::packetToBytes(c->query(sql));
        // The parts as a client keeps them: a discard drops those before it.
        QByteArrayList parts;
        const AnswerParts sink{[&parts](QByteArrayList part) { parts.append(part.join()); }, [&parts] { parts.clear(); },
                               firstPart, largestPart};
        const QByteArrayList pieces = c->queryPieces(sql, firstPart > 0 ? &sink : nullptr);
        // A big answer is held in pieces of at most 1 MiB (the first holds the whole head).
        for (qsizetype i = 1; i < pieces.size(); ++i)
            QVERIFY2(pieces.at(i).size() <= (1 << 20), qPrintable(QString::number(pieces.at(i).size())));
        const QByteArray written = parts.isEmpty() ? pieces.join() : test::joinedAnswer(parts, pieces.join());
        QCOMPARE(written.size(), expected.size());
        QCOMPARE(written.toHex(), expected.toHex());
        QCOMPARE(c->queryBytes(sql), written);
        const qsizetype rows = c->query(sql).rows.size();
        QCOMPARE(data::packetFromBytes(written).rows.size(), rows);
        // Each part is a whole packet of its own with some of the rows, and the answer after
        // parts is never without rows.
        for (const QByteArray &part : parts)
            QVERIFY(!data::packetFromBytes(part).rows.isEmpty());
        if (!parts.isEmpty())
            QVERIFY(!data::packetFromBytes(pieces.join()).rows.isEmpty());
        if (firstPart == 1 && rows > 1)
            QVERIFY(!parts.isEmpty());
        if (expected.size() < firstPart) // a small answer goes as one, as to a client without parts
            QVERIFY(parts.isEmpty());
    }

    // Parts of a result that a later result set of the batch replaces are discarded before
    // anything of the later one goes (parts of one row each: P a part, D a discard).
    void partsOfAReplacedResultAreDiscarded_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("rows"); // the first column of the rows the client puts together
        QTest::newRow("a small result after") << "select seq from seq_1_to_3; select 'last'" << "PPD" << "last";
        QTest::newRow("a result in parts after") << "select seq from seq_1_to_3; select -seq from seq_1_to_2" << "PPDP"
                                                 << "-1,-2";
        QTest::newRow("an empty result after") << "select seq from seq_1_to_3; select 1 from dual where false"
                                               << "PPD" << "";
        QTest::newRow("a small result before") << "select 'first'; select seq from seq_1_to_3" << "PP" << "1,2,3";
        QTest::newRow("no result after") << "select seq from seq_1_to_3; do 1" << "PP" << "1,2,3";
        QTest::newRow("three results") << "select seq from seq_1_to_2; select seq from seq_1_to_2; select 'x'"
                                       << "PDPD" << "x";
    }
    void partsOfAReplacedResultAreDiscarded()
    {
        QFETCH(QString, sql);
        QFETCH(QString, events);
        QFETCH(QString, rows);
        QString seen;
        QByteArrayList parts;
        const AnswerParts sink{[&](QByteArrayList part) { seen += 'P', parts.append(part.join()); },
                               [&] { seen += 'D', parts.clear(); }, 1, 1};
        const QByteArray answer = c->queryPieces(sql, &sink).join();
        QCOMPARE(seen, events);
        QStringList values;
        for (const auto &row : data::packetFromBytes(test::joinedAnswer(parts, answer)).rows)
            values << row.value(0).toString();
        QCOMPARE(values.join(','), rows);
    }

    // A statement that fails after parts of its answer went throws as it does without parts
    // (the caller then voids the parts); the connection serves the next call.
    void failureAfterParts_data()
    {
        QTest::addColumn<int>("failingRow");
        QTest::newRow("after many parts") << 15000;
        QTest::newRow("last row") << 20000;
    }
    void failureAfterParts()
    {
        QFETCH(int, failingRow);
        c->run("CREATE FUNCTION IF NOT EXISTS failAt(n INT, at INT) RETURNS INT DETERMINISTIC "
               "BEGIN IF n = at THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'row failed'; END IF; RETURN n; END");
        int parts = 0;
        const AnswerParts sink{[&parts](QByteArrayList) { ++parts; }, [] { QFAIL("a discard"); }};
        // About 12 MB of answer: rows of 600 bytes of text.
        const QString sql = QString("select seq, failAt(seq, %1) as n, repeat('档', 200) as t from seq_1_to_20000").arg(failingRow);
        try {
            c->queryPieces(sql, &sink);
            QFAIL("the failed statement answered");
        } catch (const SqlError &e) {
            QCOMPARE(e.text(), QString("1644,\"row failed\""));
        }
        QVERIFY2(parts > 5, qPrintable(QString::number(parts)));
        QCOMPARE(data::packetFromBytes(c->queryBytes("select 41 + 1")).rows.value(0).value(0), QVariant(qint64(42)));
    }

    // The database session killed while an answer goes in parts: the error, never a short result.
    void sessionKilledAfterParts()
    {
        auto victim = openConnection("t");
        const qint64 id = victim->query("select connection_id()").rows.value(0).value(0).toLongLong();
        int parts = 0;
        const AnswerParts sink{[&](QByteArrayList) {
                                   if (++parts == 1)
                                       c->run(QString("KILL CONNECTION %1").arg(id));
                               },
                               [] {}};
        // About 60 MB: far more than the socket holds, so the server is still sending.
        try {
            victim->queryPieces("select seq, repeat('x', 3000) from seq_1_to_20000", &sink);
            QFAIL("the killed statement answered");
        } catch (const SqlError &e) {
            // Killed (1927) or gone (2013, 2006): which one depends on whether the server's
            // last word arrived before the socket closed.
            QVERIFY2(e.text().startsWith("1927,\"") || e.text().startsWith("2013,\"") || e.text().startsWith("2006,\""),
                     qPrintable(e.text()));
        }
        QVERIFY(parts >= 1); // rows already on their way may still fill a part after the kill
    }

    // A sink that throws (the client has gone) stops the answer: its exception propagates,
    // and the rest of the answer is read so that the connection serves the next call.
    void sinkThatThrows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("throwOn"); // the events so far when the sink throws: P a part, D a discard
        QTest::newRow("first part") << "select seq, repeat('x', 500) from seq_1_to_20000" << "^P$";
        QTest::newRow("third part") << "select seq, repeat('x', 500) from seq_1_to_20000" << "^PPP$";
        QTest::newRow("part of the first result of two")
            << "select seq, repeat('x', 500) from seq_1_to_20000; select seq from seq_1_to_100000" << "^PP$";
        QTest::newRow("part of the later result")
            << "select seq, repeat('x', 500) from seq_1_to_2000; select seq, repeat('y', 500) from seq_1_to_20000"
            << "^P+DP$";
        QTest::newRow("discard") << "select seq, repeat('x', 500) from seq_1_to_2000; select 1; select 2" << "D$";
    }
    void sinkThatThrows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, throwOn);
        const QRegularExpression thrownAt(throwOn);
        QString seen;
        bool thrown = false;
        const auto event = [&](char e) {
            seen += e;
            if (!thrown && thrownAt.match(seen).hasMatch()) {
                thrown = true;
                throw Error("the client has gone");
            }
        };
        const AnswerParts sink{[&](QByteArrayList) { event('P'); }, [&] { event('D'); }, 64 << 10, 64 << 10};
        try {
            c->queryPieces(sql, &sink);
            QFAIL(qPrintable("the answer went on without its client: " + seen));
        } catch (const SqlError &e) {
            QFAIL(qPrintable(e.text()));
        } catch (const Error &e) {
            QCOMPARE(e.text(), QString("the client has gone"));
        }
        QVERIFY(thrownAt.match(seen).hasMatch());
        QCOMPARE(data::packetFromBytes(c->queryBytes("select 41 + 1")).rows.value(0).value(0), QVariant(qint64(42)));
        QCOMPARE(c->execute("do 1"), qint64(0));
    }
    // A stored local time that the clock change of this machine's zone skips is still sent
    // as it was stored, not as Null.
    void bytesOfASkippedLocalTime()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const QByteArray bytes = c->queryBytes("select cast('2026-03-29 02:30:00' as datetime) as t");
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QVERIFY2(bytes.contains("2026-03-29T02:30:00"), bytes.toHex().constData());
    }

    void bytesOfAFailingQuery()
    {
        QVERIFY_THROWS_EXCEPTION(SqlError, c->queryBytes("select * from no_such_table"));
        // the connection is still in step
        QCOMPARE(data::packetFromBytes(c->queryBytes("select 41 + 1")).rows.value(0).value(0), QVariant(qint64(42)));
    }

    void executeSumsAndCounts()
    {
        c->run("CREATE TABLE Cnt (row_id INT AUTO_INCREMENT PRIMARY KEY, v INT)");
        QCOMPARE(c->execute("INSERT INTO Cnt (v) VALUES (1),(2),(3); INSERT INTO Cnt (v) VALUES (4); "
                            "select * from cnt; UPDATE Cnt SET v = 10 WHERE v > 2"),
                 qint64(6));
        // Matched, not only changed rows: an update that changes nothing still finds its row.
        const ExecResult same = c->executeCounted("UPDATE Cnt SET v = 10 WHERE v >= 2");
        QCOMPARE(same.affected, qint64(1));
        QCOMPARE(same.matched, qint64(3));
        const ExecResult ins = c->executeCounted("INSERT INTO Cnt (v) VALUES (5)");
        QCOMPARE(ins.lastInsertId, quint64(5));
        QCOMPARE(c->lastInsertId(), quint64(5));
    }

    void failingBatchLeavesNothing()
    {
        c->run("CREATE TABLE Acct (row_id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) UNIQUE, n INT)");
        c->execute("INSERT INTO Acct (name, n) VALUES ('a', 1)");
        try {
            c->execute("UPDATE Acct SET n = 2; INSERT INTO Acct (name) VALUES ('b'); "
                       "INSERT INTO Acct (name) VALUES ('a'); INSERT INTO Acct (name) VALUES ('c')");
            QFAIL("the duplicate went through");
        } catch (const SqlError &e) {
            QCOMPARE(e.number(), 1062u);
            QVERIFY2(e.text().startsWith("1062,\"Duplicate entry 'a' for key"), qPrintable(e.text()));
            QCOMPARE(errorNumber(e.text()), 1062u);
        }
        QCOMPARE(count("select count(*) from acct"), 1);
        QCOMPARE(count("select n from acct"), 1);
        // The connection stays usable and in autocommit afterwards.
        QCOMPARE(c->execute("INSERT INTO Acct (name) VALUES ('d')"), qint64(1));
        QCOMPARE(count("select count(*) from acct"), 2);
        QVERIFY_THROWS_EXCEPTION(SqlError, c->query("select nothing from nowhere"));
        QVERIFY_THROWS_EXCEPTION(SqlError, c->execute("this is not sql"));
        QCOMPARE(count("select @@autocommit"), 1);
    }

    // Several calls in one unit of work (as a delta is applied), with a failing batch inside.
    void nestedTransactions()
    {
        c->run("CREATE TABLE Nest (row_id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) UNIQUE)");
        {
            Transaction outer(*c);
            c->execute("INSERT INTO Nest (name) VALUES ('a')");
            QVERIFY_THROWS_EXCEPTION(SqlError, c->execute("INSERT INTO Nest (name) VALUES ('b'); INSERT INTO Nest (name) VALUES ('a')"));
            QCOMPARE(c->query("select group_concat(name) from nest").rows.at(0).at(0).toString(), QString("a"));
            QVERIFY(c->inTransaction());
        } // not committed: everything goes
        QVERIFY(!c->inTransaction());
        QCOMPARE(count("select count(*) from nest"), 0);
        {
            Transaction outer(*c);
            c->execute("INSERT INTO Nest (name) VALUES ('c')");
            outer.commit();
        }
        QCOMPARE(count("select count(*) from nest"), 1);
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes") << "it's \"so\"";
        QTest::newRow("backslash") << "d:\\attachment\\";
        QTest::newRow("injection") << "x'); DROP TABLE Q; --";
        QTest::newRow("control") << QString::fromUtf8("a\0b\r\n\x1a", 7);
        QTest::newRow("chinese") << "档案管理";
        QTest::newRow("outside GBK") << QString::fromUtf8("\xf0\xa0\x80\x80 and 😀");
        QTest::newRow("empty") << "";
    }
    void quoting()
    {
        QFETCH(QString, value);
        c->run("CREATE TABLE IF NOT EXISTS Q (row_id INT AUTO_INCREMENT PRIMARY KEY, s TEXT)");
        c->run("DELETE FROM Q");
        c->execute("INSERT INTO Q (s) VALUES (" + c->quote(value) + ")");
        const auto p = c->query("select s, s = " + c->quote(value) + " from q");
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows.at(0).at(0).toString(), value);
        QCOMPARE(p.rows.at(0).at(1).toInt(), 1);
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "utwsjh" << true;
        QTest::newRow("underscore first") << "_a1" << true;
        QTest::newRow("digit first") << "1abc" << false;
        QTest::newRow("back quote") << "a`b" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("dot") << "mysql.user" << false;
        QTest::newRow("chinese") << "档案" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too long") << QString(65, 'a') << false;
    }
    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(Connection::isValidIdentifier(name), valid);
        if (valid)
            QCOMPARE(Connection::identifier(name), "`" + name + "`");
        else
            QVERIFY_THROWS_EXCEPTION(Error, Connection::identifier(name));
    }

    void scriptErrorNamesStatement()
    {
        try {
            runScript(*c, "CREATE TABLE S1 (a INT);\n\nINSERT INTO S1 VALUES (1);\nINSERT INTO nosuch VALUES (1);\n", "x.sql");
            QFAIL("no error");
        } catch (const SqlError &e) {
            QCOMPARE(e.number(), 1146u);
            QVERIFY2(e.text().contains("x.sql line 4: INSERT INTO nosuch VALUES (1)"), qPrintable(e.text()));
        }
        QCOMPARE(count("select count(*) from s1"), 1);
    }

    // A generated script of about 1 MB: procedures between DELIMITER lines and texts full of
    // semicolons, quotes and comment markers.
    void largeScript()
    {
        QString script = "CREATE TABLE Big (row_id INT AUTO_INCREMENT PRIMARY KEY, s TEXT, t TEXT);\n";
        int inserts = 0;
        for (int i = 0; script.size() < 1000000; ++i) {
            script += QString("INSERT INTO Big (s, t) VALUES ('v%1; -- not a comment; # nor this /* */', "
                              "'it''s; \\'ok\\'\\\\'); -- trailing; comment\n")
                          .arg(i);
            ++inserts;
            if (i % 500 == 0) {
                script += QString("DELIMITER //\nCREATE PROCEDURE bp%1() BEGIN\n  DECLARE x INT DEFAULT 0;\n"
                                  "  SET x = x + 1; SELECT ';' INTO @semi; /* ; */\nEND //\nDELIMITER ;\n")
                              .arg(i);
            }
        }
        QVERIFY(script.toUtf8().size() > 1000000);
        const auto statements = splitScript(script);
        const int procedures = (inserts + 499) / 500;
        QCOMPARE(statements.size(), 1 + inserts + procedures);
        runScript(*c, script);
        QCOMPARE(count("select count(*) from big"), inserts);
        QCOMPARE(count("select count(*) from big where s like 'v%; -- not a comment; # nor this /* */'"), inserts);
        QCOMPARE(c->query("select s from big limit 1").rows.at(0).at(0).toString(), QString("v0; -- not a comment; # nor this /* */"));
        QCOMPARE(c->query("select t from big limit 1").rows.at(0).at(0).toString(), QString("it's; 'ok'\\"));
        QCOMPARE(count("select count(*) from mysql.proc where name like 'bp%'"), procedures);
        c->run("CALL bp0()");
        QCOMPARE(c->query("select @semi").rows.at(0).at(0).toString(), QString(";"));
    }

    void manyThreads()
    {
        c->run("CREATE TABLE Par (row_id INT AUTO_INCREMENT PRIMARY KEY, th INT, s VARCHAR(40))");
        constexpr int Threads = 16, Rounds = 40;
        std::atomic<int> failures{0};
        QList<QThread *> threads;
        for (int t = 0; t < Threads; ++t) {
            threads << QThread::create([t, &failures] {
                try {
                    auto own = openConnection("t");
                    for (int i = 0; i < Rounds; ++i) {
                        own->execute(QString("INSERT INTO Par (th, s) VALUES (%1, '线程')").arg(t));
                        const auto p = own->query(QString("select count(*), min(s) from par where th = %1").arg(t));
                        if (p.rows.at(0).at(0).toInt() != i + 1 || p.rows.at(0).at(1).toString() != QString("线程"))
                            ++failures;
                    }
                } catch (const Error &e) {
                    qWarning() << e.text();
                    ++failures;
                }
            });
            threads.last()->start();
        }
        for (QThread *th : threads) {
            QVERIFY(th->wait(120000));
            delete th;
        }
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count("select count(*) from par"), Threads * Rounds);
    }
};

FOLIOMAN_TEST_MAIN(TestMysql)
#include "tst_mysql.moc"
