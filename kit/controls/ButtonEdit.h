#pragma once
// A one-line edit with an image button inside its right end and a grey cue text (its hint)
// while it is empty: the search boxes of the list frames.
#include "Colors.h"

#include <QLineEdit>

namespace folioman::kit {

class TPNGButton;

class TButtonEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString hint READ hint WRITE setHint)
    Q_PROPERTY(bool buttonVisible READ buttonVisible WRITE setButtonVisible)
    Q_PROPERTY(int buttonWidth READ buttonWidth WRITE setButtonWidth)
public:
    explicit TButtonEdit(QWidget *parent = nullptr);

    TPNGButton *button() const { return m_button; }
    // The cue text shown while the edit is empty.
    QString hint() const { return m_hint; }
    void setHint(const QString &text);
    bool buttonVisible() const { return m_buttonVisible; }
    void setButtonVisible(bool value);
    int buttonWidth() const { return m_buttonWidth; }
    void setButtonWidth(int value);
    void setButtonHotColor(TColor value);
    void setBorderColor(TColor value);
    void setBorderNone(bool value);
    // The rectangle the text is written in.
    QRect textRect() const;

    virtual void ButtonClick();

signals:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void layoutButton();

    TPNGButton *m_button;
    QString m_hint;
    bool m_buttonVisible = true;
    int m_buttonWidth = 32;
    TColor m_borderColor = clNone;
};

} // namespace folioman::kit
