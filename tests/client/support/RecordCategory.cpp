#include "RecordCategory.h"

#include "DataPacket.h"
#include "Error.h"
#include "SqlText.h"
#include "TableChain.h"
#include "cDM.h"

#include <QFile>

namespace folioman::test {

using folioman::client::cDM;
using folioman::kit::QuotedSql;

namespace {

void run(const QString &sql)
{
    RunSql(sql);
}

QString one(const QString &sql)
{
    return FirstValue(sql).toString();
}

} // namespace

QVariant FirstValue(const QString &sql)
{
    folioman::data::DataPacket p;
    cDM->QueryData(sql, p);
    return p.rows.isEmpty() ? QVariant() : p.rows.first().value(0);
}

void RunSql(const QString &sql)
{
    int code = 0;
    cDM->ExecCommand(sql, code);
    if (code != 0)
        throw folioman::Error(cDM->LastError());
}

QString TemplateText(int levels)
{
    QFile f(QStringLiteral(FOLIOMAN_SQL_DIR "/template-%1level.sql").arg(levels));
    if (!f.open(QIODevice::ReadOnly))
        throw folioman::Error(QStringLiteral("no template of %1 levels").arg(levels));
    return QString::fromUtf8(f.readAll());
}

RecordCategory CreateRecordCategory(int levels, const QString &title, int records)
{
    // The console names the category on the template's seventh line.
    QStringList lines = TemplateText(levels).split(QLatin1Char('\n'));
    lines.insert(6, QStringLiteral("SET @tabletitle=") + QuotedSql(title) + QLatin1Char(';'));
    run(lines.join(QLatin1Char('\n')));

    RecordCategory c;
    c.title = title;
    const QString first = one(QStringLiteral("SELECT tablename FROM dbclasslist WHERE class_desc=") + QuotedSql(title)
                              + QStringLiteral(" ORDER BY row_id DESC LIMIT 1"));
    c.tables = folioman::kit::WalkTableChain(first, [](const QString &t) {
        folioman::data::DataPacket p;
        cDM->QueryData(folioman::kit::ChildLinkSql(QuotedSql(t)), p);
        return p.rows.isEmpty() ? QString() : p.rows.first().value(1).toString();
    });
    if (c.tables.size() != levels)
        throw folioman::Error(QStringLiteral("the template made %1 levels").arg(c.tables.size()));

    if (records <= 0)
        return c;
    static const QStringList retention = {QStringLiteral("永久"), QStringLiteral("长期"), QStringLiteral("短期")};
    const int volumes = records;
    for (int level = 0; level < levels; ++level) {
        QStringList values;
        for (int i = 1; i <= records; ++i) {
            const int year = 2015 + i % 5;
            const QString title = QStringLiteral("%1年度%2第%3号").arg(year).arg(i % 2 ? QStringLiteral("合同") : QStringLiteral("通知")).arg(i);
            values << QStringLiteral("(%1,%2,%3,'F1','ML','%4',%5,%6,%7,%8)")
                          .arg(level == 0 ? 0 : (i - 1) % volumes + 1)
                          .arg(QuotedSql(QString::number(year)), QuotedSql(retention.at(i % 3)))
                          .arg(i)
                          .arg(QuotedSql(QStringLiteral("A-%1").arg(i, 4, 10, QLatin1Char('0'))), QuotedSql(title))
                          .arg(i % 4 == 0 ? 0 : -1)
                          .arg(i % 8 == 0 ? 2 : 0);
        }
        if (level == 0) {
            values << QStringLiteral("(0,'2015','永久','F1','ML','9001','B-0001',%1,-1,0)").arg(QuotedSql(QStringLiteral("C:\\temp\\a_b 100%")));
            values << QStringLiteral("(0,'2015','永久','F1','ML','9002','B-0002',%1,-1,0)").arg(QuotedSql(QStringLiteral("O'Neil 档案")));
        }
        run(QStringLiteral("INSERT INTO ") + c.tables.at(level)
            + QStringLiteral(" (pid,FilingYear,Retention,FondsNo,CatalogNo,PieceNo,ArchiveNo,MainTitle,archiving,permits) VALUES ")
            + values.join(QLatin1Char(',')));
    }
    return c;
}

} // namespace folioman::test
