#pragma once
// Version numbers of the update manifests: decimal numbers such as 1.503, written with "." in
// every locale. Two versions are compared in thousandths, so 1.5 and 1.500 are the same.
#include <QString>

#include <optional>

namespace folioman::updater {

// The number in text (blanks around it allowed), or nothing when it is not a plain decimal
// number with "." as separator, lies outside 0 to 100000 or has more than three decimals.
std::optional<double> parseVersion(const QString &text);

// The version in thousandths (1.503 -> 1503).
qint64 versionThousandths(double version);

// True when candidate is a later version than installed.
bool isNewerVersion(double candidate, double installed);

// The version as manifests write it ("1.5", "2.013"), never with a locale's separator.
QString versionText(double version);

} // namespace folioman::updater
