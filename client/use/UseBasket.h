#pragma once
// The statements of a user's baskets in dbusingdetail: putting a record into the collection
// basket and counting both baskets. The basket rows belong to the account (accid), never to the
// operator's full name, which two accounts may share.
#include <QString>

namespace folioman::client {

class TcDM;

// The text that puts record rowId of table into account's collection basket. Table and the
// describing fields come from the table configuration: each is checked as an identifier and
// throws folioman::Error when it is not one. Without describing fields the description is empty.
QString CollectStatement(const QString &table, const QString &typicalFields, int rowId,
                         const QString &account);

// NotAvailable: the statement ran and found no record in the storeroom (lent, not yet stored,
// deleted). Failed: the server refused the statement; cDM's LastError() holds its text.
enum class CollectResult { Collected, AlreadyInBasket, NotAvailable, Failed };

// Runs the collect statement with a fresh error number. A record collected sets RefreshPending
// so that the counters follow at the next refresh.
CollectResult CollectRecord(TcDM &dm, const QString &table, const QString &typicalFields,
                            int rowId, const QString &account);

// Counts account's collection basket (status 0) and return basket (status 1).
QString BasketCountStatement(const QString &account);

// The registration account is preparing: status -1 (a loan or copy) or -2 (a return). Found by
// the account; the operator's full name is only written for the use records.
QString PreparedRegistrationStatement(int status, const QString &account);

} // namespace folioman::client
