// The exports of the report driver library. Every export catches what its work throws: an
// exception must not cross into the client, which shows the text it gets back.
#include "ReportKit.h"

#include "AddinFunctions.h"
#include "Dialogs.h"
#include "Error.h"
#include "PacketCodec.h"
#include "PageSettingsDialog.h"
#include "ReportDesigner.h"
#include "ReportExport.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "fmV.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

using namespace folioman;
using namespace folioman::reportkit;

namespace {

// Runs work; a failure becomes the text in *error and the answer `fallback`.
template <typename R, typename F>
R guarded(QString *error, R fallback, F &&work)
{
    if (error)
        error->clear();
    try {
        return work();
    } catch (const Error &e) {
        if (error)
            *error = e.text();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("报表驱动发生未知错误");
    }
    return fallback;
}

TfmV *previewForm(QWidget *form) { return qobject_cast<TfmV *>(form); }

// The form in *form, or a new one owned by parent.
TfmV *formFor(QWidget *parent, QWidget **form)
{
    TfmV *v = form ? previewForm(*form) : nullptr;
    if (!v) {
        v = new TfmV(parent);
        if (form)
            *form = v;
    }
    return v;
}

// Without a parent the report shows in a modal preview of the engine's own.
void modalPreview(TfmV *v)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(v->frReport1.report().name);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    v->setParent(&dialog);
    layout->addWidget(v);
    dialog.resize(900, 700);
    v->prepare();
    win::ExecDialog(dialog);
}

QWidget *view(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form, const QRect *bounds,
              ReportProgressProc progress, const QStringList *variables, bool keepIndex, QString *error)
{
    TfmV *created = nullptr;
    QWidget *answer = guarded<QWidget *>(error, nullptr, [&]() -> QWidget * {
        const bool existed = form && previewForm(*form);
        TfmV *v = formFor(parent, form);
        if (!existed)
            created = v;
        v->ProgressProc = progress;
        v->load(templ, data, variables, keepIndex);
        if (!parent) {
            modalPreview(v);
            delete v;
            created = nullptr;
            if (form)
                *form = nullptr;
            return nullptr;
        }
        if (v->parentWidget() != parent)
            v->setParent(parent);
        v->setGeometry(bounds ? *bounds : parent->rect());
        if (!bounds)
            v->frPreview1->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
        v->prepare();
        v->show();
        v->raise();
        return v;
    });
    if (!answer && created && parent) {
        // a form that never showed a report is not left behind half made
        if (form && *form == created)
            *form = nullptr;
        delete created;
    }
    return answer;
}

QRect rectOf(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

struct Registration
{
    Registration() { registerAddinFunctions(); }
} registration;

} // namespace

bool setPgSize(QBuffer *templ, QString *error)
{
    return guarded(error, false, [&] {
        if (!templ)
            throw Error(QStringLiteral("没有模板"));
        QByteArray bytes = templ->data();
        if (!report::editPageSettings(QApplication::activeWindow(), bytes))
            return false;
        templ->close();
        templ->setData(bytes); // exactly the saved template, cut to its length
        templ->open(QIODevice::ReadWrite);
        return true;
    });
}

void SetBounds(QWidget *form, int left, int top, int right, int bottom)
{
    if (TfmV *v = previewForm(form)) {
        v->setGeometry(rectOf(left, top, right, bottom));
        v->update();
    }
}

void ZoomFRP(QWidget *form, QWidget *button)
{
    TfmV *v = previewForm(form);
    if (!v || !button)
        return;
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    v->frPreview1->popupZoomMenu(QPoint(origin.x(), origin.y() + button->height()));
}

bool PrintFRP(QWidget *form, QString *error)
{
    return guarded(error, false, [&] {
        TfmV *v = previewForm(form);
        if (!v || v->frPreview1->pageCount() == 0)
            return false;
        if (!QPrinterInfo::availablePrinters().isEmpty())
            return v->frPreview1->print();
        // No printer installed: the pages go to a PDF file the user names.
        const QString file = win::GetSaveFileName(v, QStringLiteral("打印到 PDF 文件"), QString(),
                                                  QStringLiteral("PDF 文件 (*.pdf)"));
        if (file.isEmpty())
            return false;
        report::exportPdf(v->frPreview1->pages(), file, v->frReport1.report().name);
        return true;
    });
}

void PrevFRP(QWidget *form)
{
    if (TfmV *v = previewForm(form))
        v->frPreview1->prevPage();
}

void NextFRP(QWidget *form)
{
    if (TfmV *v = previewForm(form))
        v->frPreview1->nextPage();
}

QWidget *ViewFRP(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form, int left, int top, int right,
                 int bottom, ReportProgressProc progress, const QStringList *variables, QString *error)
{
    const QRect bounds = rectOf(left, top, right, bottom);
    return view(templ, data, parent, form, &bounds, progress, variables, false, error);
}

QWidget *ShowFRP(QBuffer *templ, QBuffer *data, QWidget *parent, QWidget **form, ReportProgressProc progress,
                 const QStringList *variables, QString *error)
{
    QWidget *answer = view(templ, data, parent, form, nullptr, progress, variables, true, error);
    if (TfmV *v = previewForm(answer))
        v->ProgressProc = nullptr;
    return answer;
}

void getVariable(QBuffer *templ, const QString *name, QVariant *value, QString *error)
{
    if (value)
        *value = QString();
    guarded(error, 0, [&] {
        if (!templ || !name || !value)
            return 0;
        templ->seek(0);
        const report::Report r = report::fromXml(templ->data());
        if (r.hasVariable(*name))
            *value = r.variable(*name);
        return 0;
    });
}

int PrintFRP2(QBuffer *templ, QBuffer *data, const QStringList *variables, QString *error)
{
    guarded(error, 0, [&] {
        TfmV v;
        v.load(templ, data, variables, true);
        v.OverlayPrint = false; // as designed: the overlay rule is the embedded preview's
        v.prepare();
        const report::Report &r = v.frReport1.report();
        if (r.printerName.isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
            throw Error(QStringLiteral("没有安装打印机"));
        QPrinter printer(r.printToDefaultPrinter || r.printerName.isEmpty()
                             ? QPrinterInfo::defaultPrinter()
                             : QPrinterInfo::printerInfo(r.printerName),
                         QPrinter::HighResolution);
        printer.setCopyCount(1);
        printer.setCollateCopies(false);
        report::printPages(v.frReport1.pages(), printer);
        return 0;
    });
    return 0;
}

QBuffer *DesgnFRP(QBuffer *templ, QBuffer *data, const QStringList *variables, const QString *caption,
                  QString *error)
{
    return guarded<QBuffer *>(error, nullptr, [&]() -> QBuffer * {
        registerAddinFunctions();
        if (!templ || !data)
            throw Error(QStringLiteral("没有模板或数据"));
        data::TClientDataSet dataSet;
        dataSet.setObjectName(QStringLiteral("dbMasterData"));
        data->seek(0);
        dataSet.setData(data::packetFromBytes(data->data()));
        data->seek(0);
        templ->seek(0);
        report::Report r = report::fromXml(templ->data());
        if (variables)
            r.putVariableLines(*variables);
        report::ReportDesigner designer(r, &dataSet, caption ? *caption : QString(),
                                        QApplication::activeWindow());
        // The designer's own Save does nothing: the frame stores what the designer hands back.
        designer.setSaveAllowed(false);
        if (win::ExecDialog(designer) != QDialog::Accepted)
            return nullptr; // the user discarded the changes
        auto *out = new QBuffer;
        out->setData(report::toXml(designer.report()));
        out->open(QIODevice::ReadWrite);
        out->seek(out->size());
        return out;
    });
}
