#include "Externals.h"

#include "ClientData.h"
#include "Error.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTime>
#include <QWidget>
#include <QWindow>
#include <QApplication>

#include <unistd.h>

namespace folioman::client {
using namespace folioman::kit;

using folioman::data::DataPacket;

namespace {

const QString CategorySql = QStringLiteral(
    " SELECT classid,tablename,content_desc  FROM dbtableinfo   WHERE entryflag=1 AND doctype=0 AND tablename<>''   ORDER BY classid ");

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

qint64 ResidentMemoryBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().simplified().split(' ');
    if (parts.size() < 2)
        return 0;
    return parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

TExternal::TExternal(IClientData *data, QObject *parent)
    : QObject(parent), ownMemory(&ResidentMemoryBytes), m_data(data)
{
    setObjectName(QStringLiteral("External"));
}

int TExternal::msgDlg(const QString &, const QString &)
{
    return 0;
}

void TExternal::WinMove()
{
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    QWidget *w = QApplication::activeWindow();
    if (w && w->windowHandle())
        w->windowHandle()->startSystemMove();
}

QString TExternal::countStatement(const DataPacket &categories)
{
    const int table = categories.fieldIndex(QStringLiteral("tablename"));
    const int desc = categories.fieldIndex(QStringLiteral("content_desc"));
    QStringList parts;
    for (const auto &row : categories.rows) {
        parts << QStringLiteral(" SELECT  (") + QuotedSql(row.value(desc).toString())
                     + QStringLiteral(")as tablename,count(*)as nCount FROM ")
                     + SqlIdentifier(row.value(table).toString()) + QStringLiteral(" WHERE archiving=-1 ");
    }
    // UNION ALL: two categories that happen to share a name and a count are still two.
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString TExternal::getsysinfo()
{
    if (!m_data)
        throw folioman::Error(QStringLiteral("未连接主机,无指定帐套!"));
    const QString statement = countStatement(m_data->QueryData(CategorySql));

    const TSysUser user = currentUser ? currentUser() : TSysUser();
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QDate today = QDate::currentDate();
    const QTime now = QTime::currentTime();
    const QString date = today.toString(QStringLiteral("yyyy'年'M'月'd'日'")) + QStringLiteral("  ")
                         + zh.dayName(today.dayOfWeek(), QLocale::LongFormat);
    const QString time = now.toString(QStringLiteral("H:mm")) + QLatin1Char(' ')
                         + (now.hour() < 12 ? zh.amText() : zh.pmText());
    const qint64 kb = (ownMemory ? ownMemory() : 0) / 1024;

    QString s = QStringLiteral("\r\n");
    s += QStringLiteral("<span>登录帐号:<em>") + html(user.account) + QStringLiteral("</em></span>");
    s += QStringLiteral("<span>操作员:<em>") + html(user.oper) + QStringLiteral("</em></span>");
    s += QStringLiteral("<span>日期：<em>") + html(date) + QStringLiteral("</em></span>");
    s += QStringLiteral("<span>时间：<em>") + html(time) + QStringLiteral("</em></span>");
    s += QStringLiteral("<span>内存占用:<em> %1 KB</em></span>").arg(kb);
    s += QStringLiteral(" <span style=\"padding:10px  0px;\">各类目档案收集条目数量:<em>(按F5刷新)</em><br>");

    qint64 total = 0;
    if (!statement.isEmpty()) {
        const DataPacket counts = m_data->QueryData(statement);
        const int name = counts.fieldIndex(QStringLiteral("tablename"));
        const int n = counts.fieldIndex(QStringLiteral("nCount"));
        for (const auto &row : counts.rows) {
            const qint64 c = row.value(n).toLongLong();
            s += QStringLiteral("<div style=\"height:22px;width:250px;text-indent:0.6cm;display:block;float:left;\">")
                 + html(row.value(name).toString()) + QStringLiteral(":<em>") + QString::number(c)
                 + QStringLiteral("</em>条</div>");
            total += c;
        }
    }
    s += QStringLiteral("</span><span>在库条目数:<em>") + QString::number(total) + QStringLiteral("</em>条</span>");
    return s;
}

} // namespace folioman::client
