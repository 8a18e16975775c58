#pragma once
// The driver's preview form: a borderless widget embedded in the client's report frame, holding
// the report, its master dataset and the engine's preview. Each form keeps its own parent and
// progress procedure, so two previews alive at once never take each other's messages.
#include "ReportKit.h"

#include "ClientDataSet.h"
#include "ReportEngine.h"

#include <QPointer>
#include <QWidget>

class QBuffer;

namespace folioman::report { class ReportPreview; }

namespace folioman::reportkit {

class TfmV : public QWidget
{
    Q_OBJECT
public:
    explicit TfmV(QWidget *parent = nullptr);
    ~TfmV() override;

    report::ReportPreview *frPreview1;
    report::ReportEngine frReport1;
    data::TClientDataSet dbMasterData;
    bool OverlayPrint = false;
    int MaxProgress = 0;
    ReportProgressProc ProgressProc = nullptr;

    // Data packet, template, the driver's own variables and the caller's lines. keepIndex keeps
    // the dataset's current index and skips "排序字段".
    void load(QBuffer *templ, QBuffer *data, const QStringList *variables, bool keepIndex);
    // Prepares the report and shows the pages in the preview.
    void prepare();

protected:
    bool event(QEvent *event) override;

private:
    void progress(int count, report::ReportEngine::Pass pass);
};

// The driver's overlay rule for one view: with overlay printing, tag 99 is not printed and tag
// 98 prints without frame lines (the form is pre-printed).
void applyOverlay(report::View &view);

// The field list of "排序字段" without one pair of enclosing single, then double quotes.
QString sortFieldList(const QString &value);

} // namespace folioman::reportkit
