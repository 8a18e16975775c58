#include "GridDialogs.h"

#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include <deque>
#include <optional>

namespace folioman::grid {

namespace {

struct SaveAnswer
{
    QString path;
    int filter = 0;
};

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

} // namespace

void showError(QWidget *parent, const QString &text)
{
    folioman::win::ShowMessageBox(parent, QMessageBox::Warning, QApplication::applicationDisplayName(), text);
}

bool confirmOkCancel(QWidget *parent, const QString &text)
{
    return folioman::win::ShowMessageBox(parent, QMessageBox::Question,
                                         QApplication::applicationDisplayName(), text,
                                         QMessageBox::Ok | QMessageBox::Cancel)
           != QMessageBox::Cancel;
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

void queueSaveFile(const QString &path, int filterIndex) { saveQueue().push_back({path, filterIndex}); }
QStringList askedTexts() { return asked(); }
void clearAsked() { asked().clear(); }
int pendingAnswers() { return int(saveQueue().size()); }

} // namespace testing

} // namespace folioman::grid
