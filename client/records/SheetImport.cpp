#include "SheetImport.h"


#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "Error.h"
#include "SqlText.h"
#include "Workbook.h"
#include "cDM.h"
#include "fmGetSheet.h"
#include "fmShowTop.h"

#include <QCoreApplication>
#include <QHash>
#include <QProgressBar>

namespace folioman::client {

using folioman::data::TClientDataSet;
using folioman::data::TField;

QStringList ImportableSheets(const QStringList &names)
{
    QStringList kept;
    for (const QString &n : names)
        if (!n.contains(QLatin1String("FilterDatabase")))
            kept << n;
    return kept;
}

QString ChooseImportFile(QWidget *owner)
{
    return folioman::win::GetOpenFileName(owner, QStringLiteral("批量导入"), {},
                                          QStringLiteral("EXCELl数据文件(*.xls *.xlsx);;2007EXCELL(*.xlsx);;2003EXCELL(*.xls)"));
}

bool ShowImportOutcome(QWidget *owner, const SheetImportResult &result)
{
    switch (result.outcome) {
    case SheetImportResult::Stored:
        folioman::kit::ShowTips(QString::number(result.rows) + QStringLiteral("行导入成功!"), 700);
        return true;
    case SheetImportResult::Cancelled:
        folioman::kit::ShowTips(QStringLiteral("导入已取消，没有导入任何记录"), 1500);
        return false;
    default:
        ShowImportProblem(owner, result);
        return false;
    }
}

ImportProgress ProgressOnBar(QProgressBar *bar, const bool &cancelled)
{
    return [bar, &cancelled](int done, int total) {
        // Looked at every 100 records: often enough to stop at once, seldom enough to cost
        // nothing.
        if (done % 100 == 0 || done == total) {
            bar->setMaximum(std::max(total, 1));
            bar->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        }
        return !cancelled;
    };
}

void ShowImportProblem(QWidget *owner, const SheetImportResult &result)
{
    if (result.outcome == SheetImportResult::Refused || result.outcome == SheetImportResult::Failed)
        folioman::win::ShowMessageBox(owner, QMessageBox::Warning, QStringLiteral("批量导入"), result.message);
}

SheetImportResult ImportWorksheetFile(const QString &path, TClientDataSet &data, const SheetImportPlan &plan,
                                      const ImportProgress &progress)
{
    SheetImportResult result;
    auto refuse = [&](const QString &text) {
        result.outcome = SheetImportResult::Refused;
        result.message = text;
        return result;
    };

    folioman::data::SheetRows rows;
    try {
        auto book = folioman::data::Workbook::open(path);
        const QStringList all = book->sheetNames();
        const QStringList names = ImportableSheets(all);
        if (names.isEmpty())
            return refuse(QStringLiteral("工作簿中没有可以导入的工作表"));
        int chosen = 0;
        if (names.size() > 1 && !folioman::kit::ChooseWorksheet(names, chosen))
            return result; // NothingChosen
        rows = book->readSheet(int(all.indexOf(names.at(chosen))));
    } catch (const folioman::Error &e) {
        return refuse(e.text());
    }

    // The header is the first row that holds a value; the records are the rows below it that
    // hold one.
    qsizetype head = 0;
    auto blank = [](const QVariantList &r) {
        for (const QVariant &v : r)
            if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                return false;
        return true;
    };
    while (head < rows.size() && blank(rows.at(head)))
        ++head;
    QList<const QVariantList *> records;
    for (qsizetype r = head + 1; r < rows.size(); ++r)
        if (!blank(rows.at(r)))
            records << &rows.at(r);

    cDM->QueryData(QStringLiteral("SELECT * FROM ") + folioman::kit::SqlIdentifier(plan.table) + QStringLiteral(" Limit 0 "), data);

    // The column map: for each sheet column with a name that is a caption of the level, the
    // caption's field. Matching is exact.
    QList<QPair<int, TField *>> map;
    if (head < rows.size()) {
        const QVariantList &header = rows.at(head);
        for (int c = 0; c < header.size(); ++c) {
            const QString name = header.at(c).toString();
            if (name.isEmpty())
                continue;
            for (const auto &[caption, field] : plan.captions)
                if (caption == name) {
                    if (TField *f = data.findField(field))
                        map.append({c, f});
                    break;
                }
        }
    }
    QList<QPair<TField *, QVariant>> fixed;
    for (const auto &[name, value] : plan.fixedValues)
        if (TField *f = data.findField(name))
            fixed.append({f, value});

    data.disableControls();
    const int total = int(records.size());
    try {
        for (int i = 0; i < total; ++i) {
            if (progress && !progress(i, total)) {
                data.cancelUpdates();
                data.enableControls();
                result.outcome = SheetImportResult::Cancelled;
                return result;
            }
            const QVariantList &cells = *records.at(i);
            data.append();
            for (const auto &[column, field] : map) {
                const QVariant v = cells.value(column);
                if (!v.isValid())
                    continue;
                try {
                    field->setValue(v);
                } catch (const folioman::Error &e) {
                    if (!plan.skipBadCells) {
                        data.cancel();
                        data.cancelUpdates();
                        data.enableControls();
                        return refuse(QStringLiteral("第%1行“%2”：%3").arg(i + 2 + int(head)).arg(rows.at(head).at(column).toString(), e.text()));
                    }
                    ++result.skippedCells;
                }
            }
            for (const auto &[field, value] : fixed)
                field->setValue(value);
            data.post();
        }
        if (progress)
            progress(total, total);
    } catch (...) {
        data.cancelUpdates();
        data.enableControls();
        throw;
    }
    data.enableControls();

    result.rows = total;
    if (total == 0) {
        result.outcome = SheetImportResult::Stored;
        return result;
    }
    const QString table = folioman::kit::SqlIdentifier(plan.table);
    qint64 lastBefore = 0;
    if (!plan.readBackScope.isEmpty()) {
        folioman::data::DataPacket last;
        cDM->QueryData(QStringLiteral("SELECT IFNULL(MAX(row_id),0) FROM ") + table, last);
        lastBefore = last.rows.value(0).value(0).toLongLong();
    }
    try {
        result.failedRows = cDM->ApplyDelta(plan.table, data.delta(), QStringLiteral("row_id"));
    } catch (...) {
        data.cancelUpdates();
        throw;
    }
    if (result.failedRows > 0) {
        data.cancelUpdates();
        result.outcome = SheetImportResult::Failed;
        result.message = QStringLiteral("导入失败：%1行中有%2行无法保存，没有导入任何记录。").arg(total).arg(result.failedRows);
        return result;
    }
    data.mergeChangeLog();
    if (!plan.readBackScope.isEmpty())
        cDM->QueryData(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE row_id>") + QString::number(lastBefore)
                           + QStringLiteral(" AND ") + plan.readBackScope + QStringLiteral(" ORDER BY row_id LIMIT ")
                           + QString::number(total),
                       data);
    result.outcome = SheetImportResult::Stored;
    return result;
}

} // namespace folioman::client
