#include "Upraiser.h"

#include "Dialogs.h"
#include "Error.h"
#include "Shell.h"

#include <QCoreApplication>

namespace folioman::tools {

int runUpraiser(const QStringList &arguments)
{
    const QString program = arguments.value(0);
    if (program.isEmpty())
        return 0;
    try {
        win::RunElevated(program, {});
    } catch (const Error &e) {
        win::ShowMessageBox(nullptr, QMessageBox::Critical, QCoreApplication::applicationName(),
                            e.text());
        return 1;
    }
    return 0;
}

} // namespace folioman::tools
