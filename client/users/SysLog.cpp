#include "SysLog.h"

#include "ClientData.h"
#include "ClientDataSet.h"

namespace folioman::client {
using namespace folioman::kit;

namespace SysLog {

QString commandText(const QString &sob)
{
    return QStringLiteral("SELECT  * FROM  dbloginlog  WHERE sobook=") + QuotedSql(sob)
           + QStringLiteral(" ORDER BY visittime DESC ");
}

void open(folioman::data::TClientDataSet &cds, IClientData &data, const QString &sob)
{
    cds.close();
    const IClientData::PacketSource source = data.OpenProvider(commandText(sob));
    cds.packetRecords = PacketRecords;
    cds.fetchPacket = source;
    cds.setData(source(PacketRecords));
}

} // namespace SysLog

} // namespace folioman::client
