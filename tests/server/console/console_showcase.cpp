// Shows the server window with one console page open for the photographs taken by
// scripts/screenshots/all-windows.sh: the server starts on the database of FOLIOMAN_HOME,
// the administrator logs in through the window's own login frame, and the page named on
// the command line is opened the way a user opens it. Prints "ready" once the page shows and
// quits after the given seconds. --list names the pages.
#include "ConsolePages.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--list") {
        std::printf("%s\n", qPrintable(folioman::test::ConsolePages::pageNames().join(QLatin1Char(' '))));
        return 0;
    }
    const QString page = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("menu");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    folioman::test::ConsolePages console;
    QString error;
    if (!console.start(&error) || !console.open(page, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int code = app.exec();
    console.stop();
    return code;
}
