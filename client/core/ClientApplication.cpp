#include "ClientApplication.h"

#include "Dialogs.h"
#include "Error.h"
#include "Startup.h"

namespace folioman::client {

bool TClientApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const folioman::Error &e) {
        folioman::win::ShowMessageBox(activeWindow(), QMessageBox::Critical,
                                      folioman::client::ApplicationTitle, e.text());
    } catch (const std::exception &e) {
        folioman::win::ShowMessageBox(activeWindow(), QMessageBox::Critical,
                                      folioman::client::ApplicationTitle, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace folioman::client
