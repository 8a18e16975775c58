// The request decoder under mangled and hostile input: whatever the bytes, a request is either
// a map or a folioman::Error (and the tree decoder and the client's reply reader agree), and
// decoding the largest request allowed stays within a stated multiple of its size. Built twice: as is, and with AddressSanitizer and
// UndefinedBehaviorSanitizer (the memory figure is measured in the plain build only: the
// sanitizer's shadow memory is no part of it).
#include "CborVariant.h"
#include "Error.h"
#include "Frame.h"
#include "TestSupport.h"

#include <QCborArray>
#include <QCborMap>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <iterator>

#include <sys/resource.h>

using namespace folioman::com;

namespace {

// What the decoder of a server may take in memory beyond the request's own bytes, for the
// largest request it accepts: ten times kMaxRequestSize (about seven measured).
constexpr qint64 kPeakFactor = 10;

qint64 peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray head(int major, quint64 value)
{
    QByteArray out;
    const uchar m = uchar(major << 5);
    if (value < 24) {
        out.append(char(m | value));
    } else if (value <= 0xff) {
        out.append(char(m | 24));
        out.append(char(value));
    } else if (value <= 0xffff) {
        out.append(char(m | 25));
        out.append(2, '\0');
        qToBigEndian(quint16(value), out.data() + 1);
    } else if (value <= 0xffffffffu) {
        out.append(char(m | 26));
        out.append(4, '\0');
        qToBigEndian(quint32(value), out.data() + 1);
    } else {
        out.append(char(m | 27));
        out.append(8, '\0');
        qToBigEndian(quint64(value), out.data() + 1);
    }
    return out;
}

// {"id":1,"call":"QuerySQL","args":[<items>]} around the encoded items.
QByteArray requestAround(quint64 count, const QByteArray &items)
{
    return QByteArray("\xA3\x62id\x01\x64" "call\x68QuerySQL\x64" "args", 24) + head(4, count) + items;
}

// The outcome of one body: 1 a map, 0 refused. Anything else (a crash, another exception, a
// sanitizer's report) fails the test.
int decode(QByteArrayView body)
{
    try {
        const QCborMap map = decodeRequestBody(body);
        // What is accepted converts as the server converts arguments.
        const QVariant args = fromCbor(map.value(QLatin1String("args")));
        Q_UNUSED(args);
        return 1;
    } catch (const folioman::Error &) {
        return 0;
    }
}

QList<QByteArray> seeds()
{
    QCborMap packet;
    packet.insert(QStringLiteral("fields"), QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("row_id")}}});
    packet.insert(QStringLiteral("rows"), QCborArray{QCborArray{1, QStringLiteral("档案"), QByteArray("\0\1", 2), 1.5,
                                                                 QCborValue(QCborValue::Null), true}});
    const auto req = [](const QString &call, const QCborArray &args) {
        return QCborMap{{QStringLiteral("id"), 7}, {QStringLiteral("call"), call}, {QStringLiteral("args"), args}}
            .toCborValue()
            .toCbor();
    };
    return {
        req(QStringLiteral("Login"), {QStringLiteral("pc-01"), QStringLiteral("admin"), QStringLiteral("908172")}),
        req(QStringLiteral("QuerySQL"), {QStringLiteral("folioman"), QStringLiteral("SELECT * FROM dboper")}),
        req(QStringLiteral("UpdateDelta"), {QStringLiteral("folioman"), QStringLiteral("t"), packet, QStringLiteral("row_id")}),
        req(QStringLiteral("SetThreadID"), {QCborValue(QCborKnownTags::PositiveBignum, QByteArray(9, '\xff'))}),
        // Indefinite lengths, as other encoders write them.
        QByteArray("\xBF\x62id\x01\x64" "call\x7F\x62Lo\x63gin\xFF\x64" "args\x9F\x61" "a\xFF\xFF", 29),
    };
}

} // namespace

class TestRequestFuzz : public QObject
{
    Q_OBJECT

private slots:
    // First, while the process's peak is still that of its start.
    void largestRequestStaysWithinItsMemoryBound()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("measured in the build without sanitizers");
#endif
        const qint64 before = peakKiB();
        const qint64 allowedKiB = kPeakFactor * kMaxRequestSize / 1024;
        // Items as many as allowed, each as large as the size allows: texts of 29 bytes
        // (31 with their heads).
        const quint64 items = kMaxRequestItems - 8;
        const int textBytes = int((kMaxRequestSize - 64) / qint64(items)) - 2;
        QByteArray text = head(3, quint64(textBytes)) + QByteArray(textBytes, 'x');
        QByteArray body = requestAround(items, text.repeated(qsizetype(items)));
        QVERIFY(body.size() <= kMaxRequestSize);
        QCOMPARE(decode(body), 1);
        body.clear();
        // The same number of one-byte items.
        QCOMPARE(decode(requestAround(items, QByteArray(qsizetype(items), '\0'))), 1);
        // Nesting as deep as allowed, repeated to fill the size.
        QByteArray nest = QByteArray(kMaxNesting - 2, '\x81') + QByteArray("\x00", 1);
        QCOMPARE(decode(requestAround(items / quint64(nest.size()), nest.repeated(qsizetype(items) / nest.size()))), 1);
        // Refused bodies cost no more than their bytes: a request of one-byte items filling
        // the size, and items claiming lengths far beyond the body.
        QCOMPARE(decode(requestAround(quint64(kMaxRequestSize - 40), QByteArray(kMaxRequestSize - 40, '\0'))), 0);
        QCOMPARE(decode(requestAround(1, head(2, quint64(1) << 40))), 0);
        QCOMPARE(decode(requestAround(quint64(1) << 31, QByteArray())), 0);
        const qint64 grownKiB = peakKiB() - before;
        qInfo("peak grew by %lld KiB decoding the largest requests (bound %lld KiB)", grownKiB, allowedKiB);
        QVERIFY2(grownKiB < allowedKiB, qPrintable(QString::number(grownKiB)));
    }

    void boundsAreExact()
    {
        // At the item bound a request is read; one item more and it is refused.
        const quint64 elements = kMaxRequestItems - 7; // the map, three keys, two values, the array
        QCOMPARE(decode(requestAround(elements, QByteArray(qsizetype(elements), '\0'))), 1);
        QCOMPARE(decode(requestAround(elements + 1, QByteArray(qsizetype(elements) + 1, '\0'))), 0);
        // At the size bound a body is read; a byte more and it is refused.
        const qsizetype fill = kMaxRequestSize - requestAround(1, QByteArray()).size();
        QByteArray blob = head(2, quint64(fill));
        blob = head(2, quint64(fill - blob.size())) + QByteArray(fill - blob.size(), 'b');
        QByteArray body = requestAround(1, blob);
        QCOMPARE(body.size(), kMaxRequestSize);
        QCOMPARE(decode(body), 1);
        const qsizetype over = fill - head(2, quint64(fill)).size() + 1;
        body = requestAround(1, head(2, quint64(over)) + QByteArray(over, 'b'));
        QVERIFY(body.size() > kMaxRequestSize);
        QCOMPARE(decode(body), 0);
        // The reader refuses a longer frame at its length, before any body.
        FrameReader reader(kMaxRequestSize);
        QByteArray prefix(4, '\0');
        qToBigEndian(quint32(kMaxRequestSize + 1), prefix.data());
        QVERIFY_THROWS_EXCEPTION(folioman::Error, reader.append(prefix));
    }

    // Mutations of well-formed requests: every outcome is a map or a refusal, and what is
    // accepted is exactly what the plain decoder accepts.
    void mutatedRequestsAreReadOrRefused()
    {
        QRandomGenerator random(20261227);
        const QList<QByteArray> base = seeds();
        for (const QByteArray &seed : base)
            QCOMPARE(decode(seed), 1);
        const QByteArray heads[] = {head(2, quint64(1) << 33), head(3, 0xffffffffu), head(4, quint64(1) << 62),
                                    head(5, 0x7fffffff), QByteArray("\x9F"), QByteArray("\xFF"), QByteArray("\xC0"),
                                    QByteArray("\x7F\x61"), QByteArray("\xF8\x10"), QByteArray("\x1C")};
        int accepted = 0;
        int refused = 0;
        for (int round = 0; round < 30000; ++round) {
            QByteArray body = base.at(int(random.bounded(qsizetype(base.size()))));
            const int edits = 1 + int(random.bounded(4));
            for (int e = 0; e < edits && !body.isEmpty(); ++e) {
                const qsizetype at = random.bounded(body.size());
                switch (random.bounded(5)) {
                case 0: body[at] = char(body.at(at) ^ char(1 << random.bounded(8))); break;
                case 1: body[at] = char(random.bounded(256)); break;
                case 2: body.remove(at, 1 + random.bounded(qMin<qsizetype>(8, body.size() - at))); break;
                case 3: body.insert(at, heads[random.bounded(int(std::size(heads)))]); break;
                case 4: body.truncate(at); break;
                }
            }
            const int outcome = decode(body);
            // The tree decoder alone gives the same verdict on a body within the bounds.
            bool plain = true;
            try {
                decodeFrameBody(body);
            } catch (const folioman::Error &) {
                plain = false;
            }
            QVERIFY2(outcome == int(plain), body.toHex().constData());
            // The client's reader of replies without a tree checks a body as the tree does.
            bool raw = true;
            try {
                decodeRawReply(body);
            } catch (const folioman::Error &) {
                raw = false;
            }
            QVERIFY2(raw == plain, body.toHex().constData());
            (outcome ? accepted : refused)++;
        }
        qInfo("%d mutated requests read, %d refused", accepted, refused);
        QVERIFY(accepted > 0 && refused > 0);
    }

    // Random bytes cut into frames by the reader, as a connection would deliver them.
    void randomStreamsThroughTheReader()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 2000; ++round) {
            FrameReader reader(kMaxRequestSize);
            QByteArray stream(qsizetype(random.bounded(200)), '\0');
            for (char &c : stream)
                c = char(random.bounded(256));
            if (round % 2 == 0 && stream.size() >= 4) // a plausible length now and then
                qToBigEndian(quint32(stream.size() - 4), stream.data());
            try {
                reader.append(stream);
                QByteArrayView body;
                while (reader.next(body))
                    decode(body);
            } catch (const folioman::Error &) {
                // a length beyond the bound
            }
        }
    }
};

FOLIOMAN_TEST_MAIN(TestRequestFuzz)
#include "tst_requestfuzz.moc"
