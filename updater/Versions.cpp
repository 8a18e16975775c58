#include "Versions.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace folioman::updater {

std::optional<double> parseVersion(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,3})?$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || v < 0 || v > 100000)
        return std::nullopt;
    return v;
}

qint64 versionThousandths(double version)
{
    return qint64(std::llround(version * 1000.0));
}

bool isNewerVersion(double candidate, double installed)
{
    return versionThousandths(candidate) > versionThousandths(installed);
}

QString versionText(double version)
{
    return QLocale::c().toString(version, 'g', 15);
}

} // namespace folioman::updater
