#include "ListScreen.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "PNGButton.h"
#include "cDM.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace folioman::client {

ListScreen BuildListScreen(QWidget *frame)
{
    ListScreen s;
    frame->setAutoFillBackground(true);
    auto *outer = new QHBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    s.PLeft = new QWidget(frame);
    s.PLeft->setObjectName(QStringLiteral("PLeft"));
    s.PLeft->setFixedWidth(Globals().GroupWidth > 0 ? Globals().GroupWidth : 200);
    auto *leftLay = new QVBoxLayout(s.PLeft);
    leftLay->setContentsMargins(0, 0, 0, 0);
    s.TreeView1 = new QTreeWidget(s.PLeft);
    s.TreeView1->setObjectName(QStringLiteral("TreeView1"));
    s.TreeView1->setHeaderHidden(true);
    s.TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    s.TreeView1->setStyleSheet(QStringLiteral("QTreeView::item{height:22px;}"
                                              "QTreeView::item:selected{background:#A6CAF0;color:red;}"));
    leftLay->addWidget(s.TreeView1);
    s.PLeft->hide();
    outer->addWidget(s.PLeft);

    s.content = new QWidget(frame);
    s.column = new QVBoxLayout(s.content);
    s.column->setContentsMargins(0, 0, 0, 0);
    s.column->setSpacing(0);
    outer->addWidget(s.content, 1);
    return s;
}

folioman::kit::TPNGButton *ListButton(QWidget *parent, const QString &caption, const QString &hint)
{
    auto *b = new folioman::kit::TPNGButton(parent);
    b->setCaption(caption);
    b->setToolTip(hint);
    b->setMinimumSize(64, 30);
    return b;
}

QLabel *EmptyNotice(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:white;background:#D03030;padding:6px;"));
    l->setMinimumSize(300, 36);
    l->hide();
    return l;
}

void LoadListPacket(folioman::data::TClientDataSet *cds, TDBGridEh *grid, QLabel *notice, const QString &sql)
{
    cds->disableControls();
    try {
        cDM->QueryData(sql, *cds);
    } catch (...) {
        cds->enableControls();
        throw;
    }
    cds->enableControls();
    grid->ClearSortMarkers();
    notice->setVisible(cds->isEmpty());
}

} // namespace folioman::client
