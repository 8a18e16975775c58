#pragma once
// The confirmation frame that the main windows show in their overlay layer: a question and
// the buttons "确定" (Tag 1) and "取消" (Tag 2). The asking frame is called back once.
#include <QFrame>
#include <functional>
#include <memory>

namespace Ui { class TfrConfirm; }

class QLabel;

namespace folioman::kit {

class TPNGButton;

class TfrConfirm : public QFrame
{
    Q_OBJECT
public:
    using Callback = std::function<void(int tag)>;

    explicit TfrConfirm(QWidget *parent = nullptr);
    ~TfrConfirm() override;

    // Shows the question and calls back once with the Tag of the pressed button.
    void Ask(const QString &question, Callback callback);
    bool waiting() const { return bool(m_callback); }
    // The button whose Tag is tag: 1 确定, 2 取消.
    TPNGButton *button(int tag) const;

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Label1;
    TPNGButton *PNGButton2; // 确定
    TPNGButton *PNGButton1; // 取消

    void answer(int tag);

    std::unique_ptr<Ui::TfrConfirm> m_ui;
    Callback m_callback;
};

// A test hook that answers confirmations: it gets the question and answers the Tag of the
// button to press (1 确定, 2 取消), or 0 to leave the frame waiting for the user.
using ConfirmAnswerer = std::function<int(const QString &question)>;
void setConfirmAnswerer(ConfirmAnswerer answerer);

} // namespace folioman::kit
