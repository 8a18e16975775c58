#pragma once
// The login log of the current account set, newest first, fetched 25 rows at a time.
#include <QString>
namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

class IClientData;

namespace SysLog {

inline constexpr int PacketRecords = 25;

QString commandText(const QString &sob);

// Opens cds on the log of account set sob: the first packet now, the others as the grid asks.
void open(folioman::data::TClientDataSet &cds, IClientData &data, const QString &sob);

} // namespace SysLog

} // namespace folioman::client
