#pragma once
// The .xlsx reader: the parts of the zip package read with QuaZip, each checked against the
// unpacked-size limit before and while it is read, and parsed with QXmlStreamReader.
#include "Workbook.h"

#include <QHash>
#include <QVector>

#include <memory>

class QuaZip;

namespace folioman::data {

// How a cell style shows numbers: as a plain number, a date, a time or both.
struct NumberStyle
{
    bool date = false;
    bool time = false;
};

// Whether the number format id (with its format code for custom formats) shows a date or time.
NumberStyle ClassifyNumberFormat(int id, const QString &code);

class XlsxWorkbook : public Workbook
{
public:
    XlsxWorkbook(const QString &path, const SheetLimits &limits);
    ~XlsxWorkbook() override;

    QStringList sheetNames() const override { return m_names; }
    SheetRows readSheet(int index) override;

private:
    QByteArray part(const QString &name, bool required);
    void readWorkbook();
    void readSharedStrings();
    void readStyles();
    [[noreturn]] void damaged() const;

    QString m_path;
    std::unique_ptr<QuaZip> m_zip;
    QStringList m_names;
    QStringList m_sheetParts;
    QStringList m_shared;
    QVector<NumberStyle> m_styles; // by cell style index
    bool m_1904 = false;
};

} // namespace folioman::data
