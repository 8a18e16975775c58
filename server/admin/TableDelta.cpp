#include "TableDelta.h"

#include "Connection.h"
#include "Error.h"
#include "Provider.h"

#include <QDateTime>

namespace folioman::admin {

using mysql::Connection;

QString sqlLiteral(Connection &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case QMetaType::QDate:
        return c.quote(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return c.quote(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return c.quote(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return c.quote(v.toString());
    }
}

namespace {

class SqlResolver : public data::TDeltaResolver
{
public:
    SqlResolver(Connection &c, const QString &table) : m_c(c), m_table(Connection::identifier(table)) {}

protected:
    void beginUpdate() override { m_c.begin(); }
    void commitUpdate() override { m_c.commit(); }
    void rollbackUpdate() override { m_c.rollback(); }

    void applyChange(const data::Delta &delta, const data::ResolvedChange &change) override
    {
        auto name = [&](int field) { return Connection::identifier(delta.fields.at(field).name); };
        QStringList where;
        for (int i = 0; i < change.keyFields.size(); ++i)
            where << name(change.keyFields.at(i)) + QLatin1Char('=') + sqlLiteral(m_c, change.keyValues.at(i));
        QString sql;
        if (change.kind == data::ChangeKind::Delete) {
            sql = QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        } else if (change.kind == data::ChangeKind::Modify) {
            QStringList set;
            for (int f : change.assignedFields)
                set << name(f) + QLatin1Char('=') + sqlLiteral(m_c, change.change->newValues.value(f));
            if (set.isEmpty())
                return;
            sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + set.join(QLatin1Char(','))
                  + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        } else {
            QStringList cols, values;
            for (int f : change.assignedFields) {
                cols << name(f);
                values << sqlLiteral(m_c, change.change->newValues.value(f));
            }
            sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + cols.join(QLatin1Char(','))
                  + QStringLiteral(") VALUES (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        const mysql::ExecResult r = m_c.run(sql);
        if (change.kind != data::ChangeKind::Insert && r.matched == 0)
            throw Error(QStringLiteral("记录已被其他用户修改或删除"));
    }

private:
    Connection &m_c;
    QString m_table;
};

} // namespace

int applyTableDelta(Connection &c, const QString &table, const data::Delta &delta, QStringList *errors)
{
    SqlResolver resolver(c, table);
    const int failed = resolver.resolve(delta, QStringLiteral("row_id"));
    if (errors)
        *errors = resolver.errors();
    return failed;
}

} // namespace folioman::admin
