#include "uMain.h"

#include "Error.h"
#include "IceTabSet.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "Shell.h"
#include "TransPnl.h"
#include "WindowDrag.h"
#include "fmShowTop.h"
#include "uAssignProg.h"
#include "uHome.h"
#include "uPDFwin.h"
#include "uPICWin.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace folioman::viewer {

using namespace folioman::kit;

namespace {

void fill(QWidget *w, TColor colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toQColor(colour));
    w->setPalette(pal);
}

} // namespace

TfmMain::TfmMain(TColor skinColor, QWidget *parent)
    : TSkinForm(BorderIcons(biSystemMenu | biMinimize | biMaximize | biHelp), parent),
      m_skinColor(skinColor), m_programPath(QCoreApplication::applicationFilePath())
{
    setObjectName(QStringLiteral("TfmMain"));
    setWindowTitle(MainCaption);
    setMinimumSize(800, 600);
    resize(1009 + 4, 690 + 4 + titleHeight());

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    IceTabSet1 = new TIceTabSet(this);
    IceTabSet1->setObjectName(QStringLiteral("IceTabSet1"));
    IceTabSet1->setFixedHeight(27);
    IceTabSet1->SetTabHeight(27);
    IceTabSet1->SetMinTabWidth(80);
    IceTabSet1->SetMaxTabWidth(220);
    IceTabSet1->SetTabWidth(122);
    IceTabSet1->SetShowNewTab(false);
    IceTabSet1->SetCanDragTabs(true);
    TIceFont font = IceTabSet1->Font();
    font.Font = pixelFont(QStringLiteral("宋体"), 13);
    IceTabSet1->SetFont(font);
    TIceFont selected = IceTabSet1->SelectedFont();
    selected.Font = font.Font;
    IceTabSet1->SetSelectedFont(selected);
    layout->addWidget(IceTabSet1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    fill(Panel1, clWhite);
    auto *area = new QGridLayout(Panel1);
    area->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 3; ++i)
        StatusBar->addWidget(new QLabel(StatusBar), i == 2 ? 1 : 0);
    layout->addWidget(StatusBar);

    TransPnl1 = new TTransPnl(this);
    TransPnl1->setObjectName(QStringLiteral("TransPnl1"));
    TransPnl1->setColor(clWhite);
    TransPnl1->hide();
    // Pressing on the translucent layer moves the window.
    new WindowDrag(TransPnl1, this);

    Panel0 = new QWidget(this);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    fill(Panel0, clCream);
    Panel0->setGeometry(0, 0, 300, 190);
    auto *pickerLayout = new QGridLayout(Panel0);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    Panel0->hide();

    applySkinColor(m_skinColor);

    Home = new TfrHome(this, Panel1);
    Home->HostFrame = this;
    Home->TabSet = IceTabSet1;
    area->addWidget(Home, 0, 0);
    Home->raise();

    connect(IceTabSet1, &TIceTabSet::OnTabActive, this, [this](TIceTabSet *, TIceTab *tab) { tabActive(tab); });
    connect(IceTabSet1, &TIceTabSet::OnTabClose, this, [this](TIceTabSet *, TIceTab *tab) { tabClose(tab); });
    connect(IceTabSet1, &TIceTabSet::OnNewButtonClick, this, [this](TIceTabSet *) { newButtonClick(); });
    connect(this, &TSkinForm::skinCommand, this, &TfmMain::onSkinCommand);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        move(work.center() - QPoint(width() / 2, height() / 2));
    }
}

TfmMain::~TfmMain()
{
    // Panes have no owner of their own: they go with the tabs that show them.
    for (int i = 0; i < IceTabSet1->Tabs().Count(); ++i)
        delete IceTabSet1->Tabs()[i]->Control();
}

void TfmMain::applySkinColor(TColor colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(colour));
    setPalette(pal);
    SetBaseColor(colour, true);
}

TColor TfmMain::currentColour() const
{
    return fromQColor(palette().color(QPalette::Window));
}

void TfmMain::previewColour(TColor colour, Change)
{
    applySkinColor(colour);
}

void TfmMain::keepColour(TColor colour)
{
    m_skinColor = colour;
}

QString TfmMain::colourFile() const
{
    return settingsFile();
}

QString TfmMain::colourSection() const
{
    return SecSystem;
}

QString TfmMain::colourKey() const
{
    return KeyColor;
}

void TfmMain::toast(const QString &text, int ms)
{
    m_lastToast = text;
    ShowTips(text, ms);
}

bool TfmMain::homeInFront() const
{
    const QList<QWidget *> children = Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if ((*it)->isVisible())
            return *it == Home;
    }
    return false;
}

TIceTab *TfmMain::tabForPane(QWidget *pane, DocumentKind kind)
{
    TIceTab *tab = IceTabSet1->GetActiveTab();
    if (tab) {
        // The tab keeps only the newer pane.
        QWidget *old = tab->Control();
        tab->SetControl(pane);
        if (old && old != pane) {
            old->hide();
            old->deleteLater();
        }
        return tab;
    }
    tab = IceTabSet1->AddTab(kind == DocumentKind::Pdf ? QStringLiteral("新项目") : QStringLiteral("新项目 "), -1,
                             nullptr);
    IceTabSet1->SelectTab(tab);
    tab->SetShowCloseBtn(true);
    IceTabSet1->SetShowNewTab(true);
    tab->SetControl(pane);
    return tab;
}

QWidget *TfmMain::OpenDocument(const QString &path)
{
    const DocumentKind kind = documentKind(path);
    if (kind == DocumentKind::None)
        return nullptr;
    return OpenPane(kind, path);
}

QWidget *TfmMain::OpenPane(DocumentKind kind, const QString &file)
{
    if (file.isEmpty() || kind == DocumentKind::None)
        return nullptr;
    QWidget *pane = nullptr;
    if (kind == DocumentKind::Pdf)
        pane = new TfrPDFwin(Panel1);
    else
        pane = new TfrPICWin(Panel1);
    static_cast<QGridLayout *>(Panel1->layout())->addWidget(pane, 0, 0);
    TIceTab *tab = tabForPane(pane, kind);
    pane->raise();
    pane->show();
    Panel1->layout()->activate();
    IceTabSet1->MakeTabVisible(tab);

    bool ok = true;
    if (auto *pdf = qobject_cast<TfrPDFwin *>(pane)) {
        pdf->SetUp();
        ok = pdf->OpenFile(file);
    } else {
        auto *picture = static_cast<TfrPICWin *>(pane);
        try {
            picture->LoadPictureFile(file);
            picture->Fit();
        } catch (const Error &) {
            ok = false;
        }
    }
    // The caption names the document also when it cannot be shown, so the user sees which.
    tab->SetCaption(TabCaptionFromPath(file));
    if (!ok)
        toast(CannotShow + file, 2500);
    return pane;
}

void TfmMain::HandOver(const QString &path)
{
    TIceTab *tab = IceTabSet1->AddTab(QStringLiteral("新项目"), -1, nullptr);
    IceTabSet1->SelectTab(tab);
    tab->SetTag(-1);
    OpenDocument(path);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfmMain::tabActive(TIceTab *tab)
{
    if (tab && tab->Control()) {
        Home->lower();
        tab->Control()->raise();
        tab->Control()->show();
    } else {
        Home->raise();
    }
}

void TfmMain::tabClose(TIceTab *tab)
{
    if (QWidget *pane = tab->Control()) {
        tab->SetControl(nullptr);
        pane->hide();
        pane->deleteLater();
    }
    // Whether every tab (the closing one too) showed a document before the close.
    bool allShowDocuments = true;
    const int count = IceTabSet1->Tabs().Count();
    for (int i = 0; i < count; ++i) {
        TIceTab *t = IceTabSet1->Tabs()[i];
        if (t != tab && !t->Control())
            allShowDocuments = false;
    }
    if (!allShowDocuments)
        return;
    if (count > 1)
        IceTabSet1->SetShowNewTab(true);
    else
        Home->raise();
}

void TfmMain::newButtonClick()
{
    const int count = IceTabSet1->Tabs().Count();
    for (int i = 0; i < count; ++i) {
        TIceTab *t = IceTabSet1->Tabs()[i];
        if (!t->Control()) {
            IceTabSet1->SelectTab(t);
            return;
        }
    }
    TIceTab *tab = IceTabSet1->AddTab(QStringLiteral("新项目"), -1, nullptr);
    IceTabSet1->SelectTab(tab);
    tab->SetTag(-1);
    Home->raise();
}

void TfmMain::onSkinCommand(int id, int index)
{
    if (id != IdHelp)
        return;
    const QRect r = GetControlRect(index);
    ShowSkinColor(r.right() + 1 - Panel0->width(), r.bottom() + 1);
}

void TfmMain::ShowSkinColor(int x, int y)
{
    if (m_picker)
        delete m_picker.data();
    m_picker = new TfrSkinColor(Panel0, this);
    static_cast<QGridLayout *>(Panel0->layout())->addWidget(m_picker, 0, 0);
    TransPnl1->setGeometry(0, 15, width(), std::max(0, height() - 15));
    TransPnl1->raise();
    TransPnl1->show();
    Panel0->setGeometry(x, y, 300, 190);
    Panel0->raise();
    Panel0->show();
    m_picker->show();
}

void TfmMain::killFrame()
{
    if (m_picker) {
        m_picker->hide();
        m_picker->deleteLater();
        m_picker = nullptr;
    }
    TransPnl1->hide();
    Panel0->hide();
}

void TfmMain::SetAssociations()
{
    SetAssociations(IsElevated());
}

void TfmMain::SetAssociations(bool elevated)
{
    if (elevated)
        return; // an elevated start has written them already
    // On this system the associations live in the user's own folders, so no raised rights are
    // needed; only when they cannot be written is the program asked to write them elevated.
    // The viewer itself stays: an elevated instance writes and ends, it shows no window.
    try {
        RegisterAllAssociations(m_programPath);
        toast(QStringLiteral("关联已设置"), 1500);
        return;
    } catch (const Error &) {
    }
    try {
        win::RunElevated(m_programPath, QStringLiteral("-INSTALL"));
    } catch (const Error &e) {
        QMessageBox::critical(this, QString(), e.text());
    }
}

bool TfmMain::event(QEvent *event)
{
    if (int(event->type()) == WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return TSkinForm::event(event);
}

void TfmMain::resizeEvent(QResizeEvent *event)
{
    TSkinForm::resizeEvent(event);
    TransPnl1->setGeometry(0, 15, width(), std::max(0, height() - 15));
}

} // namespace folioman::viewer
