#include "frSearch.h"

#include "ButtonEdit.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "DataPacket.h"
#include "IceTabSet.h"
#include "Box.h"
#include "GSeparator.h"
#include "LiBox.h"
#include "SearchSql.h"
#include "cDM.h"
#include "fmMain.h"
#include "frSearchMenu.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace folioman::client {

using namespace folioman::kit;

namespace {

constexpr int StripHeight = 27;
constexpr TColor clSilver = 0xC0C0C0;

void fillCream(QWidget *w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toQColor(clCream));
    w->setPalette(pal);
}

QString text(const folioman::data::DataPacket &p, const QVariantList &row, const char *name)
{
    const QVariant v = row.value(p.fieldIndex(QString::fromLatin1(name)));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// ---- container ---------------------------------------------------------------------------

TfrSearch::TfrSearch(QWidget *parent) : TfrBase(parent), IceTabSet1(new TIceTabSet(this)), Panel1(new QWidget(this))
{
    setObjectName(QStringLiteral("frSearch"));
    IceTabSet1->setObjectName(QStringLiteral("IceTabSet1"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    fillCream(Panel1);
    IceTabSet1->SetTabHeight(StripHeight);
    IceTabSet1->SetMinTabWidth(60);
    IceTabSet1->SetMaxTabWidth(130);
    IceTabSet1->SetCanDragTabs(true);
    IceTabSet1->SetBackgroundStartColor(toQColor(Globals().SkinColor));
    IceTabSet1->SetBackgroundStopColor(toQColor(Globals().SkinColor));
    IceTabSet1->hide();
    connect(IceTabSet1, &TIceTabSet::OnNewButtonClick, this, [this] { IceTabSet1NewButtonClick(); });
    connect(IceTabSet1, &TIceTabSet::OnTabActive, this, [this](TIceTabSet *, TIceTab *tab) { IceTabSet1TabActive(tab); });
    connect(IceTabSet1, &TIceTabSet::OnTabClose, this, [this](TIceTabSet *, TIceTab *tab) { IceTabSet1TabClose(tab); });
    m_catelog = new TfrSearchCatelog(this, Panel1, IceTabSet1);
    m_catelog->raise();
}

TfrSearch::~TfrSearch()
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        delete tabs[i]->Control();
    // The frames borrow the catalogue's descriptors: they go first.
    delete m_catelog;
}

TfrSearch *TfrSearch::CreateIn(TfmMain *main, QWidget *parent)
{
    Q_UNUSED(main);
    auto *f = new TfrSearch(parent);
    f->show();
    return f;
}

void TfrSearch::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    placeChildren();
}

void TfrSearch::placeChildren()
{
    const int top = IceTabSet1->isHidden() ? 0 : StripHeight;
    IceTabSet1->setGeometry(0, 0, width(), StripHeight);
    Panel1->setGeometry(0, top, width(), qMax(0, height() - top));
    for (QWidget *w : Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setGeometry(Panel1->rect());
}

void TfrSearch::IceTabSet1NewButtonClick()
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (!tabs[i]->Control()) {
            IceTabSet1->SelectTab(tabs[i]);
            return;
        }
    TIceTab *tab = IceTabSet1->AddTab(QStringLiteral("新任务"), -1);
    IceTabSet1->SelectTab(tab);
    tab->SetTag(-1);
    tab->SetShowCloseBtn(false);
    IceTabSet1->SetShowNewTab(false);
    m_catelog->raise();
}

void TfrSearch::IceTabSet1TabActive(TIceTab *tab)
{
    if (tab && tab->Control()) {
        m_catelog->lower();
        tab->Control()->show();
        tab->Control()->raise();
    } else {
        m_catelog->raise();
    }
}

void TfrSearch::IceTabSet1TabClose(TIceTab *tab)
{
    // Fired before the strip removes the tab: the counts below still include it.
    if (QWidget *page = tab->Control()) {
        tab->SetControl(nullptr);
        delete page;
        const TIceTabList &tabs = IceTabSet1->Tabs();
        for (int i = 0; i < tabs.Count(); ++i)
            if (tabs[i] != tab && !tabs[i]->Control())
                return;
        IceTabSet1->SetShowNewTab(tabs.Count() > 1);
        if (tabs.Count() <= 1) {
            IceTabSet1->hide();
            placeChildren();
            m_catelog->raise();
        }
    }
}

// ---- catalogue ---------------------------------------------------------------------------

TfrSearchCatelog::TfrSearchCatelog(TfrSearch *container, QWidget *parent, TIceTabSet *tabs)
    : TfrBase(parent), TabStrip(tabs), m_container(container)
{
    setObjectName(QStringLiteral("frSearchCatelog"));
    HostFrame = container;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(60, 30, 60, 30);
    Label0 = new QLabel(QStringLiteral("档案检索"), this);
    Label0->setObjectName(QStringLiteral("Label0"));
    QFont f = Label0->font();
    f.setPointSize(16);
    f.setBold(true);
    Label0->setFont(f);
    lay->addWidget(Label0);
    Box1 = new TBox(this);
    Box1->setObjectName(QStringLiteral("Box1"));
    Box1->setMargins(20, 0);
    Box1->setPaddings(20, 8);
    Box1->setBorderColor(clNone);
    auto *boxLay = new QVBoxLayout(Box1);
    boxLay->setContentsMargins(20, 8, 20, 8);
    ListBox1 = new TLiBox(Box1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemStyle(isButton);
    ListBox1->ItemHeight = 38;
    ListBox1->PaddingX = ListBox1->PaddingY = 8;
    ListBox1->HotColor = 0xC4E1FF;
    ListBox1->HotBorderColor = 0x0000FF;
    // The item chosen last keeps its own look.
    ListBox1->SelFontColor = 0x754F00;
    ListBox1->SelColor = clCream;
    ListBox1->SelBorderColor = clNone;
    // The classes run in columns across the box, as many as the width holds.
    ListBox1->setFlow(QListView::LeftToRight);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFrameShape(QFrame::NoFrame);
    // The list is as high as its rows: a scroll bar would only take a column's room.
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boxLay->addWidget(ListBox1);
    lay->addWidget(Box1);
    lay->addSpacing(20);
    GSeparator1 = new TGSeparator(this);
    GSeparator1->setObjectName(QStringLiteral("GSeparator1"));
    GSeparator1->setFixedHeight(2);
    lay->addWidget(GSeparator1);
    lay->addSpacing(18);
    Label1 = new QLabel(QStringLiteral("提示：用鼠标点击来选择上面档案类目，进入档案检索。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1);
    lay->addStretch(1);
    ListBox1->installEventFilter(this);
    bindDrag(this);

    folioman::data::DataPacket p;
    cDM->QueryData(SearchCatalogueSql(), p);
    for (const QVariantList &row : p.rows) {
        auto d = std::make_unique<TTableDesc>();
        d->tablename = text(p, row, "tablename");
        d->class_desc = text(p, row, "class_desc");
        d->ImageIndex = text(p, row, "ImageIndex").toInt();
        d->content_desc = text(p, row, "content_desc");
        d->keywordfield = text(p, row, "keywordfield");
        d->keyworddescr = text(p, row, "keyworddescr");
        d->entity_unit = text(p, row, "entity_unit");
        d->canusing = text(p, row, "canusing").toInt() == 1;
        d->typicalfield = text(p, row, "typicalfield");
        d->visible = Globals().CurrentUser.hasCategoryRight(text(p, row, "bitindex").toLongLong());
        auto *item = new QListWidgetItem(d->class_desc, ListBox1);
        if (!d->visible)
            item->setForeground(toQColor(clSilver));
        m_classes.push_back(std::move(d));
    }
    connect(ListBox1, &TLiBox::changed, this, [this](int index) { ListBox1Change(index); });
    QCoreApplication::processEvents();

    setGeometry(parent->rect());
    if (m_classes.size() == 1 && m_classes.front()->visible) {
        m_single = new TfrSearchMenu(this, *m_classes.front(), parent);
        m_single->setHeading(QStringLiteral("档案检索"));
        hide();
    } else {
        show();
    }
}

int TfrSearchCatelog::ColumnsForWidth(int width)
{
    if (width >= 900)
        return width / 320;
    if (width > 720)
        return width / 280;
    return width / 240;
}

void TfrSearchCatelog::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    GSeparator1->setFixedWidth(int(width() * 0.8));
    layoutList();
}

bool TfrSearchCatelog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1 && event->type() == QEvent::Resize)
        layoutList();
    return TfrBase::eventFilter(watched, event);
}

void TfrSearchCatelog::layoutList()
{
    const int columns = ColumnsForWidth(width());
    const int w = ListBox1->viewport()->width();
    // With no column the list keeps its own single column.
    // A pixel to spare per cell: the view wraps a row whose cells fill it exactly.
    ListBox1->setGridSize(columns > 0 ? QSize(w / columns - 1, ListBox1->ItemHeight) : QSize());
    const int rows = columns > 0 ? (ListBox1->count() + columns - 1) / columns : ListBox1->count();
    const int height = std::max(1, rows) * ListBox1->ItemHeight + 2 * ListBox1->frameWidth();
    if (ListBox1->height() != height)
        ListBox1->setFixedHeight(height);
}

TfrSearchCatelog::~TfrSearchCatelog()
{
    delete m_single.data();
}

TfrSearchMenu *TfrSearchCatelog::ListBox1Change(int index)
{
    if (m_opening || index < 0 || index >= int(m_classes.size()) || !m_classes.at(index)->visible)
        return nullptr;
    m_opening = true;
    struct Clear { bool &b; ~Clear() { b = false; } } clear{m_opening};
    const TTableDesc &d = *m_classes.at(index);
    TabStrip->show();
    if (m_container)
        m_container->placeChildren();
    const TIceTabList &tabs = TabStrip->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i]->Tag() == index && tabs[i]->Control()) {
            TabStrip->SelectTab(tabs[i]);
            tabs[i]->Control()->raise();
            return qobject_cast<TfrSearchMenu *>(tabs[i]->Control());
        }
    TIceTab *tab = TabStrip->GetActiveTab();
    if (TabStrip->TabIndex() < 0 || !tab || tab->Control()) {
        tab = TabStrip->AddTab(d.class_desc, -1);
        TabStrip->SelectTab(tab);
    } else {
        tab->SetCaption(d.class_desc);
        tab->SetShowCloseBtn(true);
    }
    tab->SetTag(index);
    QCoreApplication::processEvents();
    auto *frame = new TfrSearchMenu(nullptr, d, parentWidget());
    frame->setGeometry(parentWidget()->rect());
    frame->raise();
    frame->setTag(index);
    tab->SetControl(frame);
    frame->focusSearchBox();
    if (TabStrip->Tabs().Count() < int(m_classes.size()))
        TabStrip->SetShowNewTab(true);
    return frame;
}

void RegisterSearchModule()
{
    TfmMain::RegisterModule(4, [](TfmMain *main, QWidget *host) -> QWidget * { return TfrSearch::CreateIn(main, host); });
}

} // namespace folioman::client
