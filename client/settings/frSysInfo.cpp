#include "frSysInfo.h"
#include "ui_frSysInfo.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "Error.h"
#include "GridColumn.h"
#include "SettingsSave.h"
#include "SettingsText.h"
#include "cDM.h"
#include "fmShowTop.h"

#include <QTimer>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::ChangeKind;
using folioman::data::TClientDataSet;
using folioman::data::TField;

TfrSysInfo::TfrSysInfo(QWidget *parent)
    : QFrame(parent), cds(new TClientDataSet(this)), Timer1(new QTimer(this)),
      m_ui(std::make_unique<Ui::TfrSysInfo>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frSysInfo"));
    DBGrid1 = m_ui->DBGrid1;
    StatusPanel1 = m_ui->StatusPanel1;
    StatusPanel2 = m_ui->StatusPanel2;
    cds->setObjectName(QStringLiteral("cds"));
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, Timer1, &QTimer::stop);

    DBGrid1->setDataSet(cds);
    DBGrid1->setMultiSelect(true);
    DBGrid1->BeginUpdate();
    auto *desc = DBGrid1->AddColumn(QStringLiteral("ini_desc"), QStringLiteral("名称"));
    desc->setReadOnly(true);
    desc->setAlignment(Qt::AlignCenter);
    desc->setWidth(160);
    DBGrid1->AddColumn(QStringLiteral("ini_value"), QStringLiteral("设置值"))->setWidth(420);
    auto *classes = DBGrid1->AddColumn(QStringLiteral("classes"), QStringLiteral("类别"));
    classes->setReadOnly(true);
    classes->setAlignment(Qt::AlignCenter);
    classes->setWidth(100);
    DBGrid1->EndUpdate();
    DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &column, TCellParams &p) {
        markCells(row, column, p);
    });
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (cDM)
            cDM->SaveGridLayout(DBGrid1, QStringLiteral("sysvalue"));
    });

    cds->afterPost = [this](TClientDataSet &) { cdsAfterPost(); };
    cds->afterScroll = [this](TClientDataSet &) { cdsAfterScroll(); };
    connect(cds, &TClientDataSet::stateChanged, this, [this] {
        if (cds->state() == folioman::data::DataSetState::Edit)
            StatusPanel2->clear();
    });
}

TfrSysInfo::~TfrSysInfo()
{
    Timer1->stop();
    // Values saved while the page was open apply to everything printed from now on.
    try {
        if (cDM)
            cDM->LoadSysValues();
    } catch (const folioman::Error &) {
        // The page goes all the same; the values stay those loaded last.
    }
}

void TfrSysInfo::LoadValues()
{
    DBGrid1->setRowHeight(26);
    DBGrid1->setFrozenCols(1);
    if (cDM)
        for (int i = 0; i < 3; ++i)
            DBGrid1->ColumnByField(i == 0 ? QStringLiteral("ini_desc")
                                   : i == 1 ? QStringLiteral("ini_value") : QStringLiteral("classes"))
                ->setPopupMenu(cDM->GridMenu);
    cDM->QueryData(QStringLiteral(" SELECT * FROM dbSysvalue   WHERE(ini_Desc>'') and((classes ='系统设置')or(classes ='企业信息')) order by classes  , ini_index"),
                   *cds);
    // A typed value is normalised before it is written into the record.
    if (TField *value = cds->findField(QStringLiteral("ini_value")))
        value->onChange = [](TField &f) {
            const QString normal = NormaliseSysValue(f.asString());
            if (normal != f.asString())
                f.setAsString(normal);
        };
    cdsAfterScroll();
}

void TfrSysInfo::cdsAfterScroll()
{
    if (!cds->active() || cds->isEmpty())
        return;
    StatusPanel1->setText(cds->fieldByName(QStringLiteral("ini_message"))->asString());
    const QString list = cds->fieldByName(QStringLiteral("ini_liststr"))->asString();
    DBGrid1->ColumnByField(QStringLiteral("ini_value"))
        ->setPickList(list.isEmpty() ? QStringList() : list.split(QChar(';'), Qt::SkipEmptyParts));
}

void TfrSysInfo::cdsAfterPost()
{
    if (cds->changeCount() == 0)
        return;
    if (!SendChangeLog(*cds, QStringLiteral("dbSysvalue")))
        return;
    StatusPanel2->setText(QStringLiteral("已保存"));
    DBGrid1->viewport()->update();
    try {
        cDM->LoadSysValues();
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrSysInfo::markCells(int row, const TColumnEh &column, TCellParams &p) const
{
    const TField *status = cds->findField(QStringLiteral("status"));
    const TField *key = cds->findField(QStringLiteral("row_id"));
    const TField *field = cds->findField(column.FieldName());
    if (!field || !key)
        return;
    if (column.FieldName() == QLatin1String("status") && status
        && cds->valueAt(row, status->index()).toInt() < 0)
        p.text = QColor(0xFF, 0x00, 0xFF);
    if (cds->changeCount() == 0)
        return;
    const QVariant id = cds->valueAt(row, key->index());
    for (const auto &change : cds->delta().changes) {
        if (change.kind == ChangeKind::Insert && id.isNull()) {
            p.text = Qt::red;
            return;
        }
        if (change.kind == ChangeKind::Modify && change.oldValues.value(key->index()) == id) {
            if (change.oldValues.value(field->index()).toString()
                != cds->valueAt(row, field->index()).toString())
                p.text = Qt::red;
            return;
        }
    }
}

} // namespace folioman::client
