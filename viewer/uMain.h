#pragma once
// The viewer's main window: a tab strip with one document per tab over the document area, the
// home page in every tab without a document, and the colour picker under the caption's colour
// button.
#include "SkinForm.h"
#include "ViewerSettings.h"
#include "frSkinColor.h"

#include <QPointer>
#include <QString>

class QLabel;
class QStatusBar;

namespace folioman::kit {
class TIceTab;
class TIceTabSet;
class TTransPnl;
} // namespace folioman::kit

namespace folioman::viewer {

class TfrHome;

class TfmMain : public kit::TSkinForm, public kit::SkinColorHost
{
    Q_OBJECT
public:
    explicit TfmMain(TColor skinColor, QWidget *parent = nullptr);
    ~TfmMain() override;

    kit::TIceTabSet *IceTabSet1;
    QWidget *Panel1;  // the document area
    QStatusBar *StatusBar;
    kit::TTransPnl *TransPnl1;
    QWidget *Panel0;  // host of the colour picker
    TfrHome *Home;

    // Opens path into the active tab or a new one; nothing for a type the viewer does not
    // show. Answers the pane, or nullptr.
    QWidget *OpenDocument(const QString &path);
    // Opens file as the given kind (the home page's buttons try any file they are given).
    QWidget *OpenPane(DocumentKind kind, const QString &file);
    // A file handed over by a later viewer: a new tab, the document, the window in front.
    void HandOver(const QString &path);
    // The home page's "设置关联"; elevated tells whether this process has raised rights.
    void SetAssociations();
    void SetAssociations(bool elevated);
    // The program path the associations name (this program by default).
    void setProgramPath(const QString &path) { m_programPath = path; }
    QString programPath() const { return m_programPath; }

    void ShowSkinColor(int x, int y);
    void killFrame();
    kit::TfrSkinColor *skinColorFrame() const { return m_picker; }
    // Where the home page is: true when no pane lies over it.
    bool homeInFront() const;
    TColor skinColor() const { return m_skinColor; }

    // The last toast text the window showed (for the status of a failed open).
    QString lastToast() const { return m_lastToast; }

    // SkinColorHost: the viewer's picker colours only this window.
    QWidget *colourWindow() override { return this; }
    TColor currentColour() const override;
    void previewColour(TColor colour, Change change) override;
    void keepColour(TColor colour) override;
    QString colourFile() const override;
    QString colourSection() const override;
    QString colourKey() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySkinColor(TColor colour);
    void tabActive(kit::TIceTab *tab);
    void tabClose(kit::TIceTab *tab);
    void newButtonClick();
    void onSkinCommand(int id, int index);
    kit::TIceTab *tabForPane(QWidget *pane, DocumentKind kind);
    void toast(const QString &text, int ms);

    TColor m_skinColor;
    QPointer<kit::TfrSkinColor> m_picker;
    QString m_programPath;
    QString m_lastToast;
};

} // namespace folioman::viewer
