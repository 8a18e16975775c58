#pragma once
// The server's side of packets and deltas.
//
// TDataSetProvider keeps a whole query result in memory and hands it out in packets of the
// size the client asks for; the query and its connection are done with before the first
// packet goes out, so nothing stays open on the database between calls.
//
// TDeltaResolver walks a delta and hands each change, with its key values and its assigned
// fields worked out, to the server's SQL side; it counts the changes that failed.
#include "DataPacket.h"
#include "Delta.h"

#include <QStringList>

namespace folioman::data {

class TDataSetProvider
{
public:
    void setResult(DataPacket result);
    void close();
    bool active() const { return m_active; }

    // The next `count` rows (all that remain when count < 0, only the fields when 0). An
    // exhausted result answers packets without rows.
    DataPacket getRecords(int count);
    bool eof() const { return m_position >= m_result.rows.size(); }
    int recordCount() const { return int(m_result.rows.size()); }
    int position() const { return int(m_position); }

private:
    DataPacket m_result;
    qsizetype m_position = 0;
    bool m_active = false;
};

struct ResolvedChange
{
    const DeltaChange *change = nullptr;
    ChangeKind kind = ChangeKind::Modify;
    QList<int> keyFields;     // modify, delete: the fields that find the record
    QVariantList keyValues;   // their values before the change
    QList<int> assignedFields; // insert, modify: the fields to write, in field order
};

class TDeltaResolver
{
public:
    virtual ~TDeltaResolver() = default;

    // The fields named in keyFields ("row_id", or several names separated by ";"); when none
    // of them is a field, the fields marked as key.
    static QList<int> keyIndexes(const Delta &delta, const QString &keyFields);
    // One change with its key values and assigned fields worked out. Throws folioman::Error
    // for a modify or delete without a key, or whose key is Null.
    static ResolvedChange resolveChange(const Delta &delta, qsizetype index, const QList<int> &keys);

    // Applies every change of the delta. keyFields ("row_id", or several names separated by
    // ";") names the fields that find a record; when empty, the fields marked as key are used.
    // A change whose key is missing or Null fails without reaching the database. With
    // allOrNothing set, one failure rolls every change back. A failure after which
    // updateAborted() holds ends the walk there and rolls back whatever was done. Answers the
    // number of failures.
    int resolve(const Delta &delta, const QString &keyFields);
    const QStringList &errors() const { return m_errors; }
    bool allOrNothing = true;

protected:
    virtual void beginUpdate() {}
    virtual void commitUpdate() {}
    virtual void rollbackUpdate() {}
    // Asked after each failed change: true when the update as a whole can no longer go on
    // (the database ended the transaction), so that no later change runs outside it.
    virtual bool updateAborted() const { return false; }
    // Throws folioman::Error when the change cannot be applied.
    virtual void applyChange(const Delta &delta, const ResolvedChange &change) = 0;

private:
    QStringList m_errors;
};

} // namespace folioman::data
