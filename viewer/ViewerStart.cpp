#include "ViewerStart.h"

#include "Error.h"
#include "SingleInstance.h"
#include "ViewerSettings.h"
#include "fmShowTop.h"
#include "uAssignProg.h"
#include "uMain.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

#include <malloc.h>

namespace folioman::viewer {

namespace {

void reportError(const QString &text)
{
    std::fprintf(stderr, "parser: %s\n", text.toLocal8Bit().constData());
}

} // namespace

ViewerSession::ViewerSession() = default;
ViewerSession::~ViewerSession()
{
    // The window goes before the instance whose requests it serves.
    main.reset();
    instance.reset();
}

std::unique_ptr<ViewerSession> StartViewer(const QStringList &arguments)
{
    auto session = std::make_unique<ViewerSession>();
    const QString program = QCoreApplication::applicationFilePath();
    const QString token = arguments.value(1);
    if (token == QLatin1String("-INSTALL")) {
        try {
            RegisterAllAssociations(program);
        } catch (const Error &e) {
            reportError(e.text());
            session->exitCode = 1;
        }
        return session;
    }

    // A running viewer gets the document; the path is made absolute because that viewer runs
    // in a folder of its own.
    const QString startDocument = token.isEmpty() ? QString() : QFileInfo(token).absoluteFilePath();
    session->instance = std::make_unique<win::SingleInstance>(InstanceName);
    const bool first = session->instance->tryBecomeFirst();
    if (!first && !startDocument.isEmpty()) {
        if (session->instance->handOverFile(startDocument))
            return session;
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
            return session;
    }

    QApplication::setApplicationDisplayName(AppTitle);
    session->main = std::make_unique<TfmMain>(readSkinColor());
    session->main->setProgramPath(program);
    // Start-up leaves freed heap behind; hand it back before the window settles in.
    malloc_trim(0);
    QObject::connect(session->instance.get(), &win::SingleInstance::fileRequested, session->main.get(),
                     &TfmMain::HandOver);
    session->main->show();
    if (!startDocument.isEmpty()) {
        kit::ShowTips(QStringLiteral("正在打开文档,稍等片刻..."), 2500);
        session->main->OpenDocument(startDocument);
        kit::CloseTips();
    }
    return session;
}

int RunViewer(QApplication &app, const QStringList &arguments)
{
    const std::unique_ptr<ViewerSession> session = StartViewer(arguments);
    if (!session->main)
        return session->exitCode;
    return app.exec();
}

} // namespace folioman::viewer
