#include "cDMData.h"

#include "ClientGlobals.h"
#include "Error.h"
#include "PacketCodec.h"
#include "cDM.h"

#include <QCborArray>

namespace folioman::client {
using namespace folioman::kit;

folioman::data::DataPacket TcDMData::QueryData(const QString &sql)
{
    folioman::data::DataPacket p;
    m_dm.QueryData(sql, p);
    return p;
}

int TcDMData::ExecCommand(const QString &sql, int &errorCode)
{
    return m_dm.ExecCommand(sql, errorCode);
}

IClientData::PacketSource TcDMData::OpenProvider(const QString &sql)
{
    if (Globals().CurrentSob.isEmpty())
        throw folioman::Error(QStringLiteral("未连接主机,无指定帐套!"));
    m_dm.OpenConnection();
    auto first = std::make_shared<bool>(true);
    TcDM *dm = &m_dm;
    return [dm, sql, first](int count) {
        // grReset with the command text opens the provider; later requests go on from there.
        const int options = *first ? 2 : 0;
        const QString text = *first ? sql : QString();
        *first = false;
        try {
            return folioman::data::decodePacket(dm->DCOMCon.call(
                QStringLiteral("AS_GetRecords"), {QStringLiteral("dsFetchData"), count, 0, options, text}));
        } catch (const folioman::Error &e) {
            throw folioman::Error(e.text());
        }
    };
}

} // namespace folioman::client
