#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDialog>
#include <QQueue>

namespace folioman::win {

namespace {

struct Seam
{
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QStringList> fileNames; // one answer per dialog; a single-file dialog takes the first
    QQueue<std::function<int(QDialog &)>> dialogActions;
    QList<dialogs::Shown> shown;
    QString lastFolder; // where the last file dialog of this run was answered
};

Seam &seam()
{
    static Seam s;
    return s;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A dialog given no folder, or only a file name, starts where the user last answered one, or
// in the documents folder: never in whatever folder the program happened to be started from.
QString startFolder(const QString &dir)
{
    const QString base = seam().lastFolder.isEmpty() ? documentsFolder() : seam().lastFolder;
    if (dir.isEmpty())
        return base;
    if (QFileInfo(dir).isRelative())
        return QDir(base).filePath(dir);
    return dir;
}

QStringList askFileNames(dialogs::Shown::Kind kind, bool many, QWidget *owner, const QString &caption,
                         const QString &dir, const QString &filter)
{
    const QString start = startFolder(dir);
    seam().shown.append({kind, owner, QMessageBox::NoIcon, caption, start, {}, filter});
    QStringList answers;
    if (!seam().fileNames.isEmpty()) {
        answers = seam().fileNames.dequeue();
        if (!many)
            answers = answers.mid(0, 1);
    } else if (many) {
        answers = QFileDialog::getOpenFileNames(owner, caption, start, filter);
    } else {
        answers.append(QString());
        QString &answer = answers.first();
        switch (kind) {
        case dialogs::Shown::OpenFile:
            answer = QFileDialog::getOpenFileName(owner, caption, start, filter);
            break;
        case dialogs::Shown::SaveFile:
            answer = QFileDialog::getSaveFileName(owner, caption, start, filter);
            break;
        default:
            answer = QFileDialog::getExistingDirectory(owner, caption, start);
            break;
        }
    }
    answers.removeAll(QString());
    if (!answers.isEmpty())
        seam().lastFolder = kind == dialogs::Shown::Directory ? QDir(answers.first()).absolutePath()
                                                              : QFileInfo(answers.first()).absolutePath();
    return answers;
}

QString askFileName(dialogs::Shown::Kind kind, QWidget *owner, const QString &caption, const QString &dir,
                    const QString &filter)
{
    return askFileNames(kind, false, owner, caption, dir, filter).value(0);
}

} // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget *owner, QMessageBox::Icon icon,
                                           const QString &caption, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    seam().shown.append({dialogs::Shown::MessageBox, owner, icon, caption, text, buttons, {}});
    if (!seam().answers.isEmpty())
        return seam().answers.dequeue();
    // A box without an owner would get a taskbar entry of its own: it belongs to the window
    // the user is in.
    QMessageBox box(icon, caption, text, buttons, owner ? owner : QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString GetOpenFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    return askFileName(dialogs::Shown::OpenFile, owner, caption, dir, filter);
}

QStringList GetOpenFileNames(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    return askFileNames(dialogs::Shown::OpenFile, true, owner, caption, dir, filter);
}

QString GetSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    return askFileName(dialogs::Shown::SaveFile, owner, caption, dir, filter);
}

QString GetExistingDirectory(QWidget *owner, const QString &caption, const QString &dir)
{
    return askFileName(dialogs::Shown::Directory, owner, caption, dir, {});
}

int ExecDialog(QDialog &dialog)
{
    seam().shown.append({dialogs::Shown::Dialog, dialog.parentWidget(), QMessageBox::NoIcon,
                         dialog.windowTitle(), {}, {}, {}});
    if (!seam().dialogActions.isEmpty())
        return seam().dialogActions.dequeue()(dialog);
    return dialog.exec();
}

namespace dialogs {

void setNextAnswer(QMessageBox::StandardButton answer) { seam().answers.enqueue(answer); }
void setNextFileName(const QString &fileName) { seam().fileNames.enqueue({fileName}); }
void setNextFileNames(const QStringList &fileNames) { seam().fileNames.enqueue(fileNames); }
void setNextDialogAction(std::function<int(QDialog &)> action)
{
    seam().dialogActions.enqueue(std::move(action));
}
QList<Shown> shown() { return seam().shown; }
void clear() { seam() = Seam{}; }

} // namespace dialogs

} // namespace folioman::win
