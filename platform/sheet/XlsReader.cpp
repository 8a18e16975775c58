#include "XlsReader.h"

#include "Error.h"

#include <freexl.h>

#include <QDateTime>
#include <QFile>

namespace folioman::data {

XlsWorkbook::XlsWorkbook(const QString &path, const SheetLimits &limits) : Workbook(limits), m_path(path)
{
    if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        damaged();
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        damaged();
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            damaged();
        m_names << QString::fromUtf8(name);
    }
}

XlsWorkbook::~XlsWorkbook()
{
    if (m_handle)
        freexl_close(m_handle);
}

void XlsWorkbook::damaged() const
{
    throw folioman::Error(DamagedSheetText(m_path));
}

SheetRows XlsWorkbook::readSheet(int index)
{
    if (index < 0 || index >= m_names.size())
        throw folioman::Error(QStringLiteral("工作簿%1中没有第%2个工作表").arg(m_path).arg(index + 1));
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        damaged();
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK)
        damaged();
    if (rowCount > unsigned(m_limits.maxRows) || columnCount > m_limits.maxColumns
        || qint64(rowCount) * columnCount > m_limits.maxCells)
        throw folioman::Error(OversizedSheetText(m_path));
    SheetRows rows;
    rows.reserve(int(rowCount));
    int lastRow = -1;
    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList row;
        int last = -1;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK)
                damaged();
            QVariant v;
            switch (cell.type) {
            case FREEXL_CELL_INT: v = double(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: v = cell.value.double_value; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: v = QString::fromUtf8(cell.value.text_value); break;
            case FREEXL_CELL_DATE: v = QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate); break;
            case FREEXL_CELL_DATETIME: {
                const QDateTime dt = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                           QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                v = dt.isValid() && dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
                break;
            }
            case FREEXL_CELL_TIME: v = QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("HH:mm:ss")); break;
            default: break;
            }
            row << v;
            if (v.isValid())
                last = c;
        }
        row.resize(last + 1);
        if (last >= 0)
            lastRow = int(r);
        rows << row;
    }
    rows.resize(lastRow + 1);
    return rows;
}

} // namespace folioman::data
