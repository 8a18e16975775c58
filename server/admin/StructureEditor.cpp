#include "StructureEditor.h"

#include "ConsoleLog.h"
#include "Connection.h"
#include "Error.h"
#include "Gbk.h"

namespace folioman::admin {

using mysql::Connection;

QList<CategoryEntry> loadLevels(Connection &c, const QString &table)
{
    QList<CategoryEntry> out;
    QStringList seen;
    QString t = table;
    while (!t.isEmpty() && !seen.contains(t, Qt::CaseInsensitive)) {
        seen.append(t);
        const auto p = c.query(QStringLiteral(
                                   " SELECT a.tablename,a.content_desc,a.entity_unit,a.canusing,a.cancombine,a.canunknit,"
                                   "a.orderField  ,a.typicalfield,a.keywordfield,a.keyworddescr,b.childtable  FROM dbtableinfo a "
                                   "LEFT JOIN dbchildlist b  ON a.tablename=b.tablename  WHERE a.tablename=")
                               + c.quote(t));
        CategoryEntry e;
        e.tablename = t;
        if (p.rows.isEmpty()) {
            e.registered = false;
            e.topLevel = out.isEmpty();
            out.append(e);
            break;
        }
        const auto &r = p.rows.first();
        e.content_desc = r.value(1).toString();
        e.entity_unit = r.value(2).toString();
        e.canusing = r.value(3).toInt() == 1;
        e.cancombine = r.value(4).toInt() == 1;
        e.typicalfield = r.value(7).toString();
        e.keywordfield = r.value(8).toString();
        e.keyworddescr = r.value(9).toString();
        e.childtable = r.value(10).toString();
        e.topLevel = out.isEmpty();
        out.append(e);
        t = e.childtable;
    }
    return out;
}

qint64 renameCategory(Connection &c, qint32 rowId, const QString &name)
{
    return c.execute(QStringLiteral("UPDATE dbclasslist SET class_desc=") + c.quote(name.trimmed())
                     + QStringLiteral(" WHERE row_id=") + QString::number(rowId) + QLatin1Char(';'));
}

FieldRefusal checkNewField(const QString &field, const QString &title, FieldKind kind, const QString &width)
{
    const QString f = field.trimmed();
    bool plain = !f.isEmpty() && f.at(0).isLetter() && f.at(0).unicode() < 128;
    for (const QChar ch : f)
        if (!(ch.unicode() < 128 && ch.isLetterOrNumber()))
            plain = false;
    if (f.size() < 4)
        return {FieldRefusal::Field, QStringLiteral("必须4位以上英文字符")};
    if (!plain || !Connection::isValidIdentifier(f))
        return {FieldRefusal::Field, QStringLiteral("字段名必须由字母开头的字母或数字组成")};
    if (win::gbkLength(title) < 4)
        return {FieldRefusal::Title, QStringLiteral("必须4位以上英文字符")};
    if (kind == FieldKind::Text) {
        bool ok = false;
        const int n = width.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 16383)
            return {FieldRefusal::Width, QStringLiteral("字段大小必须是1到16383之间的整数")};
    }
    return {};
}

void addField(Connection &c, const ConsoleSession &session, const QString &table, const QString &field,
              const QString &title, FieldKind kind, const QString &width)
{
    if (const FieldRefusal refusal = checkNewField(field, title, kind, width))
        throw Error(refusal.text);
    const QString f = field.trimmed();
    const QString type = kind == FieldKind::Number
                             ? QStringLiteral(" int   NULL  ;")
                             : QStringLiteral("  varchar(") + QString::number(width.trimmed().toInt()) + QStringLiteral(") NULL ;");
    const QString sizes = kind == FieldKind::Number ? QStringLiteral(",45,60,5, 0 ); ") : QStringLiteral(",45,300,5, 0 ); ");
    c.execute(QStringLiteral(" ALTER TABLE ") + Connection::identifier(table) + QStringLiteral(" ADD COLUMN ")
              + Connection::identifier(f) + type + QStringLiteral(" INSERT INTO ")
              + Connection::identifier(QStringLiteral("dbugridinterface"))
              + QStringLiteral("(tablename,gorder,dorder,gfield,gdescription,gwidth,dwidth,dtop,dleft) ")
              + QStringLiteral(" VALUES (") + c.quote(table) + QStringLiteral(",20,20,") + c.quote(f) + QLatin1Char(',')
              + c.quote(title) + sizes);
    writeConsoleLog(c, session, QStringLiteral("添加字段:") + table + QStringLiteral("-->") + f);
}

const QStringList &requiredColumns()
{
    static const QStringList columns = {QStringLiteral("row_id"),       QStringLiteral("pid"),
                                        QStringLiteral("ArchiveNo"),    QStringLiteral("EntityStatus"),
                                        QStringLiteral("archiving"),    QStringLiteral("combine"),
                                        QStringLiteral("permits"),      QStringLiteral("oper"),
                                        QStringLiteral("isdelete")};
    return columns;
}

namespace {

QStringList splitList(const QString &list)
{
    return list.split(QLatin1Char(','));
}

// The first word of an ORDER BY item ("FilingYear desc" -> "FilingYear"), without back quotes.
QString orderItemField(const QString &item)
{
    QString w = item.trimmed().section(QLatin1Char(' '), 0, 0);
    w.remove(QLatin1Char('`'));
    return w.section(QLatin1Char('.'), -1);
}

} // namespace

qint64 removeField(Connection &c, const ConsoleSession &session, const QString &table, const QString &field)
{
    if (requiredColumns().contains(field, Qt::CaseInsensitive))
        throw Error(QStringLiteral("字段") + field + QStringLiteral("是档案管理必需的字段,不能移去。"));

    QString listUpdate;
    const auto info = c.query(QStringLiteral("SELECT copyfield, typicalfield, keywordfield, keyworddescr, groupfield, "
                                             "orderField FROM dbtableinfo WHERE tablename=")
                              + c.quote(table));
    if (!info.rows.isEmpty()) {
        const auto &r = info.rows.first();
        auto without = [&](const QString &list) {
            QStringList items = splitList(list);
            items.removeIf([&](const QString &s) { return s.trimmed().compare(field, Qt::CaseInsensitive) == 0; });
            return items.join(QLatin1Char(','));
        };
        QStringList keys = splitList(r.value(2).toString());
        QStringList captions = splitList(r.value(3).toString());
        for (qsizetype i = keys.size() - 1; i >= 0; --i)
            if (keys.at(i).trimmed().compare(field, Qt::CaseInsensitive) == 0) {
                keys.removeAt(i);
                if (i < captions.size())
                    captions.removeAt(i);
            }
        QStringList order = r.value(5).toString().split(QLatin1Char(','));
        order.removeIf([&](const QString &s) { return orderItemField(s).compare(field, Qt::CaseInsensitive) == 0; });
        QString orderField = order.join(QLatin1Char(',')).trimmed();
        if (orderField.isEmpty() && !r.value(5).toString().trimmed().isEmpty())
            orderField = QStringLiteral("row_id"); // the record lists need some order
        const QString copyfield = without(r.value(0).toString());
        const QString typicalfield = without(r.value(1).toString());
        const QString groupfield = without(r.value(4).toString());
        if (copyfield != r.value(0).toString() || typicalfield != r.value(1).toString()
            || keys.join(QLatin1Char(',')) != r.value(2).toString() || groupfield != r.value(4).toString()
            || orderField != r.value(5).toString())
            listUpdate = QStringLiteral(" UPDATE dbtableinfo SET copyfield=%1, typicalfield=%2, keywordfield=%3, "
                                        "keyworddescr=%4, groupfield=%5, orderField=%6 WHERE tablename=%7;")
                             .arg(c.quote(copyfield), c.quote(typicalfield), c.quote(keys.join(QLatin1Char(','))),
                                  c.quote(captions.join(QLatin1Char(','))), c.quote(groupfield), c.quote(orderField),
                                  c.quote(table));
    }

    const qint64 affected = c.execute(QStringLiteral(" ALTER  TABLE ") + Connection::identifier(table)
                                      + QStringLiteral(" DROP COLUMN ") + Connection::identifier(field)
                                      + QStringLiteral(" ;") + QStringLiteral(" DELETE FROM dbugridinterface ")
                                      + QStringLiteral(" WHERE gfield = ") + c.quote(field)
                                      + QStringLiteral(" and tablename = ") + c.quote(table));
    if (!listUpdate.isEmpty())
        c.execute(listUpdate);
    writeConsoleLog(c, session, QStringLiteral("移去字段:") + table + QStringLiteral("-->") + field);
    return affected;
}

void afterLayoutSaved(Connection &c, const QString &table)
{
    c.execute(QStringLiteral(" UPDATE dbugridinterface SET  allowquery=0,allowcopy=0,allowgroup=0  WHERE dvisible = 0 and "
                             "tablename = ")
              + c.quote(table));
}

} // namespace folioman::admin
