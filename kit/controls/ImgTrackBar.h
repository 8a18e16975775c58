#pragma once
// A track bar drawn from pictures: a sunken track, a loaded and a played fill growing from the
// left and a draggable thumb picture.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>

namespace folioman::kit {

class TLnMoveImage : public QLabel
{
    Q_OBJECT
public:
    explicit TLnMoveImage(QWidget *parent = nullptr);

    void setNormalPicture(const QImage &image);
    void setHotPicture(const QImage &image) { m_hot = image; }
    void showPicture(const QImage &image);
    const QImage &shownPicture() const { return m_shown; }
    bool dragging() const { return m_dragging; }
    // The window that receives the drag messages.
    QPointer<QWidget> Target;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage m_normal, m_hot, m_shown;
    bool m_dragging = false;
    QPoint m_last;
};

class TPlayProgress : public QFrame
{
    Q_OBJECT
public:
    explicit TPlayProgress(QWidget *parent = nullptr);

    void SetRange(int min, int max, int posPlay, int posLoad);
    int min() const { return m_min; }
    int max() const { return m_max; }
    int posLoad() const { return m_posLoad; }
    int posPlay() const { return m_posPlay; }
    void setMin(int v) { SetRange(v, m_max, m_posPlay, m_posLoad); }
    void setMax(int v) { SetRange(m_min, v, m_posPlay, m_posLoad); }
    void setPosLoad(int v) { SetRange(m_min, m_max, m_posPlay, v); }
    void setPosPlay(int v) { SetRange(m_min, m_max, v, m_posLoad); }

    void setPictureLoad(const QImage &image);
    void setPicturePlay(const QImage &image);
    void setPictureThumbNormal(const QImage &image);
    void setPictureThumbHot(const QImage &image);
    void setToolTipText(const QString &text);

    float scale() const { return m_scale; }
    int dragPos() const { return m_dragPos; }
    QFrame *track() const { return m_track; }
    QLabel *loadImage() const { return m_load; }
    QLabel *playImage() const { return m_play; }
    TLnMoveImage *thumb() const { return m_thumb; }

signals:
    void playPosChanged();
    void thumbDragged();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A press on the bar belongs to the bar: it never reaches a window dragged by its surface.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutChildren();
    void rescale();
    int scaled(int position) const;
    void thumbDrag(int dx);
    void thumbDrop();

    int m_min = 0, m_max = 100, m_posLoad = 0, m_posPlay = 0;
    float m_scale = 1.0f;
    int m_dragPos = 0;
    bool m_hasLoadPicture = false;
    QFrame *m_track;
    QLabel *m_load;
    QLabel *m_play;
    TLnMoveImage *m_thumb;
};

} // namespace folioman::kit
