#include "FlatRows.h"
#include "TestSupport.h"
#include "Utf8.h"

#include <QCborStreamWriter>
#include <QCborValue>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

using namespace folioman::data;

namespace {

FieldDef fd(const char *name, FieldType type)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

// Whether Qt's CBOR reader (what the tree decoder reads text with) takes `utf8` as a text.
bool qtTakes(const QByteArray &utf8)
{
    QByteArray item;
    QCborStreamWriter w(&item);
    w.appendTextString(utf8.constData(), utf8.size());
    QCborParserError error;
    QCborValue::fromCbor(item, &error);
    return error.error == QCborError::NoError;
}

// Empty when isUtf8 and utf8ToUtf16 judge `utf8` as Qt does and the latter converts it as
// QString::fromUtf8 does.
QString conversionDifference(const QByteArray &utf8)
{
    std::vector<char16_t> out(std::size_t(utf8.size()) + 1, u'\0');
    const qsizetype units = utf8ToUtf16(utf8.constData(), utf8.size(), out.data());
    const bool takes = qtTakes(utf8);
    if (isUtf8(utf8.constData(), utf8.size()) != takes)
        return QStringLiteral("%1: judged well-formed by %2 only").arg(QString::fromLatin1(utf8.toHex(' ')),
                                                                      takes ? QStringLiteral("Qt") : QStringLiteral("the check"));
    if ((units >= 0) != takes)
        return QStringLiteral("%1: taken by %2 only").arg(QString::fromLatin1(utf8.toHex(' ')),
                                                          takes ? QStringLiteral("Qt") : QStringLiteral("the converter"));
    if (units < 0)
        return {};
    const QString qt = QString::fromUtf8(utf8);
    if (QString(reinterpret_cast<const QChar *>(out.data()), units) != qt)
        return QStringLiteral("%1: converted otherwise").arg(QString::fromLatin1(utf8.toHex(' ')));
    if (out[std::size_t(utf8.size())] != u'\0')
        return QStringLiteral("%1: written past the room").arg(QString::fromLatin1(utf8.toHex(' ')));
    return {};
}

} // namespace

class TestFlatRows : public QObject
{
    Q_OBJECT
private slots:
    // The converter against Qt over every sequence of one and two bytes, three- and four-byte
    // sequences around each boundary of the forms, alone and after a block of ASCII (the
    // converter's fast path), and random bytes.
    void convertsUtf8AsQtDoes()
    {
        QList<QByteArray> cases;
        for (int a = 0; a < 256; ++a) {
            cases << QByteArray(1, char(a));
            for (int b = 0; b < 256; ++b)
                cases << (QByteArray(1, char(a)) + char(b));
        }
        for (int a = 0xe0; a <= 0xef; ++a)
            for (int b = 0x70; b < 0xc8; ++b)
                for (int c : {0x41, 0x7f, 0x80, 0x9f, 0xa0, 0xbf, 0xc0})
                    cases << (QByteArray(1, char(a)) + char(b) + char(c));
        for (int a = 0xf0; a <= 0xf8; ++a)
            for (int b = 0x70; b < 0xc8; ++b)
                for (int c : {0x41, 0x80, 0xbf, 0xc0})
                    for (int d : {0x41, 0x80, 0xbf})
                        cases << (QByteArray(1, char(a)) + char(b) + char(c) + char(d));
        const qsizetype alone = cases.size();
        for (qsizetype i = 0; i < alone; i += 7)
            cases << (QByteArray("abcdefgh") + cases.at(i)) << (QByteArray("abcdefg") + cases.at(i) + "ijklmnopq");
        QRandomGenerator rng(20261228);
        const char pieces[][8] = {"a", "\x7f", "\xc3\xa9", "\xe6\xa1\xa3", "\xf0\x9f\x98\x80", "\xef\xbb\xbf", "\xef\xbf\xbd",
                                  "\x80", "\xed\xa0\x80", "\xe6\xa1", "\xff", "abcdefg"};
        for (int i = 0; i < 20000; ++i) {
            QByteArray s;
            const int n = 1 + int(rng.bounded(12));
            for (int k = 0; k < n; ++k)
                s += rng.bounded(8) ? QByteArray(pieces[rng.bounded(int(std::size(pieces)))]) : QByteArray(1, char(rng.bounded(256)));
            cases << s;
        }
        int taken = 0;
        for (const QByteArray &c : cases) {
            const QString d = conversionDifference(c);
            QVERIFY2(d.isEmpty(), qPrintable(d));
            taken += qtTakes(c) ? 1 : 0;
        }
        // both verdicts were put to the test
        QVERIFY(taken > 1000);
        QVERIFY(cases.size() - taken > 1000);
    }

    // Rows cut back, with a row written only in part and values kept aside, come back as they
    // were up to the cut, and rows written after it are theirs alone.
    void truncateKeepsTheRowsBeforeTheCut()
    {
        FlatRows rows;
        rows.reset({fd("n", FieldType::Integer), fd("s", FieldType::String), fd("b", FieldType::Blob),
                    fd("dt", FieldType::DateTime)});
        const QDateTime noon(QDate(2024, 3, 1), QTime(12, 0));
        const QList<Row> kept{Row{1, QStringLiteral("档案"), QByteArray("\x01\x02", 2), noon},
                              Row{QStringLiteral("not a number"), QVariant(), QByteArray(""), QDateTime()}};
        const QList<Row> dropped{Row{3, QStringLiteral("第三行"), QByteArray(300, 'x'), QStringLiteral("aside")},
                                 Row{QVariant(), QStringLiteral("第四行"), QVariant(), noon.addDays(1)}};
        for (const Row &r : kept + dropped)
            rows.append(r);
        rows.putInt32(0, 5); // a row begun and never ended
        QVERIFY(rows.putUtf8(1, "half", 4));
        rows.truncate(kept.size());
        QCOMPARE(rows.size(), kept.size());
        for (qint32 r = 0; r < kept.size(); ++r)
            QCOMPARE(rows.row(r), kept.at(r));
        const Row after{QVariant(), QStringLiteral("新"), QVariant(), QVariant()};
        QCOMPARE(rows.append(after), qint32(kept.size()));
        QCOMPARE(rows.row(qint32(kept.size())), after);
        QCOMPARE(rows.value(qint32(kept.size()), 3), QVariant()); // not the dropped row's aside text
        rows.truncate(0);
        QCOMPARE(rows.size(), 0);
        QCOMPARE(rows.append(kept.at(0)), 0);
        QCOMPARE(rows.row(0), kept.at(0));
    }

    // Fitted after a load, rows read back the same, and the answer can still grow.
    void fitKeepsTheRows()
    {
        FlatRows rows;
        rows.reset({fd("s", FieldType::String), fd("b", FieldType::Blob), fd("n", FieldType::LargeInt)});
        QList<Row> all;
        for (int i = 0; i < 300; ++i)
            all.append(Row{QString(i % 37, u'档'), QByteArray(i % 11, char(i)), i % 5 ? QVariant(qint64(i)) : QVariant()});
        const auto verifyAll = [&] {
            QCOMPARE(rows.size(), all.size());
            for (qint32 r = 0; r < all.size(); ++r)
                QCOMPARE(rows.row(r), all.at(r));
        };
        for (qsizetype i = 0; i < 200; ++i)
            rows.append(all.at(i));
        const std::size_t grown = rows.bytesHeld();
        rows.fit();
        QVERIFY(rows.bytesHeld() < grown);
        all = all.mid(0, 200);
        verifyAll();
        for (int i = 0; i < 100; ++i)
            all.append(Row{QStringLiteral("后来的第%1行").arg(i), QByteArray(i, 'x'), qint64(i)});
        for (qsizetype i = 200; i < all.size(); ++i)
            rows.append(all.at(i));
        verifyAll();
        const FlatRows copy = rows;
        rows.truncate(0);
        QCOMPARE(copy.size(), all.size());
        QCOMPARE(copy.row(250), all.at(250));
    }

    // Text that is not UTF-8 puts nothing: the row can still take the field's value.
    void refusedTextPutsNothing()
    {
        FlatRows rows;
        rows.reset({fd("s", FieldType::String), fd("m", FieldType::Memo)});
        QVERIFY(rows.putUtf8(0, "ok", 2));
        QVERIFY(!rows.putUtf8(1, "bad\xed\xa0\x80", 6));
        rows.putText(1, u"fine");
        rows.endRow();
        QVERIFY(rows.putUtf8(0, "", 0));
        rows.putNull(1);
        rows.endRow();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.row(0), (Row{QStringLiteral("ok"), QStringLiteral("fine")}));
        QCOMPARE(rows.value(1, 0).toString(), QString());
        QVERIFY(!rows.value(1, 0).toString().isNull()); // empty, not Null
        QVERIFY(!rows.value(1, 1).isValid());
    }
};

FOLIOMAN_TEST_MAIN(TestFlatRows)
#include "tst_flatrows.moc"
