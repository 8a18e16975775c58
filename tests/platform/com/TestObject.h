#pragma once
// The server object of the RPC tests, the test server program and the benchmark.
#include "CborVariant.h"

#include <QCborMap>
#include <QCborValue>
#include <QObject>
#include <QSemaphore>
#include <QVariant>

class TestObject : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *progId = "folioman.ComTest";
    static constexpr const char *classId = "{6A1F3C52-0B7E-4C21-9D3A-5E2F8B41C0D7}";

    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE QString Echo(const QString &text) { return text; }
    Q_INVOKABLE QByteArray EchoBytes(const QByteArray &bytes) { return bytes; }
    Q_INVOKABLE qint64 Next() { return ++m_counter; }
    Q_INVOKABLE qint64 ProcessId();
    Q_INVOKABLE QString ThreadId();
    Q_INVOKABLE void Sleep(int ms);
    Q_INVOKABLE void Fail(const QString &text);
    Q_INVOKABLE void Empty() {}
    Q_INVOKABLE QVariant Same(const QVariant &value) { return value; }
    // Out parameters at the end: the caller may leave them out.
    Q_INVOKABLE int Login(const QString &user, const QString &pw, QString &sob, QVariant &rec);
    // A var parameter: read, then written back.
    Q_INVOKABLE int Bump(int &counter, int step);
    Q_INVOKABLE QCborValue Table(int rows, int columns) { return buildTable(rows, columns); }
    // The same packet written straight as CBOR, as a data module streams a result set.
    Q_INVOKABLE folioman::com::EncodedCbor TableEncoded(int rows, int columns);
    // The same bytes in pieces of pieceSize bytes (and an empty one after the first), as a big
    // answer built a piece at a time comes.
    Q_INVOKABLE folioman::com::EncodedCbor TablePieces(int rows, int columns, int pieceSize);
    Q_INVOKABLE qint64 CountRows(const QCborValue &packet);

    // Whether the running call may answer in parts.
    Q_INVOKABLE bool AsksForParts();
    // An answer of two-column packets (a number counting the rows of the whole answer, a text)
    // played from a script of words: "p<n>" a part of n rows, "d" a discard (the answer begins again), "w" wait until the
    // client has released partReached (10 s at most, then fail), "s<ms>" a pause, "f" fail with
    // "failed after parts", "r<n>" the result of n rows (the last word). A call that may not
    // answer in parts answers in its result every row that a part would have sent. "g"
    // sends 64 KiB parts until sending fails and keeps the failure's text for LastPartFailure, which hands it over once.
    Q_INVOKABLE folioman::com::EncodedCbor PartsScript(const QString &script);
    Q_INVOKABLE QString LastPartFailure();
    static QByteArray partPacket(qint64 first, qint64 count); // rows first .. first+count-1
    static QSemaphore partReached;

    // A data packet of the shape the data module hands out: ten columns of mixed types.
    static QCborMap buildTable(int rows, int columns);

private:
    qint64 m_counter = 0;
};
