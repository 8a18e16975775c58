#pragma once
// The remote data module: one TDM per client connection, on that connection's thread, with a
// database connection of its own. The client calls these methods late-bound by name over the
// local RPC (ProgID "vaultkeeper.DM"); var/out parameters are the non-const references.
//
// Nothing but Setip, SetThreadID and getsysDate runs before a successful Login or keylogin on
// the object. Database failures travel as "<number>,\"<message>\"" so that the client can read
// the MySQL error number (1062 for a duplicate key) from the start of the text.
#include "CborVariant.h"
#include "MaintenanceGate.h"
#include "Delta.h"
#include "Provider.h"
#include "UserRec.h"

#include <QByteArray>
#include <QCborValue>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace folioman::mysql { class Connection; }

namespace folioman::server {

// The identity under which the class is registered and found.

inline constexpr const char *DmProgId = "vaultkeeper.DM";
inline constexpr const char *DmClassId = "{6F3C2A41-8D5E-4B7A-9C21-5E0D7B3A9F12}";
inline constexpr const char *DmDescription = "DM Object";

class TDM : public QObject
{
    Q_OBJECT
public:
    // Opens the object's own connection to folioman. Throws folioman::Error.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override; // writes the '退出系统' row of a logged-on account, then disconnects

    Q_INVOKABLE int ExecutSQL(const QString &sob, const QString &SQL);
    // The packet goes on the wire as written by the codec, without a CBOR tree in between.
    Q_INVOKABLE folioman::com::EncodedCbor QuerySQL(const QString &sob, const QString &SQL);
    Q_INVOKABLE int UpdateDelta(const QString &sob, const QString &tablename, const QCborValue &delta,
                                const QString &Keyfield);
    Q_INVOKABLE int UpdateRow(const QString &sob, const QString &tablename, const QCborValue &delta,
                              const QString &sKeyfield);
    Q_INVOKABLE int keylogin(const QString &userid, const QString &user, const QString &pw, QString &sob,
                             QString &oper, int &able);
    Q_INVOKABLE void Setip(const QString &ip);
    Q_INVOKABLE void SetThreadID(int ThreadID);
    Q_INVOKABLE QDateTime getsysDate();
    Q_INVOKABLE int Login(const QString &userid, const QString &user, const QString &pw, QString &sob,
                          QVariant &v);
    Q_INVOKABLE QString getAttachList(const QString &sob, const QString &relativePath, const QString &exts);

    // The application-server side of the providers dspQuery, dsFetchInfo and dsFetchData.
    Q_INVOKABLE QStringList AS_GetProviderNames();
    Q_INVOKABLE QCborValue AS_GetRecords(const QString &ProviderName, int Count, int &RecsOut, int Options,
                                         const QString &CommandText, QVariant &Params, QVariant &OwnerData);
    Q_INVOKABLE QCborValue AS_ApplyUpdates(const QString &ProviderName, const QCborValue &Delta, int MaxErrors,
                                           int &ErrorCount, QVariant &OwnerData);
    Q_INVOKABLE void AS_Execute(const QString &ProviderName, const QString &CommandText, QVariant &Params,
                                QVariant &OwnerData);
    Q_INVOKABLE QVariant AS_GetParams(const QString &ProviderName, QVariant &OwnerData);

    // AS_GetRecords options.
    enum GetRecordsOption { grMetaData = 1, grReset = 2 };

    // What the account table and the login log hold; longer values are refused before any write.
    static constexpr int MaxCallerIdLength = 64; // dbloginlog.id
    static constexpr int MaxAccountLength = 40;  // dboper.user_name
    static constexpr int MaxPasswordLength = 255;

    bool loggedOn() const { return !m_loginAccount.isEmpty(); }
    QString clientIp() const { return m_clientIp; }

private:
    struct Account;
    bool findAccount(const QString &user, const QString &pw, Account &found);
    void logOn(const QString &userid, const Account &account);
    void logOff();
    void logOffQuietly();
    void writeLog(const QString &callerId, const QString &account, const QString &oper, const QString &event);
    static void checkCallerId(const QString &userid);
    // Every call that reaches the database passes the backup/restore gate for its whole run
    // (a call during a backup or restore fails with the gate's text) and, but for the logons,
    // needs a successful logon.
    using CallPass = folioman::admin::MaintenanceGate::SharedPass;
    [[nodiscard]] CallPass requireLogon() const;
    void useDatabase(const QString &sob);
    void noteStatement(const QString &sql);
    folioman::data::TDataSetProvider &provider(const QString &name);
    void rollbackQuietly();
    [[noreturn]] static void raiseConverted(); // database errors as "<number>,\"<message>\""
    [[noreturn]] static void raisePlain();     // database errors as their message only

    std::unique_ptr<folioman::mysql::Connection> m_conn;
    QString m_currentDb;
    QString m_clientIp;
    QString m_loginAccount;
    QString m_loginOper; // kept so that the log rows name the account even after it is removed
    QString m_callerId;
    QString m_accountSet;
    qint32 m_clientThreadId = 0;
    folioman::data::TDataSetProvider m_dspQuery;
    folioman::data::TDataSetProvider m_dsFetchInfo;
    folioman::data::TDataSetProvider m_dsFetchData;
};

// The quoted file list of getAttachList: the entries of folder whose extension (without its
// last character) occurs inside exts, each in single quotes (double quotes for a name that
// holds a single quote), joined by ",". A folder that cannot be read gives "". With a root,
// entries that are links leading out of it are left out.
QString ListFilesByExt(const QString &folder, const QString &exts, const QString &root = QString());

// The attachment root: [系统] 附件 of the client settings file of the same state folder
// (<state>/folioman.ini), <state>/attachment/ when it names none.
QString AttachmentRoot();

// The folder that path names (absolute, or relative to root) when it lies inside root: a path
// with a ".." part, one outside the root, or one that leads out of it through a link is
// refused with folioman::Error. "" for an empty path.
QString AttachmentFolder(const QString &root, const QString &path);
QString ExtractExtNoDot(const QString &name);

} // namespace folioman::server
