#include "Workbook.h"

#include "Error.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

namespace folioman::data {

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString &path, const SheetLimits &limits)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw folioman::Error(QStringLiteral("找不到文件%1").arg(path));
    if (info.size() > limits.maxFileBytes)
        throw folioman::Error(OversizedSheetText(path));
    if (info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsxWorkbook>(path, limits);
    return std::make_unique<XlsWorkbook>(path, limits);
}

QString DamagedSheetText(const QString &path)
{
    return QStringLiteral("无法读取%1：文件已损坏或不是Excel工作簿").arg(QFileInfo(path).fileName());
}

QString OversizedSheetText(const QString &path)
{
    return QStringLiteral("无法读取%1：工作表太大，请拆分后再导入").arg(QFileInfo(path).fileName());
}

QVariant SerialToDateValue(double serial, bool date, bool time, bool system1904)
{
    // Beyond 9999-12-31 or before the epoch the number is not a date: it stays a number.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return serial;
    double whole = std::floor(serial);
    qint64 ms = std::llround((serial - whole) * 86400000.0);
    if (ms >= 86400000) {
        whole += 1;
        ms -= 86400000;
    }
    QDate day;
    const qint64 days = qint64(whole);
    if (system1904)
        day = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        day = QDate(1899, 12, 30).addDays(days);
    else if (days == 60)
        day = QDate(1900, 2, 28); // the day the 1900 system invented
    else
        day = QDate(1899, 12, 31).addDays(days);
    const QTime clock = QTime(0, 0).addMSecs(int(ms));
    if (date && time)
        return QDateTime(day, clock);
    if (time)
        return clock;
    return day;
}

} // namespace folioman::data
