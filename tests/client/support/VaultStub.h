#pragma once
// A password vault that keeps passwords in memory, so that a test sees what the logon would
// hand to the keyring.
#include "PasswordVault.h"

#include <QMap>

namespace folioman::test {

class VaultStub : public folioman::client::PasswordVault
{
public:
    QMap<QString, QString> kept;
    bool answers = true; // false: behaves as a desktop without a keyring

    bool store(const QString &account, const QString &password) override
    {
        if (!answers)
            return false;
        kept.insert(account, password);
        return true;
    }
    std::optional<QString> load(const QString &account) override
    {
        if (!answers || !kept.contains(account))
            return std::nullopt;
        return kept.value(account);
    }
    void remove(const QString &account) override { kept.remove(account); }
};

} // namespace folioman::test
