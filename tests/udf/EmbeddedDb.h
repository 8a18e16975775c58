#pragma once
// The embedded database server of one test or benchmark process, reached through the
// embedded server's C API: a data folder (bootstrapped with the system tables when empty), the
// function libraries' folder as plugin_dir, utf8mb4 for the server and the connection.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct st_mysql;

namespace folioman::test {

class EmbeddedDb
{
public:
    // Starts the server once per process; false with *error set when it cannot start.
    static bool start(const QString &dataDir, const QString &pluginDir, QString *error);
    // Ends the server; no connection may remain open.
    static void stop();

    EmbeddedDb();
    ~EmbeddedDb();
    EmbeddedDb(const EmbeddedDb &) = delete;
    EmbeddedDb &operator=(const EmbeddedDb &) = delete;

    bool isOpen() const { return mysql_ != nullptr; }
    QString lastError() const { return error_; }

    // Runs one or more statements and drains every result. Rows of the last result set come
    // back with each value as the bytes the server sent (QByteArray) or QVariant() for NULL.
    // False when a statement failed; lastError() then holds the server's message.
    bool exec(const QByteArray &sql, QList<QVariantList> *rows = nullptr);

private:
    st_mysql *mysql_ = nullptr;
    QString error_;
};

} // namespace folioman::test
