#include "PasswordChange.h"

#include "ClientData.h"
#include "Password.h"

namespace folioman::client {
using namespace folioman::kit;

using folioman::kit::PasswordCheck;

TPasswordChange TPasswordChange::run(IClientData &data, int rowId, const QString &oldPassword,
                                     const QString &newPassword, const QString &repeat)
{
    const auto p = data.QueryData(QStringLiteral(" SELECT user_pw FROM dboper WHERE row_id=") + QString::number(rowId));
    const QString stored = p.rows.isEmpty() ? QString() : p.rows.first().value(0).toString();
    if (p.rows.isEmpty() || folioman::kit::checkPassword(oldPassword, stored) == PasswordCheck::Mismatch)
        return {QStringLiteral("旧密码不正确!"), OldPassword};
    const QString trimmed = newPassword.trimmed();
    if (trimmed == oldPassword)
        return {QStringLiteral("新密码不能与旧密码相同!"), NewPassword};
    if (trimmed.isEmpty())
        return {QStringLiteral("新密码不能为空!"), NewPassword};
    if (newPassword != repeat)
        return {QStringLiteral("两次新密码不一致!"), Repeat};
    if (folioman::kit::containsNul(trimmed))
        return {QStringLiteral("新密码不能包含空字符!"), NewPassword};

    int errorCode = 0;
    const int rows = data.ExecCommand(QStringLiteral(" UPDATE dboper  SET user_pw=") + QuotedSql(folioman::kit::hashPassword(trimmed))
                                          + QStringLiteral(" WHERE  row_id=") + QString::number(rowId),
                                      errorCode);
    if (rows > 0)
        return {QStringLiteral("已修改!"), None, true};
    // Nothing was stored (the account is gone, or the server refused): say so.
    return {errorCode ? QStringLiteral("密码未修改! 错误号 %1").arg(errorCode) : QStringLiteral("密码未修改!"), None};
}

} // namespace folioman::client
