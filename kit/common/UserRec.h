#pragma once
// The 100-byte user record that the server's Login hands out and the client keeps as the
// logged-on operator: four texts of a length byte and 20 GBK bytes (the account at 0, the
// account again at 21, the password field at 42 which travels empty, the operator's full name
// at 63), then row_id, user_able, user_able2 and user_able3 as little-endian 32-bit integers at
// 84, 88, 92 and 96. Both programs read and write it through this one definition.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace folioman::kit {

struct TUserRec
{
    QString account;
    QString user_name;
    QString user_pw; // the server leaves it empty: no stored password travels
    QString user_oper;
    qint32 row_id = 0;
    qint32 user_able = 0;  // function rights, one bit each
    qint32 user_able2 = 0; // category rights, bit class_index for dbclasslist.bitIndex
    qint32 user_able3 = 0;

    static constexpr int Size = 100;
    static constexpr int TextBytes = 20;

    // The record's bytes. A text longer than 20 GBK bytes is cut before the first character
    // that no longer fits whole.
    QByteArray pack() const;
    // The record held by bytes; none when they are not exactly 100 bytes or a text's length
    // byte says more than 20.
    static std::optional<TUserRec> unpack(const QByteArray &bytes);

    // Whether function right `bit` (0-based bit of user_able) is granted.
    bool hasRight(int bit) const { return bit >= 0 && bit < 32 && (quint32(user_able) >> bit) & 1u; }
    // Whether the category whose dbclasslist.bitIndex is given (2 to the power of its
    // class_index) is open to the operator. A bitIndex that is not one bit of 32 opens nothing.
    bool hasCategoryRight(qint64 bitIndex) const;
};

// Copies the record held by v (a byte array) into rec. A malformed value leaves rec unchanged
// and answers false.
bool VarToUserRec(const QVariant &v, TUserRec &rec);

} // namespace folioman::kit
