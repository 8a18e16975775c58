#include "Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace folioman::win {

namespace {

const QStringList &candidatesFor(const QString &family)
{
    static const QStringList serifCjk{QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Noto Sans CJK SC")};
    // Brush and imitation-Song faces: the closest installed shapes first.
    static const QStringList kaiCjk{QStringLiteral("AR PL UKai CN"),
                                    QStringLiteral("Noto Serif CJK SC"),
                                    QStringLiteral("Noto Sans CJK SC")};
    static const QStringList fangCjk{QStringLiteral("AR PL UMing CN"),
                                     QStringLiteral("Noto Serif CJK SC"),
                                     QStringLiteral("Noto Sans CJK SC")};
    static const QStringList sansCjk{QStringLiteral("Noto Sans CJK SC")};
    static const QStringList latinSans{QStringLiteral("DejaVu Sans"),
                                       QStringLiteral("Noto Sans CJK SC")};
    static const QStringList mono{QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Noto Sans Mono CJK SC")};
    static const QHash<QString, const QStringList *> table{
        {QStringLiteral("宋体"), &sansCjk},          {QStringLiteral("simsun"), &sansCjk},
        {QStringLiteral("新宋体"), &sansCjk},        {QStringLiteral("nsimsun"), &sansCjk},
        {QStringLiteral("黑体"), &sansCjk},          {QStringLiteral("simhei"), &sansCjk},
        {QStringLiteral("微软雅黑"), &sansCjk},      {QStringLiteral("microsoft yahei"), &sansCjk},
        {QStringLiteral("楷体"), &kaiCjk},           {QStringLiteral("楷体_gb2312"), &kaiCjk},
        {QStringLiteral("kaiti"), &kaiCjk},          {QStringLiteral("仿宋"), &fangCjk},
        {QStringLiteral("仿宋_gb2312"), &fangCjk},   {QStringLiteral("fangsong"), &fangCjk},
        {QStringLiteral("隶书"), &serifCjk},         {QStringLiteral("幼圆"), &sansCjk},
        {QStringLiteral("tahoma"), &latinSans},      {QStringLiteral("verdana"), &latinSans},
        {QStringLiteral("arial"), &latinSans},       {QStringLiteral("ms sans serif"), &latinSans},
        {QStringLiteral("ms shell dlg"), &latinSans}, {QStringLiteral("ms shell dlg 2"), &latinSans},
        {QStringLiteral("segoe ui"), &latinSans},    {QStringLiteral("courier new"), &mono},
    };
    return *table.value(family.toLower(), &sansCjk);
}

} // namespace

QString substituteFamily(const QString &family)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive))
        return family;
    for (const QString &candidate : candidatesFor(family))
        if (installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    return family;
}

QFont pixelFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font(substituteFamily(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont pointFont(const QString &family, int points, bool bold)
{
    QFont font(substituteFamily(family));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

} // namespace folioman::win
