// A second program for the single-instance tests.
//   instance_helper hold <mutex>            become the first instance, print "ready", wait
//   instance_helper open <mutex> <path> <ms> hand a file over; exit 0 when acknowledged
//   instance_helper raise <mutex> <ms>       hand a raise request over
// Exit codes: 0 handed over (or holding), 2 hand-over failed, 3 became first unexpectedly,
// 4 could not become first, 64 usage.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using folioman::win::SingleInstance;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    const QString mode = args[1];
    SingleInstance instance(args[2]);
    if (mode == QLatin1String("hold")) {
        if (!instance.tryBecomeFirst())
            return 4;
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }
    if (instance.tryBecomeFirst())
        return 3;
    if (mode == QLatin1String("open") && args.size() == 5)
        return instance.handOverFile(args[3], args[4].toInt()) ? 0 : 2;
    if (mode == QLatin1String("raise") && args.size() == 4)
        return instance.handOverRaise(args[3].toInt()) ? 0 : 2;
    return 64;
}
