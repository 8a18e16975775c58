#include "fmV.h"

#include "AddinFunctions.h"
#include "Error.h"
#include "Messages.h"
#include "PacketCodec.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"

#include <QBuffer>
#include <QVBoxLayout>

namespace folioman::reportkit {

namespace {

const QString kOverlay = QStringLiteral("不打印表线");
const QString kSortFields = QStringLiteral("排序字段");

QString unquoted(QString text, QChar quote)
{
    if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote)) {
        text = text.mid(1, text.size() - 2);
        text.replace(QString(2, quote), QString(quote));
    }
    return text;
}

} // namespace

QString sortFieldList(const QString &value)
{
    return unquoted(unquoted(value.trimmed(), QLatin1Char('\'')), QLatin1Char('"')).trimmed();
}

void applyOverlay(report::View &view)
{
    if (view.tag == QLatin1String("99"))
        view.visible = false;
    else if (view.tag == QLatin1String("98"))
        view.frame.lines = 0;
}

TfmV::TfmV(QWidget *parent) : QWidget(parent), frPreview1(new report::ReportPreview(this))
{
    setObjectName(QLatin1String(kPreviewFormName));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0)); // cream
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    layout->addWidget(frPreview1);
    dbMasterData.setObjectName(QStringLiteral("dbMasterData"));
    frReport1.setDataSet(&dbMasterData);
    frReport1.beforePrint = [this](report::View &view) {
        if (OverlayPrint)
            applyOverlay(view);
    };
    frReport1.onProgress = [this](int count, report::ReportEngine::Pass pass) { progress(count, pass); };
}

TfmV::~TfmV() = default;

void TfmV::load(QBuffer *templ, QBuffer *data, const QStringList *variables, bool keepIndex)
{
    registerAddinFunctions();
    if (!templ || !data)
        throw Error(QStringLiteral("没有模板或数据"));
    if (!keepIndex)
        dbMasterData.setIndexName(QString());
    data->seek(0);
    dbMasterData.setData(data::packetFromBytes(data->data()));
    data->seek(0);
    templ->seek(0);
    report::Report r = report::fromXml(templ->data());
    templ->seek(templ->size());
    if (r.hasVariable(kOverlay))
        OverlayPrint = r.variable(kOverlay).trimmed() == QStringLiteral("是");
    if (!keepIndex && r.hasVariable(kSortFields)) {
        const QString fields = sortFieldList(r.variable(kSortFields));
        if (!fields.isEmpty()) {
            dbMasterData.addIndex(QStringLiteral("px"), fields, fields);
            dbMasterData.setIndexName(QStringLiteral("px"));
        }
    }
    if (variables)
        r.putVariableLines(*variables);
    frReport1.setReport(std::move(r));
}

void TfmV::prepare()
{
    MaxProgress = 0; // each preparation measures its own first pass
    frReport1.prepare();
    frPreview1->title = frReport1.report().name;
    frPreview1->defaultCopies = frReport1.report().copies;
    frPreview1->setPages(frReport1.pages());
}

void TfmV::progress(int count, report::ReportEngine::Pass pass)
{
    switch (pass) {
    case report::ReportEngine::Pass::Single:
        if (ProgressProc)
            ProgressProc(count);
        break;
    case report::ReportEngine::Pass::First:
        MaxProgress = std::max(MaxProgress, count);
        break;
    case report::ReportEngine::Pass::Final:
        if (MaxProgress > 0 && ProgressProc)
            ProgressProc(int(qint64(count) * 100 / MaxProgress));
        break;
    }
}

bool TfmV::event(QEvent *event)
{
    if (event->type() == QEvent::Type(win::WM_KILLFRP)) {
        // The frame that holds this form closes it; the form only passes the request on.
        if (parentWidget())
            win::PostMessage(parentWidget(), win::WM_KILLFRP);
        return true;
    }
    return QWidget::event(event);
}

} // namespace folioman::reportkit
