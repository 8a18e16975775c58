#pragma once
// A check-list in which exactly one item is checked; bound to a field, the checked item's
// position is the field's integer value. Unbound it works as a plain one-choice list.
#include "FieldDataLink.h"

#include <QListWidget>

namespace folioman::kit {

class TdblistBoxEx : public QListWidget
{
    Q_OBJECT
public:
    explicit TdblistBoxEx(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource *source) { m_link.setDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    bool AutoReturn() const { return m_autoReturn; }
    void setAutoReturn(bool on) { m_autoReturn = on; }
    TFieldDataLink &DataLink() { return m_link; }

    void setItems(const QStringList &texts);
    bool Checked(int index) const;
    void setChecked(int index, bool on);
    int ItemIndex() const { return currentRow(); }
    void setItemIndex(int index) { setCurrentRow(index); }

    // -1 outside the client area; else the first item from the top visible one whose
    // rectangle holds pos (with existing false: the rectangle cut to the item text's width).
    int ItemAtPos(const QPoint &pos, bool existing) const;
    // The item's rectangle; for index == count the last one moved down by an item height;
    // beyond that empty. Without wholeItem it ends 4 pixels after the item's text.
    virtual QRect ItemRect(int index, bool wholeItem) const;

Q_SIGNALS:
    void clickCheck();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dataChange();
    void clickCheckHandling();

    TFieldDataLink m_link;
    bool m_autoReturn = false;
};

} // namespace folioman::kit
