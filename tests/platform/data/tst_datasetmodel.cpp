#include "DataSetModel.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <malloc.h>

using namespace folioman::data;

namespace {

DataPacket bigPacket(int rows)
{
    DataPacket p;
    for (int c = 0; c < 10; ++c) {
        FieldDef f;
        f.name = QStringLiteral("c%1").arg(c);
        f.type = c == 0 ? FieldType::Integer : (c == 9 ? FieldType::Date : FieldType::String);
        p.fields.append(f);
    }
    p.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        Row row;
        row.reserve(10);
        row.append(r);
        for (int c = 1; c < 9; ++c)
            row.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        row.append(QDate(2024, 1, 1).addDays(r % 365));
        p.rows.append(row);
    }
    return p;
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // large blocks are mapped, not taken from the heap
}

} // namespace

class TestDataSetModel : public QObject
{
    Q_OBJECT
private slots:
    void largeResultCreatesNothingPerRow()
    {
        TClientDataSet ds;
        const auto start = qint64(heapInUse());
        DataPacket packet = bigPacket(100000);
        const qint64 beforeLoad = qint64(heapInUse());
        ds.setData(std::move(packet));
        // Loading takes over the packet's rows: a slot per record and the view, no more; and
        // kept flat, the rows hold less than half what the packet's values did.
        const qint64 afterLoad = qint64(heapInUse());
        const qint64 perRow = (afterLoad - beforeLoad) / 100000;
        QVERIFY2(perRow < 128, qPrintable(QString::number(perRow)));
        QVERIFY2(afterLoad - start < (beforeLoad - start) / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(afterLoad - start).arg(beforeLoad - start)));
        const size_t before = heapInUse();
        TDataSetModel model(&ds);
        QCOMPARE(model.rowCount(), 100000);
        QCOMPARE(model.columnCount(), 10);
        QCOMPARE(model.data(model.index(99999, 0)).toString(), QStringLiteral("99999"));
        QCOMPARE(model.data(model.index(99999, 8)).toString(), QStringLiteral("r99999c8"));
        QCOMPARE(model.data(model.index(99999, 9), Qt::EditRole), QVariant(QDate(2024, 1, 1).addDays(99999 % 365)));
        // The model holds its column list and nothing else: far below one byte per row.
        QVERIFY2(heapInUse() - before < 16 * 1024, qPrintable(QString::number(heapInUse() - before)));
        QVERIFY(!model.data(model.index(100000, 0)).isValid());
        QCOMPARE(ds.recNo(), 1); // reading rows does not move the dataset
    }

    void followsTheDataSet()
    {
        TClientDataSet ds;
        ds.setData(bigPacket(5));
        TDataSetModel model(&ds);
        ds.field(3)->setVisible(false);
        ds.field(1)->setDisplayLabel(QString::fromUtf8("题名"));
        model.refreshColumns();
        QCOMPARE(model.columnCount(), 9);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("题名"));
        QCOMPARE(model.columnOfField(QStringLiteral("C4")), 3);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.setData(model.index(2, 1), QString::fromUtf8("改")));
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(model.index(2, 1)).toString(), QString::fromUtf8("改")); // the edit buffer shows
        QSignalSpy failed(&model, &TDataSetModel::editFailed);
        QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("x")));
        QCOMPARE(failed.count(), 1);
        ds.post();
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        ds.deleteRecord();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 4);
        ds.field(0)->setReadOnly(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    }

    // Each change of rows reaches the views as what it is; the model tester checks that every
    // signal agrees with the counts and indexes the model answers around it.
    void reportsRowChangesNotResets_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("append") << "append" << "inserted" << 5 << 6;
        QTest::newRow("insert at the current row") << "insert" << "inserted" << 2 << 6;
        QTest::newRow("cancelled insert") << "cancel" << "removed" << 5 << 5;
        QTest::newRow("delete") << "delete" << "removed" << 2 << 4;
        QTest::newRow("more rows, no index") << "appendData" << "inserted" << 5 << 8;
        QTest::newRow("more rows under an index") << "appendDataIndexed" << "reset" << -1 << 8;
        QTest::newRow("post moves the record in the index") << "postMoves" << "moved" << 2 << 5;
        QTest::newRow("post where the record stays") << "postStays" << "changed" << 2 << 5;
        QTest::newRow("post filters the record out") << "postFiltered" << "removed" << 2 << 4;
    }

    void reportsRowChangesNotResets()
    {
        QFETCH(QString, change);
        QFETCH(QString, signal);
        QFETCH(int, first);
        QFETCH(int, rowsAfter);
        TClientDataSet ds;
        ds.setData(bigPacket(5));
        if (change.startsWith(QLatin1String("post")) || change == QLatin1String("appendDataIndexed"))
            ds.setIndexFieldNames(QStringLiteral("c0"));
        if (change == QLatin1String("postFiltered")) {
            ds.setFilter(QStringLiteral("c0 < 100"));
            ds.setFiltered(true);
        }
        TDataSetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ds.setRecNo(3);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        auto threeMore = [&] {
            DataPacket more = bigPacket(3);
            for (int i = 0; i < 3; ++i)
                more.rows[i][0] = 10 + i;
            ds.appendData(more);
        };
        if (change == QLatin1String("append")) {
            ds.append();
        } else if (change == QLatin1String("insert")) {
            ds.insert();
        } else if (change == QLatin1String("cancel")) {
            ds.append();
            inserted.clear();
            ds.cancel();
        } else if (change == QLatin1String("delete")) {
            ds.deleteRecord();
        } else if (change.startsWith(QLatin1String("appendData"))) {
            threeMore();
        } else {
            ds.edit();
            ds.field(0)->setAsInteger(change == QLatin1String("postMoves") ? 50
                                      : change == QLatin1String("postStays") ? 2 : 500);
            changed.clear();
            ds.post();
        }

        QCOMPARE(model.rowCount(), rowsAfter);
        QCOMPARE(reset.count(), signal == QLatin1String("reset") ? 1 : 0);
        QCOMPARE(inserted.count(), signal == QLatin1String("inserted") ? 1 : 0);
        QCOMPARE(removed.count(), signal == QLatin1String("removed") ? 1 : 0);
        QCOMPARE(moved.count(), signal == QLatin1String("moved") ? 1 : 0);
        if (signal == QLatin1String("changed"))
            QCOMPARE(changed.count(), 1);
        const QSignalSpy *spy = signal == QLatin1String("inserted") ? &inserted
                                : signal == QLatin1String("removed") ? &removed
                                : signal == QLatin1String("moved") ? &moved : nullptr;
        if (spy)
            QCOMPARE(spy->at(0).at(1).toInt(), first);
        if (signal == QLatin1String("moved"))
            QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("50"));
        // The rows the model shows are the dataset's, in its order.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.data(model.index(r, 0), Qt::EditRole), ds.valueAt(r, 0));
    }

    void disabledControlsStillSendOneReset()
    {
        TClientDataSet ds;
        ds.setData(bigPacket(5));
        TDataSetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        ds.disableControls();
        ds.append();
        ds.field(0)->setAsInteger(77);
        ds.post();
        ds.first();
        ds.deleteRecord();
        QCOMPARE(model.rowCount(), 5); // the views were told nothing yet
        ds.enableControls();
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("77"));
    }
};

FOLIOMAN_TEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
