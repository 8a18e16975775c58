#pragma once
// A spreadsheet file opened for reading: its worksheet names in workbook order and the cells of
// one sheet at a time. The reader is chosen by the file's extension (".xlsx" without regard to
// case, anything else is read as a BIFF .xls). Cells arrive typed:
//
//   empty cell, error value     invalid QVariant
//   text                        QString (shared, inline and formula strings alike)
//   number                      double
//   boolean                     bool (.xls: the number 1 or 0, as freexl gives it)
//   date / date-time / time     QDate / QDateTime / QTime (from the cell's number format)
//
// A formula cell gives its cached value. Files are outside input: a damaged file, or one whose
// size, rows, columns or cells pass the limits, is refused with folioman::Error and a text the
// user can act on; nothing is half read.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace folioman::data {

struct SheetLimits
{
    qint64 maxFileBytes = 64ll << 20;   // the file on disk
    qint64 maxPartBytes = 256ll << 20;  // one unpacked part of an .xlsx
    int maxRows = 1048576;
    int maxColumns = 16384;
    qint64 maxCells = 5000000;   // the cells of one sheet, counting the empty ones before a value
};

using SheetRows = QList<QVariantList>;

class Workbook
{
public:
    virtual ~Workbook();

    // Opens path; throws folioman::Error for a missing, damaged or oversized file.
    static std::unique_ptr<Workbook> open(const QString &path, const SheetLimits &limits = {});

    virtual QStringList sheetNames() const = 0;
    // The rows of sheet index from the first row to the last that holds a value; each row as
    // long as its last value. Throws folioman::Error as open does.
    virtual SheetRows readSheet(int index) = 0;

protected:
    explicit Workbook(const SheetLimits &limits) : m_limits(limits) {}
    const SheetLimits m_limits;
};

// The texts of the refusals, so that every reader says the same.
QString DamagedSheetText(const QString &path);
QString OversizedSheetText(const QString &path);

// An Excel serial day number as a date, date-time or time. The 1900 system counts the
// non-existent 1900-02-29 as day 60; the 1904 system starts at 1904-01-01.
QVariant SerialToDateValue(double serial, bool date, bool time, bool system1904);

} // namespace folioman::data
