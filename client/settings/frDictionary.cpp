#include "frDictionary.h"
#include "ui_frDictionary.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "SettingsSave.h"
#include "SettingsText.h"
#include "cDM.h"

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

TfrDictionary::TfrDictionary(QWidget *parent)
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_ui(std::make_unique<Ui::TfrDictionary>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frDictionary"));
    DBGrid1 = m_ui->DBGrid1;
    StatusPanel1 = m_ui->StatusPanel1;
    StatusPanel2 = m_ui->StatusPanel2;
    bindDrag(m_ui->Label2);
    CDS->setObjectName(QStringLiteral("CDS"));

    DBGrid1->setDataSet(CDS);
    DBGrid1->setAllowDelete(true);
    DBGrid1->BeginUpdate();
    auto *cname = DBGrid1->AddColumn(QStringLiteral("cname"), QStringLiteral("字段名"));
    cname->setReadOnly(true);
    cname->setWidth(140);
    auto *gfield = DBGrid1->AddColumn(QStringLiteral("gfield"), QStringLiteral("内部名"));
    gfield->setReadOnly(true);
    gfield->setWidth(140);
    DBGrid1->AddColumn(QStringLiteral("cvalue"), QStringLiteral("可选择项目"))->setWidth(420);
    auto *style = DBGrid1->AddColumn(QStringLiteral("dfstyle"), QStringLiteral("类型"));
    style->setKeyList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0")});
    style->setPickList({QStringLiteral("可选项"), QStringLiteral("必选项"), QString()});
    style->setWidth(90);
    DBGrid1->EndUpdate();
    DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &column, TCellParams &p) {
        if (column.FieldName() != QLatin1String("dfstyle"))
            return;
        const int style = CDS->valueAt(row, CDS->fieldByName(QStringLiteral("dfstyle"))->index()).toInt();
        if (style == 2)
            p.text = QColor(0x00, 0x80, 0x00);
        else if (style == 3)
            p.text = Qt::red;
    });

    CDS->afterPost = [this](TClientDataSet &) { CDSAfterPost(); };
    CDS->afterDelete = [this](TClientDataSet &) { CDSAfterDelete(); };
    connect(CDS, &TClientDataSet::stateChanged, this, [this] {
        if (CDS->state() == folioman::data::DataSetState::Edit)
            StatusPanel2->clear();
    });

    cDM->QueryData(QStringLiteral(" SELECT * FROM sdictionary WHERE gfield>''"), *CDS);
}

TfrDictionary::~TfrDictionary() = default;

void TfrDictionary::CDSAfterPost()
{
    if (CDS->changeCount() == 0)
        return;
    if (!SendChangeLog(*CDS, QStringLiteral("sdictionary")))
        return;
    StatusPanel2->setText(QStringLiteral("已保存"));
    int code = 0;
    cDM->ExecCommand(DictionaryLayoutSql(CDS->fieldByName(QStringLiteral("cvalue"))->asString(),
                                         CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger(),
                                         CDS->fieldByName(QStringLiteral("gfield"))->asString()),
                     code);
}

void TfrDictionary::CDSAfterDelete()
{
    // The grid asked before deleting: the deletion goes to the server at once instead of
    // waiting for an edit that may never come.
    if (SendChangeLog(*CDS, QStringLiteral("sdictionary")))
        StatusPanel2->setText(QStringLiteral("已保存"));
}

} // namespace folioman::client
