#include "DataSetModel.h"
#include "TestSupport.h"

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
        DataPacket packet = bigPacket(100000);
        const size_t beforeLoad = heapInUse();
        ds.setData(std::move(packet));
        // Loading takes over the packet's rows: a slot per record and the view, no more.
        const size_t perRow = (heapInUse() - beforeLoad) / 100000;
        QVERIFY2(perRow < 128, qPrintable(QString::number(perRow)));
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
        ds.deleteRecord();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 4);
        ds.field(0)->setReadOnly(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    }
};

FOLIOMAN_TEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
