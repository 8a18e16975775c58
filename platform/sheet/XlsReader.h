#pragma once
// The .xls (BIFF) reader on freexl, which checks the compound file and its records itself; the
// limits are checked on the file size and the sheet's dimensions before any cell is read.
#include "Workbook.h"

namespace folioman::data {

class XlsWorkbook : public Workbook
{
public:
    XlsWorkbook(const QString &path, const SheetLimits &limits);
    ~XlsWorkbook() override;

    QStringList sheetNames() const override { return m_names; }
    SheetRows readSheet(int index) override;

private:
    [[noreturn]] void damaged() const;

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_names;
};

} // namespace folioman::data
