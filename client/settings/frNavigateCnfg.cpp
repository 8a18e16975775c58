#include "frNavigateCnfg.h"
#include "ui_frNavigateCnfg.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "PNGButton.h"
#include "UserRec.h"
#include "cDM.h"
#include "frFlagPage.h"
#include "frOptions.h"

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

TfrNavigateCnfg::TfrNavigateCnfg(TfrOptions *options, QWidget *parent)
    : TTableListPage(options, parent), m_ui(std::make_unique<Ui::TfrNavigateCnfg>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frNavigateCnfg"));
    bindDrag(m_ui->Label2);
    bindGrid(m_ui->DBGrid1, m_ui->StatusPanel1, m_ui->StatusPanel2);
    DBGrid1->setAllowDelete(false);
    DBGrid1->BeginUpdate();
    const std::pair<const char *, const char *> columns[] = {
        {"class_desc", "档案类目"}, {"content_desc", "目录层级"}, {"tablename", "内部表名"},
        {"groupfield", "分组显示字段"}};
    for (const auto &[field, title] : columns) {
        auto *c = DBGrid1->AddColumn(QString::fromLatin1(field), QString::fromUtf8(title));
        c->setReadOnly(true);
        c->setWidth(200);
    }
    DBGrid1->EndUpdate();

    cDM->QueryData(QStringLiteral(" SELECT a.*,b.class_desc,b.bitIndex FROM dbtableinfo a INNER JOIN  dbclasslist b  ON a.tablename=b.tablename  WHERE a.tablename >''"),
                   *CDS);
    // Only the categories open to the operator are listed.
    CDS->onFilterRecord = [](TClientDataSet &ds) {
        const auto *bit = ds.findField(QStringLiteral("bitIndex"));
        return !bit || CurrentUser.hasCategoryRight(bit->asLargeInt());
    };
    CDS->setFiltered(true);
    CDS->first();

    btEdit1 = new TPNGButton(this);
    btEdit1->setObjectName(QStringLiteral("btEdit1"));
    connect(btEdit1, &TPNGButton::clicked, this, &TfrNavigateCnfg::btEdit1Click);
    floatButton(btEdit1, QStringLiteral("groupfield"));
}

TfrNavigateCnfg::~TfrNavigateCnfg() = default;

void TfrNavigateCnfg::btEdit1Click()
{
    if (!m_options || current(QStringLiteral("tablename")).isEmpty())
        return;
    if (subPage()) {
        openSubPage(nullptr, 450);
        return;
    }
    auto *page = TfrNavigateField::CreateIn(this, current(QStringLiteral("tablename")), nullptr);
    page->currentGroupField = current(QStringLiteral("groupfield"));
    page->HostRowChanged = [this](const QString &list) { setCurrent(QStringLiteral("groupfield"), list); };
    openSubPage(page, 450);
}

} // namespace folioman::client
