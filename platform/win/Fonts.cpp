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

// Print faces: TrueType outlines first. Text drawn into a PDF with the CFF-outline CJK faces
// loses its characters for search and copy (digits and hyphens vanish, 目 reads as the radical
// ⽬), so printed pages prefer the TrueType Ming and Kai faces and fall back to the
// screen table. 黑体 keeps the screen face: the Hei packages' rules would make them the
// fallback of every family on the machine.
const QStringList &printCandidatesFor(const QString &family)
{
    static const QStringList ming{QStringLiteral("AR PL UMing CN")};
    static const QStringList kai{QStringLiteral("AR PL UKai CN")};
    static const QStringList none;
    static const QHash<QString, const QStringList *> table{
        {QStringLiteral("宋体"), &ming},        {QStringLiteral("simsun"), &ming},
        {QStringLiteral("新宋体"), &ming},      {QStringLiteral("nsimsun"), &ming},
        {QStringLiteral("仿宋"), &ming},        {QStringLiteral("仿宋_gb2312"), &ming},
        {QStringLiteral("fangsong"), &ming},    {QStringLiteral("隶书"), &ming},
        {QStringLiteral("楷体"), &kai},         {QStringLiteral("楷体_gb2312"), &kai},
        {QStringLiteral("kaiti"), &kai},
    };
    return *table.value(family.toLower(), &none);
}

} // namespace

QString substituteFamily(const QString &family, FontUse use)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive))
        return family;
    if (use == FontUse::Print)
        for (const QString &candidate : printCandidatesFor(family))
            if (installed.contains(candidate, Qt::CaseInsensitive))
                return candidate;
    for (const QString &candidate : candidatesFor(family))
        if (installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    return family;
}

QStringList fontFamilies(const QString &family, FontUse use)
{
    // Characters the face lacks (Chinese in a Latin face) come from a face named here, not
    // from whatever the system's font configuration prefers, so text looks the same on every
    // machine whatever other Chinese fonts are installed.
    static const QStringList screenFallback{QStringLiteral("Noto Sans CJK SC")};
    static const QStringList printFallback{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC")};
    QStringList families{substituteFamily(family, use)};
    const QStringList installed = QFontDatabase::families();
    for (const QString &f : use == FontUse::Print ? printFallback : screenFallback)
        if (!families.contains(f, Qt::CaseInsensitive) && installed.contains(f, Qt::CaseInsensitive))
            families.append(f);
    return families;
}

QFont pixelFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies(fontFamilies(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont pointFont(const QString &family, int points, bool bold)
{
    QFont font;
    font.setFamilies(fontFamilies(family));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

} // namespace folioman::win
