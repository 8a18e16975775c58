#pragma once
// The console's menu: four tools, each opened once into a tab of the window's tab strip.
#include "frBase.h"

#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui { class TfrMenu; }
class TPNGButton;

class TfrMenu : public TfrBase
{
    Q_OBJECT
public:
    explicit TfrMenu(QWidget *parent = nullptr);
    ~TfrMenu() override;

    TPNGButton *PNGButton0;
    TPNGButton *m3rUrlLabel1; // 备份与恢复
    TPNGButton *m3rUrlLabel2; // 档案类目管理
    TPNGButton *m3rUrlLabel4; // 数据库维护
    TPNGButton *m3rUrlLabel5; // 数据库管理

    // The tool frame of a button's Tag, built inside parent.
    static QWidget *createTool(int tag, QWidget *parent);

    // Opens (or, when its tab exists, selects) the tool of the button with this Tag.
    void openTool(TPNGButton *button);
    // The tool frame opened for a Tag, if it is still open.
    QWidget *tool(int tag) const { return m_tools.value(tag); }

private:
    std::unique_ptr<Ui::TfrMenu> ui;
    QMap<int, QPointer<QWidget>> m_tools;
};
