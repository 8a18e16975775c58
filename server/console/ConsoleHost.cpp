#include "ConsoleHost.h"

#include "Dialogs.h"
#include "Error.h"

#include <QApplication>

namespace folioman::console {
using namespace folioman::kit;

namespace {
TConsoleHost *g_host = nullptr;
}

void setConsoleHost(TConsoleHost *host)
{
    g_host = host;
}

TConsoleHost *consoleHost()
{
    return g_host;
}

mysql::Connection &connection()
{
    mysql::Connection *c = g_host ? g_host->MyConnection() : nullptr;
    if (!c)
        throw Error(QStringLiteral("数据库没有打开"));
    return *c;
}

void showError(QWidget *owner, const QString &text)
{
    win::ShowMessageBox(owner, QMessageBox::Critical, QStringLiteral("错误"), text);
}

} // namespace folioman::console
