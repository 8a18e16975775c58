#include "ClientDataSet.h"
#include "Error.h"
#include "PacketCodec.h"
#include "Provider.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::data;

namespace {

DataPacket logRows(int n)
{
    DataPacket p;
    FieldDef id;
    id.name = QStringLiteral("row_id");
    id.type = FieldType::Integer;
    FieldDef ev;
    ev.name = QStringLiteral("eventlog");
    ev.type = FieldType::String;
    p.fields = {id, ev};
    for (int i = 1; i <= n; ++i)
        p.rows.append(Row{i, QString::fromUtf8("登录")});
    return p;
}

// Records what it was asked to do; fails changes whose new eventlog is "fail", and with
// abortOnFailure set takes such a failure as the end of the whole update.
class RecordingResolver : public TDeltaResolver
{
public:
    QStringList calls;
    bool abortOnFailure = false;

protected:
    bool updateAborted() const override { return abortOnFailure; }
    void beginUpdate() override { calls.append(QStringLiteral("begin")); }
    void commitUpdate() override { calls.append(QStringLiteral("commit")); }
    void rollbackUpdate() override { calls.append(QStringLiteral("rollback")); }
    void applyChange(const Delta &delta, const ResolvedChange &c) override
    {
        if (c.change->isAssigned(1) && c.change->newValues[1].toString() == QLatin1String("fail"))
            throw folioman::Error(QStringLiteral("1062,\"Duplicate\""));
        QStringList fields;
        for (int f : c.assignedFields)
            fields.append(delta.fields[f].name);
        QStringList keys;
        for (const QVariant &k : c.keyValues)
            keys.append(k.toString());
        calls.append(QStringLiteral("%1 key=%2 set=%3").arg(int(c.kind)).arg(keys.join(','), fields.join(',')));
    }
};

} // namespace

class TestProvider : public QObject
{
    Q_OBJECT
private slots:
    void pagesTwentyFiveAtATime()
    {
        TDataSetProvider provider;
        QVERIFY_THROWS_EXCEPTION(folioman::Error, provider.getRecords(25));
        provider.setResult(logRows(60));
        QCOMPARE(provider.getRecords(0).rows.size(), 0); // the fields alone
        QList<int> sizes;
        int expectedId = 1;
        while (!provider.eof()) {
            const DataPacket p = provider.getRecords(25);
            QCOMPARE(p.fields.size(), 2);
            QCOMPARE(p.rows.first()[0].toInt(), expectedId);
            expectedId += int(p.rows.size());
            sizes.append(int(p.rows.size()));
        }
        QCOMPARE(sizes, (QList<int>{25, 25, 10}));
        QCOMPARE(provider.getRecords(25).rows.size(), 0);
        provider.setResult(logRows(30));
        provider.getRecords(25);
        QCOMPARE(provider.getRecords(-1).rows.size(), 5);
    }

    void clientFetchesThroughTheWireForm()
    {
        TDataSetProvider provider;
        provider.setResult(logRows(60));
        int calls = 0;
        TClientDataSet cds;
        cds.packetRecords = 25;
        cds.fetchPacket = [&](int count) {
            ++calls;
            return packetFromBytes(packetToBytes(provider.getRecords(count)));
        };
        cds.setData(cds.fetchPacket(cds.packetRecords));
        QCOMPARE(cds.recordCount(), 25);
        cds.setRecNo(25);
        cds.next();
        QCOMPARE(cds.recordCount(), 50);
        QCOMPARE(cds.fieldByName(QStringLiteral("row_id"))->asInteger(), 26);
        cds.last();
        QCOMPARE(cds.recordCount(), 60);
        QCOMPARE(calls, 3);
        QVERIFY(!cds.hasMoreRecords());
    }

    void resolverKeysAssignedFieldsAndFailures()
    {
        TClientDataSet cds;
        cds.setData(logRows(3));
        cds.edit();
        cds.fieldByName(QStringLiteral("eventlog"))->setAsString(QStringLiteral("x"));
        cds.post();
        cds.next();
        cds.deleteRecord();
        cds.append();
        cds.fieldByName(QStringLiteral("eventlog"))->setAsString(QStringLiteral("new"));
        cds.post();
        const Delta delta = deltaFromBytes(deltaToBytes(cds.delta()));

        RecordingResolver ok;
        QCOMPARE(ok.resolve(delta, QStringLiteral("ROW_ID")), 0);
        QCOMPARE(ok.calls, (QStringList{"begin", "1 key=1 set=eventlog", "2 key=2 set=", "0 key= set=eventlog", "commit"}));

        cds.last();
        cds.edit();
        cds.fieldByName(QStringLiteral("eventlog"))->setAsString(QStringLiteral("fail"));
        cds.post();
        RecordingResolver failing;
        QCOMPARE(failing.resolve(cds.delta(), QStringLiteral("row_id")), 1);
        QCOMPARE(failing.calls.last(), QStringLiteral("rollback"));
        QCOMPARE(failing.errors().size(), 1);
        QVERIFY(failing.errors().first().contains(QStringLiteral("1062")));
        failing.allOrNothing = false;
        failing.calls.clear();
        QCOMPARE(failing.resolve(cds.delta(), QStringLiteral("row_id")), 1);
        QCOMPARE(failing.calls.last(), QStringLiteral("commit"));

        // no key field: a modify or delete must not reach the database without a key
        RecordingResolver noKey;
        QCOMPARE(noKey.resolve(delta, QString()), 2);
        QCOMPARE(noKey.calls, (QStringList{"begin", "0 key= set=eventlog", "rollback"}));
    }

    // A failure that ends the update stops the walk there: no later change runs, and what ran
    // is rolled back even where failures would otherwise be skipped.
    void abortedUpdateStopsAtTheFailure()
    {
        TClientDataSet cds;
        cds.setData(logRows(3));
        for (const char *value : {"a", "fail", "c"}) {
            cds.edit();
            cds.fieldByName(QStringLiteral("eventlog"))->setAsString(QString::fromLatin1(value));
            cds.post();
            cds.next();
        }
        RecordingResolver r;
        r.abortOnFailure = true;
        r.allOrNothing = false;
        QCOMPARE(r.resolve(cds.delta(), QStringLiteral("row_id")), 1);
        QCOMPARE(r.calls, (QStringList{"begin", "1 key=1 set=eventlog", "rollback"}));
        QCOMPARE(r.errors().size(), 1);
    }
};

FOLIOMAN_TEST_MAIN(TestProvider)
#include "tst_provider.moc"
