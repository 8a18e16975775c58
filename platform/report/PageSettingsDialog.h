#pragma once
// The page-settings dialog of report templates: printer, two-pass, overlay printing, document
// information, paper and orientation, paper source, margins and columns, in one modal dialog
// that writes the changed template back.
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>

#include "ReportTemplate.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace folioman::report {

// Paper sizes offered when the printer names none: code, name, portrait size in tenths of a mm.
struct PaperInfo
{
    int code;
    QString name;
    int width, height;
};
const QList<PaperInfo> &standardPapers();
// Paper sources (bins) by printer code, when the printer names none.
const QList<QPair<int, QString>> &standardPaperSources();

class PageSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSettingsDialog(Report report, QWidget *parent = nullptr);

    // The template with the dialog's settings applied (what OK stores).
    Report result() const;

    // Outlives the dialog: the last confirmed state of "无限制高度".
    static bool unlimitedHeight;

private:
    void fill();
    void updateCustomSize();
    void choosePrinter();

    Report m_report;
    QListWidget *m_printers;
    QCheckBox *m_choosePrinter, *m_twoPass, *m_overlay, *m_unlimited, *m_prevPage, *m_stretch;
    QLineEdit *m_name, *m_author, *m_version[4];
    QPlainTextEdit *m_comment;
    QLabel *m_created, *m_modified, *m_widthLabel, *m_heightLabel, *m_portraitPic, *m_landscapePic;
    QRadioButton *m_portrait, *m_landscape;
    QComboBox *m_paper;
    QLineEdit *m_width, *m_height, *m_margin[4], *m_columns, *m_gap;
    QListWidget *m_bins;
    QToolButton *m_up, *m_down;
    bool m_overlayTouched = false;
};

// Runs the dialog on a stored template. True when the user confirmed: templateBytes then
// holds exactly the changed template. False leaves templateBytes as it was. An unreadable
// template throws folioman::Error before anything is shown.
bool editPageSettings(QWidget *owner, QByteArray &templateBytes);

} // namespace folioman::report
