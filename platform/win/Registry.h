#pragma once
// The registry substitute: <state>/registry.ini, one section per key path
// ("HKEY_CLASSES_ROOT\vaultkeeper.DM\CLSID"), value names as keys, "@" for the default value.
#include "IniFile.h"

#include <QString>
#include <QStringList>

namespace folioman::win {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users };

class TRegistry
{
public:
    TRegistry();

    RootKey rootKey() const { return m_root; }
    void setRootKey(RootKey root);

    // Opens a key relative to the current key ("\..." from the root); with canCreate the key
    // is created when missing. Answers whether the key is now open.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key) { return OpenKey(key, false); }
    void CloseKey();
    QString CurrentPath() const { return m_current; } // below the root, without leading "\"

    bool KeyExists(const QString &key) const;
    bool DeleteKey(const QString &key); // with every sub-key
    QStringList GetKeyNames() const;    // direct sub-keys of the current key
    QStringList GetValueNames() const;

    bool ValueExists(const QString &name) const;
    QString ReadString(const QString &name) const; // empty when absent
    int ReadInteger(const QString &name) const;    // throws when absent or not a number
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    bool DeleteValue(const QString &name);

    static QString rootName(RootKey root);
    static QString fileName();

private:
    QString absolute(const QString &key) const; // path below the root
    QString section(const QString &pathBelowRoot) const;
    static QString valueKey(const QString &name);

    RootKey m_root = RootKey::CurrentUser;
    QString m_current;
    bool m_open = false;
    TIniFile m_ini;
};

} // namespace folioman::win
