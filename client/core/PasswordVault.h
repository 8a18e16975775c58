#pragma once
// Where remembered passwords are kept: the desktop keyring, never the settings file. Where no
// keyring answers the password is simply not kept (the account name is still remembered by
// the logon). A test installs a vault of its own to see what would be stored.
#include <QString>

#include <optional>

namespace folioman::client {

class PasswordVault
{
public:
    virtual ~PasswordVault() = default;
    // Answers whether the password is now kept.
    virtual bool store(const QString &account, const QString &password) = 0;
    // The kept password, or nothing.
    virtual std::optional<QString> load(const QString &account) = 0;
    virtual void remove(const QString &account) = 0;
};

// The desktop keyring through QtKeychain (service "folioman"), without any plain-text
// fallback. Each request waits at most timeoutMs for the keyring.
class KeychainVault : public PasswordVault
{
public:
    explicit KeychainVault(int timeoutMs = 3000) : m_timeout(timeoutMs) {}
    bool store(const QString &account, const QString &password) override;
    std::optional<QString> load(const QString &account) override;
    void remove(const QString &account) override;

private:
    int m_timeout;
};

// The vault in use (a KeychainVault unless a test installed another one; nullptr restores it).
PasswordVault &passwordVault();
void setPasswordVault(PasswordVault *vault);

} // namespace folioman::client
