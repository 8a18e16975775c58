#include "Hash.h"

namespace folioman::kit {

THash::THash() : m_buckets(new Entry *[8]()) {}

THash::~THash()
{
    for (quint32 i = 0; i <= m_mask; ++i) {
        Entry *e = m_buckets[i];
        while (e) {
            Entry *next = e->next;
            delete e;
            e = next;
        }
    }
    delete[] m_buckets;
}

quint32 THash::HashOf(const QString &key)
{
    quint32 h = 0;
    const QByteArray bytes = key.toUtf8();
    for (const char c : bytes)
        h = h * 33 + quint8(c);
    return h + (h >> 5);
}

THash::Entry *THash::find(const QString &key) const
{
    const quint32 h = HashOf(key);
    for (Entry *e = m_buckets[h & m_mask]; e; e = e->next)
        if (e->hash == h && e->key == key)
            return e;
    return nullptr;
}

bool THash::Exists(const QString &key) const
{
    return find(key) != nullptr;
}

void THash::grow(int power)
{
    const quint32 oldCount = m_mask + 1;
    const quint32 newCount = oldCount << power;
    if (m_bucketLimit >= 0 && quint32(m_bucketLimit) < newCount)
        return;
    Entry **buckets = new Entry *[newCount]();
    for (quint32 i = 0; i < oldCount; ++i)
        buckets[i] = m_buckets[i];
    delete[] m_buckets;
    m_buckets = buckets;
    m_mask = newCount - 1;
    // Only the old buckets are walked: entries that move land in new buckets.
    for (quint32 i = 0; i < oldCount; ++i) {
        Entry **link = &m_buckets[i];
        while (Entry *e = *link) {
            const quint32 target = e->hash & m_mask;
            if (target == i) {
                link = &e->next;
                continue;
            }
            *link = e->next;
            e->next = m_buckets[target];
            m_buckets[target] = e;
        }
    }
}

void THash::Store(const QString &key, const QString &value, bool setData, int data, bool setValue)
{
    if (quint32(m_count) > m_mask)
        grow(1);
    if (Entry *e = find(key)) {
        if (setValue)
            e->value = value;
        if (setData)
            e->data = data;
        return;
    }
    const quint32 h = HashOf(key);
    Entry *&head = m_buckets[h & m_mask];
    head = new Entry{head, h, key, setValue ? value : QString(), setData ? data : 0};
    ++m_count;
}

void THash::SetValue(const QString &key, const QString &value)
{
    Store(key, value, false, 0, true);
}

bool THash::GetValue(const QString &key, QString &value) const
{
    const Entry *e = find(key);
    value = e ? e->value : QString();
    return e != nullptr;
}

bool THash::KeyOfValue(const QString &value, QString &key) const
{
    for (quint32 i = 0; i <= m_mask; ++i)
        for (const Entry *e = m_buckets[i]; e; e = e->next)
            if (e->value == value) {
                key = e->key;
                return true;
            }
    key.clear();
    return false;
}

QStringList THash::Keys() const
{
    QStringList keys;
    keys.reserve(m_count);
    for (quint32 i = 0; i <= m_mask; ++i)
        for (const Entry *e = m_buckets[i]; e; e = e->next)
            keys << e->key;
    return keys;
}

} // namespace folioman::kit
