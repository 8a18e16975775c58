#pragma once
// Print preview of a grid: the grid's visible columns and all its rows as a table, with a page
// header whose centre text is the grid's Hint ("%[Today]" and "%[oper]" substituted).
#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;
class TDBGridEh;

namespace folioman::grid {

struct GridPrintJob
{
    QString headerCentre;          // after substitution
    const QTextDocument *document; // the table
    // Paints header and table page by page onto a printer (what the preview shows).
    std::function<void(QPrinter *)> paint;
};

// The header text after substitution: "%[Today]" -> today as yyyy-MM-dd, "%[oper]" -> "".
QString substituteHeader(const QString &text);

// Shows the preview dialog (QPrintPreviewDialog) for the grid, or hands the job to the
// preview hook when one is set.
void showPrintPreview(TDBGridEh *grid);

namespace testing {
// While set, showPrintPreview calls the hook instead of opening the modal preview.
void setPreviewHook(std::function<void(const GridPrintJob &)> hook);
} // namespace testing

} // namespace folioman::grid
