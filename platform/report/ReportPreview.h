#pragma once
// The preview of prepared pages: a widget that a frame embeds, with the pages one below the
// other, a zoom menu, navigation (buttons, Page Up/Down, Home/End) and printing.
#include "ReportEngine.h"

#include <QWidget>

class QLabel;
class QMenu;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace folioman::report {

class PreviewCanvas;

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setPages(QList<PreparedPage> pages);
    const QList<PreparedPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }

    int currentPage() const { return m_current; } // 1-based; 0 without pages
    void showPage(int page);
    void nextPage() { showPage(m_current + 1); }
    void prevPage() { showPage(m_current - 1); }
    void firstPage() { showPage(1); }
    void lastPage() { showPage(pageCount()); }

    void setZoom(double factor);   // 1.0 = the page at its size on a 96 dpi screen
    void setZoomMode(ZoomMode mode);
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    QMenu *zoomMenu() const { return m_zoomMenu; }
    void popupZoomMenu(const QPoint &globalPos);

    void setNavigationVisible(bool visible);

    // The print dialog and then the pages. Without an installed printer it does nothing
    // and answers false, as nothing is prepared to print.
    bool print();
    bool print(QPrinter &printer); // the dialog on a printer of the caller's (PDF in tests)
    int defaultCopies = 1;

    // The save command: asks for a file name (PDF, CSV with ";" or text, by its filter or
    // extension) and writes the pages. False when cancelled; errors throw folioman::Error.
    bool exportPages();
    QString title; // the PDF's title

    // What the preview shows, for tests: the page at its position on screen.
    QRect pageRect(int page) const; // in the coordinates of the preview widget

signals:
    void currentPageChanged(int page);
    void zoomChanged(double factor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PreviewCanvas;
    void relayout();
    void updateLabel();
    void syncCurrentFromScroll();

    QList<PreparedPage> m_pages;
    int m_current = 0;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    QScrollArea *m_scroll = nullptr;
    PreviewCanvas *m_canvas = nullptr;
    QWidget *m_navigation = nullptr;
    QLabel *m_pageLabel = nullptr;
    QMenu *m_zoomMenu = nullptr;
    bool m_syncing = false;
};

} // namespace folioman::report
