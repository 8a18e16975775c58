#pragma once
// The settings module (module 8 of the main window): a column of page buttons and a page area.
// Without an open page the area shows the client's status page; each button opens one page,
// guarded by a function right, made on first use and kept until "关闭此页吧" closes it.
#include <QFrame>
#include <QPointer>

#include <array>
#include <memory>

namespace Ui { class TfrOptions; }

namespace folioman::kit { class TBox; class TPNGButton; class TTransPnl; }

namespace folioman::client {

class TLumWebBrowser;

class TfrOptions : public QFrame
{
    Q_OBJECT
public:
    explicit TfrOptions(QWidget *parent = nullptr);
    ~TfrOptions() override;

    // The main window calls it every time it shows the module; it only looks at the page area.
    Q_INVOKABLE void Activate();
    int lastActivationCount() const { return m_activationCount; }

    // The page slots, in this order.
    enum Slot { SysInfo, UserAuth, ChangePw, SysLog, About, Dictionary, EditCnfg, NavigateCnfg,
                SlotCount };
    QWidget *page(Slot slot) const { return m_pages[slot]; }

    // The page in front of the page area (nullptr: the status page shows).
    QWidget *frontPage() const;

    TLumWebBrowser *LumWebB = nullptr;

    // Shows a sub-page in the option panel at the right edge, width pixels wide, and keeps the
    // page area and the button column from taking input until HideOptionPanel.
    void ShowOptionPanel(QWidget *subPage, int width);
    void HideOptionPanel();
    void RaiseOptionPanel(); // brings the panel of a page shown again to the front

    void PNGButton1Click(); // 系统信息
    void PNGButton2Click(); // 系统日志
    void PNGButton3Click(); // 用户管理
    void PNGButton4Click(); // 更改密码
    void PNGButton5Click(); // 关于我们
    void PNGButton6Click(); // 数据字典
    void PNGButton7Click(); // 编辑配置
    void PNGButton8Click(); // 分级导航
    void btEvulsionClick();
    void btCheckUpdateClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TBox *Box1; // the page area
    folioman::kit::TBox *Box2; // the button column
    QFrame *Panel5;            // the option panel of the table configuration pages
    folioman::kit::TTransPnl *TransPnl1;
    folioman::kit::TPNGButton *btEvulsion;
    folioman::kit::TPNGButton *btCheckUpdate;

    template <class Make> void openPage(Slot slot, int right, const QString &denial, bool pump,
                                        Make make);
    bool isPage(const QWidget *w) const;
    void updateCloseButton();
    void placeChildren();

    std::unique_ptr<Ui::TfrOptions> m_ui;
    std::array<QPointer<QWidget>, SlotCount> m_pages;
    int m_activationCount = 0;
};

// Installs TfrOptions as the main window's module 8.
void RegisterSettingsModule();

} // namespace folioman::client
