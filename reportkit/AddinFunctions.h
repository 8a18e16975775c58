#pragma once
// The driver's own functions of the report expression language: words and substrings,
// padding, number and date conversions, date arithmetic, amounts in Chinese capital numerals
// and half-width / full-width conversion. Registered into the engine's FunctionRegistry while
// the driver library is loaded, listed by the designer under their categories.
#include "Expression.h"

#include <memory>

namespace folioman::reportkit {

class AddinFunctionLibrary : public report::FunctionLibrary
{
public:
    AddinFunctionLibrary();
    QList<report::FunctionInfo> catalogue() const override { return m_catalogue; }
    bool call(const QString &name, const report::Arguments &args, QVariant &result) override;

    // The position of a name in the name list (any letter case), -1 when it is not ours.
    int functionNumber(const QString &name) const;

private:
    QStringList m_names;
    QList<report::FunctionInfo> m_catalogue;
};

// Adds the library to FunctionRegistry::global() once; later calls do nothing.
void registerAddinFunctions();

// The conversions behind the functions, for the page-settings and preview code and the tests.
QString currToBigNum(double amount);
QString strToGBText(const QString &text);
QString gbTextToStr(const QString &text);

// Texts longer than this are refused by Replicate and the pad functions: a template cannot make
// a report eat the memory with one absurd count.
inline constexpr qint64 kMaxBuiltText = 1 << 20;

} // namespace folioman::reportkit
