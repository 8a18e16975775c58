#include "frDataCombine.h"
#include "ui_frDataCombine.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DataSource.h"
#include "FormBuilder.h"
#include "GSeparator.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "TableDesc.h"
#include "cDM.h"
#include "fmShowTop.h"
#include "frDataEdit.h"

#include <QCoreApplication>
#include <QLabel>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TField;

TfrDataCombine *TfrDataCombine::CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *volumeLevel)
{
    auto *form = new TfrDataCombine(host, parent, volumeLevel, 1);
    form->open();
    return form;
}

TfrPrepareCombine *TfrPrepareCombine::CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *volumeLevel)
{
    auto *form = new TfrPrepareCombine(host, parent, volumeLevel, 0);
    form->open();
    return form;
}

TfrDataCombine::TfrDataCombine(TfrRecordList *host, QWidget *parent, TTableDesc *level, int library)
    : TfrBase(parent), m_host(host), m_level(level), m_library(library), m_ui(std::make_unique<Ui::TfrDataCombine>())
{
    HostFrame = host;
    // Before the widgets are made: the buttons keep the font they are made with for their hot
    // look.
    setFont(RecordFormFont());
    m_ui->setupUi(this);
    GSeparator1 = m_ui->GSeparator1;
    Label0 = m_ui->Label0;
    btSubmit = m_ui->btSubmit;
    btClose = m_ui->btClose;
    pinToTopRight(btClose);
    CDS = new data::TClientDataSet(this);
    TDS = new TDataSource(this);
    TDS->setDataSet(CDS);
    connect(btSubmit, &TPNGButton::clicked, this, &TfrDataCombine::btSubmitClick);
    connect(btClose, &TPNGButton::clicked, this, &TfrDataCombine::btCloseClick);
    bindDrag(this);
    bindDrag(Label0);
}

TfrDataCombine::~TfrDataCombine() = default;

void TfrDataCombine::open()
{
    setGeometry(parentWidget() ? parentWidget()->rect() : QRect(0, 0, 700, 700));
    show();
    QCoreApplication::processEvents();
    Label0->setText(m_level->content_desc);
    cDM->QueryData(QStringLiteral("SELECT * FROM  ") + SqlIdentifier(m_level->tablename) + QStringLiteral(" Limit 0  "), *CDS);
    const int bottom = BuildForm(GSeparator1, TDS, CDS, m_level->tablename);
    btSubmit->move(120, bottom + 20);
}

void TfrDataCombine::btSubmitClick()
{
    // A volume without documents would be left empty: nothing is stored until some are ticked.
    if (!m_host->CombineTicks().HasTicks()) {
        ShowTips(QStringLiteral("请先勾选要组成新卷的文件"), 1500);
        return;
    }
    CDS->edit(); // on the empty dataset this inserts the one record
    if (TField *f = CDS->findField(QStringLiteral("oper")))
        f->setAsString(Globals().CurrentUser.user_oper);
    if (TField *f = CDS->findField(QStringLiteral("EntityStatus")))
        f->setAsInteger(Globals().DefaultInStore ? 0 : -1);
    if (TField *f = CDS->findField(QStringLiteral("archiving")))
        f->setAsInteger(m_library == 1 ? -1 : 0);
    CDS->post();
    const int n = cDM->ApplyRow(m_level->tablename, CDS->delta(), QStringLiteral("row_id"));
    if (n <= 0)
        ShowTips(QStringLiteral("无法保存案卷！"), 600);
    else
        m_host->CombineTicked(n);
    postKillFrame();
}

void TfrDataCombine::btCloseClick()
{
    postKillFrame();
}

} // namespace folioman::client
