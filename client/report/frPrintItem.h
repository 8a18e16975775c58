#pragma once
// The report printing frame: binds the report driver library, loads the chosen template and the
// data to print, shows the driver's preview embedded below a button bar, and offers exit, zoom,
// print, page settings and (with the report-design right) the designer, storing a changed
// template back into dbfrtemplate. A list frame creates one in its overlay panel per preview and
// frees it when it receives WM_KILLFRAME.
#include "ReportKit.h"

#include <QBuffer>
#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <memory>

class QLibrary;

namespace Ui { class TfrPrintItem; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

// The driver's entry points, bound once per process by export name.
struct ReportDriver
{
    QLibrary *library = nullptr;
    reportkit::ViewFRPProc ViewFRP = nullptr;
    reportkit::DesgnFRPProc DesgnFRP = nullptr;
    reportkit::PrintFRPProc PrintFRP = nullptr;
    reportkit::SetBoundsProc SetBounds = nullptr;
    reportkit::ZoomFRPProc ZoomFRP = nullptr;
    reportkit::SetPgSizeProc setPgSize = nullptr;
    reportkit::GetVariableProc getVariable = nullptr;

    // Loads reportkit.so from the program folder (once; it stays loaded) and binds the exports.
    // Throws folioman::Error "Unable to Load reportkit.DLL" when the library does not load.
    static const ReportDriver &load();
    // The file the driver is loaded from; tests point it at a missing file.
    static QString fileName;
};

class TfrPrintItem : public QFrame
{
    Q_OBJECT
public:
    // Records of a dataset above which the preparation shows the progress display.
    static constexpr int kProgressThreshold = 160;

    // Throws folioman::Error "Unable to Load reportkit.DLL" when the driver is missing.
    TfrPrintItem(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *parent);
    ~TfrPrintItem() override;
    static TfrPrintItem *CreateIn(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *parent);

    // A list frame's print command: the main window's chooser lists the templates of key; the
    // chosen one is previewed over data in a new frame inside overlay, with ReportName (the
    // chosen template's name when reportName is empty) and the caller's own lines as
    // variables. ownerFrame frees the frame on WM_KILLFRAME.
    static void PrintRecords(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *overlay,
                             const QString &key, const QString &reportName, const QStringList &extra = {});

    // Loads the template row and the data and shows the preview. Variables are Name=Value lines,
    // "ReportName=" first by custom.
    void ShowReport(int templateId, const QString &templateName, const QStringList *variables = nullptr);

    QWidget *Form() const { return m_form; }
    QWidget *OwnerFrame() const { return m_ownerFrame; }
    int TemplateId() const { return m_templateId; }
    QString TemplateName() const { return m_templateName; }
    const QByteArray &templateBytes() const { return m_template.data(); }
    QStringList baseVariables() const { return m_baseVariables; }
    // Every variable the preview was given: the base ones, then the caller's.
    QStringList variables() const { return m_baseVariables + m_addedVariables; }
    // The text of the last failure the frame showed (empty when none).
    QString lastError() const { return m_lastError; }

    void PNGButton1Click();
    void PNGButton2Click();
    void PNGButton3Click();
    void PNGButton4Click();
    void btScaleClick();

protected:
    // For a frame built on this one with a form of its own: the form holds the frame's buttons
    // too and hands them over through bindButtons.
    struct OwnForm {};
    TfrPrintItem(QWidget *ownerFrame, data::TClientDataSet *data, QWidget *parent, OwnForm);
    void bindButtons(kit::TPNGButton *exit, kit::TPNGButton *print, kit::TPNGButton *option,
                     kit::TPNGButton *design, kit::TPNGButton *scale);

    // The frame's own buttons, shared with the frames built on it; tests find them by objectName.
    kit::TPNGButton *PNGButton1; // 退出
    kit::TPNGButton *PNGButton2; // 打印
    kit::TPNGButton *PNGButton3; // 设置
    kit::TPNGButton *PNGButton4; // 设计
    kit::TPNGButton *btScale;    // 放大

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Where the driver's preview lies; frames with buttons below the preview move its bottom up.
    virtual QRect previewRect() const;
    // A line of the base list (before the caller's variables), for frames that add their own.
    void addBaseVariable(const QString &line) { m_baseVariables << line; }

private:
    bool readTemplate();
    bool SaveTemplate(const QByteArray &bytes);
    void view(const QStringList &variables, bool withProgress);
    void ReShow();
    void fail(const QString &text);

    std::unique_ptr<Ui::TfrPrintItem> m_ui; // the frame's own form; null under a derived form
    const ReportDriver &m_driver;
    QPointer<QWidget> m_ownerFrame;
    data::TClientDataSet *m_data;
    QPointer<QWidget> m_form;
    QBuffer m_template;
    QBuffer m_dataStream;
    QStringList m_baseVariables;
    QStringList m_addedVariables;
    int m_templateId = 0;
    QString m_templateName;
    QString m_lastError;
};

} // namespace folioman::client
