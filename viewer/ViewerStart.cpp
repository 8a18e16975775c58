#include "ViewerStart.h"

#include "Error.h"
#include "SingleInstance.h"
#include "ViewerSettings.h"
#include "fmShowTop.h"
#include "uAssignProg.h"
#include "uMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace folioman::viewer {

namespace {

void reportError(const QString &text)
{
    std::fprintf(stderr, "parser: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int RunViewer(QApplication &app, const QStringList &arguments)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString token = arguments.value(1);
    if (token == QLatin1String("-INSTALL")) {
        try {
            RegisterAllAssociations(program);
        } catch (const Error &e) {
            reportError(e.text());
            return 1;
        }
        return 0;
    }

    // A running viewer gets the document; the path is made absolute because that viewer runs
    // in a folder of its own.
    const QString startDocument = token.isEmpty() ? QString() : QFileInfo(token).absoluteFilePath();
    win::SingleInstance instance(InstanceName);
    const bool first = instance.tryBecomeFirst();
    if (!first && !startDocument.isEmpty()) {
        if (instance.handOverFile(startDocument))
            return 0;
        // Nobody took it: this viewer shows the document itself rather than losing it.
    }

    if (IsElevated()) {
        // Every start with raised rights refreshes the associations.
        try {
            RegisterAllAssociations(program);
        } catch (const Error &) {
        }
        // A start through the elevation seam only does that: the window never runs as root
        // for a user who asked for raised rights.
        if (StartedElevatedByUser())
            return 0;
    }

    QApplication::setApplicationDisplayName(AppTitle);
    TfmMain main(readSkinColor());
    main.setProgramPath(program);
    QObject::connect(&instance, &win::SingleInstance::fileRequested, &main, &TfmMain::HandOver);
    main.show();
    if (!startDocument.isEmpty()) {
        ShowTips(QStringLiteral("正在打开文档,稍等片刻..."), 2500);
        main.OpenDocument(startDocument);
        CloseTips();
    }
    return app.exec();
}

} // namespace folioman::viewer
