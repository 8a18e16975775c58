#pragma once
// Output of prepared pages: PDF, CSV (";" between the texts of a line), plain text, and the
// printer. Files are written whole or not at all; errors throw folioman::Error.
#include "ReportEngine.h"

class QPrinter;
class QWidget;

namespace folioman::report {

QByteArray toCsv(const QList<PreparedPage> &pages, QChar delimiter = QLatin1Char(';'));
QByteArray toText(const QList<PreparedPage> &pages);

void exportPdf(const QList<PreparedPage> &pages, const QString &fileName, const QString &title = {});
void exportCsv(const QList<PreparedPage> &pages, const QString &fileName, QChar delimiter = QLatin1Char(';'));
void exportText(const QList<PreparedPage> &pages, const QString &fileName);

// Prints pages first..last (1-based, inclusive; 0 = to the end) on a printer already set up.
void printPages(const QList<PreparedPage> &pages, QPrinter &printer, int first = 1, int last = 0);

// The print dialog (printer, copies starting at `copies`, collate, page range), then the
// pages. False when nothing was printed: no pages, or the dialog was cancelled. The printer
// given is used as it is when no printer is installed (a PDF printer in tests).
bool printWithDialog(QWidget *owner, const QList<PreparedPage> &pages, QPrinter &printer, int copies = 1);

} // namespace folioman::report
