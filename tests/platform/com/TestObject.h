#pragma once
// The server object of the RPC tests, the test server program and the benchmark.
#include "CborVariant.h"

#include <QCborMap>
#include <QCborValue>
#include <QObject>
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

    // A data packet of the shape the data module hands out: ten columns of mixed types.
    static QCborMap buildTable(int rows, int columns);

private:
    qint64 m_counter = 0;
};
