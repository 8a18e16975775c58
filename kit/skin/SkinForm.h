#pragma once
// The borderless main window that draws its own background, frame, caption and buttons.
#include "Colors.h"
#include "WindowDrag.h"

#include <QFont>
#include <QImage>
#include <QVector>
#include <QWidget>

namespace folioman::kit {

class TSkinForm : public QWidget
{
    Q_OBJECT
public:
    enum BorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
    Q_DECLARE_FLAGS(BorderIcons, BorderIcon)

    enum ControlKind : quint8 { SystemButton = 1, ToolButton = 2 };
    enum SystemId { IdMinimize = -1, IdMaximize = -2, IdRestore = -3, IdClose = -4, IdHelp = -5 };

    struct TSkinControl
    {
        quint8 Kind = 0;
        int Id = 0;
        int X = 0, Y = 0, Width = 0, Height = 0;
        QRect Bounds;
        QString Caption;
        int CaptionLength = 0; // bytes of the caption in the local code page; 0 = no text
        QImage Image;
        bool HasImage = false;
        bool Hot = false;
        bool Pressed = false;
        bool Checked = false;
    };

    explicit TSkinForm(BorderIcons icons = BorderIcons(biSystemMenu | biMinimize | biMaximize),
                       QWidget *parent = nullptr);
    ~TSkinForm() override;

    void SetBaseColor(TColor color, bool repaint);
    void SetTitleHeight(int value);
    void SetToolbarHeight(int value);
    int AddToolButton(int id, const QString &caption, const QString &resName,
                      const QString &resType);
    void CheckToolButton(int id);
    void SetControlCaption(int index, const QString &caption);
    void LoadControlImage(int index, const QString &resName, const QString &resType);
    QRect GetControlRect(int index) const;
    void RefreshSkin();

    int titleHeight() const { return m_titleHeight; }
    int toolbarHeight() const { return m_toolbarHeight; }
    // Where the window's caption is drawn: the title band left of the system buttons and
    // clear of the tool buttons; empty when no room is left.
    QRect captionRect() const;
    int controlCount() const { return int(m_controls.size()); }
    int systemButtonCount() const { return m_systemButtonCount; }
    const TSkinControl &control(int index) const { return m_controls.at(index); }
    int indexOfSystemButton(int id) const;
    int controlAtPos(const QPoint &pos) const;
    int hotIndex() const { return m_hotIndex; }
    int pressedIndex() const { return m_pressedIndex; }
    QColor baseColor() const { return m_baseColor; }
    bool surfacesBuilt() const { return !m_composite.isNull(); }

signals:
    // A toolbar button or the help/colour button was clicked.
    void skinCommand(int id, int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int addControl(quint8 kind, int x, int y, int width, int height, int id);
    void setControlBounds(int index, int x, int y, int width, int height);
    void setHotIndex(int index);
    void setPressedIndex(int index);
    // Moves a mark that one control at a time carries (hot, pressed) from the control at
    // current to the one at index (-1: none), redrawing both.
    void moveMark(int &current, int index, bool TSkinControl::*mark);
    void releaseSurfaces();
    void rebuildSurfaces();
    void renderBackground();
    void renderControls();
    void redrawControl(int index);
    void drawControl(class QPainter &painter, const TSkinControl &control) const;
    void drawToolButton(QPainter &painter, const TSkinControl &control) const;
    void drawSystemButton(QPainter &painter, const TSkinControl &control) const;
    void updateChildArea();
    void skinClick(int id, int index);

    QColor m_baseColor;
    QColor m_outerBorderColor;
    QColor m_innerBorderColor;
    QFont m_captionFont;
    QFont m_toolFont;
    int m_titleHeight;
    int m_toolbarHeight = 80;
    QImage m_background;
    QImage m_composite;
    bool m_zoomed = false;
    QVector<TSkinControl> m_controls;
    int m_systemButtonCount = 0;
    int m_hotIndex = -1;
    int m_pressedIndex = -1;
    int m_nextToolX = 42;
    int m_toolGap = 6;
    folioman::kit::WindowDrag m_drag;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TSkinForm::BorderIcons)

} // namespace folioman::kit
