#pragma once
// The flag pages of the table configuration: a table's layout rows with one flag column that
// the user ticks; "确认" saves the ticks and rebuilds the table's field list in dbtableinfo
// from the ticked rows. TfrConfigGrid edits the search fields, TfrEditAutoCopy the fields
// carried into the next new record, TfrNavigateField the fields of the navigation tree (with an
// ordering step when more than one is ticked).
#include "SettingsText.h"
#include "frBase.h"

#include <QHash>

#include <functional>
#include <memory>

namespace Ui { class TfrFlagPage; }

class QLabel;
class TDBGridEh;
class TColumnEh;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TBox; class TLiBox; class TPNGButton; }

namespace folioman::client {

class TfrFlagPage : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TfrFlagPage() override;

    QString tableName() const { return m_table; }
    QString flagField() const { return m_flag; }

    // Toggles the flag of the visible row (0-based) unless its field is fixed; the change waits
    // in the change log for "确认". Answers whether it changed.
    bool ToggleFlag(int row);

    folioman::data::TClientDataSet *CDS;

    // Sends the change log; a failure is said and the page stays open. The derived pages
    // rebuild their lists after a successful send.
    virtual void PNGButton3Click() = 0;

protected:
    // The form's own widgets, shared with the pages built on it; tests find them by objectName.
    TDBGridEh *DBGrid1;
    QLabel *Label1;
    folioman::kit::TPNGButton *PNGButton3; // 确认
    folioman::kit::TPNGButton *btClose;

    TfrFlagPage(QWidget *host, const QString &table, const QString &flag, const QString &flagTitle,
                const QString &title, const QString &sql, const QString &fixedText, QWidget *parent);

    enum class Sent { Nothing, Saved, Failed };
    // Posts a pending edit and sends what waits in the change log.
    Sent sendChanges();
    // Whether a deletion was already sent (it changes the lists as a tick does).
    bool m_deletionSent = false;
    int m_gridTop = 40;
    int m_gridBottomGap = 80;
    int m_buttonGap = 20;

    void resizeEvent(QResizeEvent *event) override;
    std::unique_ptr<Ui::TfrFlagPage> m_ui;

private:
    void cellClicked(const QModelIndex &index);
    void deleted();

    QString m_table;
    QString m_flag;
    QString m_fixed;
};

class TfrConfigGrid : public TfrFlagPage
{
    Q_OBJECT
public:
    // The search fields of table, shown in the host's option panel.
    static TfrConfigGrid *CreateIn(QWidget *host, const QString &table, QWidget *panel);

    // Called after a successful save with the rebuilt fields and captions (each cut to the
    // level descriptor's 100 characters), so that the host lays its grid out again and keeps
    // the texts in its descriptor.
    std::function<void(const FlaggedFields &)> Rebuilt;

    void PNGButton3Click() override;

private:
    TfrConfigGrid(QWidget *host, const QString &table, QWidget *parent);
};

class TfrEditAutoCopy : public TfrFlagPage
{
    Q_OBJECT
public:
    static TfrEditAutoCopy *CreateIn(QWidget *host, const QString &table, QWidget *panel);

    // The host's current row takes the rebuilt list (set by TfrEditCnfg).
    std::function<void(const QString &copyfield)> HostRowChanged;

    void PNGButton3Click() override;

private:
    TfrEditAutoCopy(QWidget *host, const QString &table, QWidget *parent);
};

class TfrNavigateField : public TfrFlagPage
{
    Q_OBJECT
public:
    static TfrNavigateField *CreateIn(QWidget *host, const QString &table, QWidget *panel);

    // The host row's groupfield, the list used when nothing was ticked anew.
    QString currentGroupField;
    std::function<void(const QString &groupfield)> HostRowChanged;

    void PNGButton3Click() override;
    void PNGButton1Click();
    void PNGButton2Click();
    void PNGButton4Click();
    bool changed() const { return m_changed; }

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TBox *Box1; // the ordering step
    folioman::kit::TLiBox *ListBox1;
    folioman::kit::TPNGButton *PNGButton1; // 向上移动
    folioman::kit::TPNGButton *PNGButton2; // 向下移动
    folioman::kit::TPNGButton *PNGButton4; // 确认 of the ordering step

    TfrNavigateField(QWidget *host, const QString &table, QWidget *parent);
    void writeList(const QString &list);
    void move(int by);

    QHash<QString, QString> m_captions; // gfield -> gdescription
    bool m_changed = false;
};

} // namespace folioman::client
