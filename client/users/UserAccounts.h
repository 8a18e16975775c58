#pragma once
// The accounts of dboper as the user page keeps them, the statements each save sends, and the
// rules of the rights masks. The screens show what these answer; nothing here shows anything.
#include <QString>
#include <QStringList>

namespace folioman::client {

class IClientData;

// One account of the list (the fields of the user record, texts at most 20 GBK bytes). The
// stored password never comes to the client: the list reads every column but user_pw.
struct TUserAccount
{
    int row_id = 0;          // 0 until the database has given the account its key
    QString user_name;
    QString user_oper;
    int user_able = 0;       // function rights, bit 0 = 帐户管理
    int user_able2 = 0;      // categories: bit i = class_index i
    int user_able3 = 0;      // pre-archive roles: bit i = the i-th role in seqno order

    // Text of the account's node in the list.
    QString nodeText() const { return user_name + QStringLiteral(" [") + user_oper + QLatin1Char(']'); }
};

// The account list and its saves.
class TUserStore
{
public:
    explicit TUserStore(IClientData &data) : m_data(data) {}

    static const QString ListSql;

    // The accounts, in the order the database lists them.
    QList<TUserAccount> loadUsers();

    // The statements. Texts are quoted, numbers bare; a password is sent only as a hash.
    // Saving rights, categories or roles writes the three masks and nothing else.
    static QString masksSql(const TUserAccount &a);
    // The editor's save of an existing account: name and full name, and the password only
    // when one was typed (passwordHash empty: the stored password stays).
    static QString accountSql(const TUserAccount &a, const QString &passwordHash);
    static QString insertSql(const TUserAccount &a, const QString &passwordHash);
    static QString deleteSql(const TUserAccount &a);

    // Each answers true when the database changed a row; lastErrorCode() holds the server's
    // error number of a failed save (1062: the name is taken), 0 otherwise.
    bool saveMasks(const TUserAccount &a);
    bool saveAccount(const TUserAccount &a, const QString &typedPassword);
    // Stores a new account and reads its row_id back into a (a stays 0 on failure).
    bool addAccount(TUserAccount &a, const QString &password);
    bool deleteAccount(const TUserAccount &a);
    // Why a cannot be deleted by the logged-on account (its row_id), or "" when it can.
    static QString deleteRefusal(const TUserAccount &a, int currentRowId);
    int lastErrorCode() const { return m_errorCode; }

    // The initial password of new accounts: the setting [Client] InitialPassword.
    static QString initialPassword();
    // A new account: every right but 帐户管理, no category, no role.
    static TUserAccount newAccount();

private:
    bool exec(const QString &sql);

    IClientData &m_data;
    int m_errorCode = 0;
};

// The rules of a rights save. own: the account is the logged-on one (by row_id).
namespace UserRights {

inline constexpr int AccountAdmin = 1; // bit 0, 帐户管理

// Function rights: the own account keeps 帐户管理; an account with it gets every category and
// every role.
void applyFunctionRights(TUserAccount &a, int mask, bool own);

// The captions of the rights tree, bit 0 first.
QStringList functionRightNames();

} // namespace UserRights

// The editor's checks of 确定, in their order. For an existing account both password fields
// may stay empty: its password is then left as it is.
struct TUserEditCheck
{
    enum Field { None, Name, Oper, Password, Confirm };
    QString message;
    int time = 0;            // how long the toast shows, ms
    Field field = None;      // the field to focus

    bool ok() const { return field == None; }
    static TUserEditCheck check(const QString &name, const QString &oper, const QString &password,
                                const QString &confirm, bool existing);
    // The most a name (account or full name) may take: the user record holds 20 bytes.
    static constexpr int MaxNameBytes = 20;
};

} // namespace folioman::client
