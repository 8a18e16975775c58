#include "Provider.h"

#include "Error.h"

namespace folioman::data {


void TDataSetProvider::setResult(DataPacket result)
{
    m_result = std::move(result);
    m_position = 0;
    m_active = true;
}

void TDataSetProvider::close()
{
    m_result = DataPacket();
    m_position = 0;
    m_active = false;
}

DataPacket TDataSetProvider::getRecords(int count)
{
    if (!m_active)
        throw folioman::Error(QStringLiteral("数据提供者未打开"));
    DataPacket p;
    p.fields = m_result.fields;
    const qsizetype remaining = m_result.rows.size() - m_position;
    const qsizetype n = count < 0 ? remaining : std::min<qsizetype>(count, remaining);
    p.rows = m_result.rows.mid(m_position, n);
    m_position += n;
    return p;
}

QList<int> TDeltaResolver::keyIndexes(const Delta &delta, const QString &keyFields)
{
    QList<int> keys;
    const DataPacket layout{delta.fields, {}};
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = layout.fieldIndex(name.trimmed());
        if (i >= 0)
            keys.append(i);
    }
    if (keys.isEmpty())
        for (int i = 0; i < delta.fields.size(); ++i)
            if (delta.fields.at(i).key)
                keys.append(i);
    return keys;
}

ResolvedChange TDeltaResolver::resolveChange(const Delta &delta, qsizetype index, const QList<int> &keys)
{
    const DeltaChange &c = delta.changes.at(index);
    ResolvedChange rc;
    rc.change = &c;
    rc.kind = c.kind;
    if (c.kind != ChangeKind::Insert) {
        if (keys.isEmpty())
            throw folioman::Error(QStringLiteral("没有可定位记录的关键字段"));
        rc.keyFields = keys;
        for (int k : keys) {
            const QVariant v = c.oldValues.value(k);
            if (!v.isValid() || v.isNull())
                throw folioman::Error(QStringLiteral("关键字段 %1 没有值").arg(delta.fields.at(k).name));
            rc.keyValues.append(v);
        }
    }
    if (c.kind != ChangeKind::Delete)
        for (int i = 0; i < delta.fields.size(); ++i)
            if (c.isAssigned(i))
                rc.assignedFields.append(i);
    return rc;
}

int TDeltaResolver::resolve(const Delta &delta, const QString &keyFields)
{
    m_errors.clear();
    const QList<int> keys = keyIndexes(delta, keyFields);

    beginUpdate();
    int failures = 0;
    bool aborted = false;
    for (qsizetype n = 0; n < delta.changes.size() && !aborted; ++n) {
        try {
            applyChange(delta, resolveChange(delta, n, keys));
        } catch (const folioman::Error &e) {
            ++failures;
            m_errors.append(QStringLiteral("change %1: %2").arg(n + 1).arg(e.text()));
            aborted = updateAborted();
        }
    }
    if (aborted || (failures > 0 && allOrNothing))
        rollbackUpdate();
    else
        commitUpdate();
    return failures;
}

} // namespace folioman::data
