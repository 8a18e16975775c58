#pragma once
// The change of the logged-on user's own password.
#include <QString>

namespace folioman::client {

class IClientData;

struct TPasswordChange
{
    enum Field { None, OldPassword, NewPassword, Repeat };
    QString message;         // the toast ("已修改!" on success)
    Field field = None;      // the edit to focus
    bool changed = false;

    // Checks the typed passwords against the stored one of the account (its row_id) and
    // stores the hash of the trimmed new password. The repetition must equal the new password
    // as typed.
    static TPasswordChange run(IClientData &data, int rowId, const QString &oldPassword,
                               const QString &newPassword, const QString &repeat);
};

} // namespace folioman::client
