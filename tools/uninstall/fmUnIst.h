#pragma once
// The uninstaller's window: a word of thanks, a list of reasons and the button that removes
// the installation.
#include "SkinForm.h"
#include "Uninstaller.h"

#include <memory>

class QFrame;
class QLabel;
class QProgressBar;

namespace Ui {
class TfmUnIst;
}

namespace folioman::kit {
class TdblistBoxEx;
class TPNGButton;
class WindowDrag;
} // namespace folioman::kit

namespace folioman::tools {

class TfmUnIst : public kit::TSkinForm
{
    Q_OBJECT
public:
    explicit TfmUnIst(QWidget *parent = nullptr);
    ~TfmUnIst() override;

    QFrame *Panel1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label1 = nullptr;
    kit::TdblistBoxEx *dblistBoxEx1 = nullptr;
    kit::TPNGButton *PNGButton1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    // What the last press of the button did.
    const UninstallOutcome &lastOutcome() const { return m_outcome; }

private:
    void PNGButton1Click();

    std::unique_ptr<Ui::TfmUnIst> ui;
    UninstallOutcome m_outcome;
    std::vector<std::unique_ptr<kit::WindowDrag>> m_drags;
};

} // namespace folioman::tools
