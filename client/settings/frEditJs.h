#pragma once
// The archive-number formula of one table, edited as text and written to dbtableinfo.jscript.
// The text is not checked here: the entry forms report errors in it when they evaluate it.
#include "frBase.h"

#include <functional>
#include <memory>

namespace Ui { class TfrEditJs; }

class QLabel;
class QPlainTextEdit;

namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class TfrEditJs : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    // Shows the table's description and its current formula.
    static TfrEditJs *CreateIn(QWidget *host, const QString &table, const QString &description,
                               const QString &script, QWidget *panel);
    ~TfrEditJs() override;

    // The host's current row takes the saved text.
    std::function<void(const QString &script)> HostRowChanged;

    void PNGButton3Click();

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Label2;
    QPlainTextEdit *Memo1;
    folioman::kit::TPNGButton *PNGButton3;
    folioman::kit::TPNGButton *btClose;

    TfrEditJs(QWidget *host, const QString &table, QWidget *parent);
    std::unique_ptr<Ui::TfrEditJs> m_ui;
    QString m_table;
};

} // namespace folioman::client
