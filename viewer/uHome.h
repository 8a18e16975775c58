#pragma once
// The viewer's home page, shown in a tab without a document: open a picture, open a PDF, or
// make the viewer the program for its file types.
#include "frBase.h"

#include <QString>

#include <functional>

class QLabel;

namespace folioman::kit {
class TGSeparator;
class TIceTabSet;
class TPNGButton;
} // namespace folioman::kit

namespace folioman::viewer {

class TfmMain;

class TfrHome : public kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrHome(TfmMain *main, QWidget *parent = nullptr);

    // Asks the user for a file with the given filter ("desc|patterns|..."); answers "" when
    // nothing was chosen. Replaceable, so that a test chooses instead of the user.
    using FileChooser = std::function<QString(QWidget *parent, const QString &filter)>;
    static void setFileChooser(FileChooser chooser); // an empty one restores the dialog

    static QString pictureFilter();
    static QString pdfFilter();
    // "desc|patterns|desc|patterns" as a Qt name filter list ("desc (p1 p2);;...").
    static QStringList qtNameFilters(const QString &filter);

    QLabel *Label0;
    QLabel *Label2;
    kit::TPNGButton *PNGButton1;
    QLabel *Label3;
    kit::TPNGButton *PNGButton2;
    kit::TGSeparator *GSeparator1;
    QLabel *LNotes;
    QLabel *LCorp;
    kit::TPNGButton *PNGButton3;
    kit::TIceTabSet *TabSet = nullptr;

    void PNGButton1Click();
    void PNGButton2Click();
    void PNGButton3Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TfmMain *m_main;
};

} // namespace folioman::viewer
