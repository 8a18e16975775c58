#pragma once
// The console's menu: four tools, each opened once into a tab of the window's tab strip.
#include "frBase.h"

#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui { class TfrMenu; }

namespace folioman::kit { class TPNGButton; }

namespace folioman::console {

class TfrMenu : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrMenu(QWidget *parent = nullptr);
    ~TfrMenu() override;

    folioman::kit::TPNGButton *PNGButton0;
    folioman::kit::TPNGButton *m3rUrlLabel1; // 备份与恢复
    folioman::kit::TPNGButton *m3rUrlLabel2; // 档案类目管理
    folioman::kit::TPNGButton *m3rUrlLabel4; // 数据库维护
    folioman::kit::TPNGButton *m3rUrlLabel5; // 数据库管理

    // The tool frame of a button's Tag, built inside parent.
    static QWidget *createTool(int tag, QWidget *parent);

    // Opens (or, when its tab exists, selects) the tool of the button with this Tag.
    void openTool(folioman::kit::TPNGButton *button);
    // The tool frame opened for a Tag, if it is still open.
    QWidget *tool(int tag) const { return m_tools.value(tag); }

private:
    std::unique_ptr<Ui::TfrMenu> ui;
    QMap<int, QPointer<QWidget>> m_tools;
};

} // namespace folioman::console
