#pragma once
// What the two table-list pages of the settings module share (编辑配置 and 分级导航): a grid of
// the archive tables from dbtableinfo, edit buttons that float over the current row's cells,
// and one sub-page at a time in the settings frame's option panel, during which the rest of
// the module takes no input.
#include "frBase.h"

#include <QPointer>

#include <vector>

class QLabel;
class TDBGridEh;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class TfrOptions;

class TTableListPage : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TDBGridEh *DBGrid1 = nullptr;
    folioman::data::TClientDataSet *CDS;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;

    // The open sub-page (nullptr when none).
    QWidget *subPage() const { return m_sub; }
    // Frees the sub-page and gives the module its input back (WM_KILLFRAME).
    void killFrame();

protected:
    TTableListPage(TfrOptions *options, QWidget *parent);

    // Called by the derived page once its grid exists.
    void bindGrid(TDBGridEh *grid, QLabel *panel1, QLabel *panel2);
    // Keeps button over the current row's cell of field, reading "编辑" while it is NULL and
    // "修改" otherwise.
    void floatButton(folioman::kit::TPNGButton *button, const QString &field);
    // Shows page in the option panel, width pixels wide; a sub-page already open is shown again
    // instead and page is dropped.
    void openSubPage(QWidget *page, int width);
    // The current row's value of field.
    QString current(const QString &field) const;
    // Shows a value a sub-page has saved in the current row (posted, not sent again).
    void setCurrent(const QString &field, const QString &value);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<TfrOptions> m_options;
    bool m_showingSaved = false; // setCurrent is posting a value the server already holds

private:
    void placeButtons();

    std::vector<std::pair<folioman::kit::TPNGButton *, QString>> m_buttons;
    QPointer<QWidget> m_sub;
};

} // namespace folioman::client
