#include "UserAccounts.h"

#include "ClientData.h"
#include "Error.h"
#include "Gbk.h"
#include "Password.h"
#include "Settings.h"

namespace folioman::client {
using namespace folioman::kit;

using folioman::data::DataPacket;

// Every column the page needs, and not the stored password.
const QString TUserStore::ListSql =
    QStringLiteral(" select row_id,user_name,user_oper,user_able,user_able2,user_able3  from  dbOper  ");

QList<TUserAccount> TUserStore::loadUsers()
{
    const DataPacket p = m_data.QueryData(ListSql);
    const int id = p.fieldIndex(QStringLiteral("row_id"));
    const int name = p.fieldIndex(QStringLiteral("user_name"));
    const int oper = p.fieldIndex(QStringLiteral("user_oper"));
    const int a1 = p.fieldIndex(QStringLiteral("user_able"));
    const int a2 = p.fieldIndex(QStringLiteral("user_able2"));
    const int a3 = p.fieldIndex(QStringLiteral("user_able3"));
    QList<TUserAccount> users;
    for (const auto &row : p.rows) {
        TUserAccount a;
        a.row_id = row.value(id).toInt();
        a.user_name = folioman::win::fromGbk(folioman::win::gbkLeft(row.value(name).toString(), 20));
        a.user_oper = folioman::win::fromGbk(folioman::win::gbkLeft(row.value(oper).toString(), 20));
        a.user_able = row.value(a1).toInt();
        a.user_able2 = row.value(a2).toInt();
        a.user_able3 = row.value(a3).toInt();
        users << a;
    }
    return users;
}

QString TUserStore::masksSql(const TUserAccount &a)
{
    return QStringLiteral("  UPDATE dboper set user_able=%1, user_able2=%2, user_able3=%3 WHERE row_id=%4")
        .arg(a.user_able)
        .arg(a.user_able2)
        .arg(a.user_able3)
        .arg(a.row_id);
}

QString TUserStore::accountSql(const TUserAccount &a, const QString &passwordHash)
{
    QString sql = QStringLiteral("  UPDATE dboper set user_name=") + QuotedSql(a.user_name);
    if (!passwordHash.isEmpty())
        sql += QStringLiteral(", user_pw=") + QuotedSql(passwordHash);
    sql += QStringLiteral(", user_oper=") + QuotedSql(a.user_oper) + QStringLiteral(" WHERE row_id=")
           + QString::number(a.row_id);
    return sql;
}

QString TUserStore::insertSql(const TUserAccount &a, const QString &passwordHash)
{
    return QStringLiteral("  INSERT INTO  dboper(user_name,user_pw,user_Oper,user_able,user_able2,user_able3)VALUES(")
           + QuotedSql(a.user_name) + QLatin1Char(',') + QuotedSql(passwordHash) + QLatin1Char(',')
           + QuotedSql(a.user_oper) + QLatin1Char(',') + QString::number(a.user_able) + QLatin1Char(',')
           + QString::number(a.user_able2) + QLatin1Char(',') + QString::number(a.user_able3) + QLatin1Char(')');
}

QString TUserStore::deleteSql(const TUserAccount &a)
{
    return QStringLiteral("DELETE FROM dboper WHERE(row_id=") + QString::number(a.row_id) + QLatin1Char(')');
}

bool TUserStore::exec(const QString &sql)
{
    m_errorCode = 0;
    return m_data.ExecCommand(sql, m_errorCode) > 0;
}

// An account without its key cannot be changed: row_id 0 would reach no row, or the wrong one.
static void requireKey(const TUserAccount &a)
{
    if (a.row_id <= 0)
        throw folioman::Error(QStringLiteral("帐号尚未保存!"));
}

bool TUserStore::saveMasks(const TUserAccount &a)
{
    requireKey(a);
    return exec(masksSql(a));
}

bool TUserStore::saveAccount(const TUserAccount &a, const QString &typedPassword)
{
    requireKey(a);
    const QString hash = typedPassword.isEmpty() ? QString() : folioman::kit::hashPassword(typedPassword);
    // Nothing else changed when the name and the full name are what the database holds: the
    // server then reports no row changed, which is not a failure of the save.
    return exec(accountSql(a, hash));
}

bool TUserStore::addAccount(TUserAccount &a, const QString &password)
{
    if (!exec(insertSql(a, folioman::kit::hashPassword(password))))
        return false;
    // The name is unique, so it finds the new row.
    const DataPacket p = m_data.QueryData(QStringLiteral("SELECT row_id FROM dboper WHERE user_name=") + QuotedSql(a.user_name));
    if (p.rows.isEmpty())
        return false;
    a.row_id = p.rows.first().value(0).toInt();
    return a.row_id > 0;
}

bool TUserStore::deleteAccount(const TUserAccount &a)
{
    requireKey(a);
    return exec(deleteSql(a));
}

QString TUserStore::deleteRefusal(const TUserAccount &a, int currentRowId)
{
    return a.row_id == currentRowId ? QStringLiteral("管理员不能删除自己!") : QString();
}

QString TUserStore::initialPassword()
{
    return folioman::win::ReadSetting(QStringLiteral("Client"), QStringLiteral("InitialPassword"), QStringLiteral("908172"));
}

TUserAccount TUserStore::newAccount()
{
    TUserAccount a;
    a.user_able = -2;
    return a;
}

namespace UserRights {

void applyFunctionRights(TUserAccount &a, int mask, bool own)
{
    if (own)
        mask |= AccountAdmin;
    if (mask & AccountAdmin) {
        a.user_able2 = -1;
        a.user_able3 = -1;
    }
    a.user_able = mask;
}

QStringList functionRightNames()
{
    return {QStringLiteral("帐户管理"), QStringLiteral("系统设置"), QStringLiteral("数据维护"), QStringLiteral("报表设计"),
            QStringLiteral("导航设置"), QStringLiteral("档号生成"), QStringLiteral("字典维护"), QStringLiteral("预归档库"),
            QStringLiteral("归档操作"), QStringLiteral("档案管理"), QStringLiteral("档案利用"), QStringLiteral("利用查询"),
            QStringLiteral("档案统计"), QStringLiteral("档案入库"), QStringLiteral("档案出库"), QStringLiteral("库房状态"),
            QStringLiteral("库房统计"), QStringLiteral("鉴定销毁"), QStringLiteral("销毁清除"), QStringLiteral("销毁还原")};
}

} // namespace UserRights

TUserEditCheck TUserEditCheck::check(const QString &name, const QString &oper, const QString &password,
                                     const QString &confirm, bool existing)
{
    using folioman::win::gbkLength;
    if (name.trimmed().length() <= 3)
        return {QStringLiteral("必须4个字符或数字！"), 600, Name};
    if (gbkLength(name.trimmed()) > MaxNameBytes)
        return {QStringLiteral("用户名称不能超过20个字节！"), 600, Name};
    if (oper.trimmed().isEmpty())
        return {QStringLiteral("必须填写姓名！"), 600, Oper};
    if (gbkLength(oper.trimmed()) > MaxNameBytes)
        return {QStringLiteral("真实姓名不能超过20个字节！"), 600, Oper};
    if (existing && password.isEmpty() && confirm.isEmpty())
        return {};
    if (password.trimmed().isEmpty())
        return {QStringLiteral("密码不能为空！"), 600, Password};
    if (confirm.trimmed().isEmpty())
        return {QString(), 0, Confirm};
    if (password != confirm)
        return {QStringLiteral("两次录入的密码不同，请确认密码！"), 2500, Confirm};
    return {};
}

} // namespace folioman::client
