#pragma once
// The grid's two questions to the user: an OK/Cancel confirmation and a save-file choice.
// Tests queue the next answers before they click; without a queued answer the real dialog runs.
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
void queueConfirm(bool ok);
// An empty path answers as a cancelled dialog.
void queueSaveFile(const QString &path, int filterIndex);
// While on, errors are recorded in askedTexts() instead of shown.
void setQuietErrors(bool on);
// The texts and proposed names the seams were asked with, newest last.
QStringList askedTexts();
void clearAsked();
int pendingAnswers();
} // namespace testing

} // namespace folioman::grid
