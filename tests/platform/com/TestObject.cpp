#include "TestObject.h"

#include "Error.h"
#include "ReplyParts.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <utility>

qint64 TestObject::ProcessId()
{
    return QCoreApplication::applicationPid();
}

QString TestObject::ThreadId()
{
    return QString::number(quintptr(QThread::currentThreadId()));
}

void TestObject::Sleep(int ms)
{
    QThread::msleep(ulong(ms));
}

void TestObject::Fail(const QString &text)
{
    throw folioman::Error(text);
}

int TestObject::Login(const QString &user, const QString &pw, QString &sob, QVariant &rec)
{
    if (user != QStringLiteral("admin") || pw != QStringLiteral("secret"))
        throw folioman::Error(QStringLiteral("帐号或密码无效!"));
    sob = QStringLiteral("folioman");
    QByteArray record(100, '\0');
    record[0] = 5;
    record.replace(1, 5, "admin");
    rec = record;
    return 1;
}

int TestObject::Bump(int &counter, int step)
{
    const int old = counter;
    counter += step;
    return old;
}

qint64 TestObject::CountRows(const QCborValue &packet)
{
    return packet.toMap().value(QLatin1String("rows")).toArray().size();
}

namespace {

const char *const kTypes[] = {"integer", "string", "float", "datetime", "boolean"};

// Hands the cells of the test packet to a sink, so that the tree and the stream hold the same.
template <class Sink>
void produceCell(int r, int c, int columns, Sink &&sink)
{
    switch (c % 5) {
    case 0: sink(qint64(r) * columns + c); break;
    case 1: sink(QStringLiteral("档案记录 %1").arg(r)); break;
    case 2: sink(r * 0.5 + c); break;
    case 3: sink(QStringLiteral("2026-12-27T10:%1:00").arg(r % 60, 2, 10, QChar(u'0'))); break;
    default: sink(r % 2 == 0); break;
    }
}

} // namespace

QCborMap TestObject::buildTable(int rows, int columns)
{
    QCborArray fields;
    for (int c = 0; c < columns; ++c) {
        QCborMap f;
        f.insert(QLatin1String("name"), QStringLiteral("field%1").arg(c));
        f.insert(QLatin1String("type"), QLatin1String(kTypes[c % 5]));
        f.insert(QLatin1String("size"), c % 5 == 1 ? 40 : 0);
        fields.append(f);
    }
    QCborArray data;
    for (int r = 0; r < rows; ++r) {
        QCborArray row;
        for (int c = 0; c < columns; ++c)
            produceCell(r, c, columns, [&](const auto &v) { row.append(v); });
        data.append(row);
    }
    QCborMap packet;
    packet.insert(QLatin1String("fields"), fields);
    packet.insert(QLatin1String("rows"), data);
    return packet;
}

folioman::com::EncodedCbor TestObject::TableEncoded(int rows, int columns)
{
    folioman::com::EncodedCbor out;
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    QCborStreamWriter w(&buffer);
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(quint64(columns));
    for (int c = 0; c < columns; ++c) {
        w.startMap(3);
        w.append(QLatin1String("name"));
        w.append(QStringLiteral("field%1").arg(c));
        w.append(QLatin1String("type"));
        w.append(QLatin1String(kTypes[c % 5]));
        w.append(QLatin1String("size"));
        w.append(qint64(c % 5 == 1 ? 40 : 0));
        w.endMap();
    }
    w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(quint64(rows));
    for (int r = 0; r < rows; ++r) {
        w.startArray(quint64(columns));
        for (int c = 0; c < columns; ++c)
            produceCell(r, c, columns, [&](const auto &v) { w.append(v); });
        w.endArray();
    }
    w.endArray();
    w.endMap();
    return out;
}

folioman::com::EncodedCbor TestObject::TablePieces(int rows, int columns, int pieceSize)
{
    const QByteArray all = TableEncoded(rows, columns).bytes;
    folioman::com::EncodedCbor out;
    out.bytes = all.left(pieceSize);
    out.rest.append(QByteArray());
    for (qsizetype at = pieceSize; at < all.size(); at += pieceSize)
        out.rest.append(all.mid(at, pieceSize));
    return out;
}

QSemaphore TestObject::partReached;

namespace {
QMutex failureLock;
QString lastFailure;
} // namespace

bool TestObject::AsksForParts()
{
    return folioman::com::ReplyParts::current() != nullptr;
}

QByteArray TestObject::partPacket(qint64 first, qint64 count)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QCborStreamWriter w(&buffer);
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(2);
    for (const char *name : {"n", "title"}) {
        w.startMap(2);
        w.append(QLatin1String("name"));
        w.append(QLatin1String(name));
        w.append(QLatin1String("type"));
        w.append(QLatin1String(name[0] == 'n' ? "largeint" : "string"));
        w.endMap();
    }
    w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(quint64(count));
    for (qint64 r = first; r < first + count; ++r) {
        w.startArray(2);
        w.append(r);
        w.append(QStringLiteral("档案 %1").arg(r));
        w.endArray();
    }
    w.endArray();
    w.endMap();
    return bytes;
}

folioman::com::EncodedCbor TestObject::PartsScript(const QString &script)
{
    using folioman::com::ReplyParts;
    ReplyParts *parts = ReplyParts::current();
    qint64 next = 0;  // the first row of the next packet
    qint64 first = 0; // of the rows not yet sent when there are no parts
    for (const QString &word : script.split(u' ', Qt::SkipEmptyParts)) {
        const int n = word.mid(1).toInt();
        switch (word.at(0).unicode()) {
        case 'p':
            if (parts) {
                parts->send({partPacket(next, n)});
                first = next + n;
            }
            next += n;
            break;
        case 'd': // the answer begins again, with or without parts
            if (parts)
                parts->discard();
            first = next;
            break;
        case 'w':
            if (!partReached.tryAcquire(1, 10000))
                throw folioman::Error(QStringLiteral("no part reached the client while the call ran"));
            break;
        case 's':
            QThread::msleep(ulong(n));
            break;
        case 'f':
            throw folioman::Error(QStringLiteral("failed after parts"));
        case 'g':
            if (!parts)
                throw folioman::Error(QStringLiteral("no parts asked for"));
            try {
                const QByteArray big = partPacket(0, 4000); // about 64 KiB
                for (int i = 0; i < 100000; ++i)
                    parts->send({big});
                throw folioman::Error(QStringLiteral("the client read every part"));
            } catch (const folioman::Error &e) {
                QMutexLocker locked(&failureLock);
                lastFailure = e.text();
                throw;
            }
        case 'r':
            return {partPacket(first, next + n - first)};
        default:
            throw folioman::Error(QStringLiteral("bad script word ") + word);
        }
    }
    throw folioman::Error(QStringLiteral("the script has no result"));
}

QString TestObject::LastPartFailure()
{
    QMutexLocker locked(&failureLock);
    return std::exchange(lastFailure, QString());
}
