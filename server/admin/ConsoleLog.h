#pragma once
// The administration console's account and its log rows in dbloginlog.
#include <QString>

namespace folioman::mysql { class Connection; }

namespace folioman::admin {

// The text that console rows write into dbloginlog.id.
inline constexpr const char *ConsoleId = "vaultkeeper";

// The administrator of the last successful console login. The names are read at the login
// and written into every log row as they were then, so rows still name the administrator
// after the account has been renamed or removed.
struct ConsoleSession
{
    QString account; // dboper.user_name
    QString oper;    // dboper.user_oper
    bool loggedOn() const { return !account.isEmpty(); }
};

// The program-wide console session (AdminAccount).
ConsoleSession &AdminAccount();

enum class LoginOutcome { Ok, Invalid, NotAdmin };

// The console login: the account must exist, the password match by the password rule, and
// user_able carry bit 0. On success session is filled (a stored plain-text password is
// replaced by its hash) and the row "后台登录" is written. Database failures throw.
LoginOutcome consoleLogin(mysql::Connection &c, const QString &user, const QString &password,
                          ConsoleSession &session);
// The toast of a refused login.
QString loginRefusal(LoginOutcome outcome);

// Writes a console log row with event text event. Throws when the session is empty.
void writeConsoleLog(mysql::Connection &c, const ConsoleSession &session, const QString &event);

// sql with every value assigned to, compared with or inserted into user_pw replaced by
// '***', so that a logged statement never carries a password or its hash.
QString maskPasswords(const QString &sql);

// The console's "运行": runs the script statement by statement (those before a failing one
// stay executed, the failure throws and writes no row), then logs "运行SQL:" + the script
// with its password values masked.
void runConsoleScript(mysql::Connection &c, const ConsoleSession &session, const QString &script);

} // namespace folioman::admin
