#include "GridPrint.h"

#include "DBGridEh.h"
#include "GridExport.h"
#include "GridModel.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace folioman::grid {

namespace {

std::function<void(const GridPrintJob &)> &previewHook()
{
    static std::function<void(const GridPrintJob &)> hook;
    return hook;
}

void paintPages(QPrinter *printer, const QTextDocument &source, const QString &header)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    std::unique_ptr<QTextDocument> doc(source.clone());
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const QFontMetricsF fm(painter.font());
    const qreal headerHeight = fm.height() * 2;
    const qreal scale = printer->resolution() / 96.0;
    const QSizeF body((page.width()) / scale, (page.height() - headerHeight) / scale);
    doc->setPageSize(body);
    const int pages = doc->pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        painter.save();
        painter.drawText(QRectF(0, 0, page.width(), headerHeight), Qt::AlignHCenter | Qt::AlignVCenter, header);
        painter.translate(0, headerHeight);
        painter.scale(scale, scale);
        painter.translate(0, -p * body.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(ctx.clip);
        doc->documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    painter.end();
}

} // namespace

QString substituteHeader(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("%[Today]"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    out.replace(QStringLiteral("%[oper]"), QString());
    return out;
}

void showPrintPreview(TDBGridEh *grid)
{
    GridArea all;
    const QAbstractItemModel &model = *grid->columnModel();
    for (int r = 0; r < model.rowCount(); ++r)
        all.rows.append(r);
    for (int c = 0; c < model.columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            all.columns.append(c);
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(exportHtml(model, all)));
    const QString header = substituteHeader(grid->Hint());
    GridPrintJob job{header, &doc, [&doc, header](QPrinter *p) { paintPages(p, doc, header); }};
    if (previewHook()) {
        previewHook()(job);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, grid);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, job.paint);
    dlg.exec();
}

namespace testing {
void setPreviewHook(std::function<void(const GridPrintJob &)> hook) { previewHook() = std::move(hook); }
} // namespace testing

} // namespace folioman::grid
