#include "frSkinColor.h"

#include "ImgTrackBar.h"
#include "IniFile.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "WindowDrag.h"
#include "ui_frSkinColor.h"

#include <QCoreApplication>
#include <QKeyEvent>

// The close picture lives in this static library; its registration must be pulled in.
static void initPickerResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(frames);
        return true;
    }();
    Q_UNUSED(done);
}

namespace folioman::kit {

namespace {

constexpr TColor SwatchColors[12] = {0x00FE72FE, 0x00D9CC46, 0x00BFD048, 0x0022B7EE,
                                     0x00B626DF, 0x00C79732, 0x00ECB76C, 0x00467EFF,
                                     0x002CCAB6, 0x004BDAA8, 0x0019D9D9, 0x0000D7FF};

} // namespace

TColor TfrSkinColor::swatchColor(int number)
{
    return number >= 1 && number <= 12 ? SwatchColors[number - 1] : clNone;
}

TfrSkinColor::TfrSkinColor(QWidget *parent, SkinColorHost *host)
    : QFrame(parent), m_ui(std::make_unique<Ui::TfrSkinColor>()), m_host(host)
{
    initPickerResources();
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frSkinColor"));
    setAutoFillBackground(true);
    PlayProgress1 = m_ui->PlayProgress1;
    PlayProgress2 = m_ui->PlayProgress2;
    PlayProgress3 = m_ui->PlayProgress3;
    btClose = m_ui->btClose;
    TPNGButton *const swatches[12] = {m_ui->PNGButton1, m_ui->PNGButton2, m_ui->PNGButton3,
                                      m_ui->PNGButton4, m_ui->PNGButton5, m_ui->PNGButton6,
                                      m_ui->PNGButton7, m_ui->PNGButton8, m_ui->PNGButton9,
                                      m_ui->PNGButton10, m_ui->PNGButton11, m_ui->PNGButton12};
    for (int i = 0; i < 12; ++i) {
        Swatches[i] = swatches[i];
        Swatches[i]->setColor(SwatchColors[i]);
        Swatches[i]->setHotColor(SwatchColors[i]);
        Swatches[i]->setButtonStyle(pbsFlat);
        const int number = i + 1;
        connect(Swatches[i], &TPNGButton::clicked, this, [this, number] { swatchClicked(number); });
    }
    for (TPlayProgress *bar : {PlayProgress1, PlayProgress2, PlayProgress3}) {
        bar->SetRange(0, 255, 0, 0);
        connect(bar, &TPlayProgress::playPosChanged, this, &TfrSkinColor::barsChanged);
    }
    btClose->setImageNormal(QImage(QStringLiteral(":/kit/frames/picker-close.png")));
    btClose->setButtonStyle(pbsNoFrame);
    btClose->setButtonLayout(pbsImageBg);
    connect(btClose, &TPNGButton::clicked, this, &TfrSkinColor::closePicker);
    if (parent)
        new WindowDrag(this, parent, true);
    setFocusPolicy(Qt::StrongFocus);

    // The picker starts from the colour the window shows.
    const TColor current = m_host ? m_host->currentColour() : clNone;
    setFrameColor(current);
    setBars(current);
}

TfrSkinColor::~TfrSkinColor() = default;

void TfrSkinColor::setFrameColor(TColor color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(color));
    setPalette(pal);
}

void TfrSkinColor::setBars(TColor color)
{
    std::uint8_t h = 0, s = 0, l = 0;
    ColorToHsl240(color, h, s, l);
    m_settingBars = true;
    PlayProgress1->setPosPlay(h);
    PlayProgress2->setPosPlay(s);
    PlayProgress3->setPosPlay(l);
    m_settingBars = false;
}

void TfrSkinColor::barsChanged()
{
    if (m_settingBars)
        return;
    const TColor c = Hsl240ToColor(std::uint8_t(PlayProgress1->posPlay()),
                                   std::uint8_t(PlayProgress2->posPlay()),
                                   std::uint8_t(PlayProgress3->posPlay()));
    setFrameColor(c);
    if (m_host)
        m_host->previewColour(c, SkinColorHost::Change::Bars);
    update();
}

void TfrSkinColor::swatchClicked(int number)
{
    const TColor c = swatchColor(number);
    if (m_host) {
        // The window takes the swatch first; the picker then shows what the window shows.
        m_host->previewColour(c, SkinColorHost::Change::Swatch);
        setFrameColor(m_host->currentColour());
    } else {
        setFrameColor(c);
    }
    setBars(m_color);
}

void TfrSkinColor::closePicker()
{
    if (!m_host)
        return;
    m_host->keepColour(m_color);
    folioman::win::TIniFile ini(m_host->colourFile());
    ini.WriteString(m_host->colourSection(), m_host->colourKey(), colorText(m_color));
    if (QWidget *window = m_host->colourWindow())
        QCoreApplication::postEvent(window, new KitMessage(WM_KILLFRAME, reinterpret_cast<qintptr>(this)));
}

void TfrSkinColor::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    setFocus(Qt::PopupFocusReason);
}

void TfrSkinColor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closePicker();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TfrSkinColor::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    btClose->move(width() - btClose->width() - 1, -3);
    btClose->raise();
}

} // namespace folioman::kit
