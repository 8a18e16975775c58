#pragma once
// The report template: report properties, the variable dictionary, pages with their paper
// and margins, bands on each page and the views (objects) on each band.
//
// Units: page width and height in tenths of a millimetre; everything else on a page (margins,
// column gap, band heights, view geometry) in layout units of 5/18 mm, the unit the page
// settings of the suite's templates have always been kept in.
//
// Stored form: a versioned XML document of our own (see toXml/fromXml). Saving is
// deterministic, so loading and saving an unchanged template gives the same bytes.
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace folioman::report {

constexpr double kMmPerUnit = 5.0 / 18.0;
constexpr int kPaperA4 = 9;
constexpr int kPaperCustom = 256;

double unitsToMm(double units);
int mmToUnits(double mm); // rounded to the nearest unit, halves to even

enum class BandType {
    ReportTitle, ReportSummary, PageHeader, PageFooter, ColumnHeader, ColumnFooter,
    MasterHeader, MasterData, MasterFooter, GroupHeader, GroupFooter, Child
};
enum class ViewType { Text, Picture, Line, Shape, RoundRect, BarCode, Chart };
enum class ShapeKind { Rectangle, Ellipse, Triangle, Diagonal1, Diagonal2 };

QString bandTypeName(BandType type);   // the stored name ("MasterData" ...)
QString viewTypeName(ViewType type);

// Frame lines around a view.
struct Frame
{
    enum Line { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    int lines = 0;        // the frame type: a mask of Line
    double width = 1;     // layout units
    QColor color = Qt::black;
    bool operator==(const Frame &) const = default;
};

struct FontSpec
{
    QString family = QStringLiteral("宋体");
    double size = 9;      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const FontSpec &) const = default;
};

struct View
{
    ViewType type = ViewType::Text;
    QString name;
    QRectF rect;                      // layout units, relative to the band's top left corner
    QString tag;
    bool visible = true;
    Frame frame;
    QColor fill;                      // invalid = transparent
    // Text: the memo, with [expression] parts.
    QString text;
    FontSpec font;
    int hAlign = Qt::AlignLeft;       // Qt::AlignLeft, AlignHCenter or AlignRight
    int vAlign = Qt::AlignTop;        // Qt::AlignTop, AlignVCenter or AlignBottom
    bool wordWrap = true;
    bool autoHeight = false;          // grows to fit its text when the band stretches
    QString displayFormat;            // numbers "#,##0.00", dates "yyyy-mm-dd"
    // Picture: PNG (or any Qt image format) bytes.
    QByteArray picture;
    bool keepAspect = true;
    // Shape and rounded rectangle.
    ShapeKind shape = ShapeKind::Rectangle;
    double radius = 10;               // layout units
    // Bar code: the zint symbology number; text holds the data expression.
    int barcodeType = 20;             // Code 128
    bool showBarcodeText = true;
    // Chart: text holds the value expression, chartLabel the label expression, evaluated
    // for every record of the master data.
    QString chartLabel;
    QString chartTitle;
    bool operator==(const View &) const = default;
};

struct Band
{
    BandType type = BandType::MasterData;
    QString name;
    double height = 40;               // layout units
    bool stretched = false;           // grows to its tallest auto-height view
    bool newPageAfter = false;
    bool visible = true;
    QString dataSet;                  // master bands: the dataset name; empty = the master
    QString condition;                // group header: the expression whose change starts a group
    QString child;                    // the name of the child band printed after this one
    QList<View> views;
    bool operator==(const Band &) const = default;
};

struct Page
{
    int type = 0;                     // 0 a report page, 1 a dialog page (not printed)
    int paperSize = kPaperA4;         // paper code; kPaperCustom for width x height
    int width = 2100;                 // tenths of a millimetre, portrait measure
    int height = 2970;
    bool landscape = false;
    int marginLeft = 36, marginTop = 36, marginRight = 36, marginBottom = 36; // layout units
    bool useMargins = true;
    int columns = 1;
    int columnGap = 0;
    int paperSource = 0;              // the printer's bin code
    bool printToPrevPage = false;
    QList<Band> bands;
    bool operator==(const Page &) const = default;

    // Size as printed (landscape swaps width and height), in layout units.
    QSizeF printedSize() const;
    // The area inside the margins (the whole page without margins), in layout units.
    QRectF printableRect() const;
    const Band *band(BandType type) const;   // the first band of that type, or null
    const Band *bandByName(const QString &name) const;
};

struct Variable
{
    QString name;                     // a name beginning with a blank is a category heading
    QString value;                    // an expression
    bool isCategory() const { return name.startsWith(QLatin1Char(' ')); }
    bool operator==(const Variable &) const = default;
};

struct Report
{
    QString name;
    QString author;
    QString comment;
    int versionMajor = 0, versionMinor = 0, versionRelease = 0, versionBuild = 0;
    QDateTime created;
    QDateTime modified;
    bool twoPass = false;
    bool printToDefaultPrinter = true;
    QString printerName;
    int copies = 1;
    QList<Variable> variables;        // the dictionary, in order, category headings included
    QList<Page> pages;
    bool operator==(const Report &) const = default;

    // A new report: one A4 portrait report page without bands.
    static Report blank();

    int variableIndex(const QString &name) const; // -1 when absent
    bool hasVariable(const QString &name) const { return variableIndex(name) >= 0; }
    QString variable(const QString &name) const;  // the value text; empty when absent
    // Sets the value; a new name is appended to the dictionary.
    void setVariable(const QString &name, const QString &value);
    // The driver's rule for Name=Value lines: the category " 用户变量" (created empty when
    // absent), then each line's name set to the value of the first line with that name.
    void putVariableLines(const QStringList &lines);
};

// Limits of loading, so that a damaged or hostile blob cannot take the program's memory.
struct LoadLimits
{
    qint64 maxBytes = 32 * 1024 * 1024;
    int maxElements = 200000;
    int maxDepth = 16;
    qint64 maxTextLength = 8 * 1024 * 1024;
};

// Throws folioman::Error with a text that says what is damaged and where. Empty bytes give
// Report::blank() (a template row that was created but never designed).
Report fromXml(const QByteArray &bytes, const LoadLimits &limits = {});
QByteArray toXml(const Report &report);

} // namespace folioman::report
