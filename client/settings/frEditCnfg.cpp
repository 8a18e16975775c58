#include "frEditCnfg.h"
#include "ui_frEditCnfg.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "PNGButton.h"
#include "SettingsSave.h"
#include "cDM.h"
#include "frEditJs.h"
#include "frFlagPage.h"
#include "frOptions.h"

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

TfrEditCnfg::TfrEditCnfg(TfrOptions *options, QWidget *parent)
    : TTableListPage(options, parent), m_ui(std::make_unique<Ui::TfrEditCnfg>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frEditCnfg"));
    bindDrag(m_ui->Label2);
    bindGrid(m_ui->DBGrid1, m_ui->StatusPanel1, m_ui->StatusPanel2);
    DBGrid1->setAllowDelete(true);
    DBGrid1->BeginUpdate();
    const std::pair<const char *, const char *> columns[] = {
        {"content_desc", "档案描述"}, {"tablename", "内部表名"}, {"copyfield", "自动复制字段"},
        {"jscript", "档号自动生成算法"}};
    for (const auto &[field, title] : columns) {
        auto *c = DBGrid1->AddColumn(QString::fromLatin1(field), QString::fromUtf8(title));
        c->setReadOnly(true);
        c->setWidth(200);
    }
    DBGrid1->EndUpdate();

    CDS->afterPost = [this](TClientDataSet &) { CDSAfterPost(); };
    // A removed table row goes to the server at once (the grid asked before removing it).
    CDS->afterDelete = [this](TClientDataSet &) { CDSAfterPost(); };
    cDM->QueryData(QStringLiteral(" SELECT * FROM dbtableinfo  WHERE tablename >''"), *CDS);

    btEdit1 = new TPNGButton(this);
    btEdit1->setObjectName(QStringLiteral("btEdit1"));
    btEdit2 = new TPNGButton(this);
    btEdit2->setObjectName(QStringLiteral("btEdit2"));
    connect(btEdit1, &TPNGButton::clicked, this, &TfrEditCnfg::btEdit1Click);
    connect(btEdit2, &TPNGButton::clicked, this, &TfrEditCnfg::btEdit2Click);
    floatButton(btEdit1, QStringLiteral("copyfield"));
    floatButton(btEdit2, QStringLiteral("jscript"));
}

TfrEditCnfg::~TfrEditCnfg() = default;

void TfrEditCnfg::CDSAfterPost()
{
    if (CDS->changeCount() == 0 || m_showingSaved)
        return;
    if (SendChangeLog(*CDS, QStringLiteral("dbtableinfo")))
        StatusPanel2->setText(QStringLiteral("已保存"));
}

void TfrEditCnfg::btEdit1Click()
{
    if (!m_options || current(QStringLiteral("tablename")).isEmpty())
        return;
    if (subPage()) {
        openSubPage(nullptr, 450);
        return;
    }
    auto *page = TfrEditAutoCopy::CreateIn(this, current(QStringLiteral("tablename")), nullptr);
    page->HostRowChanged = [this](const QString &list) { setCurrent(QStringLiteral("copyfield"), list); };
    openSubPage(page, 450);
}

void TfrEditCnfg::btEdit2Click()
{
    if (!m_options || current(QStringLiteral("tablename")).isEmpty())
        return;
    if (subPage()) {
        openSubPage(nullptr, 500);
        return;
    }
    auto *page = TfrEditJs::CreateIn(this, current(QStringLiteral("tablename")),
                                     current(QStringLiteral("content_desc")),
                                     current(QStringLiteral("jscript")), nullptr);
    page->HostRowChanged = [this](const QString &script) { setCurrent(QStringLiteral("jscript"), script); };
    openSubPage(page, 500);
}

} // namespace folioman::client
