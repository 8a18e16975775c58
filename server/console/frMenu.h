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
