#include "ButtonEdit.h"

#include "PNGButton.h"

#include <QEvent>
#include <QPainter>

namespace folioman::kit {

using folioman::kit::toQColor;

TButtonEdit::TButtonEdit(QWidget *parent) : QLineEdit(parent), m_button(new TPNGButton(this))
{
    resize(121, 21);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setButtonLayout(pbsImageLeft);
    m_button->setButtonStyle(pbsNoFrame);
    m_button->setBorderColor(clRed);
    m_button->setMargins(0, 0);
    m_button->setSpacing(2);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &TPNGButton::clicked, this, &TButtonEdit::ButtonClick);
    layoutButton();
}

void TButtonEdit::setHint(const QString &text)
{
    m_hint = text;
    setToolTip(text);
    update();
}

void TButtonEdit::setButtonVisible(bool value)
{
    if (value == m_buttonVisible)
        return;
    m_buttonVisible = value;
    m_button->setVisible(value);
    layoutButton();
    update();
}

void TButtonEdit::setButtonWidth(int value)
{
    if (value == m_buttonWidth)
        return;
    m_buttonWidth = value;
    layoutButton();
}

void TButtonEdit::setButtonHotColor(TColor value)
{
    m_button->setHotColor(value);
    m_button->setBorderColor(value);
}

void TButtonEdit::setBorderColor(TColor value)
{
    m_borderColor = value;
    update();
}

void TButtonEdit::setBorderNone(bool value)
{
    setFrame(!value);
    layoutButton();
}

QRect TButtonEdit::textRect() const
{
    const int buttonW = m_buttonVisible ? m_buttonWidth : 0;
    return QRect(QPoint(5, 0), QPoint(width() - buttonW - 2 - 1, height() - 1));
}

void TButtonEdit::layoutButton()
{
    const int w = m_buttonVisible ? m_buttonWidth : 0;
    m_button->setGeometry(width() - w, 0, w, height());
    // QLineEdit measures its margins inside its own frame; the text keeps clear of the button.
    setTextMargins(3, 0, w + 2, 0);
}

void TButtonEdit::ButtonClick()
{
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
    emit buttonClicked();
}

void TButtonEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const bool empty = text().isEmpty();
    const bool ownFrame = !hasFrame() && m_borderColor != clNone;
    if (!empty && !ownFrame)
        return;
    QPainter p(this);
    if (empty && !m_hint.isEmpty()) {
        const int buttonW = m_buttonVisible ? m_buttonWidth : 0;
        const int edge = hasFrame() ? 1 : 0;
        const QRect area(edge, edge, width() - buttonW - 2 * edge, height() - 2 * edge);
        p.fillRect(area, palette().color(QPalette::Base));
        QFont f = font();
        if (f.pointSize() > 1)
            f.setPointSize(f.pointSize() - 1);
        else if (f.pixelSize() > 1)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.setPen(toQColor(0xC0C0C0));
        const QFontMetrics fm(f);
        const int y = (height() - fm.height()) / 2 - 1;
        p.setClipRect(area);
        p.drawText(6, y + fm.ascent(), m_hint);
        if (hasFocus())
            p.fillRect(QRect(6, y, 1, fm.height()), palette().color(QPalette::Text));
        p.setClipping(false);
    }
    if (ownFrame) {
        p.setPen(toQColor(m_borderColor));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TButtonEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    layoutButton();
}

void TButtonEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}

void TButtonEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Taking the focus leaves the text unselected with the caret after it.
    deselect();
    end(false);
}

} // namespace folioman::kit
