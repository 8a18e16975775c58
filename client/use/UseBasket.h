#pragma once
// The statements of a user's baskets in dbusingdetail: putting a record into the collection
// basket and counting both baskets. The basket rows belong to the account (accid), never to the
// operator's full name, which two accounts may share.
#include <QString>

namespace folioman::client {

class TcDM;

// The text that puts record rowId of table into account's collection basket. Table and the
// describing fields come from the table configuration: each is checked as an identifier and
// throws folioman::Error when it is not one.
QString CollectStatement(const QString &table, const QString &typicalFields, int rowId,
                         const QString &account);

// NotAvailable: the statement ran and found no record in store (lent, not in store, gone).
// Failed: the server refused the statement for another reason than a duplicate basket row.
enum class CollectResult { Collected, AlreadyInBasket, NotAvailable, Failed };

// Runs the collect statement. A record collected sets RefreshPending so that the counters
// follow at the next refresh. On Failed, serverText (when given) receives the server's text,
// which is the only thing that tells the user what went wrong.
CollectResult CollectRecord(TcDM &dm, const QString &table, const QString &typicalFields,
                            int rowId, const QString &account, QString *serverText = nullptr);

// Counts account's collection basket (status 0) and return basket (status 1).
QString BasketCountStatement(const QString &account);

// The registration account is preparing: status -1 (a loan or copy) or -2 (a return). Found by
// the account; the operator's full name is only written for the use records.
QString PreparedRegistrationStatement(int status, const QString &account);

} // namespace folioman::client
