// The record writer against the embedded database: the literal of every field type, what it
// refuses, the check against other clients' changes, and deltas that the database breaks off
// (deadlocks and lock wait time-outs forced with a second connection on its own thread).
#include "Connection.h"
#include "DeadlockPartner.h"
#include "EmbeddedServer.h"
#include "Paths.h"
#include "RecordWriter.h"
#include "SqlError.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using namespace folioman;
using namespace folioman::mysql;
using data::ChangeKind;
using data::DataPacket;
using data::Delta;
using data::DeltaChange;
using data::FieldDef;
using data::FieldType;
using data::TDeltaResolver;

Q_DECLARE_METATYPE(folioman::data::FieldType)

namespace {

const QString Db = QStringLiteral("w");

qint64 scalar(Connection &c, const QString &sql)
{
    return c.query(sql).rows.value(0).value(0).toLongLong();
}

// The delta layout of a table, as a client dataset loaded from it sends it back.
QList<FieldDef> fieldsOf(Connection &c, const QString &table)
{
    return c.query(QStringLiteral("SELECT * FROM %1 WHERE 1<>1").arg(table)).fields;
}

DataPacket rowOf(Connection &c, const QString &table, qint64 rowId)
{
    return c.query(QStringLiteral("SELECT * FROM %1 WHERE row_id=%2").arg(table).arg(rowId));
}

// A modify of the loaded record `loaded` that sets the named fields.
DeltaChange modifyOf(const DataPacket &loaded, const QVariantMap &set)
{
    DeltaChange c;
    c.kind = ChangeKind::Modify;
    c.oldValues = loaded.rows.at(0);
    c.newValues = data::Row(loaded.fields.size());
    c.assigned = QList<bool>(loaded.fields.size(), false);
    for (auto it = set.begin(); it != set.end(); ++it) {
        const int i = loaded.fieldIndex(it.key());
        c.newValues[i] = it.value();
        c.assigned[i] = true;
    }
    return c;
}

DeltaChange insertOf(const QList<FieldDef> &fields, const QVariantMap &set)
{
    DeltaChange c;
    c.kind = ChangeKind::Insert;
    c.newValues = data::Row(fields.size());
    c.assigned = QList<bool>(fields.size(), false);
    const DataPacket layout{fields, {}};
    for (auto it = set.begin(); it != set.end(); ++it) {
        const int i = layout.fieldIndex(it.key());
        c.newValues[i] = it.value();
        c.assigned[i] = true;
    }
    return c;
}

// The server's error number of a call that must fail with SqlError; 0 when it did not.
template <typename Call>
unsigned sqlErrorOf(Call call)
{
    try {
        call();
    } catch (const SqlError &e) {
        return e.number();
    }
    return 0;
}

void setRetries(int n)
{
    test::writeStateFile(QStringLiteral("settings.ini"), QStringLiteral("[Database]\nDeadlockRetries=%1\n").arg(n).toUtf8());
}

// Row 2 taken by another client, which asks for row 1 once the delta's statement on row 2 runs.
test::DeadlockPartner::Plan deadlockOnRows()
{
    return {Db, "UPDATE heavy SET n=n+1", "SELECT n FROM dl WHERE row_id=2 FOR UPDATE", "UPDATE `dl`%`row_id`=2%",
            "SELECT n FROM dl WHERE row_id=1 FOR UPDATE"};
}

} // namespace

class TestRecordWriter : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;

    // dl rows 1 and 2 with n = 0, no row named x; heavy holds 300 rows.
    void resetDeadlockTables()
    {
        c->execute(QStringLiteral("DELETE FROM dl; INSERT INTO dl(row_id,n,name) VALUES (1,0,'a'),(2,0,'b')"));
    }

    Delta deadlockDelta()
    {
        const DataPacket r1 = rowOf(*c, "dl", 1);
        const DataPacket r2 = rowOf(*c, "dl", 2);
        return Delta{r1.fields, {modifyOf(r1, {{"n", 10}}), modifyOf(r2, {{"n", 20}}), insertOf(r1.fields, {{"name", "x"}})}};
    }

    void verifyNothingOfTheDeltaStayed()
    {
        QCOMPARE(scalar(*c, "SELECT n FROM dl WHERE row_id=1"), 0);
        QCOMPARE(scalar(*c, "SELECT n FROM dl WHERE row_id=2"), 0);
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM dl WHERE name='x'"), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(EmbeddedServer::start(win::programDir(), test::stateDir() + "/data"));
        c = openConnection(QString());
        c->run("CREATE DATABASE w");
        c->run("USE w");
        c->run("CREATE TABLE lit (row_id INT AUTO_INCREMENT PRIMARY KEY, i INT, l BIGINT, f DOUBLE, d DECIMAL(14,4), "
               "s VARCHAR(40), m TEXT, b BLOB, dt DATE, tm TIME, dtm DATETIME, bo BIT(1), fl FLOAT)");
        c->run("CREATE TABLE dl (row_id INT PRIMARY KEY AUTO_INCREMENT, n INT, name VARCHAR(20))");
        c->run("CREATE TABLE heavy (row_id INT PRIMARY KEY AUTO_INCREMENT, n INT)");
        c->run("INSERT INTO heavy(n) WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM s WHERE k<300) SELECT k FROM s");
        c->run("CREATE TABLE counter (row_id INT PRIMARY KEY, n INT NOT NULL)");
    }

    void cleanupTestCase()
    {
        RecordWriter::setStatementTap({});
        c.reset();
        EmbeddedServer::stop();
    }

    void init() { setRetries(3); }

    // ---- literals -------------------------------------------------------------------------

    void literals_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null integer") << FieldType::Integer << QVariant() << "NULL";
        QTest::newRow("null text") << FieldType::String << QVariant() << "NULL";
        QTest::newRow("null date") << FieldType::Date << QVariant() << "NULL";
        QTest::newRow("integer") << FieldType::Integer << QVariant(-42) << "-42";
        QTest::newRow("largeint") << FieldType::LargeInt << QVariant(qint64(9000000000)) << "9000000000";
        QTest::newRow("whole double as integer") << FieldType::Integer << QVariant(7.0) << "7";
        QTest::newRow("float") << FieldType::Float << QVariant(0.1) << "0.1";
        QTest::newRow("float large") << FieldType::Float << QVariant(1e20) << "1e+20";
        QTest::newRow("float tiny negative") << FieldType::Float << QVariant(-2.5e-300) << "-2.5e-300";
        QTest::newRow("float integer value") << FieldType::Float << QVariant(3) << "3";
        QTest::newRow("bcd") << FieldType::Bcd << QVariant(12.3456) << "12.3456";
        QTest::newRow("true") << FieldType::Boolean << QVariant(true) << "1";
        QTest::newRow("false") << FieldType::Boolean << QVariant(false) << "0";
        QTest::newRow("text") << FieldType::String << QVariant("档案") << "'档案'";
        QTest::newRow("text quote backslash") << FieldType::String << QVariant("it's a \\ test") << "'it\\'s a \\\\ test'";
        QTest::newRow("text blanks kept") << FieldType::String << QVariant("  x ") << "'  x '";
        QTest::newRow("empty text") << FieldType::Memo << QVariant("") << "''";
        QTest::newRow("memo newline") << FieldType::Memo << QVariant("a\nb") << "'a\\nb'";
        QTest::newRow("blob") << FieldType::Blob << QVariant(QByteArray("\x00\x27\x5c", 3)) << "X'00275c'";
        QTest::newRow("empty blob") << FieldType::Blob << QVariant(QByteArray("")) << "X''";
        QTest::newRow("date") << FieldType::Date << QVariant(QDate(2024, 2, 29)) << "'2024-02-29'";
        QTest::newRow("time") << FieldType::Time << QVariant(QTime(23, 59, 58)) << "'23:59:58'";
        QTest::newRow("datetime") << FieldType::DateTime << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 9, 10)))
                                  << "'2024-03-01 08:09:10'";
        QTest::newRow("datetime at midnight") << FieldType::DateTime << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)))
                                              << "'2024-03-01'";
    }
    void literals()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(sqlLiteral(*c, type, value), literal);
    }

    void refusedValues_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("float NaN") << FieldType::Float << QVariant(std::nan(""));
        QTest::newRow("float +Inf") << FieldType::Float << QVariant(inf);
        QTest::newRow("float -Inf") << FieldType::Float << QVariant(-inf);
        QTest::newRow("bcd NaN") << FieldType::Bcd << QVariant(std::nan(""));
        QTest::newRow("bcd Inf") << FieldType::Bcd << QVariant(inf);
        QTest::newRow("integer from NaN") << FieldType::Integer << QVariant(std::nan(""));
        QTest::newRow("integer from fraction") << FieldType::Integer << QVariant(1.6);
        QTest::newRow("integer from text") << FieldType::LargeInt << QVariant("1 OR 1=1");
        QTest::newRow("float from text") << FieldType::Float << QVariant("1); DROP TABLE lit; --");
        QTest::newRow("blob from text") << FieldType::Blob << QVariant("abc");
        QTest::newRow("invalid date") << FieldType::Date << QVariant(QDate());
        QTest::newRow("invalid time") << FieldType::Time << QVariant(QTime(25, 0));
    }
    void refusedValues()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QString text;
        try {
            sqlLiteral(*c, type, value, "fieldname");
        } catch (const Error &e) {
            text = e.text();
        }
        QVERIFY2(text.startsWith("字段 fieldname: "), qPrintable(text));
    }

    // A non-finite value in a delta fails its change with a clear text: nothing of the delta is
    // written, and the statement never reaches the server.
    void nonFiniteValueInDelta()
    {
        QStringList statements;
        RecordWriter::setStatementTap([&](const QString &sql) { statements << sql; });
        const auto fields = fieldsOf(*c, "lit");
        const Delta d{fields, {insertOf(fields, {{"s", "nan-first"}}), insertOf(fields, {{"s", "nan"}, {"f", std::nan("")}})}};
        QStringList errors;
        QCOMPARE(RecordWriter(*c, "lit").applyDelta(d, &errors), 1);
        RecordWriter::setStatementTap({});
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).contains("NaN"), qPrintable(errors.at(0)));
        QCOMPARE(statements.size(), 1); // only the first insert went out, and was taken back
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM lit WHERE s LIKE 'nan%'"), 0);
    }

    // What each literal writes reads back as the value that was written.
    void valuesReadBackUnchanged()
    {
        const auto fields = fieldsOf(*c, "lit");
        const QVariantMap values{{"i", -7},
                                 {"l", qint64(9000000000)},
                                 {"f", 0.1},
                                 {"d", 12.3456},
                                 {"s", "it's \\ 档案"},
                                 {"m", "a\nb\tc"},
                                 {"b", QByteArray("\x00\x27\x5c\xff", 4)},
                                 {"dt", QDate(2024, 2, 29)},
                                 {"tm", QTime(23, 59, 58)},
                                 {"dtm", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                                 {"bo", true}};
        RecordWriter w(*c, "lit");
        const QList<int> keys = TDeltaResolver::keyIndexes(Delta{fields, {}}, "row_id");
        const Delta d{fields, {insertOf(fields, values)}};
        const auto r = w.write(d, TDeltaResolver::resolveChange(d, 0, keys));
        QCOMPARE(int(r.outcome), int(RecordWriter::Outcome::Written));
        QVERIFY(r.insertId > 0);
        const DataPacket back = rowOf(*c, "lit", qint64(r.insertId));
        for (auto it = values.begin(); it != values.end(); ++it)
            QCOMPARE(back.rows.at(0).at(back.fieldIndex(it.key())), it.value());
    }

    // ---- fields, keys and other clients' changes ------------------------------------------

    void fieldsThatAreNoColumnsAreLeftOut()
    {
        QList<FieldDef> fields = fieldsOf(*c, "lit");
        fields.append({"lookup", FieldType::String, 20, false, true, false, false, ""});
        fields.append({"s); DROP TABLE lit; --", FieldType::String, 20, false, false, false, false, "lit"});
        const Delta d{fields, {insertOf(fields, {{"s", "with-lookup"}, {"lookup", "shown only"}, {"s); DROP TABLE lit; --", "x"}})}};
        const RecordWriter w(*c, "lit");
        const QString sql = w.statement(d, TDeltaResolver::resolveChange(d, 0, {0}));
        QCOMPARE(sql, QString("INSERT INTO `lit` (`s`) VALUES ('with-lookup')"));
        QCOMPARE(RecordWriter(*c, "lit").applyDelta(d), 0);
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM lit WHERE s='with-lookup'"), 1);
    }

    void statementsOfEachKind()
    {
        c->execute("DELETE FROM dl; INSERT INTO dl(row_id,n,name) VALUES (5,1,NULL)");
        const DataPacket r = rowOf(*c, "dl", 5);
        const Delta d{r.fields, {modifyOf(r, {{"n", 2}, {"name", "y"}}), {ChangeKind::Delete, r.rows.at(0), {}, {}},
                                 insertOf(r.fields, {{"name", "z"}})}};
        const RecordWriter w(*c, "dl");
        const QList<int> keys{0};
        QCOMPARE(w.statement(d, TDeltaResolver::resolveChange(d, 0, keys)),
                 QString("UPDATE `dl` SET `n`=2,`name`='y' WHERE `row_id`=5 AND `n`<=>1 AND `name`<=>NULL"));
        QCOMPARE(w.statement(d, TDeltaResolver::resolveChange(d, 1, keys)), QString("DELETE FROM `dl` WHERE `row_id`=5"));
        QCOMPARE(w.statement(d, TDeltaResolver::resolveChange(d, 2, keys)), QString("INSERT INTO `dl` (`name`) VALUES ('z')"));
        // A modify that changes no column writes nothing.
        const Delta none{r.fields, {modifyOf(r, {})}};
        QVERIFY(w.statement(none, TDeltaResolver::resolveChange(none, 0, keys)).isEmpty());
    }

    // Between loading a record and writing it back, another client changes it (or not).
    void changedMeanwhile_data()
    {
        QTest::addColumn<QString>("other");    // what the other client runs meanwhile
        QTest::addColumn<QString>("mine");     // the field this client changes
        QTest::addColumn<bool>("refused");
        QTest::newRow("nobody else") << "" << "n" << false;
        QTest::newRow("same field") << "UPDATE dl SET n=n+1 WHERE row_id=7" << "n" << true;
        QTest::newRow("other field") << "UPDATE dl SET name='theirs' WHERE row_id=7" << "n" << false;
        QTest::newRow("Null set meanwhile") << "UPDATE dl SET name=NULL WHERE row_id=7" << "name" << true;
        QTest::newRow("same value written back") << "UPDATE dl SET n=3 WHERE row_id=7" << "n" << false;
        QTest::newRow("deleted") << "DELETE FROM dl WHERE row_id=7" << "n" << true;
    }
    void changedMeanwhile()
    {
        QFETCH(QString, other);
        QFETCH(QString, mine);
        QFETCH(bool, refused);
        c->execute("DELETE FROM dl; INSERT INTO dl(row_id,n,name) VALUES (7,3,'mine')");
        const DataPacket loaded = rowOf(*c, "dl", 7);
        if (!other.isEmpty()) {
            auto them = openConnection(Db);
            them->execute(other);
        }
        const QVariant value = mine == "n" ? QVariant(100) : QVariant("changed");
        QStringList errors;
        const int failed = RecordWriter(*c, "dl").applyDelta(Delta{loaded.fields, {modifyOf(loaded, {{mine, value}})}}, &errors);
        QCOMPARE(failed, refused ? 1 : 0);
        if (refused) {
            QCOMPARE(errors, QStringList{"change 1: " + ChangedByOthersText()});
            QVERIFY(scalar(*c, "SELECT COUNT(*) FROM dl WHERE n=100 OR name='changed'") == 0);
        } else {
            QCOMPARE(c->query("SELECT " + mine + " FROM dl WHERE row_id=7").rows.at(0).at(0), value);
        }
    }

    // A FLOAT column holds single precision and is read as the double of its printed value, so
    // the check against the loaded value must not refuse every modify of such a column.
    void floatColumnsCompareAsLoaded_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("refused");
        QTest::newRow("unchanged") << "" << false;
        QTest::newRow("changed meanwhile") << "UPDATE lit SET fl=0.5 WHERE s='float'" << true;
    }
    void floatColumnsCompareAsLoaded()
    {
        QFETCH(QString, other);
        QFETCH(bool, refused);
        c->execute("DELETE FROM lit WHERE s='float'; INSERT INTO lit(s, fl) VALUES ('float', 0.1)");
        const DataPacket loaded = c->query("SELECT * FROM lit WHERE s='float'");
        QCOMPARE(loaded.rows.at(0).at(loaded.fieldIndex("fl")).toDouble(), 0.1);
        if (!other.isEmpty())
            openConnection(Db)->execute(other);
        QCOMPARE(RecordWriter(*c, "lit").applyDelta(Delta{loaded.fields, {modifyOf(loaded, {{"fl", 0.25}})}}), refused ? 1 : 0);
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM lit WHERE s='float' AND fl=0.25"), refused ? 0 : 1);
    }

    // A zero date of an old row reads as Null; the record can still be edited.
    void zeroDateCountsAsTheNullTheClientSaw_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zero date") << "'0000-00-00'" << false;
        QTest::newRow("zero day") << "'2024-05-00'" << false;
        QTest::newRow("Null") << "NULL" << false;
        QTest::newRow("a date set meanwhile") << "'2024-05-06'" << true;
    }
    void zeroDateCountsAsTheNullTheClientSaw()
    {
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        c->execute("DELETE FROM lit WHERE s='zero'; INSERT INTO lit(s, dt, dtm) VALUES ('zero', NULL, NULL)");
        const DataPacket loaded = c->query("SELECT * FROM lit WHERE s='zero'");
        c->execute("UPDATE lit SET dt=" + stored + " WHERE s='zero'");
        if (!refused)
            QCOMPARE(c->query("SELECT dt FROM lit WHERE s='zero'").rows.at(0).at(0), QVariant()); // as the client sees it
        const QVariantMap set{{"dt", QDate(2025, 1, 2)}};
        QCOMPARE(RecordWriter(*c, "lit").applyDelta(Delta{loaded.fields, {modifyOf(loaded, set)}}), refused ? 1 : 0);
    }

    void deleteOfDeletedRecordIsRefused()
    {
        c->execute("DELETE FROM dl; INSERT INTO dl(row_id,n) VALUES (8,1)");
        const DataPacket loaded = rowOf(*c, "dl", 8);
        c->execute("DELETE FROM dl WHERE row_id=8");
        QStringList errors;
        QCOMPARE(RecordWriter(*c, "dl").applyDelta(Delta{loaded.fields, {{ChangeKind::Delete, loaded.rows.at(0), {}, {}}}}, &errors), 1);
        QCOMPARE(errors, QStringList{"change 1: " + ChangedByOthersText()});
    }

    // Ordinary failures leave the transaction open: every change is tried and counted, and
    // still none stays.
    void everyFailureIsCountedAndNothingStays()
    {
        c->execute("DELETE FROM dl; INSERT INTO dl(row_id,n,name) VALUES (1,0,'a')");
        const auto fields = fieldsOf(*c, "dl");
        const Delta d{fields, {insertOf(fields, {{"row_id", 1}}), insertOf(fields, {{"name", "ok"}}),
                               insertOf(fields, {{"row_id", 1}})}};
        QStringList errors;
        QCOMPARE(RecordWriter(*c, "dl").applyDelta(d, &errors), 2);
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.at(0).startsWith("change 1: 1062,"), qPrintable(errors.at(0)));
        QVERIFY2(errors.at(1).startsWith("change 3: 1062,"), qPrintable(errors.at(1)));
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM dl"), 1);
        QVERIFY(!c->inTransaction());
    }

    void longInsertDelta_data()
    {
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("duplicateAt"); // -1: none; else the change that reuses row_id 1
        QTest::addColumn<int>("statements");  // what reaches the server
        QTest::addColumn<int>("failed");
        QTest::newRow("short delta, one statement per change") << 63 << -1 << 63 << 0;
        QTest::newRow("long delta, in batches") << 2500 << -1 << 3 << 0;
        QTest::newRow("other columns start a new statement") << 130 << -2 << 2 << 0;
        // The failing batch (the 151st change, with its own columns, stands alone) is taken back
        // with the one before it, and the walk tries and counts every change.
        QTest::newRow("one failure in a long delta") << 200 << 150 << 2 + 200 << 1;
    }

    // An import-sized delta of inserts reaches the server as multi-row INSERTs; when one of
    // them fails, the failing changes are still counted one by one and nothing stays.
    void longInsertDelta()
    {
        QFETCH(int, inserts);
        QFETCH(int, duplicateAt);
        c->execute("DELETE FROM dl; INSERT INTO dl(row_id,n,name) VALUES (1,0,'a')");
        const auto fields = fieldsOf(*c, "dl");
        Delta d{fields, {}};
        for (int i = 0; i < inserts; ++i) {
            if (i == duplicateAt)
                d.changes << insertOf(fields, {{"row_id", 1}, {"n", i}});
            else if (duplicateAt == -2 && i >= 100)
                d.changes << insertOf(fields, {{"n", i}}); // without a name from here on
            else
                d.changes << insertOf(fields, {{"n", i}, {"name", QStringLiteral("第%1").arg(i)}});
        }
        QStringList statements;
        RecordWriter::setStatementTap([&](const QString &sql) { statements << sql; });
        QStringList errors;
        const int failed = RecordWriter(*c, "dl").applyDelta(d, &errors);
        RecordWriter::setStatementTap({});
        QTEST(failed, "failed");
        QTEST(int(statements.size()), "statements");
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM dl"), failed ? 1 : 1 + inserts);
        if (!failed) {
            QCOMPARE(scalar(*c, "SELECT SUM(n) FROM dl"), qint64(inserts) * (inserts - 1) / 2);
            QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM dl WHERE name='第7'"), 1);
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.at(0).startsWith("change 151: 1062,"), qPrintable(errors.at(0)));
        }
        QVERIFY(!c->inTransaction());
    }

    // ---- concurrency ---------------------------------------------------------------------

    // Two clients add one to the same field over and over, each reading the record, sending a
    // delta and reading again when it is refused. No increment is lost.
    void twoClientsIncrementingLoseNothing()
    {
        c->execute("DELETE FROM counter; INSERT INTO counter VALUES (1, 0)");
        constexpr int PerClient = 150;
        std::atomic<int> refusals{0};
        const QStringList failures = test::runOnThreads(2, [&](int) {
            auto own = openConnection(Db);
            for (int done = 0; done < PerClient;) {
                const DataPacket r = rowOf(*own, "counter", 1);
                const int n = r.rows.at(0).at(1).toInt();
                QStringList errors;
                if (RecordWriter(*own, "counter").applyDelta(Delta{r.fields, {modifyOf(r, {{"n", n + 1}})}}, &errors) == 0)
                    ++done;
                else if (errors == QStringList{"change 1: " + ChangedByOthersText()})
                    ++refusals;
                else
                    throw Error(errors.join('\n'));
            }
        });
        QCOMPARE(failures, QStringList({"", ""}));
        QCOMPARE(scalar(*c, "SELECT n FROM counter WHERE row_id=1"), 2 * PerClient);
        qInfo("refused as changed by the other client: %d", refusals.load());
    }

    // The database picks the delta's transaction as a deadlock's victim after its first change:
    // the walk stops there, nothing of the delta stays and the deadlock is reported.
    void deadlockedDeltaLeavesNothing()
    {
        setRetries(0);
        resetDeadlockTables();
        const Delta d = deadlockDelta();
        test::DeadlockPartner partner(deadlockOnRows());
        QVERIFY(partner.holding());
        const unsigned number = sqlErrorOf([&] { RecordWriter(*c, "dl").applyDelta(d); });
        QVERIFY2(partner.finish(), qPrintable(partner.error()));
        QCOMPARE(number, 1213u);
        QVERIFY(!c->inTransaction());
        verifyNothingOfTheDeltaStayed();
    }

    void deadlockedDeltaIsRunAgain()
    {
        resetDeadlockTables();
        const Delta d = deadlockDelta();
        test::DeadlockPartner partner(deadlockOnRows());
        QVERIFY(partner.holding());
        QCOMPARE(RecordWriter(*c, "dl").applyDelta(d), 0);
        QVERIFY2(partner.finish(), qPrintable(partner.error()));
        QCOMPARE(scalar(*c, "SELECT n FROM dl WHERE row_id=1"), 10);
        QCOMPARE(scalar(*c, "SELECT n FROM dl WHERE row_id=2"), 20);
        QCOMPARE(scalar(*c, "SELECT COUNT(*) FROM dl WHERE name='x'"), 1);
    }

    // A lock wait time-out takes back only the statement on the server's side; the delta
    // still stops there and keeps nothing, instead of going on with the changes after it.
    void lockWaitTimeoutStopsTheDelta()
    {
        resetDeadlockTables();
        const Delta d = deadlockDelta();
        std::atomic<bool> holding{false}, release{false};
        std::unique_ptr<QThread> holder(QThread::create([&] {
            auto b = openConnection(Db);
            b->begin();
            b->query("SELECT n FROM dl WHERE row_id=2 FOR UPDATE");
            holding = true;
            while (!release)
                QThread::msleep(2);
            b->commit();
        }));
        holder->start();
        QTRY_VERIFY(holding.load());
        c->run("SET SESSION innodb_lock_wait_timeout=1");
        const unsigned number = sqlErrorOf([&] { RecordWriter(*c, "dl").applyDelta(d); });
        c->run("SET SESSION innodb_lock_wait_timeout=DEFAULT");
        release = true;
        QVERIFY(holder->wait(30000));
        QCOMPARE(number, 1205u);
        verifyNothingOfTheDeltaStayed();
    }

    // Inside a transaction of the caller's a deadlock cannot be run again by the writer.
    void noRetryInsideTheCallersTransaction()
    {
        resetDeadlockTables();
        const Delta d = deadlockDelta();
        test::DeadlockPartner partner(deadlockOnRows());
        QVERIFY(partner.holding());
        const unsigned number = sqlErrorOf([&] {
            Transaction outer(*c);
            RecordWriter(*c, "dl").applyDelta(d);
        });
        QVERIFY2(partner.finish(), qPrintable(partner.error()));
        QCOMPARE(number, 1213u);
        verifyNothingOfTheDeltaStayed();
    }

    // ---- batches -------------------------------------------------------------------------

    void batchThatCommitsOnItsOwn_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<bool>("left");
        QTest::newRow("plain statements") << "INSERT INTO dl(name) VALUES('b1'); UPDATE dl SET n=5 WHERE name='b1'" << false;
        QTest::newRow("with a select") << "SELECT 1; INSERT INTO dl(name) VALUES('b2')" << false;
        QTest::newRow("create table") << "INSERT INTO dl(name) VALUES('b3'); CREATE TABLE IF NOT EXISTS b3 (a INT)" << true;
        QTest::newRow("commit") << "INSERT INTO dl(name) VALUES('b4'); COMMIT" << true;
    }
    void batchThatCommitsOnItsOwn()
    {
        QFETCH(QString, batch);
        QFETCH(bool, left);
        c->execute(batch);
        QCOMPARE(c->lastBatchLeftTransaction(), left);
        // A failing batch tells the same.
        QVERIFY_THROWS_EXCEPTION(SqlError, c->execute(batch + "; INSERT INTO no_such_table VALUES (1)"));
        QCOMPARE(c->lastBatchLeftTransaction(), left);
    }
};

FOLIOMAN_TEST_MAIN(TestRecordWriter)
#include "tst_recordwriter.moc"
