#include "UserRec.h"

#include "Gbk.h"

#include <QtEndian>

namespace folioman::client {

namespace {

QString shortString(const QByteArray &bytes, int offset)
{
    const int length = qMin(int(quint8(bytes.at(offset))), 20);
    return folioman::win::fromGbk(bytes.mid(offset + 1, length));
}

qint32 int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

bool VarToUserRec(const QVariant &v, TUserRec &rec)
{
    const QByteArray bytes = v.toByteArray();
    if (bytes.size() < TUserRec::Size)
        return false;
    rec.account = shortString(bytes, 0);
    rec.user_name = shortString(bytes, 21);
    rec.user_pw = shortString(bytes, 42);
    rec.user_oper = shortString(bytes, 63);
    rec.row_id = int32At(bytes, 84);
    rec.user_able = int32At(bytes, 88);
    rec.user_able2 = int32At(bytes, 92);
    rec.user_able3 = int32At(bytes, 96);
    return true;
}

} // namespace folioman::client
