#include "CategoryService.h"

#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "Error.h"
#include "SqlError.h"
#include "TableChain.h"

#include <QSet>

namespace folioman::admin {

using mysql::Connection;

namespace {

CategoryEntry categoryFromRow(const data::DataPacket &p, const data::Row &row)
{
    auto value = [&](const char *name) {
        for (int i = 0; i < p.fields.size(); ++i)
            if (p.fields.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return row.value(i);
        return QVariant();
    };
    CategoryEntry e;
    e.row_id = value("row_id").toInt();
    e.tablename = value("tablename").toString();
    e.class_desc = value("class_desc").toString();
    e.content_desc = value("content_desc").toString();
    e.keywordfield = value("keywordfield").toString();
    e.keyworddescr = value("keyworddescr").toString();
    e.entity_unit = value("entity_unit").toString();
    e.typicalfield = value("typicalfield").toString();
    e.canusing = value("canusing").toInt() == 1;
    return e;
}

struct ClassRow
{
    qint32 row_id;
    qint64 bitIndex;
    QString tablename;
};

QList<ClassRow> classRows(Connection &c)
{
    QList<ClassRow> rows;
    for (const auto &r : c.query(QStringLiteral("SELECT row_id, bitIndex, tablename FROM dbclasslist ORDER BY row_id")).rows)
        rows.append({r.value(0).toInt(), r.value(1).toLongLong(), r.value(2).toString()});
    return rows;
}

int bitPosition(qint64 bit)
{
    if (bit <= 0 || bit > 0x80000000LL || (bit & (bit - 1)) != 0)
        return -1;
    int p = 0;
    while ((qint64(1) << p) != bit)
        ++p;
    return p;
}

} // namespace

QList<CategoryEntry> loadCategories(Connection &c)
{
    const auto p = c.query(QStringLiteral(
        " SELECT a.row_id,a.tablename,a.class_desc,a.ImageIndex , b.content_desc, b.keywordfield, b.keyworddescr, "
        "b.entity_unit, b.canusing, b.typicalfield FROM dbclasslist a INNER JOIN dbtableinfo  b  ON "
        "a.tablename=b.tablename  WHERE a.tablename<>''  ORDER BY class_index "));
    QList<CategoryEntry> out;
    for (const auto &row : p.rows)
        out.append(categoryFromRow(p, row));
    return out;
}

QList<CategoryEntry> systemTables()
{
    QList<CategoryEntry> out;
    const std::pair<const char *, const char *> tables[] = {
        {"dbarchivedetail", "预归档库归档记录"}, {"dbusingregist", "档案利用记录"}, {"dbloginlog", "系统登录日志"}};
    for (const auto &[t, caption] : tables) {
        CategoryEntry e;
        e.tablename = QString::fromLatin1(t);
        e.class_desc = QString::fromUtf8(caption);
        e.isCategory = false;
        out.append(e);
    }
    return out;
}

QList<CategoryEntry> loadServiceList(Connection &c)
{
    return loadCategories(c) + systemTables();
}

void createCategory(Connection &c, const QString &templateText, const QString &name)
{
    try {
        db::applyCategoryTemplate(c, templateText, name);
    } catch (const mysql::SqlError &e) {
        throw TemplateFailed(QStringLiteral("创建表时出错\r\n") + e.text());
    }
}

QStringList levelTables(Connection &c, const QString &table)
{
    return folioman::kit::WalkTableChain(table, [&c](const QString &t) {
        Connection::identifier(t); // throws for a name that is not a plain identifier
        const auto child = c.query(folioman::kit::ChildLinkSql(c.quote(t)));
        return child.rows.isEmpty() ? QString() : child.rows.first().value(1).toString();
    });
}

qint64 clearCategories(Connection &c, const ConsoleSession &session, const QList<CategoryEntry> &checked)
{
    QString names;
    QString sql;
    for (const CategoryEntry &e : checked) {
        names += e.class_desc + QLatin1Char(';');
        for (const QString &t : levelTables(c, e.tablename))
            sql += QStringLiteral(" DELETE FROM  ") + Connection::identifier(t) + QStringLiteral(";\r");
    }
    if (sql.isEmpty())
        return 0;
    const qint64 affected = c.execute(sql);
    writeConsoleLog(c, session, QStringLiteral("清空档案:") + names);
    return affected;
}

quint32 remapMask(quint32 mask, const QList<std::pair<int, int>> &oldToNew, int oldCount, int newCount)
{
    quint32 out = 0;
    for (const auto &[from, to] : oldToNew)
        if (from < 32 && to < 32 && (mask >> from) & 1u)
            out |= 1u << to;
    // Bits above every category are the rights to categories still to come; the top bit is
    // carried down as a sign, so that an account with every right (-1) keeps them all.
    if (oldCount < 32 && newCount < 32)
        out |= quint32(quint64(qint64(qint32(mask)) >> oldCount << newCount) & 0xFFFFFFFFu);
    return out;
}

QList<CategoryEntry> removeCategories(Connection &c, const ConsoleSession &session, const QList<CategoryEntry> &checked)
{
    // Build every statement first: a bad name in the chain stops the removal before anything ran.
    QString sql;
    QList<CategoryEntry> wanted;
    for (const CategoryEntry &e : checked) {
        if (!e.isCategory)
            continue;
        for (const QString &t : levelTables(c, e.tablename)) {
            const QString qt = c.quote(t);
            sql += QStringLiteral(" DROP TABLE IF EXISTS  ") + Connection::identifier(t) + QStringLiteral(";\r")
                   + QStringLiteral(" DELETE FROM  dbugridinterface WHERE tablename=") + qt + QStringLiteral("; ")
                   + QStringLiteral(" DELETE FROM  dbfrtemplate WHERE tablename=") + qt + QStringLiteral("; ")
                   + QStringLiteral(" DELETE FROM  dbclasslist WHERE row_id =") + QString::number(e.row_id)
                   + QStringLiteral("; ") + QStringLiteral(" DELETE FROM  dbchildlist WHERE tablename =") + qt
                   + QStringLiteral("; ") + QStringLiteral(" DELETE FROM  dbtableinfo WHERE tablename =") + qt
                   + QStringLiteral("; ");
        }
        wanted.append(e);
    }
    if (sql.isEmpty())
        return {};

    const QList<ClassRow> before = classRows(c);
    QString failure;
    try {
        c.execute(sql);
    } catch (const Error &e) {
        failure = e.text(); // what was removed before the failure is renumbered all the same
    }
    const QList<ClassRow> after = classRows(c);

    QSet<qint32> remaining;
    for (const ClassRow &r : after)
        remaining.insert(r.row_id);
    QList<CategoryEntry> removed;
    QString names;
    for (const CategoryEntry &e : wanted)
        if (!remaining.contains(e.row_id)) {
            removed.append(e);
            names += e.class_desc + QLatin1Char(';');
        }

    {
        QList<std::pair<int, int>> oldToNew;
        int oldCount = 0;
        for (const ClassRow &r : before)
            oldCount = std::max(oldCount, bitPosition(r.bitIndex) + 1);
        for (int i = 0; i < after.size(); ++i) {
            const int from = bitPosition(after.at(i).bitIndex);
            if (from >= 0)
                oldToNew.append({from, i});
        }
        QString remap;
        const auto users = c.query(QStringLiteral("SELECT row_id, user_able2 FROM dboper")).rows;
        for (const auto &u : users) {
            const quint32 oldMask = quint32(u.value(1).toLongLong());
            const quint32 newMask = remapMask(oldMask, oldToNew, oldCount, int(after.size()));
            if (newMask != oldMask)
                remap += QStringLiteral(" UPDATE dboper SET user_able2=%1 WHERE row_id=%2 AND user_able2=%3;")
                             .arg(qint32(newMask))
                             .arg(u.value(0).toLongLong())
                             .arg(qint32(oldMask));
        }
        QString renumber = QStringLiteral(
            " UPDATE dbclasslist a INNER JOIN (SELECT row_id, ROW_NUMBER() OVER (ORDER BY row_id) - 1 AS aa "
            "FROM dbclasslist) b ON a.row_id=b.row_id SET a.class_index=b.aa, a.bitIndex=POW(2,b.aa);");
        c.execute(renumber + remap);
        if (!removed.isEmpty())
            writeConsoleLog(c, session, QStringLiteral("已移去档案:") + names);
    }
    if (!failure.isEmpty())
        throw Error(failure);
    return removed;
}

} // namespace folioman::admin
