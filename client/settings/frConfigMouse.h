#pragma once
// The double-click action of the search grids (collect, next level, details), chosen once for
// the whole client and kept in the settings file.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrConfigMouse; }

class QListWidget;

namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class TfrConfigMouse : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrConfigMouse(QWidget *parent = nullptr);
    // Shown in panel for the host frame that opened it; table names the grid it was opened for.
    static TfrConfigMouse *CreateIn(QWidget *host, const QString &table, QWidget *panel);
    ~TfrConfigMouse() override;

    QString tableName;

    // Takes the chosen entry as the action, writes it to [系统] 双击选项 and closes the page.
    void ListBox1Click();

private:
    // The form's own widgets; tests find them by objectName.
    QListWidget *ListBox1;
    folioman::kit::TPNGButton *btClose;

    std::unique_ptr<Ui::TfrConfigMouse> m_ui;
};

} // namespace folioman::client
