#include "GridDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include <deque>
#include <optional>

namespace folioman::grid {

namespace {

struct SaveAnswer
{
    QString path;
    int filter = 0;
};

std::deque<bool> &confirmQueue()
{
    static std::deque<bool> q;
    return q;
}

std::deque<SaveAnswer> &saveQueue()
{
    static std::deque<SaveAnswer> q;
    return q;
}

QStringList &asked()
{
    static QStringList list;
    return list;
}

bool quietErrors = false;

} // namespace

void showError(QWidget *parent, const QString &text)
{
    asked().append(text);
    if (quietErrors)
        return;
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), text);
}

bool confirmOkCancel(QWidget *parent, const QString &text)
{
    asked().append(text);
    if (!confirmQueue().empty()) {
        const bool ok = confirmQueue().front();
        confirmQueue().pop_front();
        return ok;
    }
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() != QMessageBox::Cancel;
}

QString chooseSaveFile(QWidget *parent, const QString &folder, const QString &proposedName,
                       const QStringList &filters, int *filterIndex)
{
    asked().append(proposedName);
    if (!saveQueue().empty()) {
        const SaveAnswer a = saveQueue().front();
        saveQueue().pop_front();
        if (filterIndex)
            *filterIndex = a.filter;
        return a.path;
    }
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    const int start = filterIndex ? *filterIndex : 0;
    if (start >= 0 && start < filters.size())
        dlg.selectNameFilter(filters.at(start));
    dlg.setDirectory(folder);
    dlg.selectFile(proposedName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    if (filterIndex)
        *filterIndex = int(filters.indexOf(dlg.selectedNameFilter()));
    return dlg.selectedFiles().constFirst();
}

namespace testing {

void setQuietErrors(bool on) { quietErrors = on; }
void queueConfirm(bool ok) { confirmQueue().push_back(ok); }
void queueSaveFile(const QString &path, int filterIndex) { saveQueue().push_back({path, filterIndex}); }
QStringList askedTexts() { return asked(); }
void clearAsked() { asked().clear(); }
int pendingAnswers() { return int(confirmQueue().size() + saveQueue().size()); }

} // namespace testing

} // namespace folioman::grid
