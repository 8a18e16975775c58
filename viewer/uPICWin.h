#pragma once
// The picture pane: a picture in a scroll box, fitted to the pane's width when it is wider,
// panned with the left button and zoomed in steps (right button in, double click out). Pages of
// a multi-page TIFF are reached through the page bar. The picture is decoded at the size it is
// shown at, and again at a larger size only when a zoom step needs one.
#include "frBase.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

namespace folioman::viewer {

// Paints the decoded picture stretched over its own bounds, keeping the scaled copy for the
// current size so that scrolling only copies pixels.
class PictureView : public QWidget
{
public:
    explicit PictureView(QWidget *parent);
    void setImage(QImage image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled;
};

class TfrPICWin : public kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrPICWin(QWidget *parent = nullptr);
    ~TfrPICWin() override;

    QScrollArea *ScrollBox1;
    PictureView *Image2;
    QWidget *Label1; // takes the mouse input over the picture
    QWidget *PageBar;
    QLabel *PageLabel;
    QPushButton *PriorPage;
    QPushButton *NextPage;
    QLabel *Failure; // "无法显示此文件" when no loader accepts the file

    // Loads page 0 of file. Throws folioman::Error when no loader accepts it; the pane then
    // shows the failure text.
    void LoadPictureFile(const QString &file);
    // Fits the loaded picture into the pane (after LoadPictureFile).
    void Fit();
    bool hasPicture() const { return !m_fullSize.isEmpty(); }
    QString fileName() const { return m_file; }
    QSize pictureSize() const { return m_fullSize; }
    int pageCount() const { return m_pageCount; }
    int page() const { return m_page; }
    void showPage(int page); // 0-based; refitted
    double zoom() const { return m_zoom; }
    bool zoomOutArmed() const { return m_zoomOutArmed; }
    bool dragging() const { return m_dragging; }
    // The size the picture is decoded at now (at most its own size).
    QSize decodedSize() const;
    const QImage &decodedImage() const;

    // The mouse rules, in Label1's coordinates.
    void Label1MouseDown(Qt::MouseButton button, const QPoint &pos);
    void Label1MouseMove(const QPoint &pos);
    void Label1MouseUp(Qt::MouseButton button, const QPoint &pos);
    void Label1DblClick();

signals:
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void decode(QSize target);
    void applyZoom();
    QSize fittedSize() const;
    void ensureResolution();
    void updatePageBar();

    QString m_file;
    QSize m_fullSize;
    int m_pageCount = 0;
    int m_page = 0;
    double m_zoom = 0;
    bool m_zoomOutArmed = false;
    bool m_dragging = false;
    QPoint m_dragOrigin, m_dragMin, m_dragMax;
};

} // namespace folioman::viewer
