#include "ConsolePages.h"

#include "ButtonEdit.h"
#include "Dialogs.h"
#include "IceTabSet.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "VaultShareConsole.h"
#include "fmVaultShare.h"
#include "frAccount.h"
#include "frAlterDatabase.h"
#include "frBackup.h"
#include "frConfirm.h"
#include "frDeveloper.h"
#include "frLogin.h"
#include "frMenu.h"
#include "frStructure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

namespace folioman::test {

using namespace folioman::console;
using namespace folioman::kit;
using folioman::server::TfmVaultShare;

namespace {

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

QWidget *activeTabPage(TfmVaultShare *w)
{
    TIceTab *tab = w->IceTabSet1->GetActiveTab();
    return tab ? tab->Control() : nullptr;
}

template <typename Frame>
Frame *fail(QString *error, const QString &text)
{
    *error = text;
    return nullptr;
}

// Takes a host frame's sub-frame away the way its own close button does.
void closeSubFrame(TfrBase *host)
{
    if (auto *sub = qobject_cast<TfrBase *>(host->subFrame())) {
        sub->postKillFrame();
        QCoreApplication::sendPostedEvents(host);
    }
}

} // namespace

QStringList ConsolePages::pageNames()
{
    return {QStringLiteral("login"),      QStringLiteral("account"),   QStringLiteral("menu"),
            QStringLiteral("backup"),     QStringLiteral("confirm"),   QStringLiteral("categories"),
            QStringLiteral("category-add"), QStringLiteral("structure"), QStringLiteral("title"),
            QStringLiteral("table"),      QStringLiteral("service"),   QStringLiteral("developer"),
            QStringLiteral("execsql"),    QStringLiteral("syslog")};
}

bool ConsolePages::start(QString *error)
{
    console::installIntoVaultShare();
    TfmVaultShare::setWatcherStarter([] {});
    m_program.firstClientGraceMs = 600000;
    if (m_program.start({QStringLiteral("-Embedding")}) != -1) {
        *error = QStringLiteral("the server program did not start");
        return false;
    }
    m_started = true;
    m_window = m_program.window();
    if (!m_window) {
        *error = QStringLiteral("the server program has no window");
        return false;
    }
    m_window->mishow->trigger();
    return true;
}

void ConsolePages::stop()
{
    if (m_started)
        m_program.shutdown();
    m_started = false;
}

bool ConsolePages::logIn(QString *error)
{
    if (qobject_cast<TfrMenu *>(m_window->menuFrame()))
        return true;
    auto *start = qobject_cast<TfrLogin *>(m_window->loginFrame());
    if (!start) {
        *error = QStringLiteral("no login frame");
        return false;
    }
    click(start->findChild<TPNGButton *>(QStringLiteral("PNGButton0")));
    TfrAccount *account = start->account();
    account->findChild<TButtonEdit *>(QStringLiteral("edtUser"))->setText(QStringLiteral("admin"));
    account->findChild<TButtonEdit *>(QStringLiteral("editPW"))->setText(QStringLiteral("908172"));
    click(account->findChild<TPNGButton *>(QStringLiteral("btLogin")));
    if (!qobject_cast<TfrMenu *>(m_window->menuFrame())) {
        *error = QStringLiteral("the administrator login failed");
        return false;
    }
    return true;
}

// Button 1..4 of the menu: 备份与恢复, 档案类目管理, 数据库维护, 数据库管理.
QWidget *ConsolePages::openTool(int button, QString *error)
{
    if (!logIn(error))
        return nullptr;
    auto *menu = qobject_cast<TfrMenu *>(m_window->menuFrame());
    // The menu's tool buttons are m3rUrlLabel1, 2, 4 and 5.
    TPNGButton *chosen = menu->findChild<TPNGButton *>(QStringLiteral("m3rUrlLabel%1").arg("1245"[button - 1]));
    // A tool opens into the active tab: a new one first keeps the tools already open, unless
    // this tool has its tab, which the menu selects.
    const TIceTabList &tabs = m_window->IceTabSet1->Tabs();
    bool hasTab = false;
    for (int i = 0; i < tabs.Count(); ++i)
        hasTab = hasTab || tabs[i]->Tag() == chosen->Tag;
    if (!hasTab && tabs.Count() > 0)
        m_window->IceTabSet1NewButtonClick(m_window->IceTabSet1);
    click(chosen);
    QWidget *page = activeTabPage(m_window);
    if (!page)
        *error = QStringLiteral("the tool did not open");
    return page;
}

QWidget *ConsolePages::open(const QString &page, QString *error)
{
    if (page == QLatin1String("login"))
        return m_window->loginFrame();
    if (page == QLatin1String("account")) {
        auto *start = qobject_cast<TfrLogin *>(m_window->loginFrame());
        if (!start)
            return fail<QWidget>(error, QStringLiteral("no login frame"));
        click(start->findChild<TPNGButton *>(QStringLiteral("PNGButton0")));
        return start->account();
    }
    if (page == QLatin1String("menu"))
        return logIn(error) ? m_window->menuFrame() : nullptr;
    if (page == QLatin1String("backup"))
        return openTool(1, error);
    if (page == QLatin1String("confirm")) {
        auto *backup = qobject_cast<TfrBackup *>(openTool(1, error));
        if (!backup)
            return nullptr;
        win::dialogs::setNextFileName(QDir::temp().filePath(QStringLiteral("console-pages-backup.sql")));
        click(backup->findChild<TPNGButton *>(QStringLiteral("PNGButton1")));
        auto *confirm = m_window->findChild<TfrConfirm *>();
        if (!confirm || !confirm->isVisible())
            return fail<QWidget>(error, QStringLiteral("no confirmation shown"));
        return confirm;
    }
    if (page == QLatin1String("categories"))
        return openTool(2, error);
    if (page == QLatin1String("category-add")) {
        auto *list = qobject_cast<TfrAlterDatabase *>(openTool(2, error));
        if (!list)
            return nullptr;
        closeSubFrame(list);
        list->PNGButton1Click();
        return list->subFrame();
    }
    if (page == QLatin1String("structure") || page == QLatin1String("title") || page == QLatin1String("table")) {
        auto *list = qobject_cast<TfrAlterDatabase *>(openTool(2, error));
        if (!list)
            return nullptr;
        if (list->entries().isEmpty())
            return fail<QWidget>(error, QStringLiteral("the database holds no category"));
        if (!qobject_cast<TfrStructure *>(list->subFrame())) {
            closeSubFrame(list);
            list->ListBox1Change(0);
        }
        auto *levels = qobject_cast<TfrStructure *>(list->subFrame());
        if (!levels)
            return fail<QWidget>(error, QStringLiteral("the category did not open"));
        closeSubFrame(levels);
        if (page == QLatin1String("structure"))
            return levels;
        if (page == QLatin1String("title"))
            levels->PNGButton2Click();
        else
            levels->LiBox1Change(0);
        return levels->subFrame();
    }
    if (page == QLatin1String("service"))
        return openTool(3, error);
    if (page == QLatin1String("developer") || page == QLatin1String("execsql") || page == QLatin1String("syslog")) {
        auto *dev = qobject_cast<TfrDeveloper *>(openTool(4, error));
        if (!dev)
            return nullptr;
        closeSubFrame(dev);
        if (page == QLatin1String("developer"))
            return dev;
        if (page == QLatin1String("execsql"))
            dev->PNGButton3Click();
        else
            dev->PNGButton2Click();
        return dev->subFrame();
    }
    return fail<QWidget>(error, QStringLiteral("no page called ") + page);
}

} // namespace folioman::test
