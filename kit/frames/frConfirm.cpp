#include "frConfirm.h"

#include "KitFont.h"
#include "PNGButton.h"
#include "WindowDrag.h"
#include "ui_frConfirm.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace folioman::kit {

namespace {
// Built on first use, so that no static initialiser can run before it or reset it.
folioman::kit::ConfirmAnswerer &installedAnswerer()
{
    static folioman::kit::ConfirmAnswerer value;
    return value;
}
} // namespace

TfrConfirm::TfrConfirm(QWidget *parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::TfrConfirm>())
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton1 = m_ui->PNGButton1;
    Label1->setFont(folioman::kit::pixelFont(QStringLiteral("Verdana"), 16, true));
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(pal);

    auto setUpButton = [this](TPNGButton *b, const QString &caption, int tag) {
        b->setCaption(caption);
        b->Tag = tag;
        b->setButtonStyle(pbsFlat);
        b->setHotFontColor(clRed);
        // A line round a white face and the hand pointer: the two answers read as buttons,
        // not as words of the question.
        b->setBevelEdges(beLeft | beTop | beRight | beBottom);
        b->setBevelColor(0xB06010);
        b->setColor(clWhite);
        b->setHotColor(0xFFF0E0);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &TPNGButton::clicked, this, [this, b] { answer(b->Tag); });
    };
    setUpButton(PNGButton2, QStringLiteral("确定"), 1);
    setUpButton(PNGButton1, QStringLiteral("取消"), 2);

    // Pressing on the frame or its question moves the overlay panel inside its window.
    if (parent) {
        new folioman::kit::WindowDrag(this, parent, true);
        new folioman::kit::WindowDrag(Label1, parent, true);
    }
}

TfrConfirm::~TfrConfirm() = default;

void TfrConfirm::Ask(const QString &question, Callback callback)
{
    Label1->setText(question);
    m_callback = std::move(callback);
    const ConfirmAnswerer &answerer = installedAnswerer();
    if (!answerer)
        return;
    const int tag = answerer(question);
    if (tag != 1 && tag != 2)
        return;
    // Answered from the event loop, as a click would be, so the asker is not called back
    // from inside its own Ask.
    QPointer<TfrConfirm> self(this);
    QTimer::singleShot(0, this, [self, tag] {
        if (self)
            self->answer(tag);
    });
}

TPNGButton *TfrConfirm::button(int tag) const
{
    return tag == PNGButton2->Tag ? PNGButton2 : PNGButton1;
}

void TfrConfirm::answer(int tag)
{
    if (!m_callback)
        return;
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    callback(tag);
}

void setConfirmAnswerer(ConfirmAnswerer answerer) { installedAnswerer() = std::move(answerer); }

} // namespace folioman::kit
