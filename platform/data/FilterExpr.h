#pragma once
// The small filter language of TClientDataSet (see ClientDataSet.h for its form).
#include "DataPacket.h"

#include <functional>
#include <memory>
#include <vector>

namespace folioman::data {

class FilterExpr
{
public:
    // Throws folioman::Error naming the position of the first fault.
    static std::shared_ptr<FilterExpr> parse(const QString &text, const QList<FieldDef> &fields);
    // Reads only the fields it names, through `valueOf` (field index -> value).
    bool matches(const std::function<QVariant(int)> &valueOf, bool caseInsensitive) const;

    enum class Op { And, Or, Not, Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, NotNull };
    Op op = Op::And;
    int field = -1;
    QVariant literal;
    std::vector<std::unique_ptr<FilterExpr>> children;
};

bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive);

} // namespace folioman::data
