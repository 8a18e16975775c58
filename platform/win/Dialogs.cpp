#include "Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QQueue>

namespace folioman::win {

namespace {

struct Seam
{
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;
    QQueue<std::function<int(QDialog &)>> dialogActions;
    QList<dialogs::Shown> shown;
};

Seam &seam()
{
    static Seam s;
    return s;
}

QString askFileName(dialogs::Shown::Kind kind, QWidget *owner, const QString &caption,
                    const QString &dir, const QString &filter)
{
    seam().shown.append({kind, owner, QMessageBox::NoIcon, caption, dir, {}, filter});
    if (!seam().fileNames.isEmpty())
        return seam().fileNames.dequeue();
    switch (kind) {
    case dialogs::Shown::OpenFile: return QFileDialog::getOpenFileName(owner, caption, dir, filter);
    case dialogs::Shown::SaveFile: return QFileDialog::getSaveFileName(owner, caption, dir, filter);
    default: return QFileDialog::getExistingDirectory(owner, caption, dir);
    }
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
    QMessageBox box(icon, caption, text, buttons, owner);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString GetOpenFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    return askFileName(dialogs::Shown::OpenFile, owner, caption, dir, filter);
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
void setNextFileName(const QString &fileName) { seam().fileNames.enqueue(fileName); }
void setNextDialogAction(std::function<int(QDialog &)> action)
{
    seam().dialogActions.enqueue(std::move(action));
}
QList<Shown> shown() { return seam().shown; }
void clear() { seam() = Seam{}; }

} // namespace dialogs

} // namespace folioman::win
