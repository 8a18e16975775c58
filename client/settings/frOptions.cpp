#include "frOptions.h"
#include "ui_frOptions.h"

#include "Box.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "KitMessage.h"
#include "LumWebBrowser.h"
#include "PNGButton.h"
#include "Startup.h"
#include "TransPnl.h"
#include "UserPages.h"
#include "UserRec.h"
#include "WindowDrag.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frAbout.h"
#include "frChangePw.h"
#include "frDictionary.h"
#include "frEditCnfg.h"
#include "frNavigateCnfg.h"
#include "frSysInfo.h"
#include "frSysLog.h"
#include "frUserAuth.h"

#include <QApplication>
#include <QEvent>

namespace folioman::client {
using namespace folioman::kit;

namespace {
constexpr TColor BoxBorder = 0xFFC03E;
} // namespace

TfrOptions::TfrOptions(QWidget *parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::TfrOptions>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frOptions"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(clCream));
    setPalette(pal);
    Box1 = m_ui->Box1;
    Box2 = m_ui->Box2;
    Panel5 = m_ui->Panel5;
    TransPnl1 = m_ui->TransPnl1;
    btEvulsion = m_ui->btEvulsion;
    btCheckUpdate = m_ui->btCheckUpdate;
    Box2->setBorderColor(BoxBorder);
    Panel5->setAutoFillBackground(true);
    Panel5->setPalette(pal);

    const std::pair<TPNGButton *, const char *> captions[] = {
        {m_ui->PNGButton1, "系统信息"}, {m_ui->PNGButton8, "分级导航"}, {m_ui->PNGButton7, "编辑配置"},
        {m_ui->PNGButton6, "数据字典"}, {m_ui->PNGButton3, "用户管理"}, {m_ui->PNGButton4, "更改密码"},
        {m_ui->PNGButton2, "系统日志"}, {m_ui->PNGButton5, "关于我们"}, {btCheckUpdate, "检查升级"},
    };
    for (const auto &[button, caption] : captions)
        button->setCaption(QString::fromUtf8(caption));
    btCheckUpdate->setToolTip(QStringLiteral("检查升级"));
    btEvulsion->setCaption(QStringLiteral("关闭"));

    connect(m_ui->PNGButton1, &TPNGButton::clicked, this, &TfrOptions::PNGButton1Click);
    connect(m_ui->PNGButton2, &TPNGButton::clicked, this, &TfrOptions::PNGButton2Click);
    connect(m_ui->PNGButton3, &TPNGButton::clicked, this, &TfrOptions::PNGButton3Click);
    connect(m_ui->PNGButton4, &TPNGButton::clicked, this, &TfrOptions::PNGButton4Click);
    connect(m_ui->PNGButton5, &TPNGButton::clicked, this, &TfrOptions::PNGButton5Click);
    connect(m_ui->PNGButton6, &TPNGButton::clicked, this, &TfrOptions::PNGButton6Click);
    connect(m_ui->PNGButton7, &TPNGButton::clicked, this, &TfrOptions::PNGButton7Click);
    connect(m_ui->PNGButton8, &TPNGButton::clicked, this, &TfrOptions::PNGButton8Click);
    connect(btEvulsion, &TPNGButton::clicked, this, &TfrOptions::btEvulsionClick);
    connect(btCheckUpdate, &TPNGButton::clicked, this, &TfrOptions::btCheckUpdateClick);

    // Drags on the button column and the page area move the main window.
    new WindowDrag(Box1, this);
    new WindowDrag(Box2, this);
    Box1->installEventFilter(this);
    installEventFilter(this);

    QCoreApplication::processEvents();
    if (cDM) {
        LumWebB = OpenStatusPage(*cDM, Box1);
        LumWebB->setObjectName(QStringLiteral("LumWebB"));
        LumWebB->lower();
    }
    placeChildren();
}

TfrOptions::~TfrOptions()
{
    for (auto &p : m_pages)
        delete p.data();
}

void TfrOptions::Activate()
{
    m_activationCount = int(Box1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}

bool TfrOptions::isPage(const QWidget *w) const
{
    for (const auto &p : m_pages)
        if (p && p == w)
            return true;
    return false;
}

QWidget *TfrOptions::frontPage() const
{
    const auto kids = Box1->children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (w && isPage(w))
            return w;
    }
    return nullptr;
}

void TfrOptions::updateCloseButton()
{
    const bool open = Box1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size() > 2;
    btEvulsion->setVisible(open);
    btEvulsion->raise();
    Box1->setBorderColor(open ? BoxBorder : clNone);
}

void TfrOptions::placeChildren()
{
    const QRect area = Box1->rect();
    for (QWidget *w : Box1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != btEvulsion)
            w->setGeometry(area.adjusted(1, 1, -1, -1));
    btEvulsion->move(area.width() - 9 - btEvulsion->width(), 12);
    btEvulsion->raise();
    if (Panel5->isVisible())
        Panel5->setGeometry(width() - Panel5->width(), 0, Panel5->width(), height());
    TransPnl1->setGeometry(rect());
}

bool TfrOptions::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Box1 || watched == this) && event->type() == QEvent::Resize)
        placeChildren();
    return QFrame::eventFilter(watched, event);
}

bool TfrOptions::event(QEvent *event)
{
    // WM_KILLFRAME sent to the settings frame only closes an open toast.
    if (int(event->type()) == WM_KILLFRAME) {
        CloseTips();
        return true;
    }
    return QFrame::event(event);
}

template <class Make>
void TfrOptions::openPage(Slot slot, int right, const QString &denial, bool pump, Make make)
{
    if (pump)
        QCoreApplication::processEvents();
    if (right >= 0 && !Globals().CurrentUser.hasRight(right)) {
        ShowTips(denial, 2500);
        return;
    }
    if (!m_pages[slot]) {
        QWidget *page = make();
        if (!page)
            return;
        if (page->parentWidget() != Box1)
            page->setParent(Box1);
        // Pages lie on top of each other and of the status page: each one covers what is
        // below it.
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, toQColor(clCream));
        page->setPalette(pal);
        m_pages[slot] = page;
        placeChildren();
        page->show();
    }
    m_pages[slot]->raise();
    updateCloseButton();
}

void TfrOptions::PNGButton1Click()
{
    openPage(SysInfo, 1, NoRightText, true, [this] {
        auto *p = new TfrSysInfo(Box1);
        p->LoadValues();
        return p;
    });
}

void TfrOptions::PNGButton8Click()
{
    openPage(NavigateCnfg, 4, NoRightText, false, [this] { return new TfrNavigateCnfg(this, Box1); });
}

void TfrOptions::PNGButton7Click()
{
    openPage(EditCnfg, 5, NoRightText, false, [this] { return new TfrEditCnfg(this, Box1); });
}

void TfrOptions::PNGButton6Click()
{
    openPage(Dictionary, 6, NoRightText, false, [this] { return new TfrDictionary(Box1); });
}

void TfrOptions::PNGButton3Click()
{
    openPage(UserAuth, 0, NoRightText, true, [this]() -> QWidget * { return OpenUserPage(this, Box1); });
}

void TfrOptions::PNGButton4Click()
{
    openPage(ChangePw, -1, {}, true, [this]() -> QWidget * { return OpenChangePw(Box1); });
}

void TfrOptions::PNGButton2Click()
{
    const bool existed = m_pages[SysLog];
    openPage(SysLog, 0, QStringLiteral("只有管理员才能查看日志!"), true,
             [this]() -> QWidget * { return OpenSysLog(Box1); });
    // The log reloads on every press, not only when it is made.
    if (existed && Globals().CurrentUser.hasRight(0))
        if (auto *log = qobject_cast<TfrSysLog *>(m_pages[SysLog]))
            log->ShowLog();
}

void TfrOptions::PNGButton5Click()
{
    openPage(About, -1, {}, true, [this]() -> QWidget * { return new TfrAbout(Box1); });
}

void TfrOptions::btEvulsionClick()
{
    if (QWidget *page = frontPage()) {
        for (auto &p : m_pages)
            if (p == page)
                p = nullptr;
        delete page;
    }
    updateCloseButton();
}

void TfrOptions::btCheckUpdateClick()
{
    // Version 0: any published version counts as newer, so the check always offers the latest.
    Globals().CurrentVersion = 0;
    const UpdateAnswer answer = RunUpdater(Globals().CurrentVersion);
    btCheckUpdate->setEnabled(false);
    if (answer.started) {
        if (QWidget *w = window())
            w->close();
    }
}

void TfrOptions::ShowOptionPanel(QWidget *subPage, int width)
{
    subPage->setParent(Panel5);
    subPage->setGeometry(0, 0, width, height());
    subPage->show();
    Panel5->resize(width, height());
    Panel5->show();
    placeChildren();
    Panel5->raise();
    Box1->setEnabled(false);
    Box2->setEnabled(false);
}

void TfrOptions::RaiseOptionPanel()
{
    Panel5->raise();
}

void TfrOptions::HideOptionPanel()
{
    Panel5->hide();
    TransPnl1->hide();
    Box1->setEnabled(true);
    Box2->setEnabled(true);
}

void RegisterSettingsModule()
{
    TfmMain::RegisterModule(8, [](TfmMain *, QWidget *host) -> QWidget * { return new TfrOptions(host); });
}

} // namespace folioman::client
