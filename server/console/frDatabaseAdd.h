#pragma once
// A new archive category from a template script and a name.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrDatabaseAdd; }
class QLabel;

namespace folioman::kit { class TButtonEdit; class TPNGButton; }

namespace folioman::console {

class TfrDatabaseAdd : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrDatabaseAdd(QWidget *parent = nullptr);
    ~TfrDatabaseAdd() override;

    void PNGButton2Click();
    // A template file as text: a byte-order mark decides, else UTF-8 when the bytes are, else GBK.
    static QString readTemplate(const QString &file);

private:
    std::unique_ptr<Ui::TfrDatabaseAdd> ui;
};

} // namespace folioman::console
