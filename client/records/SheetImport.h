#pragma once
// The spreadsheet import (导入, 批量导入) of the record lists: the rows of one worksheet become new
// records of the list's table, each sheet column whose header equals a grid caption of the level
// filling that caption's field. Every list calls ImportWorksheetFile with what it adds to each
// row; the list then does its own follow-up.
//
// The import is all or nothing: the records are sent in one delta that the server applies in one
// transaction, and when any of them fails none is stored and the dataset is emptied again.
#include "ArchiveNo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QProgressBar;
class QWidget;

namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

struct SheetImportPlan
{
    QString table;
    CaptionList captions; // grid caption -> field name, as the list's CaptionMap holds them
    // Values every imported record gets besides the sheet's (archiving, permits, pid, combine,
    // EntityStatus), by field name; a name the table lacks is passed over.
    QList<QPair<QString, QVariant>> fixedValues;
    // The volume-level lists pass over a cell its field cannot take; the other lists stop the
    // import at it, before anything is sent.
    bool skipBadCells = true;
    // When not empty, the stored records are read back with their row_ids: the rows the table
    // gained from the import on, within this condition (the caller's view of the table), so that
    // they can be opened and edited at once.
    QString readBackScope;
};

struct SheetImportResult
{
    enum Outcome {
        NothingChosen, // the sheet chooser was closed
        Refused,       // damaged, oversized or empty workbook, or a cell error: message says why
        Cancelled,     // stopped between records; nothing was sent
        Failed,        // the server refused failedRows of the records; none was stored
        Stored
    };
    Outcome outcome = NothingChosen;
    int rows = 0;         // records sent (stored when Stored)
    int failedRows = 0;   // the server's count of records it could not store
    int skippedCells = 0; // cells passed over under skipBadCells
    QString message;      // the text to show for Refused and Failed
};

// Called after every record with (records done, records in all); answering false stops the
// import before the next record.
using ImportProgress = std::function<bool(int done, int total)>;

// The worksheet names that can be imported: the workbook's, without the hidden filter ranges.
QStringList ImportableSheets(const QStringList &names);

// Reads path (the sheet chosen with ChooseWorksheet when there are several), loads the empty
// structure of plan.table into data, appends one record per sheet row that holds a value and
// sends them with ApplyDelta. Errors of the server connection propagate; everything else is in
// the result. On success data holds the stored records with their change log merged (read back
// from the server under readBackScope).
SheetImportResult ImportWorksheetFile(const QString &path, data::TClientDataSet &data, const SheetImportPlan &plan,
                                      const ImportProgress &progress = {});

// The file dialog of the lists' 导入 button; an empty answer when it was cancelled.
QString ChooseImportFile(QWidget *owner);

// Shows a Refused or Failed result in a message box; nothing for the other outcomes.
void ShowImportProblem(QWidget *owner, const SheetImportResult &result);

// What the lists show after an import: the count stored, the cancellation, or the problem.
// Answers whether records were stored.
bool ShowImportOutcome(QWidget *owner, const SheetImportResult &result);

// The lists' progress: bar follows every 100 records (and the last), events are let through
// so that a click on 取消 can set cancelled, and the import stops once it is set.
ImportProgress ProgressOnBar(QProgressBar *bar, const bool &cancelled);

} // namespace folioman::client
