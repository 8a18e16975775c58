#include "GridExport.h"

#include "Error.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <dlfcn.h>

namespace folioman::grid {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

QString headerText(const QAbstractItemModel &model, int column)
{
    return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString cellText(const QAbstractItemModel &model, int row, int column)
{
    return model.index(row, column).data(Qt::DisplayRole).toString();
}

Qt::Alignment cellAlignment(const QAbstractItemModel &model, int row, int column)
{
    const QVariant v = model.index(row, column).data(Qt::TextAlignmentRole);
    return v.isValid() ? Qt::Alignment(v.toInt()) : Qt::Alignment(Qt::AlignLeft);
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// RTF text: control characters escaped, everything beyond ASCII as \uN with a "?" fallback.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// libxlsxwriter zips through the system minizip, whose zipOpen calls zipOpen3 by name; QuaZip
// (which reads spreadsheets elsewhere in the same programs) exports a zipOpen3 of its own with
// another calling convention. Linked normally, whichever comes first in the global scope wins
// and writing a workbook crashes inside QuaZip. Loading the writer with RTLD_DEEPBIND keeps
// it and its minizip bound to each other.
struct XlsxWriterApi
{
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString error;
};

const XlsxWriterApi &xlsxWriter()
{
    static const XlsxWriterApi api = [] {
        XlsxWriterApi a;
        void *lib = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!lib)
            lib = dlopen("libxlsxwriter.so", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!lib) {
            a.error = QString::fromLocal8Bit(dlerror());
            return a;
        }
        auto bind = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        const bool ok = bind(a.workbook_new, "workbook_new")
                        && bind(a.workbook_add_worksheet, "workbook_add_worksheet")
                        && bind(a.workbook_add_format, "workbook_add_format")
                        && bind(a.format_set_bold, "format_set_bold")
                        && bind(a.worksheet_write_string, "worksheet_write_string")
                        && bind(a.worksheet_write_number, "worksheet_write_number")
                        && bind(a.workbook_close, "workbook_close")
                        && bind(a.lxw_strerror, "lxw_strerror");
        if (!ok) {
            a.workbook_new = nullptr;
            a.error = QStringLiteral("libxlsxwriter is incomplete");
        }
        return a;
    }();
    return api;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString formatExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Html: return QStringLiteral("htm");
    case ExportFormat::Rtf: return QStringLiteral("rtf");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    }
    return {};
}

QString withFormatExtension(const QString &fileName, ExportFormat format)
{
    const QString ext = formatExtension(format);
    // Compare the whole suffix: "myxlsx" or "data.old_xlsx" still get their extension.
    if (QFileInfo(fileName).suffix().compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

QStringList exportFilters()
{
    return {QStringLiteral("文本(*.txt)"), QStringLiteral("逗号分隔文件(*.csv)"),
            QStringLiteral("网页(*.htm)"), QStringLiteral("Rich(*.rtf)"),
            QStringLiteral("电子表格(*.xlsx)")};
}

QByteArray exportText(const QAbstractItemModel &model, const GridArea &area)
{
    QStringList line;
    for (int c : area.columns)
        line.append(headerText(model, c));
    QByteArray out = kUtf8Bom + line.join(QLatin1Char('\t')).toUtf8() + kCrLf;
    for (int r : area.rows) {
        line.clear();
        for (int c : area.columns)
            line.append(cellText(model, r, c).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        out += line.join(QLatin1Char('\t')).toUtf8() + kCrLf;
    }
    return out;
}

QByteArray exportCsv(const QAbstractItemModel &model, const GridArea &area)
{
    QStringList line;
    for (int c : area.columns)
        line.append(csvField(headerText(model, c)));
    QByteArray out = kUtf8Bom + line.join(QLatin1Char(',')).toUtf8() + kCrLf;
    for (int r : area.rows) {
        line.clear();
        for (int c : area.columns)
            line.append(csvField(cellText(model, r, c)));
        out += line.join(QLatin1Char(',')).toUtf8() + kCrLf;
    }
    return out;
}

QByteArray exportHtml(const QAbstractItemModel &model, const GridArea &area)
{
    auto align = [](Qt::Alignment a) {
        if (a & Qt::AlignRight)
            return QStringLiteral(" align=\"right\"");
        if (a & Qt::AlignHCenter)
            return QStringLiteral(" align=\"center\"");
        return QString();
    };
    QString html = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n"
                                  "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\">\r\n<tr>");
    for (int c : area.columns)
        html += QStringLiteral("<th>") + headerText(model, c).toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\r\n");
    for (int r : area.rows) {
        html += QStringLiteral("<tr>");
        for (int c : area.columns)
            html += QStringLiteral("<td") + align(cellAlignment(model, r, c)) + QLatin1Char('>')
                    + cellText(model, r, c).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return html.toUtf8();
}

QByteArray exportRtf(const QAbstractItemModel &model, const GridArea &area)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n";
    QByteArray rowDef = "\\trowd\\trgaph60";
    for (int i = 1; i <= area.columns.size(); ++i)
        rowDef += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx"
                  + QByteArray::number(i * 1800);
    auto row = [&](const QStringList &cells, bool bold) {
        out += rowDef + "\r\n";
        for (const QString &cell : cells)
            out += "\\pard\\intbl" + QByteArray(bold ? "\\b " : " ") + rtfText(cell)
                   + (bold ? "\\b0" : "") + "\\cell\r\n";
        out += "\\row\r\n";
    };
    QStringList cells;
    for (int c : area.columns)
        cells.append(headerText(model, c));
    row(cells, true);
    for (int r : area.rows) {
        cells.clear();
        for (int c : area.columns)
            cells.append(cellText(model, r, c));
        row(cells, false);
    }
    out += "}\r\n";
    return out;
}

void exportXlsx(const QAbstractItemModel &model, const GridArea &area, const QString &path)
{
    const XlsxWriterApi &x = xlsxWriter();
    if (!x.workbook_new)
        throw Error(QStringLiteral("无法写入电子表格: %1").arg(x.error));
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = x.workbook_new(file.constData());
    if (!book)
        throw Error(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    lxw_worksheet *sheet = x.workbook_add_worksheet(book, nullptr);
    lxw_format *bold = x.workbook_add_format(book);
    x.format_set_bold(bold);
    for (int i = 0; i < area.columns.size(); ++i)
        x.worksheet_write_string(sheet, 0, lxw_col_t(i), headerText(model, area.columns.at(i)).toUtf8().constData(), bold);
    for (int j = 0; j < area.rows.size(); ++j) {
        for (int i = 0; i < area.columns.size(); ++i) {
            const QModelIndex idx = model.index(area.rows.at(j), area.columns.at(i));
            const QVariant shown = idx.data(Qt::DisplayRole);
            const auto row = lxw_row_t(j + 1);
            const auto col = lxw_col_t(i);
            if (!shown.isValid() || shown.toString().isEmpty())
                continue;
            // Numbers stay numbers so that the sheet can add them up.
            const QVariant value = idx.data(Qt::EditRole);
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                x.worksheet_write_number(sheet, row, col, value.toDouble(), nullptr);
                break;
            default:
                x.worksheet_write_string(sheet, row, col, shown.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    const lxw_error rc = x.workbook_close(book);
    if (rc != LXW_NO_ERROR)
        throw Error(QStringLiteral("无法写入文件 %1: %2")
                        .arg(QDir::toNativeSeparators(path), QString::fromUtf8(x.lxw_strerror(rc))));
}

void exportArea(const QAbstractItemModel &model, const GridArea &area, ExportFormat format,
                const QString &path)
{
    switch (format) {
    case ExportFormat::Text: writeFile(path, exportText(model, area)); break;
    case ExportFormat::Csv: writeFile(path, exportCsv(model, area)); break;
    case ExportFormat::Html: writeFile(path, exportHtml(model, area)); break;
    case ExportFormat::Rtf: writeFile(path, exportRtf(model, area)); break;
    case ExportFormat::Xlsx: exportXlsx(model, area, path); break;
    }
}

} // namespace folioman::grid
