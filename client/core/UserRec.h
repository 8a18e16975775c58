#pragma once
// The 100-byte user record that the server's Login hands out: four texts of a length byte and
// 20 GBK bytes (the account at 0, the account again at 21, the password field at 42 which
// travels empty, the operator's full name at 63), then row_id, user_able, user_able2 and
// user_able3 as little-endian 32-bit integers at 84, 88, 92 and 96.
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace folioman::client {

struct TUserRec
{
    QString account;
    QString user_name;
    QString user_pw; // always empty: no password travels back
    QString user_oper;
    qint32 row_id = 0;
    qint32 user_able = 0;
    qint32 user_able2 = 0;
    qint32 user_able3 = 0;

    static constexpr int Size = 100;

    // Whether function right `bit` (0-based bit of user_able) is granted.
    bool hasRight(int bit) const { return bit >= 0 && bit < 32 && (quint32(user_able) >> bit) & 1u; }
};

// Copies the first 100 bytes of v (a byte array) into rec. A shorter value leaves rec
// unchanged and answers false.
bool VarToUserRec(const QVariant &v, TUserRec &rec);

} // namespace folioman::client
