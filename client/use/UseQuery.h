#pragma once
// The query pages of the use and custody modules: use statistics (利用统计汇总), use records
// (利用记录查询) with the registration's detail, and the archiving log (归档日志查询). All three
// search with words and a date range, show the result in a grid and print it through a chosen
// report template; the statements are built by the free functions below so that they can be
// read and measured on their own.
#include "frBase.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class TDBGridEh;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TBox; class TButtonEdit; class TPNGButton; }
class QChartView;
class QBarSet;
namespace Ui { class TfrLendDetail; class TfrUseQuery; }

namespace folioman::client {

class TfrPrintItem;

// What a use query asks for. useType is the chosen item of the use-type list (0 return,
// 1 loan, 2 copy) or -1 for none.
struct UseQueryFilter
{
    QString words;
    QDate from;
    QDate to;
    bool overdue = false;
    int useType = -1;
};

// The statements of the pages. Words are split at blanks, quotes honoured; each word must occur
// in one of the page's searched fields. Both dates are inclusive. "Overdue" keeps only loans
// that are still out: a copy is never returned and a returned loan is no longer late.
QString LendQuerySql(const UseQueryFilter &filter);
QString LendMasterSql(const UseQueryFilter &filter);
QString LendDetailSql(int registration);
QString ArchiveQuerySql(const QString &words, const QDate &from, const QDate &to);

// The totals of a statistics result, one detail row each: rows of loans, of copies and of
// returns, and the loans still out past their term on `today`.
struct UseTotals
{
    int lent = 0;
    int copied = 0;
    int returned = 0;
    int overdue = 0;
    bool operator==(const UseTotals &) const = default;
};
UseTotals CountUseTotals(const folioman::data::TClientDataSet &rows, const QDate &today);

// The common body of the three pages (frUseQuery.ui): Box1 with the search box, the condition
// button and the print button; the condition panel with the date range; the result grid, the
// "no data" panel and Panel0 for the print frame. The widgets are the form's own; tests find
// them by objectName (the names above, and CDS for the result).
class TUseQueryPage : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TUseQueryPage() override;

    // The distance of the grid from the top: 140 with the condition panel, 70 over a result.
    int gridTop() const { return GridTop; }
    // The print frame, while one is open.
    TfrPrintItem *printFrame() const;

    // The statement the current conditions give.
    virtual QString SearchSql() const = 0;

    void EditBoxButtonClick();
    void EditBoxDblClick();
    void PNGButton2Click();
    void btPrintClick();
    virtual void killFrame();
    virtual void FrameConstrainedResize();

protected:
    TUseQueryPage(QWidget *parent, const QString &layoutKey, const QString &printGroup,
                  const QString &searchHint, const QString &conditionHint, int rowHeight, int titleHeight);
    // After every search that opened a result.
    virtual void CDSAfterOpen();
    // The rows a print works on; the page owns the copy through Panel0.
    virtual folioman::data::TClientDataSet *printData();
    // The part of the page below GridTop the grid takes.
    virtual QRect gridRect() const;
    // Keys and captions of a coded column of the layout.
    void codeColumn(const QString &field, const QStringList &keys, const QStringList &captions);
    // The grid's row colours and the colours of the coded columns.
    void paintCodedColumns(const QStringList &fields);
    // Shows frame (a child of Panel0) in front.
    void showInPanel0(QWidget *frame);
    // The use-type list and the overdue box of the two use pages; the archiving log drops them.
    void dropUseTypes();

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    folioman::kit::TBox *Box1;
    folioman::kit::TButtonEdit *EditBox;
    folioman::kit::TPNGButton *PNGButton2; // back to the conditions
    folioman::kit::TPNGButton *btPrint;
    QWidget *Panel1;                       // the condition panel
    QDateEdit *D1;
    QDateEdit *D2;
    QLabel *Label0;                        // the search syntax
    QListWidget *ListBox1;                 // 归还, 借阅, 复印 (null on the archiving log)
    QCheckBox *CheckBox1;                  // 只查询超过期限 (null on the archiving log)
    TDBGridEh *DBGrid1;
    folioman::data::TClientDataSet *CDS;
    QLabel *Panel2;                        // 没有符合条件数据
    QWidget *Panel0;                       // area of the print (or detail) frame
    int GridTop = 140;

    QString m_layoutKey;
    QString m_printGroup;
    bool m_fitting = false; // widths set by the page, not by the user

private:
    std::unique_ptr<Ui::TfrUseQuery> m_ui;
};

// 利用统计汇总: one row per record of each registration, and a chart of the result's totals.
class TfrLendQuery : public TUseQueryPage
{
    Q_OBJECT
public:
    explicit TfrLendQuery(QWidget *parent = nullptr);

    QString SearchSql() const override;
    UseQueryFilter filter() const;
    // The item clicked: unticks the others and toggles it; the chosen item follows.
    virtual void ListBox1Click(int item);
    int chosenUseType() const { return m_chosen; }
    UseTotals totals() const { return m_totals; }
    // The bar heights the chart shows, in the order of its categories.
    QList<double> chartValues() const;

protected:
    void CDSAfterOpen() override;
    QRect gridRect() const override;
    void FrameConstrainedResize() override;

    QChartView *Chart1 = nullptr; // beside the grid
    int m_chosen = -1;
    UseTotals m_totals;
    QBarSet *m_bars = nullptr;
};

class TfrLendDetail;

// 利用记录查询: the registrations; one opens with its records in TfrLendDetail.
class TfrLendMaster : public TUseQueryPage
{
    Q_OBJECT
public:
    explicit TfrLendMaster(QWidget *parent = nullptr);

    // The open registration, while one shows.
    TfrLendDetail *detailFrame() const { return DetailFrame; }
    // The registrations found; the detail frame follows their current record.
    folioman::data::TClientDataSet *registrations() const { return CDS; }

    QString SearchSql() const override;
    UseQueryFilter filter() const;
    void ListBox1Click(int item);
    void CheckBox1Click();
    int chosenUseType() const { return m_chosen; }
    // Opens the current registration (a double click on a data cell, or 详细).
    void btViewClick();
    void killFrame() override;

protected:
    void CDSAfterOpen() override;
    folioman::data::TClientDataSet *printData() override;

private:
    void ListBox1DrawItem();
    // Made per page: it floats over the current row's "btn" cell.
    folioman::kit::TPNGButton *btView; // 详细
    QPointer<TfrLendDetail> DetailFrame;
    int m_chosen = -1;
};

// The records of the records page's current registration, with its details above them
// (frLendDetail.ui).
class TfrLendDetail : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    static TfrLendDetail *CreateIn(TfrLendMaster *records, QWidget *parent);
    ~TfrLendDetail() override;

    // The print frame of the retrieval form, while one is open.
    TfrPrintItem *printFrame() const;

    void Load();
    void btPriorClick();
    void btNextClick();
    void PNGButton1Click();
    // The retrieval form of a loan or copy; a return prints nothing.
    void PNGButton2Click();
    // The report variables of the current registration.
    QStringList printVariables() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TfrLendDetail(TfrLendMaster *records, QWidget *parent);
    void showRegistration();

    // The form's own widgets; tests find them by objectName.
    QLabel *LendUser;
    QLabel *WorkUnits;
    QLabel *UsingDescr;
    QLabel *oper;
    QLabel *UsingType;
    QLabel *UsingPurpose;
    QLabel *regDate;
    TDBGridEh *DBGrid1;
    folioman::data::TClientDataSet *CDS;
    folioman::kit::TPNGButton *btPrior;
    folioman::kit::TPNGButton *btNext;
    folioman::kit::TPNGButton *PNGButton2; // 立即打印
    folioman::kit::TPNGButton *PNGButton1; // 退出
    QWidget *Panel0;
    QPointer<TfrPrintItem> PrintFrame;

    std::unique_ptr<Ui::TfrLendDetail> m_ui;
    TfrLendMaster *m_records;
};

// 归档日志查询: the archiving log.
class TfrArchiveQuery : public TUseQueryPage
{
    Q_OBJECT
public:
    explicit TfrArchiveQuery(QWidget *parent = nullptr);
    QString SearchSql() const override;
    void FrameConstrainedResize() override;

private:
    int m_fitWidth = -1;
};

// Installs the three pages under their menu buttons.
void RegisterUseQueryPages();

} // namespace folioman::client
