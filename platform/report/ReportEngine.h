#pragma once
// Preparation of a report: the bands of the template run over the master dataset and become
// prepared pages (positioned texts, lines, pictures ...), which the preview shows, the printer
// prints and the exports write out.
//
// A two-pass report is laid out twice: the first pass counts the pages, so that the final
// pass can print "page N of M" ([PAGE#] of [TOTALPAGES]). A one-pass report sees TOTALPAGES
// as 0.
#include "ReportTemplate.h"

#include <QList>
#include <QPair>
#include <QSizeF>

#include <functional>

class QPainter;

namespace folioman::data {
class TClientDataSet;
}

namespace folioman::report {

// One object on a prepared page: the view with its texts evaluated, in page layout units.
struct PreparedItem
{
    ViewType type = ViewType::Text;
    QRectF rect;
    QString text;
    FontSpec font;
    int hAlign = Qt::AlignLeft;
    int vAlign = Qt::AlignTop;
    bool wordWrap = true;
    Frame frame;
    QColor fill;
    QByteArray picture;
    bool keepAspect = true;
    ShapeKind shape = ShapeKind::Rectangle;
    double radius = 0;
    int barcodeType = 20;
    bool showBarcodeText = true;
    QString chartTitle;
    QList<QPair<QString, double>> chart; // label, value
};

struct PreparedPage
{
    QSizeF size;                 // layout units, as printed
    int paperSize = kPaperA4;
    int width = 2100, height = 2970; // tenths of a millimetre (portrait measure)
    bool landscape = false;
    int paperSource = 0;
    QList<PreparedItem> items;
};

class ReportEngine
{
public:
    enum class Pass { Single, First, Final };

    ReportEngine();
    ~ReportEngine();

    void setReport(Report report) { m_report = std::move(report); }
    const Report &report() const { return m_report; }
    Report &report() { return m_report; }

    // The master dataset (not owned); the name under which templates refer to it.
    void setDataSet(data::TClientDataSet *dataSet, const QString &name = QStringLiteral("frdbMaster"));
    data::TClientDataSet *dataSet() const { return m_dataSet; }

    // Called for every view before it is printed, with a copy the hook may change (make it
    // invisible, drop its frame ...).
    std::function<void(View &view)> beforePrint;
    // The running count of records done; may call cancel().
    std::function<void(int count, Pass pass)> onProgress;

    // Runs the report; false when cancelled (the pages are then empty). Throws
    // folioman::Error for an expression that cannot be evaluated.
    bool prepare();
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }

    const QList<PreparedPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    void clearPages() { m_pages.clear(); }

private:
    class Run;
    friend class Run;
    Report m_report;
    data::TClientDataSet *m_dataSet = nullptr;
    QString m_dataSetName;
    QList<PreparedPage> m_pages;
    bool m_cancel = false;
};

// Drawing of prepared pages, shared by the preview, printing and PDF export.
namespace render {

// Draws the page scaled into target (device coordinates of the painter).
void page(QPainter &painter, const PreparedPage &page, const QRectF &target);

// The font that stands for a template font at a scale of `scale` drawing units per layout
// unit (installed family, pixel size).
QFont font(const FontSpec &spec, double scale);

// Height in layout units that the text needs at the given width.
double textHeight(const QString &text, const FontSpec &font, double width, bool wordWrap);

// Inner padding of text views, layout units.
constexpr double kTextPadding = 2;

} // namespace render

} // namespace folioman::report
