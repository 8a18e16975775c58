#include "ReportPreview.h"

#include "Dialogs.h"
#include "Error.h"
#include "ReportExport.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace folioman::report {

namespace {

constexpr int kGap = 12;                    // pixels between pages and around them
constexpr double kPixelsPerUnit = kMmPerUnit / 25.4 * 96.0;

} // namespace

class PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(ReportPreview *owner) : QWidget(nullptr), m_owner(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QList<QRect> rects;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), QColor(128, 128, 128));
        for (int i = 0; i < rects.size(); ++i) {
            const QRect r = rects[i];
            if (!r.intersects(e->rect()))
                continue;
            p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
            p.fillRect(r, Qt::white);
            render::page(p, m_owner->m_pages[i], r);
        }
    }

private:
    ReportPreview *m_owner;
};

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_navigation = new QWidget(this);
    auto *nav = new QHBoxLayout(m_navigation);
    nav->setContentsMargins(4, 2, 4, 2);
    auto button = [this, nav](const QString &name, const QString &text, const QString &tip, auto slot) {
        auto *b = new QToolButton(m_navigation);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        nav->addWidget(b);
        return b;
    };
    button(QStringLiteral("firstPage"), QStringLiteral("|◀"), QStringLiteral("第一页"), [this] { firstPage(); });
    button(QStringLiteral("prevPage"), QStringLiteral("◀"), QStringLiteral("上一页"), [this] { prevPage(); });
    m_pageLabel = new QLabel(m_navigation);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    nav->addWidget(m_pageLabel);
    button(QStringLiteral("nextPage"), QStringLiteral("▶"), QStringLiteral("下一页"), [this] { nextPage(); });
    button(QStringLiteral("lastPage"), QStringLiteral("▶|"), QStringLiteral("最后一页"), [this] { lastPage(); });
    auto *zoom = button(QStringLiteral("zoom"), QStringLiteral("显示比例"), QStringLiteral("显示比例"), [] {});
    button(QStringLiteral("print"), QStringLiteral("打印"), QStringLiteral("打印"), [this] { print(); });
    button(QStringLiteral("export"), QStringLiteral("导出"), QStringLiteral("导出为 PDF、CSV 或文本文件"), [this] {
        try {
            exportPages();
        } catch (const Error &e) {
            win::ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("导出"), e.text());
        }
    });
    nav->addStretch();
    layout->addWidget(m_navigation);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_canvas = new PreviewCanvas(this);
    m_scroll->setWidget(m_canvas);
    layout->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncCurrentFromScroll(); });
    // page width and whole page follow the viewport, which gets its size after this widget's
    m_scroll->viewport()->installEventFilter(this);

    m_zoomMenu = new QMenu(this);
    m_zoomMenu->setObjectName(QStringLiteral("zoomMenu"));
    for (int percent : {200, 150, 100, 75, 50, 25})
        m_zoomMenu->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] { setZoom(percent / 100.0); });
    m_zoomMenu->addSeparator();
    m_zoomMenu->addAction(QStringLiteral("页宽"), this, [this] { setZoomMode(ZoomMode::PageWidth); });
    m_zoomMenu->addAction(QStringLiteral("整页"), this, [this] { setZoomMode(ZoomMode::WholePage); });
    connect(zoom, &QToolButton::clicked, this, [this, zoom] {
        popupZoomMenu(zoom->mapToGlobal(QPoint(0, zoom->height())));
    });
    setFocusPolicy(Qt::StrongFocus);
    updateLabel();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPages(QList<PreparedPage> pages)
{
    m_pages = std::move(pages);
    m_current = m_pages.isEmpty() ? 0 : 1;
    relayout();
    showPage(m_current);
}

void ReportPreview::showPage(int page)
{
    if (m_pages.isEmpty())
        return;
    page = qBound(1, page, pageCount());
    const bool changed = page != m_current;
    m_current = page;
    m_syncing = true;
    m_scroll->verticalScrollBar()->setValue(m_canvas->rects.value(page - 1).top() - kGap);
    m_syncing = false;
    updateLabel();
    if (changed)
        emit currentPageChanged(page);
}

void ReportPreview::setZoom(double factor)
{
    m_mode = ZoomMode::Percent;
    m_zoom = qBound(0.05, factor, 10.0);
    relayout();
    showPage(m_current);
    emit zoomChanged(m_zoom);
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout();
    showPage(m_current);
    emit zoomChanged(m_zoom);
}

void ReportPreview::popupZoomMenu(const QPoint &globalPos) { m_zoomMenu->popup(globalPos); }

void ReportPreview::setNavigationVisible(bool visible) { m_navigation->setVisible(visible); }

bool ReportPreview::print()
{
    if (m_pages.isEmpty() || QPrinterInfo::availablePrinters().isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    return print(printer);
}

bool ReportPreview::print(QPrinter &printer)
{
    printer.setFromTo(m_current, m_current);
    return printWithDialog(this, m_pages, printer, defaultCopies);
}

bool ReportPreview::exportPages()
{
    if (m_pages.isEmpty())
        return false;
    const QString pdf = QStringLiteral("PDF 文件 (*.pdf)"), csv = QStringLiteral("CSV 文件 (*.csv)"),
                  text = QStringLiteral("文本文件 (*.txt)");
    const QString name = win::GetSaveFileName(this, QStringLiteral("导出"), {}, QStringList{pdf, csv, text}.join(QStringLiteral(";;")));
    if (name.isEmpty())
        return false;
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        exportCsv(m_pages, name);
    else if (suffix == QLatin1String("txt"))
        exportText(m_pages, name);
    else
        exportPdf(m_pages, suffix == QLatin1String("pdf") ? name : name + QStringLiteral(".pdf"), title);
    return true;
}

QRect ReportPreview::pageRect(int page) const
{
    const QRect r = m_canvas->rects.value(page - 1);
    if (r.isNull())
        return {};
    return QRect(m_canvas->mapTo(this, r.topLeft()), r.size());
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); break;
    case Qt::Key_PageUp: prevPage(); break;
    case Qt::Key_Home: firstPage(); break;
    case Qt::Key_End: lastPage(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        const QSize before = m_canvas->size();
        relayout();
        if (m_mode != ZoomMode::Percent || m_canvas->size() != before)
            showPage(m_current);
    }
    return QWidget::eventFilter(watched, event);
}

void ReportPreview::relayout()
{
    const int viewW = qMax(50, m_scroll->viewport()->width() - 2 * kGap);
    const int viewH = qMax(50, m_scroll->viewport()->height() - 2 * kGap);
    if (!m_pages.isEmpty() && m_mode != ZoomMode::Percent) {
        const QSizeF s = m_pages.first().size * kPixelsPerUnit;
        m_zoom = viewW / s.width();
        if (m_mode == ZoomMode::WholePage)
            m_zoom = qMin(m_zoom, viewH / s.height());
    }
    QList<QRect> rects;
    int y = kGap, width = 0;
    for (const PreparedPage &p : m_pages) {
        const QSize s = (p.size * kPixelsPerUnit * m_zoom).toSize();
        rects.append(QRect(QPoint(0, y), s));
        y += s.height() + kGap;
        width = qMax(width, s.width());
    }
    const int canvasW = qMax(width + 2 * kGap, m_scroll->viewport()->width());
    for (QRect &r : rects)
        r.moveLeft((canvasW - r.width()) / 2);
    m_canvas->rects = rects;
    m_canvas->resize(canvasW, qMax(y, m_scroll->viewport()->height()));
    m_canvas->update();
}

void ReportPreview::updateLabel()
{
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_current).arg(pageCount()));
}

void ReportPreview::syncCurrentFromScroll()
{
    if (m_syncing || m_pages.isEmpty())
        return;
    const int mid = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    int page = 1;
    for (int i = 0; i < m_canvas->rects.size(); ++i)
        if (m_canvas->rects[i].top() <= mid)
            page = i + 1;
    if (page != m_current) {
        m_current = page;
        updateLabel();
        emit currentPageChanged(page);
    }
}

} // namespace folioman::report
