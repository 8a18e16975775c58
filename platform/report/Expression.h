#pragma once
// The report expression language: Pascal-like texts that compute the values of memos,
// variables and group conditions.
//
//   'text' (a quote doubled inside)   12  3.5   + - * /   div mod   = <> < > <= >=
//   and or not   ( )   IF(cond, a, b)   [name]   name   Func(args)
//
// A name is a variable of the report's dictionary (its value is itself an expression), a field
// of the master dataset or one of the engine's own values (PAGE#, TOTALPAGES, LINE#, DATE,
// TIME); the Context decides. Functions come from the FunctionRegistry, which a library can
// extend with its own FunctionLibrary; unknown names raise folioman::Error.
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace folioman::report {

class Context
{
public:
    virtual ~Context() = default;
    // The value of a name; false when the name is unknown.
    virtual bool resolve(const QString &name, QVariant &value) = 0;
    // SUM, COUNT, AVG, MIN, MAX over the records of the band being printed: the expression
    // is evaluated once per record. False when no aggregate range is open.
    virtual bool aggregate(const QString &function, const QString &expression, QVariant &value);
};

// Evaluates an expression; throws folioman::Error on a syntax error, an unknown name or
// function, or a value that does not convert.
QVariant evaluate(const QString &expression, Context &context);

// The text of a memo with each [expression] part replaced by its value, formatted with the
// display format when one is given. Brackets nest; a quoted text may hold brackets.
QString expandText(const QString &memo, Context &context, const QString &displayFormat = {});

// Display conversions shared by memos and functions.
QString valueToText(const QVariant &value);
double valueToNumber(const QVariant &value); // throws folioman::Error when it does not convert
bool valueToBool(const QVariant &value);
// Number formats in the usual picture form ("#,##0.00", "0.0"), date formats with yyyy mm dd
// hh nn ss; a format that does not fit the value leaves the plain text.
QString formatValue(const QVariant &value, const QString &format);

struct Node; // a parsed expression

// What a function gets: the argument texts as written, evaluated on request, so that a
// function decides which arguments it evaluates (IF evaluates one branch only).
class Arguments
{
public:
    Arguments(const QList<QString> *texts, const QList<std::shared_ptr<const Node>> *nodes,
              Context &context)
        : m_texts(texts), m_nodes(nodes), m_context(context) {}
    int count() const { return int(m_nodes->size()); }
    QString text(int i) const { return i < count() ? m_texts->at(i) : QString(); }
    QVariant value(int i) const;   // an absent argument is the empty text
    QString string(int i) const { return valueToText(value(i)); }
    double number(int i) const { return valueToNumber(value(i)); }
    int integer(int i) const;      // throws when the value is not a whole number
    Context &context() const { return m_context; }

private:
    const QList<QString> *m_texts;
    const QList<std::shared_ptr<const Node>> *m_nodes;
    Context &m_context;
};

struct FunctionInfo
{
    QString name;        // as the designer inserts it
    QString category;    // "字符串", "数学", "日期/时间", "其它" ...
    QString description; // "Signature(<A>,<B>)|help text"
};

class FunctionLibrary
{
public:
    virtual ~FunctionLibrary() = default;
    virtual QList<FunctionInfo> catalogue() const = 0;
    // Runs the function when the library knows the name (compared without letter case);
    // false leaves the name to the next library.
    virtual bool call(const QString &name, const Arguments &args, QVariant &result) = 0;
};

class FunctionRegistry
{
public:
    static FunctionRegistry &global(); // holds the engine's own functions first
    void add(std::shared_ptr<FunctionLibrary> library);
    void remove(const FunctionLibrary *library);
    bool call(const QString &name, const Arguments &args, QVariant &result) const;
    QList<FunctionInfo> catalogue() const; // every library's entries, in registration order

private:
    QList<std::shared_ptr<FunctionLibrary>> m_libraries;
};

} // namespace folioman::report
