#include "Scramble.h"

#include "Gbk.h"
#include "Settings.h"

namespace folioman::client {

void ScrambleText(QByteArray &s, const QByteArray &key)
{
    if (s.isEmpty() || key.isEmpty())
        return;
    int k = int(key.size()) - 1;
    quint8 r = quint8(key.size() - 1);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if ((r & 0x08) == 0)
            r ^= 0x01;
        r = quint8(~r);
        r = quint8((r >> 1) | (r << 7));
        s[i] = char(quint8(s.at(i)) ^ quint8(key.at(k)) ^ r);
        k = k == 0 ? int(key.size()) - 1 : k - 1;
    }
}

QString BytesToHex(const QByteArray &s)
{
    return QString::fromLatin1(s.toHex().toUpper());
}

QByteArray HexToBytes(const QString &h)
{
    QByteArray out;
    out.reserve(h.size() / 2);
    for (qsizetype i = 0; i + 1 < h.size(); i += 2) {
        bool ok = false;
        const uint b = h.mid(i, 2).toUInt(&ok, 16);
        out.append(char(ok ? b : 0));
    }
    return out;
}

QByteArray scrambleKey()
{
    return folioman::win::ReadSetting(QStringLiteral("Client"), QStringLiteral("ScrambleKey"),
                                      QStringLiteral("908172"))
        .toLatin1();
}

QString unscramblePassword(const QString &hex)
{
    QByteArray bytes = HexToBytes(hex);
    ScrambleText(bytes, scrambleKey());
    // Old clients scrambled the ANSI (GBK) bytes of the password.
    return folioman::win::fromGbk(bytes);
}

QString scramblePassword(const QString &password)
{
    QByteArray bytes = folioman::win::toGbk(password);
    ScrambleText(bytes, scrambleKey());
    return BytesToHex(bytes);
}

} // namespace folioman::client
