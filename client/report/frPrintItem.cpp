#include "frPrintItem.h"
#include "ui_frPrintItem.h"

#include "ClassObject.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "CommonRoutines.h"
#include "Error.h"
#include "Messages.h"
#include "PNGButton.h"
#include "PacketCodec.h"
#include "WaitCursor.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QApplication>
#include <QImage>
#include <QLibrary>
#include <QMouseEvent>
#include <QWindow>

namespace folioman::client {

using namespace folioman::kit;

QString ReportDriver::fileName = QStringLiteral("reportkit.so");

const ReportDriver &ReportDriver::load()
{
    static ReportDriver driver;
    if (!driver.library) {
        std::unique_ptr<QLibrary> library;
        try {
            library = com::loadProgramLibrary(fileName);
        } catch (const Error &) {
            throw Error(QStringLiteral("Unable to Load reportkit.DLL"));
        }
        driver.library = library.release(); // the driver stays loaded for the whole run
        auto bind = [](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(driver.library->resolve(name));
        };
        bind(driver.ViewFRP, "ViewFRP");
        bind(driver.DesgnFRP, "DesgnFRP");
        bind(driver.PrintFRP, "PrintFRP");
        bind(driver.SetBounds, "SetBounds");
        bind(driver.ZoomFRP, "ZoomFRP");
        bind(driver.setPgSize, "setPgSize");
        bind(driver.getVariable, "getVariable");
    }
    return driver;
}

namespace {

const char kNoTemplate[] = "模板无法正常加载!";

void mainProgress(int value)
{
    if (fmMain)
        fmMain->ReportProgress(value);
}

QString quoted(const QString &value)
{
    return FieldToReportLiteral(data::FieldType::String, value, value);
}

QString templateQuery(int id)
{
    return QStringLiteral(" SELECT row_id, tablename,name,description,frfcontent FROM dbfrtemplate  WHERE(row_id=")
           + QString::number(id) + QStringLiteral(")");
}

} // namespace

TfrPrintItem::TfrPrintItem(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *parent)
    : TfrPrintItem(ownerFrame, data, parent, OwnForm{})
{
    m_ui = std::make_unique<Ui::TfrPrintItem>();
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frPrintItem"));
    bindButtons(m_ui->PNGButton1, m_ui->PNGButton2, m_ui->PNGButton3, m_ui->PNGButton4, m_ui->btScale);
}

TfrPrintItem::TfrPrintItem(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *parent, OwnForm)
    : QFrame(parent), m_driver(ReportDriver::load()), m_ownerFrame(ownerFrame), m_data(data)
{
    // Opaque, so that the list underneath never shows through the button bar.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    setPalette(pal);
    m_baseVariables << QStringLiteral("corpname=") + quoted(Globals().CorpName)
                    << QStringLiteral("corpaddr=") + quoted(Globals().CorpAddr)
                    << QStringLiteral("corptele=") + quoted(Globals().CorpTele)
                    << QStringLiteral("abbreviated=") + quoted(Globals().CorpAbbr);
    m_template.open(QIODevice::ReadWrite);
    m_dataStream.open(QIODevice::ReadWrite);
    if (parent)
        setGeometry(parent->rect());
}

void TfrPrintItem::bindButtons(TPNGButton *exit, TPNGButton *print, TPNGButton *option, TPNGButton *design,
                               TPNGButton *scale)
{
    PNGButton1 = exit;
    PNGButton2 = print;
    PNGButton3 = option;
    PNGButton4 = design;
    btScale = scale;
    btScale->setImageNormal(QImage(QStringLiteral(":/Skin/home_search.png")).scaled(22, 22, Qt::KeepAspectRatio,
                                                                                   Qt::SmoothTransformation));
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrPrintItem::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrPrintItem::PNGButton2Click);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrPrintItem::PNGButton3Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TfrPrintItem::PNGButton4Click);
    connect(btScale, &TPNGButton::clicked, this, &TfrPrintItem::btScaleClick);
    PNGButton4->setVisible(Globals().CurrentUser.hasRight(3)); // 报表设计
}

TfrPrintItem::~TfrPrintItem() = default;

TfrPrintItem *TfrPrintItem::CreateIn(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *parent)
{
    auto *frame = new TfrPrintItem(ownerFrame, data, parent);
    frame->show();
    return frame;
}

void TfrPrintItem::PrintRecords(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *overlay,
                                const QString &key, const QString &reportName, const QStringList &extra)
{
    if (!fmMain)
        return;
    QPointer<QWidget> owner(ownerFrame), parent(overlay);
    fmMain->SelectPrintTemplate(key, [=](const QString &name, int rowId) {
        if (!owner || !parent)
            return;
        try {
            auto *frame = CreateIn(owner, data, parent);
            frame->setGeometry(parent->rect());
            parent->show();
            parent->raise();
            const QStringList vars = QStringList{QStringLiteral("ReportName=") + quoted(reportName.isEmpty() ? name : reportName)} + extra;
            frame->ShowReport(rowId, name, &vars);
        } catch (const Error &e) {
            ShowTips(e.text(), 2500);
        }
    });
}

QRect TfrPrintItem::previewRect() const
{
    return QRect(QPoint(0, 55), QPoint(width() - 1, height() - 1));
}

void TfrPrintItem::fail(const QString &text)
{
    m_lastError = text;
    ShowTips(text, 2500);
}

bool TfrPrintItem::readTemplate()
{
    data::DataPacket packet;
    cDM->QueryData(templateQuery(m_templateId), packet);
    if (packet.rows.isEmpty())
        return false;
    int column = -1;
    for (int i = 0; i < packet.fields.size(); ++i)
        if (packet.fields[i].name.compare(QLatin1String("frfcontent"), Qt::CaseInsensitive) == 0)
            column = i;
    m_template.close();
    m_template.setData(column >= 0 ? packet.rows.first().value(column).toByteArray() : QByteArray());
    m_template.open(QIODevice::ReadWrite);
    return true;
}

void TfrPrintItem::ShowReport(int templateId, const QString &templateName, const QStringList *callerVariables)
{
    m_templateId = templateId;
    m_templateName = templateName;
    if (callerVariables)
        m_addedVariables = *callerVariables;
    if (!m_driver.ViewFRP)
        return;
    try {
        readTemplate();
    } catch (const Error &e) {
        fail(e.text());
        return;
    }
    kit::WaitCursor wait;
    if (m_data) {
        m_data->disableControls();
        m_dataStream.close();
        m_dataStream.setData(data::packetToBytes(m_data->data()));
        m_dataStream.open(QIODevice::ReadWrite);
        m_data->enableControls();
    }
    view(variables(), m_data && m_data->recordCount() > kProgressThreshold);
}

void TfrPrintItem::view(const QStringList &vars, bool withProgress)
{
    TProgressScope progress(withProgress ? fmMain : nullptr);
    QWidget *form = m_form;
    const QRect r = previewRect();
    QString error;
    m_template.seek(0);
    m_dataStream.seek(0);
    m_driver.ViewFRP(&m_template, &m_dataStream, this, &form, r.left(), r.top(), r.right() + 1, r.bottom() + 1,
                     withProgress ? mainProgress : nullptr, &vars, &error);
    m_form = form;
    if (!error.isEmpty())
        fail(QString::fromUtf8(kNoTemplate)); // the template stays: 设置 and 设计 can mend it
    else
        m_lastError.clear();
}

void TfrPrintItem::ReShow()
{
    // The caller's variables stay: a report shown again after 设置 or 设计 reads as before.
    view(variables(), false);
}

bool TfrPrintItem::SaveTemplate(const QByteArray &bytes)
{
    try {
        data::TClientDataSet row;
        cDM->QueryData(templateQuery(m_templateId), row);
        if (row.isEmpty()) {
            fail(QStringLiteral("模板 %1 已不存在，未保存").arg(m_templateId));
            return false;
        }
        row.edit();
        row.fieldByName(QStringLiteral("frfcontent"))->setValue(bytes);
        row.post();
        if (cDM->ApplyDelta(QStringLiteral("dbfrtemplate"), row.delta(), QStringLiteral("row_id")) > 0) {
            fail(QStringLiteral("模板未能保存"));
            return false;
        }
        return true;
    } catch (const Error &e) {
        fail(e.text());
        return false;
    }
}

void TfrPrintItem::PNGButton1Click()
{
    if (m_form) {
        win::PostMessage(m_form, win::WM_KILLFRP);
        return;
    }
    // No preview (the template did not load): the frame still closes.
    win::PostMessage(m_ownerFrame, win::WM_KILLFRAME, qintptr(this));
}

void TfrPrintItem::btScaleClick()
{
    if (!m_form || !m_driver.ZoomFRP)
        return;
    QCoreApplication::processEvents();
    m_driver.ZoomFRP(m_form, btScale);
    if (QWidget *w = window(); w && w->focusWidget())
        w->focusWidget()->clearFocus();
}

void TfrPrintItem::PNGButton2Click()
{
    if (!m_form || !m_driver.PrintFRP)
        return;
    QCoreApplication::processEvents();
    QString error;
    m_driver.PrintFRP(m_form, &error);
    if (!error.isEmpty())
        fail(error);
    if (QWidget *w = window(); w && w->focusWidget())
        w->focusWidget()->clearFocus();
}

void TfrPrintItem::PNGButton3Click()
{
    if (m_template.size() == 0 || !m_driver.setPgSize)
        return;
    QBuffer changed;
    changed.setData(m_template.data());
    changed.open(QIODevice::ReadWrite);
    QString error;
    if (!m_driver.setPgSize(&changed, &error)) {
        if (!error.isEmpty())
            fail(error);
        return;
    }
    if (!SaveTemplate(changed.data()))
        return;
    m_template.close();
    m_template.setData(changed.data());
    m_template.open(QIODevice::ReadWrite);
    ReShow();
    QCoreApplication::processEvents();
}

void TfrPrintItem::PNGButton4Click()
{
    if (!m_driver.DesgnFRP)
        return;
    QCoreApplication::processEvents();
    const QStringList vars = variables();
    m_template.seek(0);
    m_dataStream.seek(0);
    QString error;
    std::unique_ptr<QBuffer> edited(m_driver.DesgnFRP(&m_template, &m_dataStream, &vars, &m_templateName, &error));
    // Stored only when the user kept a change and the row took it.
    if (edited && edited->data() != m_template.data() && SaveTemplate(edited->data())) {
        m_template.close();
        m_template.setData(edited->data());
        m_template.open(QIODevice::ReadWrite);
    }
    ReShow();
}

bool TfrPrintItem::event(QEvent *event)
{
    if (event->type() == QEvent::Type(win::WM_KILLFRP)) {
        win::PostMessage(m_ownerFrame, win::WM_KILLFRAME, qintptr(this));
        return true;
    }
    return QFrame::event(event);
}

void TfrPrintItem::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_form && m_driver.SetBounds) {
        const QRect r = previewRect();
        m_driver.SetBounds(m_form, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
}

void TfrPrintItem::mouseMoveEvent(QMouseEvent *event)
{
    // A drag on the frame moves the main window.
    if (event->buttons() & Qt::LeftButton) {
        if (QWindow *w = window()->windowHandle())
            w->startSystemMove();
    }
    QFrame::mouseMoveEvent(event);
}

} // namespace folioman::client
