#pragma once
// The grid's questions to the user. Message boxes go through the suite's dialog seam
// (folioman::win::dialogs answers them in tests); the save dialog has its own seam because the
// export needs to know which of its filters the user chose.
#include <QString>
#include <QStringList>

class QWidget;

namespace folioman::grid {

// A question box with the question icon and the buttons OK and Cancel; true unless Cancel.
bool confirmOkCancel(QWidget *parent, const QString &text);

// A save dialog over `filters` (Qt filter texts) with `*filterIndex` (0-based) chosen at start;
// answers the chosen path ("" when cancelled) and sets `*filterIndex` to the chosen filter.
QString chooseSaveFile(QWidget *parent, const QString &folder, const QString &proposedName,
                       const QStringList &filters, int *filterIndex);

// An error box (warning icon, OK) for a failure that ends an operation.
void showError(QWidget *parent, const QString &text);

namespace testing {
// An empty path answers as a cancelled dialog.
void queueSaveFile(const QString &path, int filterIndex);
// The proposed names the save dialog was opened with, newest last.
QStringList askedTexts();
void clearAsked();
int pendingAnswers();
} // namespace testing

} // namespace folioman::grid
