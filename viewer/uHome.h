#pragma once
// The viewer's home page, shown in a tab without a document: open a picture, open a PDF, or
// make the viewer the program for its file types.
#include "frBase.h"

#include <QString>

#include <functional>

#include <memory>

namespace Ui { class TfrHome; }

namespace folioman::kit { class TIceTabSet; }

namespace folioman::viewer {

class TfmMain;

class TfrHome : public kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrHome(TfmMain *main, QWidget *parent = nullptr);
    ~TfrHome() override;

    // Asks the user for a file with the given filter ("desc|patterns|..."); answers "" when
    // nothing was chosen. Replaceable, so that a test chooses instead of the user.
    using FileChooser = std::function<QString(QWidget *parent, const QString &filter)>;
    static void setFileChooser(FileChooser chooser); // an empty one restores the dialog

    static QString pictureFilter();
    static QString pdfFilter();
    // "desc|patterns|desc|patterns" as a Qt name filter list ("desc (p1 p2);;...").
    static QStringList qtNameFilters(const QString &filter);

    kit::TIceTabSet *TabSet = nullptr;

    void PNGButton1Click(); // open a picture
    void PNGButton2Click(); // open a PDF
    void PNGButton3Click(); // 设置关联

private:
    std::unique_ptr<Ui::TfrHome> ui;
    TfmMain *m_main;
};

} // namespace folioman::viewer
