#include "UserRec.h"

#include "Gbk.h"

#include <QtEndian>

#include <cstring>

namespace folioman::kit {

namespace {

constexpr int TextOffsets[] = {0, 21, 42, 63};

void putText(QByteArray &rec, int offset, const QString &text)
{
    const QByteArray gbk = folioman::win::gbkLeft(text, TUserRec::TextBytes);
    rec[offset] = char(gbk.size());
    std::memcpy(rec.data() + offset + 1, gbk.constData(), size_t(gbk.size()));
}

void putInt(QByteArray &rec, int offset, qint32 value)
{
    qToLittleEndian(value, rec.data() + offset);
}

qint32 intAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

QByteArray TUserRec::pack() const
{
    QByteArray rec(Size, '\0');
    putText(rec, TextOffsets[0], account);
    putText(rec, TextOffsets[1], user_name);
    putText(rec, TextOffsets[2], user_pw);
    putText(rec, TextOffsets[3], user_oper);
    putInt(rec, 84, row_id);
    putInt(rec, 88, user_able);
    putInt(rec, 92, user_able2);
    putInt(rec, 96, user_able3);
    return rec;
}

std::optional<TUserRec> TUserRec::unpack(const QByteArray &bytes)
{
    if (bytes.size() != Size)
        return std::nullopt;
    QString texts[4];
    for (int i = 0; i < 4; ++i) {
        const int offset = TextOffsets[i];
        const int length = quint8(bytes.at(offset));
        if (length > TextBytes)
            return std::nullopt;
        texts[i] = folioman::win::fromGbk(bytes.mid(offset + 1, length));
    }
    TUserRec rec;
    rec.account = texts[0];
    rec.user_name = texts[1];
    rec.user_pw = texts[2];
    rec.user_oper = texts[3];
    rec.row_id = intAt(bytes, 84);
    rec.user_able = intAt(bytes, 88);
    rec.user_able2 = intAt(bytes, 92);
    rec.user_able3 = intAt(bytes, 96);
    return rec;
}

bool TUserRec::hasCategoryRight(qint64 bitIndex) const
{
    // One bit of the 32 that user_able2 holds, and nothing else.
    if (bitIndex <= 0 || bitIndex > 0xFFFFFFFFll || (bitIndex & (bitIndex - 1)) != 0)
        return false;
    return (quint32(user_able2) & quint32(bitIndex)) != 0;
}

bool VarToUserRec(const QVariant &v, TUserRec &rec)
{
    const std::optional<TUserRec> read = TUserRec::unpack(v.toByteArray());
    if (!read)
        return false;
    rec = *read;
    return true;
}

} // namespace folioman::kit
