#pragma once
// The pre-archive roles of dbrole and their save. A user's user_able3 and a record's permits
// name roles by position (bit i: the i-th role in seqno order), so a save that removes a role
// or renumbers them rewrites those masks in the same transaction: after the save every mask
// still names the roles it named before (a removed role drops out of every mask). A save that
// would leave a record with none of its roles is refused: permits 0 would open it to all.
#include "Delta.h"

#include <QString>

namespace folioman::client {

class IClientData;

class TRoleStore
{
public:
    explicit TRoleStore(IClientData &data) : m_data(data) {}

    static const QString ListSql;
    // The server's text when a save would leave records without any role; its error number
    // is RoleInUseError.
    static const QString RoleInUseText;
    static constexpr int RoleInUseError = 1644;

    // The statements of one save: the changes of the role list (description edits, new and
    // deleted rows keyed by row_id), then seqno 1..n with permits 2^seqno in the order the
    // roles had (new ones last), then the remapped masks of dboper and of the given record
    // tables. Runs as one batch, so it all happens or nothing does.
    static QString saveSql(const folioman::data::Delta &delta, const QStringList &recordTables);

    // The tables other than dbrole that have a permits column.
    QStringList recordTables();

    // Sends the changes; answers true when they were stored. lastErrorCode(): the server's
    // error number of a failed save.
    bool save(const folioman::data::Delta &delta);
    int lastErrorCode() const { return m_errorCode; }

private:
    IClientData &m_data;
    int m_errorCode = 0;
};

} // namespace folioman::client
