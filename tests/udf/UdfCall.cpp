#include "UdfCall.h"

#include <QCoreApplication>
#include <QTest>

#include <mysql.h>

#include <cmath>
#include <cstring>

namespace folioman::test {

QString udfPluginDir()
{
    return QCoreApplication::applicationDirPath() + "/plugin";
}

UdfFunction::UdfFunction(const QString &library, const QByteArray &name)
    : lib_(udfPluginDir() + "/" + library)
{
    if (!lib_.load())
        return;
    init_ = reinterpret_cast<InitFn>(lib_.resolve(name + "_init"));
    main_ = reinterpret_cast<MainFn>(lib_.resolve(name.constData()));
    deinit_ = reinterpret_cast<DeinitFn>(lib_.resolve(name + "_deinit"));
}

UdfOutcome UdfFunction::call(const QVariantList &args, bool constants) const
{
    Instance instance(*this, args, constants);
    if (instance.refused()) {
        UdfOutcome out;
        out.refused = true;
        out.message = instance.message();
        return out;
    }
    return instance.row(args);
}

struct UdfFunction::Instance::Record
{
    UDF_INIT init{};
    UDF_ARGS args{};
    std::vector<Item_result> types;
    std::vector<char *> values;
    std::vector<unsigned long> lengths;
    std::vector<char> maybeNull;
    std::vector<std::unique_ptr<char[]>> buffers;
    std::unique_ptr<char[]> result{new char[255]};
    char message[MYSQL_ERRMSG_SIZE] = {};
};

QVariant sqlIntNull()
{
    return QVariant::fromValue(SqlIntNull{});
}

static bool isSqlNull(const QVariant &v)
{
    return v.isNull() || v.metaType() == QMetaType::fromType<SqlIntNull>();
}

static UdfType typeOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<SqlIntNull>())
        return UdfType::Integer;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return UdfType::Integer;
    case QMetaType::Double:
        return UdfType::Real;
    default:
        return UdfType::String; // also NULL, as the server types a NULL literal
    }
}

UdfFunction::Instance::Instance(const UdfFunction &function, const QVariantList &argsAtInit,
                                bool constants)
    : function_(function), record_(new Record)
{
    Record &r = *record_;
    const int n = argsAtInit.size();
    for (const QVariant &v : argsAtInit)
        r.types.push_back(Item_result(typeOf(v)));
    r.values.assign(n, nullptr);
    r.lengths.assign(n, 0);
    r.maybeNull.assign(n, 1);
    r.buffers.resize(n);
    r.args.arg_count = unsigned(n);
    r.args.arg_type = r.types.data();
    r.args.args = r.values.data();
    r.args.lengths = r.lengths.data();
    r.args.maybe_null = r.maybeNull.data();
    r.init.maybe_null = 1;
    r.init.max_length = 255;
    setValues(argsAtInit, constants);
    refused_ = function_.init_(&r.init, &r.args, r.message) != 0;
    if (refused_)
        message_ = QByteArray(r.message);
}

UdfFunction::Instance::~Instance()
{
    if (!refused_)
        function_.deinit_(&record_->init);
}

QList<UdfType> UdfFunction::Instance::types() const
{
    QList<UdfType> out;
    for (Item_result t : record_->types)
        out << UdfType(t);
    return out;
}

// Each value in a buffer of exactly its size, converted to the type init asked for, as the
// server converts before each call.
void UdfFunction::Instance::setValues(const QVariantList &values, bool show)
{
    Record &r = *record_;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        r.buffers[i].reset();
        r.values[i] = nullptr;
        r.lengths[i] = 0;
        if (!show || isSqlNull(v))
            continue;
        QByteArray bytes;
        switch (r.types[i]) {
        case INT_RESULT: {
            long long n = typeOf(v) == UdfType::Real ? std::llround(v.toDouble())
                          : typeOf(v) == UdfType::Integer ? v.toLongLong()
                                                          : v.toByteArray().toLongLong();
            bytes = QByteArray(reinterpret_cast<const char *>(&n), sizeof n);
            break;
        }
        case REAL_RESULT: {
            const double d = v.toDouble();
            bytes = QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
            break;
        }
        default:
            bytes = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            r.lengths[i] = static_cast<unsigned long>(bytes.size());
            break;
        }
        // At least one byte, so an empty string is a present value and not NULL.
        r.buffers[i].reset(new char[std::max<qsizetype>(bytes.size(), 1)]);
        std::memcpy(r.buffers[i].get(), bytes.constData(), size_t(bytes.size()));
        r.values[i] = r.buffers[i].get();
    }
}

UdfOutcome UdfFunction::Instance::row(const QVariantList &values)
{
    Record &r = *record_;
    setValues(values, true);
    UdfOutcome out;
    unsigned long length = 255;
    char isNull = 7, error = 7; // the function must set both
    char *answer = function_.main_(&r.init, &r.args, r.result.get(), &length, &isNull, &error);
    out.isNull = isNull != 0;
    out.error = error != 0;
    if (isNull == 7 || error == 7)
        qFatal("the function left is_null or error unset");
    if (!out.isNull && !out.error) {
        out.value = QByteArray(answer, qsizetype(length));
        out.inServerBuffer = answer == r.result.get();
    }
    return out;
}

void compareCall(const UdfFunction &function, const QVariantList &args, const QVariant &expected)
{
    for (bool constants : {true, false}) {
        const UdfOutcome out = function.call(args, constants);
        QVERIFY2(!out.refused, out.message.constData());
        QVERIFY(!out.error);
        QCOMPARE(out.isNull, expected.isNull());
        if (!expected.isNull())
            QCOMPARE(out.value, expected.toByteArray());
    }
}

void compareRefused(const UdfFunction &function, const QVariantList &args,
                    const QByteArray &message)
{
    const UdfOutcome out = function.call(args);
    QVERIFY(out.refused);
    QCOMPARE(out.message, message);
}

} // namespace folioman::test
