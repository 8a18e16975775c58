#include "IniFile.h"

#include "Gbk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <stdexcept>

namespace folioman::win {

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : m_fileName(QFileInfo(fileName).absoluteFilePath())
{
}

void TIniFile::refresh() const
{
    const QFileInfo fi(m_fileName);
    const qint64 stamp = fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1;
    const qint64 size = fi.exists() ? fi.size() : -1;
    if (stamp == m_stamp && size == m_size)
        return;
    m_stamp = stamp;
    m_size = size;
    QFile f(m_fileName);
    if (f.open(QIODevice::ReadOnly))
        parse(f.readAll());
    else
        m_sections.clear();
}

void TIniFile::Reload() const
{
    m_stamp = -2;
    refresh();
}

void TIniFile::parse(const QByteArray &raw) const
{
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromGbk(bytes);

    m_sections.clear();
    m_sections.append(Section{});
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            m_sections.append(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || eq <= 0) {
            m_sections.last().entries.append(Entry{QString(), line});
            continue;
        }
        m_sections.last().entries.append(Entry{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()});
    }
    // Drop trailing blank lines of every section; serialize() puts one blank line back.
    for (Section &s : m_sections) {
        while (!s.entries.isEmpty() && s.entries.last().key.isEmpty() &&
               s.entries.last().value.trimmed().isEmpty())
            s.entries.removeLast();
    }
}

QByteArray TIniFile::serialize() const
{
    QString out;
    bool first = true;
    for (const Section &s : m_sections) {
        if (s.name.isNull() && s.entries.isEmpty())
            continue;
        if (!s.name.isNull()) {
            if (!first)
                out += u'\n';
            out += u'[' + s.name + QStringLiteral("]\n");
        }
        for (const Entry &e : s.entries)
            out += e.key.isEmpty() ? e.value + u'\n' : e.key + u'=' + e.value + u'\n';
        first = false;
    }
    return out.toUtf8();
}

const TIniFile::Section *TIniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (!s.name.isNull() && same(s.name, name))
            return &s;
    return nullptr;
}

template <typename F>
void TIniFile::modify(F &&change)
{
    QDir().mkpath(QFileInfo(m_fileName).path());
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        throw std::runtime_error("the settings file " + m_fileName.toStdString() + " is locked");
    Reload();
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    if (!change())
        return;
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(serialize()) < 0 || !f.commit())
        throw std::runtime_error("cannot write the settings file " + m_fileName.toStdString());
    m_stamp = -2;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    refresh();
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty() && same(e.key, key))
                return e.value;
    return def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString v = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int n;
    if (v.startsWith(u'$'))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(u"0x", Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok);
    return ok ? n : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double d = ReadString(section, key, QString()).trimmed().toDouble(&ok);
    return ok ? d : def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (key.trimmed().isEmpty() || key.contains(u'=') || key.contains(u'\n'))
        throw std::invalid_argument("invalid INI key name");
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    modify([&] {
        Section *target = nullptr;
        for (Section &s : m_sections)
            if (!s.name.isNull() && same(s.name, section)) {
                target = &s;
                break;
            }
        if (!target) {
            m_sections.append(Section{section, {}});
            target = &m_sections.last();
        }
        for (Entry &e : target->entries)
            if (!e.key.isEmpty() && same(e.key, key)) {
                if (e.value == v)
                    return false;
                e.value = v;
                return true;
            }
        target->entries.append(Entry{key, v});
        return true;
    });
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString &section) const
{
    refresh();
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return !ReadString(section, key, QString()).isNull();
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    refresh();
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty())
                keys << e.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    refresh();
    QStringList names;
    for (const Section &s : m_sections)
        if (!s.name.isNull())
            names << s.name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    refresh();
    QStringList lines;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty())
                lines << e.key + u'=' + e.value;
    return lines;
}

void TIniFile::EraseSection(const QString &section)
{
    modify([&] {
        const auto before = m_sections.size();
        m_sections.removeIf(
            [&](const Section &s) { return !s.name.isNull() && same(s.name, section); });
        return m_sections.size() != before;
    });
}

void TIniFile::EnsureSection(const QString &section)
{
    modify([&] {
        if (findSection(section))
            return false;
        m_sections.append(Section{section, {}});
        return true;
    });
}

void TIniFile::EraseSectionTree(const QString &prefix, QChar sep)
{
    modify([&] {
        const auto before = m_sections.size();
        m_sections.removeIf([&](const Section &s) {
            return !s.name.isNull() &&
                   (same(s.name, prefix) ||
                    s.name.startsWith(prefix + sep, Qt::CaseInsensitive));
        });
        return m_sections.size() != before;
    });
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    modify([&] {
        for (Section &s : m_sections)
            if (!s.name.isNull() && same(s.name, section))
                return s.entries.removeIf([&](const Entry &e) {
                           return !e.key.isEmpty() && same(e.key, key);
                       }) > 0;
        return false;
    });
}

} // namespace folioman::win
