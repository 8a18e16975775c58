#pragma once
// The statements of a user's baskets in dbusingdetail: putting a record into the collection
// basket and counting both baskets. The basket rows belong to the account (accid), never to the
// operator's full name, which two accounts may share.
#include <QString>
#include <QStringList>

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

namespace folioman::client {

// Confirms the loan (usingType 1) or copy (2) registration regRowId: account's collection basket
// rows move into it, a loan's records become lent, and the registration is confirmed. One text,
// so one transaction: a record of a loan that is lent already or no longer in the storeroom
// makes the stored procedure fail and nothing changes.
QString ConfirmUseStatement(int usingType, int regRowId, const QString &account);

// The archive numbers of the rows in account's collection basket whose records can no longer be
// lent: lent meanwhile, taken out of the storeroom or deleted. A row whose table is not a plain
// name counts as such a record, its name never reaching SQL.
QStringList UnavailableBasketRecords(TcDM &dm, const QString &account);

// The archive numbers of the rows in account's return basket whose records are no longer out on
// a confirmed loan: returned meanwhile, perhaps from another account's return basket.
QStringList ReturnedBasketRecords(TcDM &dm, const QString &account);

// Closes the return registration regRowId: account's return basket rows become its rows, the
// loan and copy rows of the same records are marked returned, the records are back in store
// and the registration is closed. Other accounts' return baskets keep their rows.
QString ReturnStatement(int regRowId, const QString &account);

} // namespace folioman::client

namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

// Saves the registration the logged-on account is preparing (status -1 for a loan or copy,
// -2 for a return) from the current record of registration: the operator, the account and the
// time are set, and a return writes its status (a loan's comes from the column default). Once
// the server took the change the record is loaded again, so that the next change is checked
// against what the server holds (defaults included). Answers the registration's row_id, 0 when
// there is none.
int SavePreparedRegistration(TcDM &dm, folioman::data::TClientDataSet &registration, int status);

} // namespace folioman::client
