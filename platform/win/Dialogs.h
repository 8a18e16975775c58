#pragma once
// Message boxes and file dialogs of the suite go through these functions, so that a test can
// answer them before the click: it queues the next answer (or file name), triggers the action,
// and reads what was shown. With nothing queued the real dialog runs.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace folioman::win {

QMessageBox::StandardButton ShowMessageBox(QWidget *owner, QMessageBox::Icon icon,
                                           const QString &caption, const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// An empty answer means the dialog was cancelled.
QString GetOpenFileName(QWidget *owner, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
// The open dialog with multiple selection: the chosen files in the dialog's order, none when
// cancelled. A test queues the answer with setNextFileNames (or one name with setNextFileName).
QStringList GetOpenFileNames(QWidget *owner, const QString &caption, const QString &dir = {},
                             const QString &filter = {});
QString GetSaveFileName(QWidget *owner, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
QString GetExistingDirectory(QWidget *owner, const QString &caption, const QString &dir = {});

// Runs a modal dialog of the suite's own (print, page settings, editors) and returns its
// result code, so that a test can fill the dialog's widgets and close it in place of a user.
int ExecDialog(QDialog &dialog);

namespace dialogs {

struct Shown
{
    enum Kind { MessageBox, OpenFile, SaveFile, Directory, Dialog } kind;
    QWidget *owner;
    QMessageBox::Icon icon;            // message boxes only
    QString caption;
    QString text;                      // message text, or the start folder of a file dialog
    QMessageBox::StandardButtons buttons;
    QString filter;
};

// Queued answers are used in order, one per dialog of their kind.
void setNextAnswer(QMessageBox::StandardButton answer);
void setNextFileName(const QString &fileName); // for open, save and folder dialogs
void setNextFileNames(const QStringList &fileNames); // for the multiple-selection open dialog
// For ExecDialog: the action gets the dialog instead of the user and returns its result.
void setNextDialogAction(std::function<int(QDialog &)> action);
QList<Shown> shown();                          // every dialog asked for since the last clear
void clear();                                  // forgets queued answers and what was shown

} // namespace dialogs

} // namespace folioman::win
