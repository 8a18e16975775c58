// Every way a client's changes reach a table (the data module's UpdateDelta, UpdateRow and
// provider updates, the console's grids) writes the same statement for the same change and
// leaves the same rows; and ExecutSQL runs a deadlocked batch again only when nothing of it
// had committed on its own. The data module runs in process on its own database connection.
#include "Connection.h"
#include "DM.h"
#include "Database.h"
#include "DeadlockPartner.h"
#include "Error.h"
#include "PacketCodec.h"
#include "RecordWriter.h"
#include "SqlError.h"
#include "TableDelta.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <limits>

using namespace folioman;
using data::ChangeKind;
using data::DataPacket;
using data::Delta;
using data::DeltaChange;
using mysql::RecordWriter;
using server::TDM;

namespace {

const QString Sob = QStringLiteral("folioman");

QStringList tapped;

QString rowsText(const DataPacket &p)
{
    QStringList rows;
    for (const auto &r : p.rows) {
        QStringList values;
        for (const auto &v : r)
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class TestWriters : public QObject
{
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    std::unique_ptr<mysql::Connection> console; // the console's own connection

    DataPacket query(const QString &sql) { return data::packetFromBytes(dm->QuerySQL(Sob, sql).bytes); }
    qint64 scalar(const QString &sql) { return query(sql).rows.value(0).value(0).toLongLong(); }

    void resetProbe()
    {
        dm->ExecutSQL(Sob, "DELETE FROM wprobe; ALTER TABLE wprobe AUTO_INCREMENT=100; "
                           "INSERT INTO wprobe VALUES (1, 5, 0.25, 12.5, 'old', 'memo', X'00', '2024-01-02', '10:11:12', "
                           "'2024-01-02 03:04:05', b'0')");
    }

    // The one change a case describes, made on the loaded row 1 or as a new record.
    Delta deltaFor(const QString &kind, const QVariantMap &set)
    {
        const DataPacket loaded = query("SELECT * FROM wprobe WHERE row_id=1");
        DeltaChange c;
        c.kind = kind == "insert" ? ChangeKind::Insert : kind == "modify" ? ChangeKind::Modify : ChangeKind::Delete;
        if (c.kind != ChangeKind::Insert)
            c.oldValues = loaded.rows.at(0);
        if (c.kind != ChangeKind::Delete) {
            c.newValues = data::Row(loaded.fields.size());
            c.assigned = QList<bool>(loaded.fields.size(), false);
            for (auto it = set.begin(); it != set.end(); ++it) {
                const int i = loaded.fieldIndex(it.key());
                c.newValues[i] = it.value();
                c.assigned[i] = true;
            }
        }
        return Delta{loaded.fields, {c}};
    }

private slots:
    void initTestCase()
    {
        db::startDatabase();
        dm = std::make_unique<TDM>();
        QString sob;
        QVariant rec;
        QCOMPARE(dm->Login("tst-writers", "admin", "908172", sob, rec), 1);
        dm->ExecutSQL(Sob, "CREATE TABLE wprobe (row_id INT AUTO_INCREMENT PRIMARY KEY, i INT, f DOUBLE, d DECIMAL(10,2), "
                           "s VARCHAR(40), m TEXT, b BLOB, dt DATE, tm TIME, dtm DATETIME, bo BIT(1))");
        dm->ExecutSQL(Sob, "CREATE TABLE dl (row_id INT PRIMARY KEY, n INT)");
        dm->ExecutSQL(Sob, "CREATE TABLE heavy (row_id INT AUTO_INCREMENT PRIMARY KEY, n INT)");
        dm->ExecutSQL(Sob, "INSERT INTO heavy(n) WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM s WHERE k<300) SELECT k FROM s");
        dm->ExecutSQL(Sob, "CREATE TABLE dlog (n INT)");
        console = mysql::openConnection(Sob);
        RecordWriter::setStatementTap([](const QString &sql) { tapped << sql; });
    }

    void cleanupTestCase()
    {
        RecordWriter::setStatementTap({});
        console.reset();
        dm.reset();
        db::stopDatabase();
    }

    void sameStatementFromEveryCaller_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("set");
        QTest::newRow("insert of every type")
            << "insert"
            << QVariantMap{{"i", -3}, {"f", 0.1}, {"d", 7.25}, {"s", "it's \\ 档案"}, {"m", "a\nb"},
                           {"b", QByteArray("\x00\x27\x5c", 3)}, {"dt", QDate(2024, 2, 29)}, {"tm", QTime(23, 59, 58)},
                           {"dtm", QDateTime(QDate(2024, 3, 1), QTime(8, 9, 10))}, {"bo", true}};
        QTest::newRow("insert of Nulls") << "insert" << QVariantMap{{"i", QVariant()}, {"s", QVariant()}, {"dtm", QVariant()}};
        QTest::newRow("modify of every type")
            << "modify"
            << QVariantMap{{"i", 6}, {"f", -1e20}, {"d", 0.5}, {"s", "new"}, {"m", ""}, {"b", QByteArray("")},
                           {"dt", QDate(1999, 12, 31)}, {"tm", QTime(0, 0, 1)},
                           {"dtm", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"bo", true}};
        QTest::newRow("modify to Null") << "modify" << QVariantMap{{"s", QVariant()}, {"dt", QVariant()}};
        QTest::newRow("delete") << "delete" << QVariantMap{};
    }
    void sameStatementFromEveryCaller()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, set);
        const QList<std::pair<QString, std::function<void(const Delta &)>>> callers{
            {"UpdateDelta", [&](const Delta &d) { QCOMPARE(dm->UpdateDelta(Sob, "wprobe", data::encodeDelta(d), "row_id"), 0); }},
            {"UpdateRow", [&](const Delta &d) { QVERIFY(dm->UpdateRow(Sob, "wprobe", data::encodeDelta(d), "row_id") >= 0); }},
            {"AS_ApplyUpdates",
             [&](const Delta &d) {
                 int errors = -1;
                 QVariant owner;
                 QVERIFY(dm->AS_ApplyUpdates("dspQuery", data::encodeDelta(d), -1, errors, owner).isNull());
                 QCOMPARE(errors, 0);
             }},
            {"console grid",
             [&](const Delta &d) {
                 QStringList errors;
                 QCOMPARE(admin::applyTableDelta(*console, "wprobe", d, &errors), 0);
             }},
        };
        QStringList firstStatements;
        QString firstRows;
        for (const auto &[name, apply] : callers) {
            resetProbe();
            const Delta d = deltaFor(kind, set);
            tapped.clear();
            apply(d);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(name + " failed"));
            QCOMPARE(tapped.size(), 1);
            const QString rows = rowsText(query("SELECT * FROM wprobe ORDER BY row_id"));
            if (firstStatements.isEmpty()) {
                firstStatements = tapped;
                firstRows = rows;
                continue;
            }
            QVERIFY2(tapped == firstStatements, qPrintable(name + ": " + tapped.join(' ') + "\n  vs " + firstStatements.join(' ')));
            QVERIFY2(rows == firstRows, qPrintable(name + ":\n" + rows + "\n  vs\n" + firstRows));
        }
    }

    // UpdateRow alone trims the texts it is given (they come from editors), and answers -1 for
    // a record that someone else changed meanwhile, writing nothing.
    void updateRowTrimsAndRefusesStaleRecords()
    {
        resetProbe();
        const Delta stale = deltaFor("modify", {{"s", "  mine\t"}});
        dm->ExecutSQL(Sob, "UPDATE wprobe SET s='theirs' WHERE row_id=1");
        QCOMPARE(dm->UpdateRow(Sob, "wprobe", data::encodeDelta(stale), "row_id"), -1);
        QCOMPARE(query("SELECT s FROM wprobe WHERE row_id=1").rows.at(0).at(0).toString(), QString("theirs"));
        QCOMPARE(dm->UpdateRow(Sob, "wprobe", data::encodeDelta(deltaFor("modify", {{"s", "  mine\t"}})), "row_id"), 0);
        QCOMPARE(query("SELECT s FROM wprobe WHERE row_id=1").rows.at(0).at(0).toString(), QString("mine"));
    }

    // The records of one UpdateRow call stand or fall together, on the database it names.
    void updateRowIsOneTransaction()
    {
        resetProbe();
        Delta d = deltaFor("insert", {{"s", "first"}});
        Delta dup = deltaFor("insert", {{"row_id", 1}});
        d.changes.append(dup.changes.at(0));
        QString error;
        try {
            dm->UpdateRow(Sob, "wprobe", data::encodeDelta(d), "row_id");
        } catch (const Error &e) {
            error = e.text();
        }
        QVERIFY2(error.startsWith("1062,"), qPrintable(error));
        QCOMPARE(scalar("SELECT COUNT(*) FROM wprobe WHERE s='first'"), 0);
        dm->ExecutSQL(Sob, "CREATE DATABASE IF NOT EXISTS othersob");
        dm->ExecutSQL("othersob", "CREATE TABLE IF NOT EXISTS wprobe LIKE folioman.wprobe");
        QVERIFY(dm->UpdateRow("othersob", "wprobe", data::encodeDelta(deltaFor("insert", {{"s", "there"}})), "row_id") > 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM othersob.wprobe WHERE s='there'"), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM folioman.wprobe WHERE s='there'"), 0);
        dm->ExecutSQL(Sob, "DROP DATABASE othersob");
    }

    // NaN reaches no statement through the data module either; the call names the field.
    void nonFiniteValueIsRefused()
    {
        resetProbe();
        const Delta d = deltaFor("modify", {{"f", std::numeric_limits<double>::quiet_NaN()}});
        tapped.clear();
        QCOMPARE(dm->UpdateDelta(Sob, "wprobe", data::encodeDelta(d), "row_id"), 1);
        QString error;
        try {
            dm->UpdateRow(Sob, "wprobe", data::encodeDelta(d), "row_id");
        } catch (const Error &e) {
            error = e.text();
        }
        QVERIFY2(error.contains("字段 f") && error.contains("NaN"), qPrintable(error));
        QVERIFY(tapped.isEmpty());
        QCOMPARE(query("SELECT f FROM wprobe WHERE row_id=1").rows.at(0).at(0).toDouble(), 0.25);
    }

    // ---- deadlocks ------------------------------------------------------------------------

    // UpdateDelta picked as a deadlock's victim after its first change: run again, or, with no
    // retries allowed, failed with the deadlock and nothing of the delta kept.
    void deadlockedUpdateDelta_data()
    {
        QTest::addColumn<int>("retries");
        QTest::newRow("run again") << 3;
        QTest::newRow("no retries") << 0;
    }
    void deadlockedUpdateDelta()
    {
        QFETCH(int, retries);
        test::writeStateFile("settings.ini", QString("[Database]\nDeadlockRetries=%1\n").arg(retries).toUtf8());
        dm->ExecutSQL(Sob, "DELETE FROM dl; INSERT INTO dl VALUES (1,0),(2,0)");
        const DataPacket rows = query("SELECT * FROM dl ORDER BY row_id");
        Delta d{rows.fields, {}};
        for (int r = 0; r < 2; ++r)
            d.changes.append({ChangeKind::Modify, rows.rows.at(r), {QVariant(), 10 * (r + 1)}, {false, true}});
        d.changes.append({ChangeKind::Insert, {}, {3, 30}, {true, true}});
        test::DeadlockPartner partner({Sob, "UPDATE heavy SET n=n+1", "SELECT n FROM dl WHERE row_id=2 FOR UPDATE",
                                       "UPDATE `dl`%`row_id`=2%", "SELECT n FROM dl WHERE row_id=1 FOR UPDATE"});
        QVERIFY(partner.holding());
        QString error;
        int failed = -1;
        try {
            failed = dm->UpdateDelta(Sob, "dl", data::encodeDelta(d), "row_id");
        } catch (const Error &e) {
            error = e.text();
        }
        QVERIFY2(partner.finish(), qPrintable(partner.error()));
        test::writeStateFile("settings.ini", "");
        if (retries > 0) {
            QCOMPARE(failed, 0);
            QCOMPARE(rowsText(query("SELECT * FROM dl ORDER BY row_id")), QString("1|10\n2|20\n3|30"));
        } else {
            QVERIFY2(error.startsWith("1213,"), qPrintable(error));
            QCOMPARE(rowsText(query("SELECT * FROM dl ORDER BY row_id")), QString("1|0\n2|0"));
        }
    }

    // ---- ExecutSQL and deadlocks --------------------------------------------------------

    void deadlockedBatchIsRunAgain_data()
    {
        QTest::addColumn<QString>("before"); // statements of the batch before the deadlocking one
        QTest::addColumn<bool>("retried");
        QTest::newRow("one transaction") << "INSERT INTO dlog VALUES (1);" << true;
        // The CREATE commits the INSERT on its own: running the batch again would insert twice.
        // The batch leaves the database it was started on before it breaks off.
        QTest::newRow("with a USE") << "INSERT INTO dlog VALUES (1); USE mysql;" << true;
        QTest::newRow("after an implicit commit") << "INSERT INTO dlog VALUES (1); CREATE TABLE IF NOT EXISTS dl_once (a INT);"
                                                  << false;
    }
    void deadlockedBatchIsRunAgain()
    {
        QFETCH(QString, before);
        QFETCH(bool, retried);
        dm->ExecutSQL(Sob, "DELETE FROM dlog; DELETE FROM dl; INSERT INTO dl VALUES (1,0),(2,0)");
        const QString batch = before + " UPDATE folioman.dl SET n=n+1 WHERE row_id IN (1,2)";
        test::DeadlockPartner partner({Sob, "UPDATE heavy SET n=n+1", "SELECT n FROM dl WHERE row_id=2 FOR UPDATE",
                                       "%dl SET n=n+1 WHERE row_id IN (1,2)%", "SELECT n FROM dl WHERE row_id=1 FOR UPDATE"});
        QVERIFY(partner.holding());
        QString error;
        int affected = -1;
        try {
            affected = dm->ExecutSQL(Sob, batch);
        } catch (const Error &e) {
            error = e.text();
        }
        QVERIFY2(partner.finish(), qPrintable(partner.error()));
        QCOMPARE(scalar("SELECT COUNT(*) FROM dlog"), 1);
        if (retried) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(affected, 3);
            QCOMPARE(scalar("SELECT SUM(n) FROM dl"), 2);
        } else {
            QVERIFY2(error.startsWith("1213,"), qPrintable(error));
            QCOMPARE(scalar("SELECT SUM(n) FROM dl"), 0);
        }
        dm->ExecutSQL(Sob, "DROP TABLE IF EXISTS dl_once");
    }
};

FOLIOMAN_TEST_MAIN(TestWriters)
#include "tst_writers.moc"
