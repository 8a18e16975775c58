#pragma once
// The report designer: a modal dialog, titled with the caption, that edits a template and
// hands it back. Pages, bands, an object palette, select / move / resize on a grid, a
// property editor, the text editor that inserts fields, variables and functions, the
// variables editor, page settings, a preview and save.
#include "ReportTemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QScrollArea;

namespace folioman::data {
class TClientDataSet;
}

namespace folioman::report {

class DesignCanvas;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(Report report, data::TClientDataSet *dataSet, const QString &caption,
                   QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const Report &report() const { return m_report; }
    int pageIndex() const { return m_page; }

    // The selection: band index on the current page, view index in it (-1: the band itself).
    int selectedBand() const { return m_band; }
    int selectedView() const { return m_view; }
    void select(int band, int view);

    // The designer's own Save: stores the edited template as the result. When saving is
    // not allowed the command does nothing (the caller takes report() at the end anyway).
    void setSaveAllowed(bool allowed) { m_saveAllowed = allowed; }
    bool isSaved() const { return m_saved; }
    QByteArray savedTemplate() const { return m_savedBytes; }

    static constexpr double kGrid = 4;  // layout units
    QPoint canvasPoint(int band, QPointF unitsInBand) const; // for tests and the canvas

    void addPage();
    void addView(ViewType type); // a picture asks for its file first
    void addBand(BandType type);
    void deleteSelection();
    void editText();       // the text editor on the selected text view
    void editVariables();
    void editPageSettings();
    void showPreview();
    void save();

signals:
    void changed();

private:
    friend class DesignCanvas;
    Page &page() { return m_report.pages[m_page]; }
    View *selected();
    void refreshProperties();
    void applyProperties();
    void modified();

    Report m_report;
    data::TClientDataSet *m_dataSet;
    int m_page = 0;
    int m_band = -1;
    int m_view = -1;
    bool m_saveAllowed = true;
    bool m_saved = false;
    bool m_loading = false;
    QByteArray m_savedBytes;
    DesignCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_pages = nullptr, *m_bandType = nullptr, *m_fontFamily = nullptr, *m_align = nullptr;
    QLineEdit *m_name = nullptr, *m_text = nullptr, *m_tag = nullptr, *m_format = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr, *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_wrap = nullptr, *m_autoHeight = nullptr, *m_frame = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QCheckBox *m_stretched = nullptr;
    QLineEdit *m_condition = nullptr;
};

// Runs the designer modally (through the dialog seam) and answers the template as the
// designer left it, saved or not.
QByteArray designReport(QWidget *owner, const QByteArray &templateBytes, data::TClientDataSet *dataSet,
                        const QString &caption);

} // namespace folioman::report
