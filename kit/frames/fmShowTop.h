#pragma once
// The toast: a dark, slightly see-through box that tells the user something instead of a
// message box and closes by itself.
#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui { class TfmShowTop; }

class QLabel;
namespace folioman::kit { class WindowDrag; }

namespace folioman::kit {

class TPNGButton;

class TfmShowTop : public QWidget
{
    Q_OBJECT
public:
    explicit TfmShowTop(QWidget *owner = nullptr);
    ~TfmShowTop() override;

    QTimer *Timer1;

    // The message; a short one is centred, and a very short one drawn larger.
    void setText(const QString &text);
    qint64 age() const { return m_created.elapsed(); }
    // What the box is filled with: black, see-through where the desktop blends windows; where
    // it does not, the colour black at that opacity gives over the window behind, drawn opaque.
    QColor ground() const { return m_ground; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Label1;
    QWidget *Panel1;
    TPNGButton *PNGButton1;
    TPNGButton *btClose;

    void timerFired();

    std::unique_ptr<Ui::TfmShowTop> m_ui;
    QElapsedTimer m_created;
    folioman::kit::WindowDrag *m_drag = nullptr;
    QColor m_ground;
};

// Shows a toast for time milliseconds; a toast still showing is closed first.
void ShowTips(const QString &text, int time);
// Closes the toast that is showing, if any.
void CloseTips();

// The window that owns toasts (the program's main window); none during the logon.
void setMainForm(QWidget *form);
QWidget *mainForm();

// A test hook that sees every toast as it is shown; an empty function removes it.
using ToastObserver = std::function<void(const QString &text, int time)>;
void setToastObserver(ToastObserver observer);

// The toast showing now, if any.
TfmShowTop *currentToast();

} // namespace folioman::kit
