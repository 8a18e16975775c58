#pragma once
// What the console's frames need of the server program's window: its connection, its
// confirmation overlay, the switch to the menu after a login, and the tab strip with the page
// area. The window installs itself as the host; a test installs a host of its own.
#include <QString>

#include <functional>

#include "Error.h"
#include "WaitCursor.h"

class QWidget;
namespace folioman::mysql { class Connection; }

namespace folioman::kit { class TIceTabSet; }

namespace folioman::console {

class TConsoleHost
{
public:
    virtual ~TConsoleHost() = default;
    // The main thread's connection; null while the database is not open.
    virtual folioman::mysql::Connection *MyConnection() = 0;
    // Asks in the overlay; callback gets the pressed button's Tag (1 "确定", 2 "取消").
    virtual void ShowConfirm(const QString &text, std::function<void(int tag)> callback, QWidget *caller) = 0;
    virtual void ShowAdminMenu() = 0;
    virtual folioman::kit::TIceTabSet *tabSet() = 0;  // null when the host has no tab strip
    virtual QWidget *pageArea() = 0;   // where the menu opens its tool frames
};

void setConsoleHost(TConsoleHost *host);
TConsoleHost *consoleHost();
// The host's connection; throws Error when there is no host or no open database.
mysql::Connection &connection();

// The catch at an event handler: shows the error's text in a message box.
void showError(QWidget *owner, const QString &text);
template <typename F>
void guarded(QWidget *owner, F &&handler);

// The hour-glass for the statements of a handler.
using WaitCursor = folioman::kit::WaitCursor;

template <typename F>
void guarded(QWidget *owner, F &&handler)
{
    try {
        handler();
    } catch (const folioman::Error &e) {
        showError(owner, e.text());
    } catch (const std::exception &e) {
        showError(owner, QString::fromUtf8(e.what()));
    }
}

} // namespace folioman::console
