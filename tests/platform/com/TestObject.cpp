#include "TestObject.h"

#include "Error.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QThread>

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

QCborMap TestObject::buildTable(int rows, int columns)
{
    static const char *const types[] = {"integer", "string", "float", "datetime", "boolean"};
    QCborArray fields;
    for (int c = 0; c < columns; ++c) {
        QCborMap f;
        f.insert(QLatin1String("name"), QStringLiteral("field%1").arg(c));
        f.insert(QLatin1String("type"), QLatin1String(types[c % 5]));
        f.insert(QLatin1String("size"), c % 5 == 1 ? 40 : 0);
        fields.append(f);
    }
    QCborArray data;
    for (int r = 0; r < rows; ++r) {
        QCborArray row;
        for (int c = 0; c < columns; ++c) {
            switch (c % 5) {
            case 0: row.append(qint64(r) * columns + c); break;
            case 1: row.append(QStringLiteral("档案记录 %1").arg(r)); break;
            case 2: row.append(r * 0.5 + c); break;
            case 3: row.append(QStringLiteral("2026-12-27T10:%1:00").arg(r % 60, 2, 10, QChar(u'0'))); break;
            default: row.append(r % 2 == 0); break;
            }
        }
        data.append(row);
    }
    QCborMap packet;
    packet.insert(QLatin1String("fields"), fields);
    packet.insert(QLatin1String("rows"), data);
    return packet;
}
