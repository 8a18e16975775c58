#pragma once
// The print-template chooser of the main window's overlay: the templates of one key
// (dbfrtemplate.tablename) in a list; choosing one calls the asking frame back.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrSelPrint; }

class QLabel;

namespace folioman::kit { class TBox; class TLiBox; class TPNGButton; }

namespace folioman::client {

class TfrSelPrint : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrSelPrint(QWidget *parent = nullptr);
    ~TfrSelPrint() override;

    // Lists the named templates of key, in their order. main receives WM_KILLFRAME from the
    // close button. Query failures pass to the caller.
    static TfrSelPrint *CreateIn(QWidget *main, const QString &key, QWidget *parent = nullptr);

    int TemplateCount = 0;

    QString templateName(int index) const;
    int templateRowId(int index) const;
    // One column of centred texts, or two of left-aligned ones for long lists.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // The SQL that lists the templates of key.
    static QString TemplateQuery(const QString &key);

signals:
    void templateChosen(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Label1;
    folioman::kit::TBox *Box1;
    folioman::kit::TLiBox *ListBox1;
    folioman::kit::TPNGButton *btClose;

    std::unique_ptr<Ui::TfrSelPrint> m_ui;
    int m_columns = 1;
};

} // namespace folioman::client
