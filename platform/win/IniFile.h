#pragma once
// An INI file in UTF-8 with literal (Chinese) section and key names, readable and editable by
// hand. Section and key names are compared without regard to case; a file that is not valid
// UTF-8 is read as GBK. Every write goes to disk at once (under a lock, after re-reading the
// file), so several programs can share one file.
#include <QList>
#include <QString>
#include <QStringList>

namespace folioman::win {

class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    double ReadFloat(const QString &section, const QString &key, double def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSection(const QString &section) const;  // key names, in file order
    QStringList ReadSections() const;                        // section names, in file order
    QStringList ReadSectionValues(const QString &section) const; // "key=value" lines
    void EraseSection(const QString &section);
    void EnsureSection(const QString &section); // creates an empty section when missing
    void DeleteKey(const QString &section, const QString &key);

    // Erases every section whose name is `prefix` or starts with `prefix` followed by `sep`.
    void EraseSectionTree(const QString &prefix, QChar sep);

    // Reads the file again when another program changed it.
    void Reload() const;

private:
    struct Entry
    {
        QString key;   // empty for a comment or blank line
        QString value; // the raw line for a comment
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    void refresh() const;
    void parse(const QByteArray &bytes) const;
    QByteArray serialize() const;
    const Section *findSection(const QString &name) const;
    template <typename F> void modify(F &&change);

    QString m_fileName;
    mutable QList<Section> m_sections; // a leading unnamed section holds lines before any header
    mutable qint64 m_stamp = -2;       // modification time and size seen when last read
    mutable qint64 m_size = -1;
};

} // namespace folioman::win
