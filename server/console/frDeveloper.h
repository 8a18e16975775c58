#pragma once
// The developer tools of the console: the SQL console and the login log, one at a time.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrDeveloper; }

namespace folioman::console {

class TfrDeveloper : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrDeveloper(QWidget *parent = nullptr);
    ~TfrDeveloper() override;

    void PNGButton3Click(); // 运行SQL语句
    void PNGButton2Click(); // 系统日志

private:
    template <typename Frame>
    void showTool();

    std::unique_ptr<Ui::TfrDeveloper> ui;
};

} // namespace folioman::console
