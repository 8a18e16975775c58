#include "Registry.h"

#include "Paths.h"

#include <stdexcept>

namespace folioman::win {

TRegistry::TRegistry() : m_ini(fileName()) {}

QString TRegistry::fileName()
{
    return statePath(QStringLiteral("registry.ini"));
}

QString TRegistry::rootName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RootKey::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RootKey::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RootKey::Users: return QStringLiteral("HKEY_USERS");
    }
    return {};
}

void TRegistry::setRootKey(RootKey root)
{
    m_root = root;
    CloseKey();
}

QString TRegistry::absolute(const QString &key) const
{
    QString k = key;
    k.replace(u'/', u'\\');
    QStringList parts;
    if (!k.startsWith(u'\\') && m_open && !m_current.isEmpty())
        parts = m_current.split(u'\\', Qt::SkipEmptyParts);
    parts += k.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

QString TRegistry::section(const QString &pathBelowRoot) const
{
    return pathBelowRoot.isEmpty() ? rootName(m_root) : rootName(m_root) + u'\\' + pathBelowRoot;
}

QString TRegistry::valueKey(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString path = absolute(key);
    if (!path.isEmpty() && !m_ini.SectionExists(section(path))) {
        // A key exists when it has a section or when any sub-key does.
        if (!KeyExists(u'\\' + path)) {
            if (!canCreate)
                return false;
            m_ini.EnsureSection(section(path));
        }
    }
    m_current = path;
    m_open = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_current.clear();
    m_open = false;
}

bool TRegistry::KeyExists(const QString &key) const
{
    const QString s = section(absolute(key));
    for (const QString &name : m_ini.ReadSections())
        if (name.compare(s, Qt::CaseInsensitive) == 0 ||
            name.startsWith(s + u'\\', Qt::CaseInsensitive))
            return true;
    return false;
}

bool TRegistry::DeleteKey(const QString &key)
{
    const QString path = absolute(key);
    if (path.isEmpty() || !KeyExists(u'\\' + path))
        return false;
    m_ini.EraseSectionTree(section(path), u'\\');
    return true;
}

QStringList TRegistry::GetKeyNames() const
{
    const QString s = section(m_current) + u'\\';
    QStringList names;
    for (const QString &name : m_ini.ReadSections()) {
        if (!name.startsWith(s, Qt::CaseInsensitive))
            continue;
        const QString child = name.mid(s.size()).section(u'\\', 0, 0);
        if (!child.isEmpty() && !names.contains(child, Qt::CaseInsensitive))
            names << child;
    }
    return names;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names = m_ini.ReadSection(section(m_current));
    for (QString &n : names)
        if (n == u"@")
            n.clear();
    return names;
}

bool TRegistry::ValueExists(const QString &name) const
{
    return m_ini.ValueExists(section(m_current), valueKey(name));
}

QString TRegistry::ReadString(const QString &name) const
{
    return m_ini.ReadString(section(m_current), valueKey(name), QString());
}

int TRegistry::ReadInteger(const QString &name) const
{
    bool ok = false;
    const int n = ReadString(name).toInt(&ok);
    if (!ok)
        throw std::runtime_error("registry value is not an integer: " + name.toStdString());
    return n;
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    if (!m_open)
        throw std::logic_error("no registry key is open");
    m_ini.WriteString(section(m_current), valueKey(name), value);
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    WriteString(name, QString::number(value));
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (!ValueExists(name))
        return false;
    m_ini.DeleteKey(section(m_current), valueKey(name));
    return true;
}

} // namespace folioman::win
