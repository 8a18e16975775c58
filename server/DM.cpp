#include "DM.h"

#include "MaintenanceGate.h"

#include "Connection.h"
#include "Error.h"
#include "Gbk.h"
#include "IniFile.h"
#include "Paths.h"
#include "PacketCodec.h"
#include "Password.h"
#include "RecordWriter.h"
#include "ReplyParts.h"
#include "SqlError.h"

#include <QDir>
#include <QFileInfo>
#include <QCborArray>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace folioman::server {
using namespace folioman::kit;

using folioman::Error;
using folioman::data::ChangeKind;
using folioman::data::DataPacket;
using folioman::data::Delta;
using folioman::data::TDataSetProvider;
using folioman::data::TDeltaResolver;
using folioman::mysql::Connection;
using folioman::mysql::RecordWriter;
using folioman::mysql::SqlError;

namespace {

const QString AccountSetName = QStringLiteral("folioman");
const QString NotLoggedOn = QStringLiteral("尚未登录, 请先登录");
const QString InvalidLogon = QStringLiteral("帐号或密码无效!");

int clampToInt(qint64 n)
{
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

struct TDM::Account
{
    qint32 rowId = 0;
    QString name;
    QString oper;
    qint32 able = 0, able2 = 0, able3 = 0;
};

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    m_conn = folioman::mysql::openConnection(AccountSetName);
    m_currentDb = AccountSetName;
}

TDM::~TDM()
{
    logOffQuietly();
}

// ---- helpers -----------------------------------------------------------------------------

TDM::CallPass TDM::requireLogon() const
{
    auto pass = folioman::admin::MaintenanceGate::instance().enterShared();
    if (!loggedOn())
        throw Error(NotLoggedOn);
    return pass;
}

void TDM::raisePlain()
{
    try {
        throw;
    } catch (const SqlError &e) {
        throw Error(e.message());
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

void TDM::raiseConverted()
{
    try {
        throw;
    } catch (const SqlError &e) {
        // Number and message only: the statement itself is not the client's business.
        throw SqlError(e.number(), e.message());
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

// After a failure the connection must not keep a half-done transaction; a failing ROLLBACK
// must not hide the failure that is being reported.
void TDM::rollbackQuietly()
{
    try {
        m_conn->run(QStringLiteral("ROLLBACK"));
    } catch (const Error &e) {
        qWarning("vaultkeeper: rollback failed: %s", e.what());
    }
}

void TDM::useDatabase(const QString &sob)
{
    if (sob.compare(m_currentDb, Qt::CaseInsensitive) == 0)
        return;
    m_conn->run(QStringLiteral("USE ") + Connection::identifier(sob));
    m_currentDb = sob;
}

// A statement of the client's may change the current database; then the next call sets it
// again instead of trusting what it last set. Only the word USE can: "use" inside a name
// (user_name, used, ...) is no reason to send one more statement with the next call.
void TDM::noteStatement(const QString &sql)
{
    const auto partOfName = [&sql](qsizetype i) {
        if (i < 0 || i >= sql.size())
            return false;
        const QChar c = sql.at(i);
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    for (qsizetype at = sql.indexOf(QLatin1String("use"), 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(QLatin1String("use"), at + 1, Qt::CaseInsensitive)) {
        if (!partOfName(at - 1) && !partOfName(at + 3)) {
            m_currentDb.clear();
            return;
        }
    }
}

bool TDM::findAccount(const QString &user, const QString &pw, Account &found)
{
    // No account can have such a name or password (the column holds at most
    // MaxAccountLength characters; crypt would stop at a NUL): no match, nothing looked up.
    if (user.size() > MaxAccountLength || pw.size() > MaxPasswordLength || folioman::kit::containsNul(user)
        || folioman::kit::containsNul(pw))
        return false;
    const DataPacket p = m_conn->query(
        QStringLiteral("SELECT row_id,user_name,user_pw,user_oper,user_able,user_able2,user_able3 "
                       "FROM folioman.dboper WHERE user_name=")
        + m_conn->quote(user));
    if (p.rows.isEmpty())
        return false;
    const auto &row = p.rows.first();
    const QString stored = row.at(2).toString();
    const auto check = folioman::kit::checkPassword(pw, stored);
    if (check == folioman::kit::PasswordCheck::Mismatch)
        return false;
    found.rowId = row.at(0).toInt();
    found.name = row.at(1).toString();
    found.oper = row.at(3).toString();
    found.able = row.at(4).toInt();
    found.able2 = row.at(5).toInt();
    found.able3 = row.at(6).toInt();
    if (check == folioman::kit::PasswordCheck::MatchRehash)
        m_conn->execute(QStringLiteral("UPDATE folioman.dboper SET user_pw=")
                        + m_conn->quote(folioman::kit::hashPassword(pw))
                        + QStringLiteral(" WHERE row_id=") + QString::number(found.rowId));
    return true;
}

void TDM::writeLog(const QString &callerId, const QString &account, const QString &oper, const QString &event)
{
    m_conn->execute(QStringLiteral("INSERT INTO folioman.dbloginlog(id,user,oper,eventlog,sobook,visittime) VALUES(")
                    + m_conn->quote(callerId) + QLatin1Char(',') + m_conn->quote(account) + QLatin1Char(',')
                    + m_conn->quote(oper) + QLatin1Char(',') + m_conn->quote(event) + QLatin1Char(',')
                    + m_conn->quote(AccountSetName) + QStringLiteral(",NOW())"));
}

void TDM::checkCallerId(const QString &userid)
{
    // Checked before anything is written: a caller id that the log column cannot hold would
    // otherwise fail the log row after the account's thread id was already changed.
    if (userid.size() > MaxCallerIdLength)
        throw Error(QStringLiteral("登录标识过长 (最多 %1 个字符)").arg(MaxCallerIdLength));
    if (folioman::kit::containsNul(userid))
        throw Error(QStringLiteral("登录标识不能包含空字符"));
}

void TDM::logOn(const QString &userid, const Account &account)
{
    // A second logon on the same object ends the first session with its own log row.
    logOff();
    // The thread id and the log row go in together or not at all, and the session exists
    // only once both are written: a logon that fails half-way leaves the object logged off
    // and no log row without its partner.
    folioman::mysql::Transaction t(*m_conn);
    m_conn->execute(QStringLiteral("UPDATE folioman.dboper SET threadid=") + QString::number(m_clientThreadId)
                    + QStringLiteral(" WHERE row_id=") + QString::number(account.rowId));
    writeLog(userid, account.name, account.oper, QStringLiteral("登录"));
    t.commit();
    m_callerId = userid;
    m_loginAccount = account.name;
    m_loginOper = account.oper;
}

void TDM::logOff()
{
    if (!loggedOn())
        return;
    // Logged out even when the row cannot be written.
    const auto forget = qScopeGuard([this] {
        m_loginAccount.clear();
        m_loginOper.clear();
    });
    // The names are those remembered at the logon, so the row is written even when the account
    // was removed meanwhile.
    writeLog(m_callerId, m_loginAccount, m_loginOper, QStringLiteral("退出系统"));
}

// Used where a log-off must not throw: on release, and after a failed logon (which leaves no
// earlier logon standing, and whose own failure the log row must not hide).
void TDM::logOffQuietly()
{
    try {
        logOff();
    } catch (const std::exception &e) {
        qWarning("vaultkeeper: the log-off row could not be written: %s", e.what());
    }
}

TDataSetProvider &TDM::provider(const QString &name)
{
    if (name.compare(QLatin1String("dspQuery"), Qt::CaseInsensitive) == 0)
        return m_dspQuery;
    if (name.compare(QLatin1String("dsFetchInfo"), Qt::CaseInsensitive) == 0)
        return m_dsFetchInfo;
    if (name.compare(QLatin1String("dsFetchData"), Qt::CaseInsensitive) == 0)
        return m_dsFetchData;
    throw Error(QStringLiteral("数据提供者 %1 不存在").arg(name));
}

// ---- the remote interface ----------------------------------------------------------------

int TDM::ExecutSQL(const QString &sob, const QString &SQL)
{
    const auto pass = requireLogon();
    try {
        // A deadlocked batch is run again only when none of its statements had committed, and
        // from the database sob names again (the batch may have changed it before it broke off).
        return clampToInt(folioman::mysql::retryDeadlocks(
            [&] {
                useDatabase(sob);
                noteStatement(SQL);
                return m_conn->execute(SQL);
            },
            [&] { return !m_conn->lastBatchLeftTransaction(); }));
    } catch (...) {
        raiseConverted();
    }
}

folioman::com::EncodedCbor TDM::QuerySQL(const QString &sob, const QString &SQL)
{
    const auto pass = requireLogon();
    try {
        useDatabase(sob);
        noteStatement(SQL);
        // A client that takes answers in parts gets the rows of a big one while the rest are
        // still being read.
        folioman::mysql::AnswerParts parts;
        folioman::com::ReplyParts *const sink = folioman::com::ReplyParts::current();
        if (sink) {
            parts.send = [sink](QByteArrayList packet) { sink->send(std::move(packet)); };
            parts.discard = [sink] { sink->discard(); };
        }
        QByteArrayList pieces = m_conn->queryPieces(SQL, sink ? &parts : nullptr);
        folioman::com::EncodedCbor answer{pieces.takeFirst(), std::move(pieces)};
        return answer;
    } catch (...) {
        raiseConverted();
    }
}

int TDM::UpdateDelta(const QString &sob, const QString &tablename, const QCborValue &delta, const QString &)
{
    const auto pass = requireLogon();
    try {
        useDatabase(sob);
        const Delta d = folioman::data::decodeDelta(delta);
        // Records are found by row_id alone, whatever key the caller names.
        return RecordWriter(*m_conn, tablename).applyDelta(d);
    } catch (...) {
        rollbackQuietly();
        raiseConverted();
    }
}

int TDM::UpdateRow(const QString &sob, const QString &tablename, const QCborValue &delta, const QString &sKeyfield)
{
    const auto pass = requireLogon();
    if (delta.isNull() || delta.isUndefined())
        return -1;
    try {
        useDatabase(sob);
        const Delta d = folioman::data::decodeDelta(delta);
        Connection::identifier(sKeyfield);
        const int keyIndex = DataPacket{d.fields, {}}.fieldIndex(sKeyfield);
        if (keyIndex < 0)
            throw Error(QStringLiteral("关键字段 %1 不在数据中").arg(sKeyfield));
        RecordWriter writer(*m_conn, tablename, {sKeyfield, true});
        // The records of one call stand or fall together. The answer is that of the last
        // record that was written: its new id for an insert, 0 for a modify or delete; -1 when
        // none was (a record someone else changed or deleted meanwhile is not written).
        return folioman::mysql::retryDeadlocks(
            [&] {
                folioman::mysql::Transaction t(*m_conn);
                int value = -1;
                for (qsizetype n = 0; n < d.changes.size(); ++n) {
                    const auto rc = TDeltaResolver::resolveChange(d, n, {keyIndex});
                    const auto r = writer.write(d, rc);
                    if (r.outcome == RecordWriter::Outcome::Written)
                        value = rc.kind == ChangeKind::Insert ? clampToInt(qint64(r.insertId)) : 0;
                }
                t.commit();
                return value;
            },
            [] { return true; });
    } catch (...) {
        rollbackQuietly();
        raiseConverted();
    }
}

int TDM::Login(const QString &userid, const QString &user, const QString &pw, QString &sob, QVariant &v)
{
    const auto pass = folioman::admin::MaintenanceGate::instance().enterShared();
    sob = AccountSetName;
    v = QVariant();
    Account account;
    bool found = false;
    try {
        checkCallerId(userid);
        found = findAccount(user, pw, account);
        if (!found)
            logOff(); // a failed logon leaves no earlier logon standing on this object
        else
            logOn(userid, account);
    } catch (...) {
        logOffQuietly();
        raisePlain();
    }
    if (!found)
        throw Error(InvalidLogon);
    folioman::kit::TUserRec rec; // the password field stays empty: none ever leaves the server
    rec.account = account.name;
    rec.user_name = account.name;
    rec.user_oper = account.oper;
    rec.row_id = account.rowId;
    rec.user_able = account.able;
    rec.user_able2 = account.able2;
    rec.user_able3 = account.able3;
    v = rec.pack();
    return 1;
}

int TDM::keylogin(const QString &userid, const QString &user, const QString &pw, QString &sob, QString &oper,
                  int &able)
{
    const auto pass = folioman::admin::MaintenanceGate::instance().enterShared();
    oper.clear();
    try {
        checkCallerId(userid);
        m_accountSet = AccountSetName;
        useDatabase(m_accountSet);
        sob = AccountSetName;
        Account account;
        if (!findAccount(user, pw, account)) {
            logOff();
            return -2;
        }
        oper = account.oper;
        able = account.able;
        logOn(userid, account);
    } catch (...) {
        logOffQuietly();
        raisePlain();
    }
    return 0;
}

void TDM::Setip(const QString &ip)
{
    m_clientIp = ip;
}

void TDM::SetThreadID(int ThreadID)
{
    m_clientThreadId = ThreadID;
}

QDateTime TDM::getsysDate()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QString TDM::getAttachList(const QString &, const QString &relativePath, const QString &exts)
{
    const auto pass = requireLogon();
    const QString root = folioman::server::AttachmentRoot();
    return folioman::server::ListFilesByExt(folioman::server::AttachmentFolder(root, relativePath), exts, root);
}

// ---- providers ---------------------------------------------------------------------------

QStringList TDM::AS_GetProviderNames()
{
    const auto pass = requireLogon();
    return {QStringLiteral("dspQuery"), QStringLiteral("dsFetchInfo"), QStringLiteral("dsFetchData")};
}

QCborValue TDM::AS_GetRecords(const QString &ProviderName, int Count, int &RecsOut, int Options,
                              const QString &CommandText, QVariant &, QVariant &)
{
    const auto pass = requireLogon();
    TDataSetProvider &p = provider(ProviderName);
    try {
        if (!CommandText.isEmpty() && ((Options & grReset) || !p.active())) {
            noteStatement(CommandText);
            p.setResult(m_conn->query(CommandText));
        }
        if (!p.active())
            throw Error(QStringLiteral("数据提供者 %1 没有查询语句").arg(ProviderName));
        const DataPacket packet = p.getRecords(Count);
        RecsOut = int(packet.rows.size());
        return folioman::data::encodePacket(packet);
    } catch (...) {
        raiseConverted();
    }
}

QCborValue TDM::AS_ApplyUpdates(const QString &ProviderName, const QCborValue &Delta, int, int &ErrorCount,
                                QVariant &)
{
    const auto pass = requireLogon();
    provider(ProviderName);
    try {
        const auto d = folioman::data::decodeDelta(Delta);
        QString table;
        for (const auto &f : d.fields)
            if (table.isEmpty())
                table = f.table;
        if (table.isEmpty())
            throw Error(QStringLiteral("无法确定要更新的表"));
        QStringList texts;
        ErrorCount = RecordWriter(*m_conn, table).applyDelta(d, &texts);
        QCborArray errors;
        for (const QString &e : texts)
            errors.append(e);
        return errors.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(errors);
    } catch (...) {
        rollbackQuietly();
        raiseConverted();
    }
}

void TDM::AS_Execute(const QString &ProviderName, const QString &CommandText, QVariant &, QVariant &)
{
    const auto pass = requireLogon();
    provider(ProviderName);
    if (CommandText.isEmpty())
        return;
    try {
        noteStatement(CommandText);
        m_conn->execute(CommandText);
    } catch (...) {
        raiseConverted();
    }
}

QVariant TDM::AS_GetParams(const QString &ProviderName, QVariant &)
{
    const auto pass = requireLogon();
    provider(ProviderName);
    return QVariant();
}

// ---- attachment listing ------------------------------------------------------------------

QString ExtractExtNoDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    QString ext = name.mid(dot + 1);
    if (ext.contains(QLatin1Char('\\')) || ext.contains(QLatin1Char(':')))
        return QString();
    ext.chop(1);
    return ext;
}

QString AttachmentRoot()
{
    const folioman::win::TIniFile ini(folioman::win::statePath(QStringLiteral("folioman.ini")));
    return ini.ReadString(QStringLiteral("系统"), QStringLiteral("附件"),
                          folioman::win::statePath(QStringLiteral("attachment/")));
}

namespace {

bool within(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// The path of an existing entry with every link resolved; the path itself when it does not exist.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

QString AttachmentFolder(const QString &root, const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.split(QLatin1Char('/')).contains(QLatin1String("..")))
        throw Error(QStringLiteral("附件路径不能含有 \"..\": %1").arg(path));
    const QString cleanRoot = QDir::cleanPath(QDir(QString(root).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath());
    const QString folder =
        QDir::cleanPath(QDir::isAbsolutePath(slashed) ? slashed : cleanRoot + QLatin1Char('/') + slashed);
    if (!within(folder, cleanRoot))
        throw Error(QStringLiteral("附件路径不在附件目录 %1 之内: %2").arg(root, path));
    // A folder that does not exist lists nothing; one that exists must stay inside the root
    // with every link followed.
    if (QFileInfo::exists(folder) && !within(resolved(folder), resolved(cleanRoot)))
        throw Error(QStringLiteral("附件路径经链接指向附件目录之外: %1").arg(path));
    return folder;
}

QString ListFilesByExt(const QString &folder, const QString &exts, const QString &root)
{
    const QString filter = exts.toLower();
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return QString();
    const QString realRoot = root.isEmpty() ? QString() : resolved(QDir::cleanPath(QDir(root).absolutePath()));
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    QStringList listed;
    for (const QString &name : names) {
        const QString ext = ExtractExtNoDot(name).toLower();
        if (ext.isEmpty() || !filter.contains(ext))
            continue;
        // An entry that is a link out of the root is not one of the root's files.
        if (!realRoot.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")) {
            const QFileInfo entry(dir.filePath(name));
            if (entry.isSymLink() && !within(resolved(entry.filePath()), realRoot))
                continue;
        }
        // The client splits the list at "," outside quotes and removes the outer quotes, so a
        // name holding a single quote travels in double quotes. One holding both kinds cannot
        // be split back and is left out rather than breaking the whole list.
        const bool single = name.contains(QLatin1Char('\''));
        const bool dbl = name.contains(QLatin1Char('"'));
        if (single && dbl)
            continue;
        const QChar q = single ? QLatin1Char('"') : QLatin1Char('\'');
        listed.append(q + name + q);
    }
    return listed.join(QLatin1Char(','));
}

} // namespace folioman::server
