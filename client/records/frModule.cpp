#include "frModule.h"
#include "ui_frCatelog.h"
#include "ui_frModule.h"

#include "Box.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "GSeparator.h"
#include "IceTabSet.h"
#include "KitFont.h"
#include "LiBox.h"
#include "ButtonEdit.h"
#include "cDM.h"
#include "fmMain.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWindow>

namespace folioman::client {

using namespace folioman::kit;

namespace {

constexpr int PictureColumn = 32;
constexpr int NarrowEdge = 62;
constexpr TColor CatelogHotColor = 0xC4E1FF;

// Every page of the panel (the catalogue and each record list) covers the whole panel; which
// one shows is a matter of stacking order.
class PageFill : public QObject
{
public:
    explicit PageFill(QWidget *panel) : QObject(panel), m_panel(panel) { panel->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != m_panel)
            return false;
        if (e->type() == QEvent::Resize) {
            for (QObject *o : m_panel->children())
                if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
                    w->setGeometry(m_panel->rect());
        } else if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()); w && !w->isWindow())
                w->setGeometry(m_panel->rect());
        }
        return false;
    }

private:
    QWidget *m_panel;
};

// The catalogue's items: the category's picture in the column left of the item, the caption
// in silver when the user may not open the category.
class CatelogDelegate : public QStyledItemDelegate
{
public:
    explicit CatelogDelegate(TLiBox *box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->fillRect(option.rect, toQColor(m_box->Color));
        QRect r = option.rect;
        m_box->AdjustItemRect(r);
        const int row = index.row();
        const QListWidgetItem *item = m_box->item(row);
        const int image = item ? item->data(Qt::UserRole + 1).toInt() : 0;
        const QList<QImage> &icons = cDM->FileIcons;
        const QImage pic = icons.value(image >= 1 && image <= 5 ? image : 0);
        if (!pic.isNull())
            p->drawImage(r.left() - PictureColumn + (PictureColumn - pic.width()) / 2,
                         option.rect.top() + (m_box->ItemHeight - pic.height()) / 2, pic);
        const bool hot = row == m_box->hotItem();
        TColor fill = hot ? m_box->HotColor : (m_box->ItemColor == clNone ? m_box->Color : m_box->ItemColor);
        TColor frame = hot ? m_box->HotBorderColor : m_box->ItemBorderColor;
        if (fill != clNone)
            p->fillRect(r, toQColor(fill));
        if (frame != clNone) {
            p->setPen(toQColor(frame));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        const int inset = m_box->itemStyle() == isButton ? 5 : 2;
        r.adjust(inset, 0, -inset, 0);
        const bool open = item && item->data(Qt::UserRole).toBool();
        p->setFont(hot ? m_box->HotFont : m_box->font());
        p->setPen(toQColor(!open ? clSilver : hot ? m_box->HotFontColor : m_box->FontColor));
        if (item)
            p->drawText(r, int(m_box->AlignText | Qt::AlignVCenter) | Qt::TextSingleLine, item->text());
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), m_box->ItemHeight);
    }

private:
    TLiBox *m_box;
};

// Clears a flag on every way out of a scope, errors included.
struct FlagGuard
{
    bool &flag;
    ~FlagGuard() { flag = false; }
};

} // namespace

// ---- the container ---------------------------------------------------------------------

TfrModule::TfrModule(QWidget *parent, const CatelogFactory &catelog)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TfrModule>())
{
    m_ui->setupUi(this);
    IceTabSet1 = m_ui->IceTabSet1;
    Panel1 = m_ui->Panel1;
    setUpTabSet();
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, toQColor(clCream));
    Panel1->setPalette(pal);
    new PageFill(Panel1);

    connect(IceTabSet1, &TIceTabSet::OnNewButtonClick, this, [this] { IceTabSet1NewButtonClick(); });
    connect(IceTabSet1, &TIceTabSet::OnTabClose, this, [this](TIceTabSet *, TIceTab *t) { IceTabSet1TabClose(t); });
    connect(IceTabSet1, &TIceTabSet::OnTabActive, this, [this](TIceTabSet *, TIceTab *t) { IceTabSet1TabActive(t); });

    m_catelog = catelog(this, Panel1, IceTabSet1);
    if (m_catelog && !m_catelog->SingleList())
        m_catelog->raise();
}

void TfrModule::setUpTabSet()
{
    // The strip's look: the tab set's settings are no properties a .ui file could set.
    TIceTabSet *t = IceTabSet1;
    t->setAttribute(Qt::WA_OpaquePaintEvent, false);
    t->SetMinTabWidth(60);
    t->SetMaxTabWidth(130);
    t->SetTabHeight(27);
    t->SetEdgeWidth(16);
    t->SetTaboverlap(3);
    t->SetIndentLeft(5);
    t->SetCanDragTabs(true);
    t->SetTabStartColor(toQColor(0xE7E7E7));
    t->SetTabStopColor(toQColor(0xF0ECE8));
    t->SetTabStartAlpha(180);
    t->SetTabStopAlpha(230);
    t->SetSelectedTabStartColor(toQColor(clCream));
    t->SetSelectedTabStopColor(toQColor(clCream));
    t->SetModifiedTabStartColor(toQColor(0xE4DDD6));
    t->SetModifiedTabStopColor(toQColor(0xE4DDD6));
    t->SetTabCloseColor(toQColor(0x9E937E));
    t->SetTabBorderColor(toQColor(0x675743));
    t->SetArrowColor(toQColor(clRed));
    t->SetArrowHighlightColor(toQColor(0x00FFFF));
    t->SetBackgroundAlphaByte(100);
    t->SetBackgroundStartAlpha(255);
    t->SetBackgroundStopAlpha(20);
    t->SetBackgroundStartColor(toQColor(Globals().SkinColor));
    t->SetBackgroundStopColor(toQColor(Globals().SkinColor));
    const QFont f = pixelFont(QStringLiteral("宋体"), 13);
    t->SetFont({f, toQColor(0x857954)});
    t->SetSelectedFont({f, toQColor(0x7B5300)});
    t->SetModifiedFont({f, toQColor(0x0080FF)});
}

TfrModule::~TfrModule()
{
    // The lists first: they borrow the catalogue's descriptors.
    for (int i = IceTabSet1->Tabs().Count() - 1; i >= 0; --i)
        delete IceTabSet1->Tabs()[i]->Control();
    delete m_catelog;
}

bool TfrModule::anyTabWithoutControl(const TIceTab *except) const
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i] != except && !tabs[i]->Control())
            return true;
    return false;
}

void TfrModule::IceTabSet1NewButtonClick()
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (!tabs[i]->Control()) {
            IceTabSet1->SelectTab(tabs[i]);
            return;
        }
    TIceTab *tab = IceTabSet1->AddTab(QStringLiteral("新任务"), -1, nullptr);
    IceTabSet1->SelectTab(tab);
    tab->SetTag(-1);
    tab->SetShowCloseBtn(false);
    IceTabSet1->SetShowNewTab(false);
    if (m_catelog)
        m_catelog->raise();
}

void TfrModule::IceTabSet1TabClose(TIceTab *tab)
{
    // Fired before the strip removes the tab: the counts below still hold it.
    if (QWidget *list = tab->Control()) {
        tab->SetControl(nullptr);
        delete list;
        if (anyTabWithoutControl(tab))
            return;
        const int count = IceTabSet1->Tabs().Count();
        IceTabSet1->SetShowNewTab(count > 1);
        if (count <= 1) {
            IceTabSet1->hide();
            if (m_catelog)
                m_catelog->raise();
        }
    }
    TrimWorkingSet();
}

void TfrModule::IceTabSet1TabActive(TIceTab *tab)
{
    if (tab && tab->Control()) {
        if (m_catelog)
            m_catelog->lower();
        tab->Control()->show();
        tab->Control()->raise();
    } else if (m_catelog) {
        m_catelog->raise();
    }
}

// ---- the catalogue ---------------------------------------------------------------------

TfrCatelog::TfrCatelog(TfrModule *host, const QString &heading, const QString &help, const QString &note)
    : TfrBase(host ? host->Panel1 : nullptr), m_host(host), m_ui(std::make_unique<Ui::TfrCatelog>())
{
    HostFrame = host;
    m_ui->setupUi(this);
    Label0 = m_ui->Label0;
    Box1 = m_ui->Box1;
    ListBox1 = m_ui->ListBox1;
    GSeparator1 = m_ui->GSeparator1;
    Label1 = m_ui->Label1;
    pngNote = m_ui->pngNote;

    // The texts are the library's; the fonts are sized in pixels, which a .ui file cannot say.
    Label0->setText(heading);
    Label0->setFont(pixelFont(QStringLiteral("微软雅黑"), 22, true));
    Label0->adjustSize();
    ListBox1->setFont(pixelFont(QStringLiteral("宋体"), 15));
    ListBox1->HotFont = ListBox1->font();
    ListBox1->onAdjustItemRect = [this](QRect &r) { ListBox1AdjustItemRect(r); };
    ListBox1->setItemDelegate(new CatelogDelegate(ListBox1));
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &TLiBox::changed, this, &TfrCatelog::ListBox1Change);
    Label1->setText(QString(help).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    Label1->adjustSize();
    pngNote->setPixmap(QPixmap(note).scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pngNote->adjustSize();
    bindDrag(Label0);
    bindDrag(Label1);
}

TfrCatelog::~TfrCatelog()
{
    delete m_single.data();
}

void TfrCatelog::FillDesc(const folioman::data::TClientDataSet &row, TTableDesc &d) const
{
    const auto text = [&row](const char *name) {
        const auto *f = row.findField(QLatin1String(name));
        return f ? f->asString() : QString();
    };
    const auto number = [&row](const char *name) {
        const auto *f = row.findField(QLatin1String(name));
        return f ? f->asInteger() : 0;
    };
    d.class_desc = text("class_desc");
    d.tablename = text("tablename");
    d.content_desc = text("content_desc");
    d.canusing = number("canusing") == 1;
    d.cancombine = number("cancombine") == 1;
    d.doctype = number("doctype");
    d.typicalfield = text("typicalfield");
    d.entity_unit = text("entity_unit");
    d.ImageIndex = number("ImageIndex");
    d.keywordfield = text("keywordfield");
    d.keyworddescr = text("keyworddescr");
    const auto *bits = row.findField(QStringLiteral("bitindex"));
    d.visible = bits && Globals().CurrentUser.hasCategoryRight(bits->asLargeInt());
}

void TfrCatelog::Load(QWidget *panel, TIceTabSet *tabs)
{
    m_panel = panel;
    m_tabs = tabs;
    ListBox1->clear();
    m_descs.clear();
    folioman::data::TClientDataSet rows;
    cDM->QueryData(CatelogSql(), rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        auto d = std::make_unique<TTableDesc>();
        FillDesc(rows, *d);
        auto *item = new QListWidgetItem(d->class_desc, ListBox1);
        item->setData(Qt::UserRole, d->visible);
        item->setData(Qt::UserRole + 1, d->ImageIndex);
        m_descs.push_back(std::move(d));
    }
    QCoreApplication::processEvents();
    if (count() == 1 && m_descs.front()->visible && m_host) {
        QWidget *list = CreateList(this, *m_descs.front(), m_host->Panel1);
        m_single = list;
        if (auto *heading = list->findChild<QLabel *>(QStringLiteral("Label0")))
            heading->setText(SingleHeading());
        hide();
        list->show();
        list->raise();
        return;
    }
    show();
}

int TfrCatelog::ColumnsForWidth(int width)
{
    if (width >= 900)
        return width / 320;
    if (width > 720)
        return width / 280;
    return width / 240;
}

void TfrCatelog::layoutList()
{
    const int w = width();
    m_columns = ColumnsForWidth(w);
    ListBox1->setWrapping(m_columns > 0);
    const QMargins inset = Box1->contentsMargins();
    const int listWidth = qMax(0, w - 120 - inset.left() - inset.right());
    const int perColumn = m_columns > 0 ? (count() + m_columns - 1) / m_columns : count();
    if (m_columns > 0)
        ListBox1->setGridSize(QSize(qMax(1, listWidth / m_columns), ListBox1->ItemHeight));
    else
        ListBox1->setGridSize(QSize());
    // The box is as tall as the longest column, within the frame.
    const int rows = qMax(1, perColumn);
    const int boxHeight =
        qMin(rows * ListBox1->ItemHeight + inset.top() + inset.bottom() + 2, qMax(60, height() - 200));
    Box1->setGeometry(60, 60, qMax(0, w - 120), boxHeight);
    const int bottom = Box1->geometry().bottom() + 1;
    GSeparator1->setGeometry(60, bottom + 20, int(w * 0.8), 2);
    Label1->move(110, bottom + 40);
    pngNote->move(60, bottom + 35);
}

void TfrCatelog::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    layoutList();
    update();
}

void TfrCatelog::ListBox1AdjustItemRect(QRect &r) const
{
    r.setLeft(r.left() + PictureColumn);
}

bool TfrCatelog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            m_mouse = me->position().toPoint();
            // A left-button drag where there is no item moves the main window.
            if (event->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)
                && ListBox1->ItemAtPos(m_mouse, true) < 0)
                if (QWidget *w = window())
                    if (w->windowHandle())
                        w->windowHandle()->startSystemMove();
            break;
        }
        case QEvent::Leave:
            m_mouse = QPoint(-1, -1);
            break;
        default:
            break;
        }
    }
    return TfrBase::eventFilter(watched, event);
}

void TfrCatelog::ListBox1Change(int index)
{
    if (m_opening)
        return;
    if (NarrowChoice()) {
        const QPoint at = m_mouse.x() >= 0 ? m_mouse : ListBox1->viewport()->mapFromGlobal(QCursor::pos());
        const int under = ListBox1->ItemAtPos(at, true);
        if (under < 0)
            return;
        QRect r = ListBox1->ItemRect(under, true);
        r.setRight(r.right() - NarrowEdge);
        if (!r.contains(at))
            return;
    }
    OpenCategory(index);
}

QWidget *TfrCatelog::OpenedList(int index) const
{
    if (m_single && index == 0)
        return m_single;
    if (!m_tabs)
        return nullptr;
    const TIceTabList &tabs = m_tabs->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i]->Tag() == index)
            return tabs[i]->Control();
    return nullptr;
}

void TfrCatelog::OpenCategory(int index)
{
    if (m_opening)
        return;
    if (index < 0 || index >= count() || !m_descs.at(index)->visible || !m_tabs || !m_host)
        return;
    m_opening = true;
    FlagGuard guard{m_opening};
    const TTableDesc &d = *m_descs.at(index);
    m_tabs->show();
    const TIceTabList &tabs = m_tabs->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i]->Tag() == index) {
            m_tabs->SelectTab(tabs[i]);
            if (QWidget *c = tabs[i]->Control())
                c->raise();
            return;
        }
    TIceTab *tab = m_tabs->GetActiveTab();
    // A tab that already holds a list is never taken over: its list would be lost.
    if (!tab || tab->Control()) {
        tab = m_tabs->AddTab(d.class_desc, -1, nullptr);
        m_tabs->SelectTab(tab);
        tab->SetTag(index);
    } else {
        // The active tab is the new-task tab that shows the catalogue: it takes the category.
        tab->SetCaption(d.class_desc);
        tab->SetShowCloseBtn(true);
        tab->SetTag(index);
    }
    QCoreApplication::processEvents();
    QWidget *list = CreateList(nullptr, d, m_host->Panel1);
    list->show();
    list->raise();
    list->setProperty("Tag", index);
    if (auto *box = list->findChild<TButtonEdit *>())
        if (box->isVisible() && box->isEnabled())
            box->setFocus();
    tab->SetControl(list);
    if (m_tabs->Tabs().Count() < count())
        m_tabs->SetShowNewTab(true);
}

} // namespace folioman::client
