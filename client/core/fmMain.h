#pragma once
// The client's main window: eight module buttons on the toolbar, each module a frame created on
// first use inside the host panel and brought to the front on every later press; over the
// modules one overlay layer (a dimming panel and an overlay panel showing one frame at a time:
// a confirmation, the print-template chooser or the skin colour picker); a progress panel for
// long report runs; dropped files forwarded to the attachment frames; and the delayed reload
// of the archive-use frames.
#include "SkinForm.h"
#include "frSkinColor.h"

#include <QEvent>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace Ui { class TfmMain; }

class QProgressBar;

namespace folioman::kit { class TPNGButton; class TTransPnl; class TTrPanel; }

namespace folioman::client {

// Carries files dropped on the main window to an attachment frame (message number 0x233).
class TDropFilesEvent : public QEvent
{
public:
    static constexpr int Type = 0x0233;
    explicit TDropFilesEvent(QStringList files)
        : QEvent(QEvent::Type(Type)), m_files(std::move(files)) {}
    const QStringList &files() const { return m_files; }

private:
    QStringList m_files;
};

// The overlay panel. Presses on it or on the frame it shows stop here: they move the panel
// (its drag), never the window underneath.
class TOverlayPanel : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TfmMain : public folioman::kit::TSkinForm, public folioman::kit::SkinColorHost
{
    Q_OBJECT
public:
    // The frame of a module: created once, owned by the main window, shown in host.
    using ModuleFactory = std::function<QWidget *(TfmMain *main, QWidget *host)>;
    // Installs the frame class of a module button (2 to 8); a module without one shows an
    // empty frame. Takes effect for frames created afterwards.
    static void RegisterModule(int id, ModuleFactory factory);

    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    static constexpr int ModuleCount = 8;
    // The frame of module id (1 to 8), nullptr until it was first opened.
    QWidget *moduleFrame(int id) const;
    QWidget *overlayFrame() const { return m_overlayFrame; }
    bool busy() const { return m_busy; }
    QPoint skinColorAnchor() const { return m_skinColorAnchor; }
    bool overlayShown() const;

    // The WM_SKINCOMMAND handler: module buttons 1 to 8 and the colour caption button (-5).
    void SkinCommand(int id, int index);

    // Overlay dialogs. The confirmation calls back once, after the layer is hidden, with the
    // pressed button (Tag 1 "确定", 2 "取消"). The template chooser calls back with the
    // template's name and row_id, at once when only one template exists.
    using ConfirmCallback = std::function<void(folioman::kit::TPNGButton *sender)>;
    using TemplateCallback = std::function<void(const QString &name, int rowId)>;
    void ShowConfirm(const QString &text, ConfirmCallback callback);
    void SelectPrintTemplate(const QString &key, TemplateCallback callback,
                             const QVariant &unused = QVariant());
    void ShowSkinColor(int x, int y);
    // Frees the overlay frame and hides the layer (WM_KILLFRAME).
    void killFrame();

    // Schedules a reload of the archive-use frames 400 ms from now when forced or when
    // something changed since the last reload.
    void UpdateStatus(bool force);
    bool reloadScheduled() const { return m_refreshTimer.isActive(); }

    // The report driver's progress callback and its end. While the progress panel shows,
    // module buttons are ignored.
    void ReportProgress(int percent);
    void HideProgress();

    // Files dropped on the window go to the first attachment page that is shown; answers
    // whether one took them.
    bool WMDROPFILES(const QStringList &files);
    // The attachment page a drop would go to, or none.
    QWidget *dropTarget() const;

    // Recolours the window and its skin (the colour picker).
    void ApplySkinColor(folioman::kit::TColor color);

    // The colour picker's host: bar changes reach the derived shades and the modules' tab
    // strips as well; the colour is kept in SkinColor and 系统/颜色 of the settings file.
    QWidget *colourWindow() override { return this; }
    folioman::kit::TColor currentColour() const override;
    void previewColour(folioman::kit::TColor colour, Change change) override;
    void keepColour(folioman::kit::TColor colour) override;
    QString colourFile() const override;
    QString colourSection() const override;
    QString colourKey() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    QWidget *Panel1;        // host of the module frames
    TOverlayPanel *Panel0;  // the overlay panel
    folioman::kit::TTransPnl *TransPnl1;   // the dimming layer
    folioman::kit::TTrPanel *Panel3;       // the progress panel
    QProgressBar *ProgressBar1;

    QWidget *createModule(int id);
    void prepareOverlay(QWidget *frame);
    void showOverlay();
    void hideOverlay();
    void dropOverlayFrame();
    void layoutLayers();
    void proceClick(int tag);
    void proceChgeEvnt(int index);
    void refreshUseFrames();

    std::unique_ptr<Ui::TfmMain> m_ui;
    QPointer<QWidget> m_modules[ModuleCount];
    QPointer<QWidget> m_overlayFrame;
    bool m_busy = false;
    QPoint m_skinColorAnchor;
    QTimer m_refreshTimer;
    ConfirmCallback m_confirmCallback;
    TemplateCallback m_templateCallback;
};

// The main window of the run (nullptr before it exists).
extern TfmMain *fmMain;

// Releases memory the process no longer uses and lets the window's messages through.
void TrimWorkingSet();
// The resident memory of a process in bytes (0 when it cannot be read).
qint64 GetProcessMemory(qint64 pid);
qint64 GetOwnMemory();

// Keeps the progress display for the length of a report run and ends it on every path.
class TProgressScope
{
public:
    explicit TProgressScope(TfmMain *main) : m_main(main) {}
    ~TProgressScope()
    {
        if (m_main)
            m_main->HideProgress();
    }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;

private:
    QPointer<TfmMain> m_main;
};

} // namespace folioman::client
