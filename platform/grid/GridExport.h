#pragma once
// Writing an area of a grid (some rows, some columns of an item model) to a file as plain
// text, comma-separated values, HTML, RTF or an .xlsx workbook. Header texts come from the
// model's horizontal header, cell texts from its display role, alignment from its alignment role.
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace folioman::grid {

enum class ExportFormat { Text, Csv, Html, Rtf, Xlsx };

struct GridArea
{
    QList<int> rows;    // model rows, in order
    QList<int> columns; // model columns, in order
    bool isEmpty() const { return rows.isEmpty() || columns.isEmpty(); }
};

// The file extension of a format, without the dot: txt, csv, htm, rtf, xlsx.
QString formatExtension(ExportFormat format);

// The file name with the format's extension: kept when its suffix already is that extension
// (without regard to case), else "." and the extension are appended.
QString withFormatExtension(const QString &fileName, ExportFormat format);

// The save-dialog filters, in the order of ExportFormat.
QStringList exportFilters();

// Writes the area; throws folioman::Error when the file cannot be written.
void exportArea(const QAbstractItemModel &model, const GridArea &area, ExportFormat format,
                const QString &path);

// The single formats, for callers that want the bytes.
QByteArray exportText(const QAbstractItemModel &model, const GridArea &area);
QByteArray exportCsv(const QAbstractItemModel &model, const GridArea &area);
QByteArray exportHtml(const QAbstractItemModel &model, const GridArea &area);
QByteArray exportRtf(const QAbstractItemModel &model, const GridArea &area);
void exportXlsx(const QAbstractItemModel &model, const GridArea &area, const QString &path);

} // namespace folioman::grid
