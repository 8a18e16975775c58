#include "frDataFile.h"
#include "ui_frDataFile.h"

#include "ClientDataSet.h"
#include "CommonRoutines.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "PNGButton.h"
#include "RecordSearch.h"
#include "SheetImport.h"
#include "SqlText.h"
#include "ClientGlobals.h"
#include "cDM.h"
#include "fmShowTop.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace folioman::client {

using folioman::data::TField;
using namespace folioman::kit;

namespace {

const QString RegisterHelp = QStringLiteral(
    " 搜索框中输入要查询关键词。\r 可以组合模糊查询,格式如下:\r\r  关键词1 空格 关键词2 空格 关键词3...\r ");

} // namespace

TfrDataFile::TfrDataFile(const TTableDesc &desc, QWidget *parent)
    : TfrRecordList(0, desc.tablename, parent, true), m_desc(desc), m_ui(std::make_unique<Ui::TfrDataFile>())
{
    setObjectName(QStringLiteral("frDataFile"));
    HelpLabel->setText(QString(RegisterHelp).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    NoPrintText = QStringLiteral("还没有查询可打印档案");
    // The register has no numbering and no combining; 归档 is shown with records.
    PNGButton7->hide();
    btCombine->hide();
    btArchive->hide();
    PNGButton6->setToolTip(QStringLiteral("选择归档情况"));

    auto *status = new QWidget(Panel3);
    m_ui->setupUi(status);
    ComboBox1 = m_ui->ComboBox1;
    const QStringList statuses = cDM->GetPickList(QStringLiteral("FileStatus")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ComboBox1->addItems(statuses);
    ComboBox1->setCurrentIndex(-1);
    static_cast<QVBoxLayout *>(Panel3->layout())->insertWidget(0, status);

    // The base selected the level while it was being built, before this class's column set-up
    // could take part.
    SelectLevel(0);

    CreateArchiveLayer(QStringLiteral("按条件筛选出要归档文件条目，选择打钩。\r收文及发文自动按年度按归档到简化文书档案的正式档案库。"));
    ArchiveLayer->setFondsNo(Globals().FondsNo);
    connect(btArchive, &folioman::kit::TPNGButton::clicked, this, &TfrDataFile::btArchiveClick);
    connect(ArchiveLayer, &TArchiveLayer::archiveNowClicked, this, &TfrDataFile::PNGButton8Click);
    connect(ArchiveLayer, &TArchiveLayer::closeClicked, this, &TfrDataFile::btCloselayer1Click);

    disconnect(PNGButton6, nullptr, this, nullptr);
    connect(PNGButton6, &folioman::kit::TPNGButton::clicked, this, &TfrDataFile::PNGButton6Click);
}

TfrDataFile::~TfrDataFile() = default;

TfrDataFile *TfrDataFile::CreateIn(QWidget *owner, const TTableDesc &desc, QWidget *parent)
{
    Q_UNUSED(owner);
    auto *f = new TfrDataFile(desc, parent);
    f->show();
    return f;
}

QString TfrDataFile::FileStatus() const
{
    return ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
}

QString TfrDataFile::SearchBase() const
{
    return QStringLiteral(" SELECT *  FROM  ") + SqlIdentifier(CurrentLevel()->tablename).mid(1).chopped(1);
}

QString TfrDataFile::SearchSql(const QString &text) const
{
    SearchParams p;
    p.base = SearchBase();
    p.firstConnector = QStringLiteral(" WHERE ");
    p.nextConnector = QStringLiteral("AND");
    p.keywordFields = CurrentLevel()->keywordfield;
    p.limit = false;
    QString sql = KeywordSearchSql(p, text);
    const QString status = FileStatus();
    if (!status.isEmpty())
        sql += (SearchWords(text).isEmpty() ? p.firstConnector : p.nextConnector) + QStringLiteral("(FileStatus=")
               + QuotedSql(status) + QLatin1Char(')');
    return sql;
}

void TfrDataFile::SetNewRecordValues()
{
    // A new register row is not archived yet: without the value it would depend on the table's
    // default, and archiving picks rows by it.
    if (TField *f = CDS->findField(QStringLiteral("archiving")))
        f->setAsInteger(0);
}

void TfrDataFile::SetupSpecialColumns()
{
    if (TColumnEh *c = DBGrid1->ColumnByField(QStringLiteral("archiving"))) {
        c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        c->setPickList({QStringLiteral("已归档"), QStringLiteral("未归档"), QStringLiteral("拟归档")});
    }
}

void TfrDataFile::ButtonsUpdated(bool records)
{
    btArchive->setVisible(records);
}

bool TfrDataFile::CellOpensForm(const TColumnEh *column) const
{
    return !column || column->FieldName().compare(QLatin1String("archiving"), Qt::CaseInsensitive) != 0;
}

void TfrDataFile::PrepareImport(SheetImportPlan &plan) const
{
    plan.skipBadCells = false;
    plan.fixedValues = {{QStringLiteral("archiving"), 0}};
}

void TfrDataFile::ImportStored(int rows) const
{
    Q_UNUSED(rows);
    ShowTips(QStringLiteral("已保存"), 500);
}

void TfrDataFile::PNGButton6Click()
{
    btArchive->show();
    Panel4->show();
    Panel3->show();
    Panel2->hide();
    DBGrid1->hide();
    Panel1->setFixedHeight(100);
    TreeView1->clear();
}

void TfrDataFile::btArchiveClick()
{
    if (!RequireRight(RightArchiving, 800))
        return;
    ShowArchiveLayer();
}

int TfrDataFile::PNGButton8Click()
{
    if (!CurrentLevel())
        return 0;
    const int archived =
        ArchiveTickedWith([](const ArchiveRequest &r) { return RegisterArchiveSql(r, Globals().DefaultInStore); });
    HideArchiveLayer();
    setupColumns();
    if (archived > 0) {
        EditBoxButtonClick();
        ShowTips(QStringLiteral("已归至文书档案正式档案库，共!") + QString::number(archived) + QStringLiteral("条"), 2500);
    }
    return archived;
}

void TfrDataFile::btCloselayer1Click()
{
    HideArchiveLayer();
    setupColumns();
}

} // namespace folioman::client
