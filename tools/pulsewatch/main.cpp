// pulsewatch: shows that the database is closing while the server process ends, then ends.
#include "frBusy.h"
#include "Translations.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // The server that starts the watcher is ending, and with it whatever read its output: a
    // warning written to that closed pipe must not end the watcher.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    folioman::win::InstallQtTranslations();
    folioman::tools::TfrBusy form;
    QObject::connect(&form, &folioman::tools::TfrBusy::finished, &app, &QCoreApplication::quit);
    form.show();
    app.exec();
    return 0;
}
