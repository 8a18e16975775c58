#include "frSelPrint.h"

#include "Box.h"
#include "ClientGlobals.h"
#include "KitFont.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "WindowDrag.h"
#include "cDM.h"
#include "ui_frSelPrint.h"

namespace folioman::client {
using namespace folioman::kit;

using folioman::data::TClientDataSet;

TfrSelPrint::TfrSelPrint(QWidget *parent) : TfrBase(parent), m_ui(std::make_unique<Ui::TfrSelPrint>())
{
    InitClientResources();
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    Box1 = m_ui->Box1;
    ListBox1 = m_ui->ListBox1;
    btClose = m_ui->btClose;

    Label1->setFont(folioman::kit::pixelFont(QStringLiteral("Verdana"), 16, true));
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 128, 0));
    Label1->setPalette(pal);
    Box1->setBorderColor(0xF0CAA6);

    ListBox1->setItemStyle(isButton);
    ListBox1->ItemHeight = 28;
    ListBox1->setAlignText(Qt::AlignHCenter);
    ListBox1->HotFontColor = clRed;
    connect(ListBox1, &TLiBox::changed, this, &TfrSelPrint::templateChosen);

    btClose->setImageNormal(QImage(QStringLiteral(":/Skin/close.png")));
    btClose->setButtonStyle(pbsNoFrame);
    btClose->setButtonLayout(pbsImageBg);
    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    // A drag on the chooser moves the overlay panel, not the main window as a base frame's
    // drag would.
    if (parent) {
        const QObjectList own = children();
        for (QObject *child : own)
            if (dynamic_cast<folioman::kit::WindowDrag *>(child))
                delete child;
        new folioman::kit::WindowDrag(this, parent, true);
    }
}

TfrSelPrint::~TfrSelPrint() = default;

QString TfrSelPrint::TemplateQuery(const QString &key)
{
    return QStringLiteral(" SELECT row_id, tablename,name,description,frfcontent FROM dbfrtemplate  "
                          "WHERE(tablename=")
           + QuotedSql(key) + QStringLiteral(")AND name<>''") + QStringLiteral(" ORDER BY forder ");
}

TfrSelPrint *TfrSelPrint::CreateIn(QWidget *main, const QString &key, QWidget *parent)
{
    TClientDataSet cds;
    cDM->QueryData(TemplateQuery(key), cds);
    auto *frame = new TfrSelPrint(parent);
    frame->HostFrame = main;
    for (cds.first(); !cds.eof(); cds.next()) {
        auto *item = new QListWidgetItem(cds.fieldByName(QStringLiteral("name"))->asString());
        item->setData(Qt::UserRole, cds.fieldByName(QStringLiteral("row_id"))->asInteger());
        frame->ListBox1->addItem(item);
    }
    frame->TemplateCount = frame->ListBox1->count();
    return frame;
}

QString TfrSelPrint::templateName(int index) const
{
    const QListWidgetItem *item = ListBox1->item(index);
    return item ? item->text() : QString();
}

int TfrSelPrint::templateRowId(int index) const
{
    const QListWidgetItem *item = ListBox1->item(index);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrSelPrint::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    if (m_columns > 1) {
        ListBox1->setAlignText(Qt::AlignLeft);
        ListBox1->setFlow(QListView::TopToBottom);
        ListBox1->setWrapping(true);
        ListBox1->setResizeMode(QListView::Adjust);
    } else {
        ListBox1->setAlignText(Qt::AlignHCenter);
        ListBox1->setFlow(QListView::TopToBottom);
        ListBox1->setWrapping(false);
    }
    resizeEvent(nullptr);
}

void TfrSelPrint::resizeEvent(QResizeEvent *event)
{
    if (event)
        TfrBase::resizeEvent(event);
    btClose->move(width() - btClose->width(), -3);
    btClose->raise();
    if (m_columns > 1)
        ListBox1->setGridSize(QSize(qMax(40, ListBox1->viewport()->width() / m_columns), ListBox1->ItemHeight));
    else
        ListBox1->setGridSize(QSize());
}

} // namespace folioman::client
