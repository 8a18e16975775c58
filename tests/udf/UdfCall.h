#pragma once
// Calls a function library the way the server does: loaded by file name, entry points bound by
// name, hand-built argument records. Values live in buffers of exactly their length, and the
// result buffer is exactly the server's 255 bytes, so a read or write past either shows up
// under AddressSanitizer.
#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace folioman::test {

// An INT argument that is NULL (a NULL integer column or CAST(NULL AS SIGNED)); a plain
// QVariant() is a NULL literal, which the server types as a string.
struct SqlIntNull
{
};

// The argument types of the server's UDF interface.
enum class UdfType { String = 0, Real = 1, Integer = 2, Decimal = 4 };

struct UdfOutcome
{
    bool refused = false;
    QByteArray message; // init's message when refused
    bool isNull = false;
    bool error = false;
    QByteArray value;
    bool inServerBuffer = false; // the function answered the server's own result buffer
};

// One function (name_init, name, name_deinit) of a library in <program folder>/plugin.
class UdfFunction
{
public:
    UdfFunction(const QString &library, const QByteArray &name);
    bool isLoaded() const { return init_ && main_ && deinit_; }
    QString errorString() const { return lib_.errorString(); }

    // init with these arguments (QVariant() = NULL; a QByteArray/QString is a string, an integer
    // an INT argument, a double a REAL one), one call, deinit. With constants false the values
    // are not shown at init time, as for table columns.
    UdfOutcome call(const QVariantList &args, bool constants = true) const;

    // An instance over several rows: init once, then one call per row.
    class Instance
    {
    public:
        Instance(const UdfFunction &function, const QVariantList &argsAtInit, bool constants);
        ~Instance();
        Instance(const Instance &) = delete;
        Instance &operator=(const Instance &) = delete;
        bool refused() const { return refused_; }
        QByteArray message() const { return message_; }
        // The argument types after init (init may ask the server for conversions).
        QList<UdfType> types() const;
        UdfOutcome row(const QVariantList &values);

    private:
        void setValues(const QVariantList &values, bool show);
        const UdfFunction &function_;
        struct Record;
        std::unique_ptr<Record> record_;
        bool refused_ = false;
        QByteArray message_;
    };

private:
    friend class Instance;
    using InitFn = char (*)(void *, void *, char *);
    using MainFn = char *(*)(void *, void *, char *, unsigned long *, char *, char *);
    using DeinitFn = void (*)(void *);
    QLibrary lib_;
    InitFn init_ = nullptr;
    MainFn main_ = nullptr;
    DeinitFn deinit_ = nullptr;
};

QVariant sqlIntNull();

// Checks one case twice: with the arguments as constants and as columns (not shown at init).
// expected is the result's bytes, or a null QVariant for SQL NULL.
void compareCall(const UdfFunction &function, const QVariantList &args, const QVariant &expected);
// Checks that init refuses these arguments with this message.
void compareRefused(const UdfFunction &function, const QVariantList &args,
                    const QByteArray &message);

// The folder the function libraries of this build are in (next to the test executable).
QString udfPluginDir();

} // namespace folioman::test

Q_DECLARE_METATYPE(folioman::test::SqlIntNull)
