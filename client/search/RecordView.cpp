#include "RecordView.h"

#include "ClientDataSet.h"
#include "PNGButton.h"
#include "Variants.h"

#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace folioman::client {

using namespace folioman::kit;

TfrRecordView::TfrRecordView(QWidget *owner, folioman::data::TClientDataSet *data, const TTableDesc &level,
                             const CaptionList &captions, QWidget *parent)
    : TfrBase(parent)
{
    setObjectName(QStringLiteral("frRecordView"));
    HostFrame = owner;
    auto *lay = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    Label0 = new QLabel(level.content_desc, this);
    QFont f = Label0->font();
    f.setPointSize(14);
    f.setBold(true);
    Label0->setFont(f);
    head->addWidget(Label0);
    head->addStretch();
    btBack = new TPNGButton(this);
    btBack->setObjectName(QStringLiteral("btBack"));
    btBack->setCaption(QStringLiteral("返回"));
    btBack->setMinimumSize(64, 30);
    head->addWidget(btBack);
    lay->addLayout(head);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *form = new QFormLayout(body);
    for (const auto &[caption, field] : captions) {
        const folioman::data::TField *fd = data->findField(field);
        if (!fd)
            continue;
        const QString value = VariantToStr(fd->asVariant());
        m_lines.append({caption, value});
        auto *v = new QLabel(value, body);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setWordWrap(true);
        form->addRow(caption + QStringLiteral("："), v);
    }
    scroll->setWidget(body);
    lay->addWidget(scroll, 1);
    bindDrag(this);
    connect(btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
}

QWidget *OpenRecordDetail(QWidget *owner, folioman::data::TClientDataSet *data, const TTableDesc &level,
                          const CaptionList &captions, QWidget *parent)
{
    auto *view = new TfrRecordView(owner, data, level, captions, parent);
    view->setGeometry(parent->rect());
    view->show();
    return view;
}

} // namespace folioman::client
