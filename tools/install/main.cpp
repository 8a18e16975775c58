// Install <folder>: installs the programs of this program folder into folder.
#include "Installer.h"

#include "Paths.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1) {
        std::fputs("usage: Install <installation folder>\n", stderr);
        return 2;
    }
    const QString target = QDir(args.first()).absolutePath();
    const auto result = folioman::tools::install(folioman::win::programDir(), target);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("installed %lld files into %s\n", static_cast<long long>(result.files.size()),
                target.toLocal8Bit().constData());
    return 0;
}
