#pragma once
// Helpers for tests that drive modal dialogs and read what was printed: answering the next
// modal dialog of a class once it shows, and the text of a PDF file. Header only.
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>

// Runs action on the next modal dialog of the given class once it shows.
inline void whenModal(const char *className, std::function<void(QDialog *)> action)
{
    QTimer::singleShot(50, [=] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (d && QByteArray(d->metaObject()->className()).endsWith(className)) {
            action(d);
            return;
        }
        whenModal(className, action);
    });
}

// The text of a PDF file, laid out as printed.
inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
