#pragma once
// Late-bound calls by method name over an object's meta-object: the remote data module's
// server and the web pages' window.external both reach their objects through this.
//
// What can be called: the public and protected Q_INVOKABLE methods of the object's class
// (private ones, slots, signals and properties are not reachable). Names are matched without regard to case; among methods of
// one name the first whose parameter count fits the arguments is taken.
//
// Parameters: a parameter declared as a non-const reference (`QVariant &v`, `QString &sob`,
// `int &code`) is a var/out parameter. Its incoming value is the argument at its position
// (so it doubles as an in/out "var" parameter); after the call its value is handed back in
// `out`, in parameter order. Var/out parameters at the end of the list may be left out by the
// caller: they start as the parameter type's default (an invalid QVariant for QVariant&). Every
// other parameter is an in parameter and must be given. A Null argument (an invalid QVariant)
// gives an in parameter its type's default value.
//
// Arguments are converted to the parameter's type through QVariant::convert. A QVariant that
// holds a QCborValue is handed over unchanged to a QCborValue/QCborMap/QCborArray parameter
// (no conversion of big packets) and converted through fromCbor() otherwise.
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QVariant>

namespace folioman::com {

struct ResolvedMethod
{
    QMetaMethod method;
    QList<int> outIndexes; // positions of the var/out parameters
    int requiredCount = 0; // parameters up to and including the last in parameter
};

// Finds the method `name` (without regard to case) that accepts `argCount` arguments.
// Throws folioman::Error for an unknown name or when no method of that name takes that many
// arguments.
ResolvedMethod resolveMethod(const QMetaObject *meta, const QString &name, int argCount);

// Calls `name` on `object` (on the calling thread: call it on the object's own thread).
// Answers the method's result (an invalid QVariant for void); `out`, when given, receives the
// values of the var/out parameters in order. Exceptions of the method pass through.
QVariant invokeMethod(QObject *object, const QString &name, const QVariantList &args,
                      QVariantList *out = nullptr);

// The names of the callable methods of a class, as declared.
QStringList invokableMethodNames(const QMetaObject *meta);

} // namespace folioman::com
