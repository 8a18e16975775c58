#include "ReportExport.h"

#include "Error.h"
#include "Gbk.h"
#include "Dialogs.h"

#include <QBuffer>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace folioman::report {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");
constexpr double kUnitsPerTextColumn = 6.35; // about one Latin character of a 9 point font

// The texts of a page by line: items whose tops agree (to a layout unit) form one line,
// ordered by their left edge.
QList<QList<const PreparedItem *>> textLines(const PreparedPage &page)
{
    QMap<long, QList<const PreparedItem *>> byTop;
    for (const PreparedItem &it : page.items)
        if (it.type == ViewType::Text && !it.text.isEmpty())
            byTop[std::lround(it.rect.top())].append(&it);
    QList<QList<const PreparedItem *>> lines;
    for (auto &line : byTop) {
        std::stable_sort(line.begin(), line.end(), [](const PreparedItem *a, const PreparedItem *b) {
            return a->rect.left() < b->rect.left();
        });
        lines.append(line);
    }
    return lines;
}

QString csvField(const QString &text, QChar delimiter)
{
    if (!text.contains(delimiter) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("无法写入文件 %1：%2").arg(fileName, f.errorString()));
}

QPageSize pageSizeOf(const PreparedPage &p)
{
    // the prepared size is as printed; QPageSize wants the portrait measure
    const QSizeF mm(p.width / 10.0, p.height / 10.0);
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void paintPages(QPagedPaintDevice &device, const QList<PreparedPage> &pages, int first, int last,
                const std::function<void(const PreparedPage &)> &beforeNewPage)
{
    QPainter painter;
    for (int i = first; i <= last; ++i) {
        const PreparedPage &p = pages[i];
        if (i > first) {
            beforeNewPage(p);
            device.newPage();
        }
        if (i == first && !painter.begin(&device))
            throw Error(QStringLiteral("无法开始打印"));
        // the whole paper, device pixels
        const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
        const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
        // the paint area starts at the printer's margin: place the page at the paper origin
        painter.resetTransform();
        painter.translate(-paint.left(), -paint.top());
        render::page(painter, p, QRectF(QPointF(0, 0), paper.size()));
    }
    if (painter.isActive())
        painter.end();
}

void setUp(QPagedPaintDevice &device, const PreparedPage &p)
{
    device.setPageLayout(QPageLayout(pageSizeOf(p), p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

} // namespace

QByteArray toCsv(const QList<PreparedPage> &pages, QChar delimiter)
{
    QByteArray out = kUtf8Bom;
    for (const PreparedPage &page : pages)
        for (const auto &line : textLines(page)) {
            QStringList fields;
            for (const PreparedItem *it : line)
                fields << csvField(it->text, delimiter);
            out += fields.join(delimiter).toUtf8() + kCrLf;
        }
    return out;
}

QByteArray toText(const QList<PreparedPage> &pages)
{
    QByteArray out = kUtf8Bom;
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            out += "\f" + kCrLf;
        const auto lines = textLines(pages[n]);
        double left = 1e300; // the page's leftmost text starts the line
        for (const auto &line : lines)
            left = qMin(left, line.first()->rect.left());
        for (const auto &line : lines) {
            QString text;
            int width = 0; // in display columns: a Chinese character takes two
            for (const PreparedItem *it : line) {
                const int column = int(std::lround((it->rect.left() - left) / kUnitsPerTextColumn));
                const int pad = qMax(width == 0 ? 0 : 1, column - width);
                text += QString(pad, QLatin1Char(' '));
                width += pad;
                const QString t = QString(it->text).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                text += t;
                width += win::gbkLength(t);
            }
            out += text.toUtf8() + kCrLf;
        }
    }
    return out;
}

void exportCsv(const QList<PreparedPage> &pages, const QString &fileName, QChar delimiter)
{
    writeFile(fileName, toCsv(pages, delimiter));
}

void exportText(const QList<PreparedPage> &pages, const QString &fileName)
{
    writeFile(fileName, toText(pages));
}

void exportPdf(const QList<PreparedPage> &pages, const QString &fileName, const QString &title)
{
    if (pages.isEmpty())
        throw Error(QStringLiteral("报表没有页面"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("folioman"));
        setUp(writer, pages.first());
        paintPages(writer, pages, 0, int(pages.size()) - 1,
                   [&writer](const PreparedPage &p) { setUp(writer, p); });
    }
    writeFile(fileName, bytes);
}

void printPages(const QList<PreparedPage> &pages, QPrinter &printer, int first, int last)
{
    if (pages.isEmpty())
        return;
    if (last <= 0 || last > pages.size())
        last = int(pages.size());
    first = qBound(1, first, last);
    printer.setFullPage(true);
    setUp(printer, pages[first - 1]);
    paintPages(printer, pages, first - 1, last - 1, [&printer](const PreparedPage &p) { setUp(printer, p); });
}

bool printWithDialog(QWidget *owner, const QList<PreparedPage> &pages, QPrinter &printer, int copies)
{
    if (pages.isEmpty())
        return false;
    printer.setCopyCount(qMax(1, copies));
    printer.setFromTo(1, int(pages.size()));
    QPrintDialog dialog(&printer, owner);
    dialog.setMinMax(1, int(pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (win::ExecDialog(dialog) != QDialog::Accepted)
        return false;
    int first = 1, last = int(pages.size());
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // the preview passes its current page through fromPage
        first = last = qBound(1, printer.fromPage(), int(pages.size()));
    }
    printPages(pages, printer, first, last);
    return true;
}

} // namespace folioman::report
