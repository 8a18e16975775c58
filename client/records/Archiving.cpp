#include "Archiving.h"
#include "ui_ArchiveLayer.h"

#include "Error.h"
#include "PNGButton.h"
#include "SqlText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace folioman::client {

using folioman::kit::QuotedSql;
using folioman::kit::SqlIdentifier;

namespace {

QString idList(const QList<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// The ticked rows of the level: the account's ticks, stored with archiving 1.
QString tickedRows(const ArchiveRequest &r)
{
    return QStringLiteral("archiving=1 AND row_id IN (") + idList(r.rowIds) + QLatin1Char(')');
}

QString roleScope(qint32 roleMask)
{
    return QStringLiteral("(permits=0 OR permits & ") + QString::number(roleMask) + QLatin1Char(')');
}

} // namespace

QString TypicalFieldExpr(const QString &typicalField)
{
    QStringList fields;
    for (const QString &f : typicalField.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << SqlIdentifier(f.trimmed());
    if (fields.isEmpty())
        return QStringLiteral("''");
    return QStringLiteral("concat_ws(\"|\",") + fields.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString PrepareArchiveSql(const ArchiveRequest &r, const QStringList &levels, qint32 roleMask)
{
    if (r.rowIds.isEmpty() || levels.isEmpty())
        return QString();
    const QString top = SqlIdentifier(r.table);
    const QString ticked = tickedRows(r) + QStringLiteral(" AND ") + roleScope(roleMask);
    QString sql = QStringLiteral(" INSERT INTO dbarchivedetail(srowid,typicalfield,tabledesc,tablename,oper,regDate) SELECT row_id, ")
                  + TypicalFieldExpr(r.typicalField) + QLatin1Char(',') + QuotedSql(r.contentDesc) + QLatin1Char(',')
                  + QuotedSql(r.table) + QLatin1Char(',') + QuotedSql(r.oper) + QStringLiteral(",NOW() ")
                  + QStringLiteral(" FROM  ") + top + QStringLiteral(" WHERE ") + ticked + QStringLiteral(" ; ");
    QString set = QStringLiteral(" SET archiving=-1 ,permits=0 ");
    if (!r.fondsNo.isEmpty())
        set += QStringLiteral(",FondsNo=") + QuotedSql(r.fondsNo);
    if (!r.filingYear.isEmpty())
        set += QStringLiteral(",FilingYear=") + QuotedSql(r.filingYear);
    // The rows of level i below the ticked ones: row_ids of level i-1 nested down from the top.
    // The deepest level goes first, while the levels above still show which rows were ticked.
    QStringList below;
    QString parents = QStringLiteral("SELECT row_id FROM ") + top + QStringLiteral(" WHERE ") + ticked;
    for (int i = 1; i < levels.size(); ++i) {
        below << QStringLiteral(" UPDATE ") + SqlIdentifier(levels.at(i)) + set + QStringLiteral(" WHERE pid IN (") + parents
                     + QStringLiteral(");");
        parents = QStringLiteral("SELECT row_id FROM ") + SqlIdentifier(levels.at(i)) + QStringLiteral(" WHERE pid IN (")
                  + parents + QLatin1Char(')');
    }
    for (int i = int(below.size()) - 1; i >= 0; --i)
        sql += QLatin1Char('\r') + below.at(i);
    sql += QLatin1Char('\r') + QStringLiteral(" UPDATE ") + top + set + QStringLiteral(" WHERE ") + ticked + QLatin1Char(';');
    return sql;
}

QString RegisterArchiveSql(const ArchiveRequest &r, bool inStore)
{
    if (r.rowIds.isEmpty())
        return QString();
    const QString table = SqlIdentifier(r.table);
    const QString fonds = r.fondsNo.isEmpty() ? QStringLiteral("FondsNo") : QuotedSql(r.fondsNo);
    const QString year = r.filingYear.isEmpty() ? QStringLiteral("FilingYear") : QuotedSql(r.filingYear);
    const QString where = QStringLiteral(" WHERE ") + tickedRows(r);
    return QStringLiteral(" INSERT INTO dbarchivedetail(srowid,typicalfield,tabledesc,tablename,targettable,oper,regDate) "
                          "SELECT row_id, ")
           + TypicalFieldExpr(r.typicalField) + QLatin1Char(',') + QuotedSql(r.contentDesc) + QLatin1Char(',')
           + QuotedSql(r.table) + QStringLiteral(",'utwsjh',") + QuotedSql(r.oper) + QStringLiteral(",NOW() FROM  ") + table
           + where + QStringLiteral(" ; ") + QLatin1Char('\r')
           + QStringLiteral(" INSERT INTO utwsjh(MainTitle,DocNo,Responser,SbtWord,Note,CreateDate,regDate,CategoryNo,PageNum,"
                            "ObjQuantity,Retention, ")
           + QStringLiteral(" Security,FolderUnit,FondsNo,FilingYear,archiving,entitystatus)")
           + QStringLiteral(" SELECT MainTitle,DocNo,Responser,SbtWord,Note,CreateDate,now(),CategoryNo,PageNum,Quantity,"
                            "Retention,")
           + QStringLiteral(" Security,FileUnit,") + fonds + QLatin1Char(',') + year + QStringLiteral(",-1,")
           + (inStore ? QStringLiteral("0") : QStringLiteral("-1")) + QStringLiteral(" FROM  ") + table + where
           + QStringLiteral(" ; ") + QLatin1Char('\r') + QStringLiteral(" UPDATE ") + table
           + QStringLiteral(" SET archiving=-1, filestatus='已归档'") + where + QLatin1Char(';');
}

TArchiveLayer::TArchiveLayer(const QString &text, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TArchiveLayer>())
{
    m_ui->setupUi(this);
    Edit1 = m_ui->Edit1;
    Edit2 = m_ui->Edit2;
    CheckBox = m_ui->CheckBox;
    btArchiveNow = m_ui->btArchiveNow;
    btClose = m_ui->btClose;
    Text = m_ui->Text;
    Text->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    connect(CheckBox, &QCheckBox::clicked, this, &TArchiveLayer::tickAllClicked);
    connect(btArchiveNow, &folioman::kit::TPNGButton::clicked, this, &TArchiveLayer::archiveNowClicked);
    connect(btClose, &folioman::kit::TPNGButton::clicked, this, &TArchiveLayer::closeClicked);
    hide();
}

TArchiveLayer::~TArchiveLayer() = default;

QString TArchiveLayer::fondsNo() const
{
    return Edit1->text();
}

void TArchiveLayer::setFondsNo(const QString &value)
{
    Edit1->setText(value);
}

QString TArchiveLayer::filingYear() const
{
    return Edit2->text();
}

void TArchiveLayer::untick()
{
    CheckBox->setChecked(false);
}

} // namespace folioman::client
