#pragma once
// The developer tools of the console: the SQL console and the login log, one at a time.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrDeveloper; }
class QFrame;

namespace folioman::kit { class TPNGButton; }

namespace folioman::console {

class TfrDeveloper : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrDeveloper(QWidget *parent = nullptr);
    ~TfrDeveloper() override;

    folioman::kit::TPNGButton *PNGButton3; // 运行SQL语句
    folioman::kit::TPNGButton *PNGButton2; // 系统日志
    QFrame *Panel0;

    void PNGButton3Click();
    void PNGButton2Click();

private:
    template <typename Frame>
    void showTool();

    std::unique_ptr<Ui::TfrDeveloper> ui;
};

} // namespace folioman::console
