#pragma once
// The worksheet chooser of the spreadsheet import: a small borderless form with a gradient
// background that lists the worksheets of a workbook.
#include <QDialog>
#include <QPoint>
#include <QStringList>

namespace Ui { class TfmGetSheet; }

namespace folioman::kit {

class TfmGetSheet : public QDialog
{
    Q_OBJECT
public:
    explicit TfmGetSheet(QWidget *parent = nullptr);
    ~TfmGetSheet() override;

    void setNames(const QStringList &names);
    int selectedRow() const;

    static constexpr int RowHeight = 22;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void listDoubleClicked();

    Ui::TfmGetSheet *ui;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// Shows the chooser modally with names as rows. Answers true with index set to the chosen row
// when a row was double-clicked, false (index -1) when the form was closed.
bool ChooseWorksheet(const QStringList &names, int &index);

} // namespace folioman::kit
