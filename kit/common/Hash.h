#pragma once
// THash: a chained hash table keyed by case-sensitive text, with a text and an integer value per
// key. The list frames map column captions to field names with it, and some callers depend on
// the order of Keys() and on which key KeyOfValue finds first, so the bucket layout is kept
// exactly: 8 buckets at creation, doubling when the entry count exceeds the mask, new entries at
// the head of their chain.
#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace folioman::kit {

class THash
{
public:
    THash();
    ~THash();
    THash(const THash &) = delete;
    THash &operator=(const THash &) = delete;

    // h := h * 33 + b over the key's UTF-8 bytes (unsigned 32-bit), answer h + (h >> 5).
    static quint32 HashOf(const QString &key);

    bool Exists(const QString &key) const;
    void Store(const QString &key, const QString &value, bool setData, int data, bool setValue);
    void SetValue(const QString &key, const QString &value);
    // The value of key; "" (and false) when the key is absent.
    bool GetValue(const QString &key, QString &value) const;
    // The first key, in bucket and chain order, whose value equals value exactly.
    bool KeyOfValue(const QString &value, QString &key) const;
    QStringList Keys() const; // in bucket and chain order

    int Count() const { return m_count; }
    int BucketCount() const { return int(m_mask) + 1; }
    int BucketLimit() const { return m_bucketLimit; } // -1: none

private:
    struct Entry
    {
        Entry *next;
        quint32 hash;
        QString key;
        QString value;
        int data;
    };

    Entry *find(const QString &key) const;
    void grow(int power);

    Entry **m_buckets = nullptr;
    quint32 m_mask = 7;
    int m_count = 0;
    int m_bucketLimit = -1;
};

} // namespace folioman::kit
