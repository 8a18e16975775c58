#include "PasswordVault.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace folioman::client {

namespace {

const QString Service = QStringLiteral("folioman");

// Runs a keychain job to its end (or the timeout) and answers whether it succeeded.
bool runJob(QKeychain::Job &job, int timeoutMs)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done && job.error() == QKeychain::NoError;
}

PasswordVault *g_vault = nullptr;

} // namespace

bool KeychainVault::store(const QString &account, const QString &password)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(account);
    job.setTextData(password);
    return runJob(job, m_timeout);
}

std::optional<QString> KeychainVault::load(const QString &account)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(account);
    if (!runJob(job, m_timeout))
        return std::nullopt;
    return job.textData();
}

void KeychainVault::remove(const QString &account)
{
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(account);
    runJob(job, m_timeout);
}

PasswordVault &passwordVault()
{
    static KeychainVault keychain;
    return g_vault ? *g_vault : keychain;
}

void setPasswordVault(PasswordVault *vault)
{
    g_vault = vault;
}

} // namespace folioman::client
