#pragma once
// The face of the report driver library reportkit: the exports the client binds by name with
// QLibrary::resolve. Client and library share one Qt, so the exports take Qt objects: memory
// streams (QBuffer) for the template and the data packet, string lists of Name=Value lines for
// the report variables, widgets for the parent and the preview form. No export lets an
// exception out: a failure leaves its text in *error (when error is given) and the export
// answers its "nothing" value.
#include <QtGlobal>
#include <QStringList>

class QBuffer;
class QString;
class QVariant;
class QWidget;

#if defined(REPORTKIT_LIBRARY)
#define REPORTKIT_EXPORT extern "C" Q_DECL_EXPORT
#else
#define REPORTKIT_EXPORT extern "C" Q_DECL_IMPORT
#endif

namespace folioman::reportkit {

// The progress procedure: the running record count of a one-pass report, 0 to 100 in the
// final pass of a two-pass report.
using ReportProgressProc = void (*)(int);

// The export types, for the binding.
using SetPgSizeProc = bool (*)(QBuffer *templ, QString *error);
using SetBoundsProc = void (*)(QWidget *form, int left, int top, int right, int bottom);
using ZoomFRPProc = void (*)(QWidget *form, QWidget *button);
using PrintFRPProc = bool (*)(QWidget *form, QString *error);
using PageFRPProc = void (*)(QWidget *form); // PrevFRP, NextFRP
using ViewFRPProc = QWidget *(*)(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form, int left,
                                 int top, int right, int bottom, ReportProgressProc progress,
                                 const QStringList *variables, QString *error);
using ShowFRPProc = QWidget *(*)(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form,
                                 ReportProgressProc progress, const QStringList *variables, QString *error);
using GetVariableProc = void (*)(QBuffer *templ, const QString *name, QVariant *value, QString *error);
using PrintFRP2Proc = int (*)(QBuffer *templ, QBuffer *data, const QStringList *variables, QString *error);
using DesgnFRPProc = QBuffer *(*)(QBuffer *templ, QBuffer *data, const QStringList *variables,
                                  const QString *caption, QString *error);

// The object name of every preview form; the client finds its preview by it.
inline constexpr char kPreviewFormName[] = "fmV";

} // namespace folioman::reportkit

// The page-settings dialog on the template. True when the user confirmed: the buffer then holds
// exactly the changed template. False on cancel or failure: the buffer is untouched.
REPORTKIT_EXPORT bool setPgSize(QBuffer *templ, QString *error);
// The preview form's geometry becomes the rectangle left, top, right, bottom (right and bottom
// exclusive) in its parent.
REPORTKIT_EXPORT void SetBounds(QWidget *form, int left, int top, int right, int bottom);
// Pops the preview's zoom menu up under the button's lower-left corner.
REPORTKIT_EXPORT void ZoomFRP(QWidget *form, QWidget *button);
// The print dialog and the prepared pages; false when nothing was printed.
REPORTKIT_EXPORT bool PrintFRP(QWidget *form, QString *error);
REPORTKIT_EXPORT void PrevFRP(QWidget *form);
REPORTKIT_EXPORT void NextFRP(QWidget *form);
// Loads data and template into the form in *form (created on the first call, owned by parent),
// prepares the report and shows it embedded in parent at the rectangle. Without a parent the
// report shows in a modal preview of its own, the form is freed and *form becomes null.
// Answers the form, or null on failure.
REPORTKIT_EXPORT QWidget *ViewFRP(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form, int left,
                                  int top, int right, int bottom,
                                  folioman::reportkit::ReportProgressProc progress,
                                  const QStringList *variables, QString *error);
// As ViewFRP over the parent's whole client area at page width; the packet's order is kept.
REPORTKIT_EXPORT QWidget *ShowFRP(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form,
                                  folioman::reportkit::ReportProgressProc progress,
                                  const QStringList *variables, QString *error);
// The value text of a dictionary variable; the empty text when the template has none.
REPORTKIT_EXPORT void getVariable(QBuffer *templ, const QString *name, QVariant *value, QString *error);
// Prints the report without preview or dialog on the printer the template names. Answers 0.
REPORTKIT_EXPORT int PrintFRP2(QBuffer *templ, QBuffer *data, const QStringList *variables, QString *error);
// The designer on the template. A new buffer (the caller owns it) with the template as the
// designer left it when the user kept the changes; null when the user discarded them or the
// designer failed (then *error says why).
REPORTKIT_EXPORT QBuffer *DesgnFRP(QBuffer *templ, QBuffer *data, const QStringList *variables,
                                   const QString *caption, QString *error);
