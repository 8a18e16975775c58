#include "EmbeddedDb.h"

#include <QDir>
#include <QFile>

#include <mysql.h>

#include <vector>

namespace folioman::test {

namespace {

const char kShareDir[] = "/usr/share/mysql";

QString serverError(MYSQL *mysql)
{
    return QString::fromUtf8(mysql_error(mysql)) + " (" + QString::number(mysql_errno(mysql))
           + ")";
}

} // namespace

bool EmbeddedDb::start(const QString &dataDir, const QString &pluginDir, QString *error)
{
    const bool fresh = !QDir(dataDir + "/mysql").exists();
    if (!QDir().mkpath(dataDir)) {
        *error = "cannot create " + dataDir;
        return false;
    }
    const QList<QByteArray> options = {
        "folioman-test",
        "--no-defaults",
        "--datadir=" + QFile::encodeName(dataDir),
        "--plugin-dir=" + QFile::encodeName(pluginDir),
        QByteArray("--lc-messages-dir=") + kShareDir,
        QByteArray("--character-sets-dir=") + kShareDir + "/charsets",
        "--character-set-server=utf8mb4",
        "--collation-server=utf8mb4_general_ci",
        "--lower-case-table-names=1",
        // The function libraries need no transactions; Aria keeps the start fast.
        "--skip-innodb",
        "--default-storage-engine=Aria",
    };
    static std::vector<QByteArray> keep(options.begin(), options.end());
    static std::vector<char *> argv;
    for (QByteArray &o : keep)
        argv.push_back(o.data());
    argv.push_back(nullptr);
    if (mysql_library_init(int(keep.size()), argv.data(), nullptr) != 0) {
        *error = "the embedded server did not start";
        return false;
    }
    if (!fresh)
        return true;

    const QByteArray script = [] {
        QFile f(QString(kShareDir) + "/mysql_system_tables.sql");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    if (script.isEmpty()) {
        *error = QString("cannot read the system tables script in ") + kShareDir;
        return false;
    }
    EmbeddedDb db;
    if (!db.isOpen() || !db.exec("CREATE DATABASE mysql; USE mysql") || !db.exec(script)) {
        *error = "bootstrap: " + db.lastError();
        return false;
    }
    return true;
}

void EmbeddedDb::stop()
{
    mysql_library_end();
}

EmbeddedDb::EmbeddedDb()
{
    MYSQL *mysql = mysql_init(nullptr);
    mysql_options(mysql, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                            CLIENT_MULTI_STATEMENTS)) {
        error_ = serverError(mysql);
        mysql_close(mysql);
        return;
    }
    mysql_ = mysql;
}

EmbeddedDb::~EmbeddedDb()
{
    if (mysql_)
        mysql_close(mysql_);
}

bool EmbeddedDb::exec(const QByteArray &sql, QList<QVariantList> *rows)
{
    error_.clear();
    if (!mysql_) {
        error_ = "not connected";
        return false;
    }
    if (mysql_real_query(mysql_, sql.constData(), sql.size()) != 0) {
        error_ = serverError(mysql_);
        return false;
    }
    for (;;) {
        if (MYSQL_RES *res = mysql_store_result(mysql_)) {
            if (rows) {
                rows->clear();
                const unsigned columns = mysql_num_fields(res);
                while (MYSQL_ROW row = mysql_fetch_row(res)) {
                    const unsigned long *lengths = mysql_fetch_lengths(res);
                    QVariantList values;
                    for (unsigned c = 0; c < columns; ++c)
                        values << (row[c] ? QVariant(QByteArray(row[c], qsizetype(lengths[c])))
                                          : QVariant());
                    rows->append(values);
                }
            }
            mysql_free_result(res);
        } else if (mysql_field_count(mysql_) != 0) {
            error_ = serverError(mysql_);
            return false;
        }
        const int next = mysql_next_result(mysql_);
        if (next > 0) {
            error_ = serverError(mysql_);
            return false;
        }
        if (next < 0)
            return true;
    }
}

} // namespace folioman::test
