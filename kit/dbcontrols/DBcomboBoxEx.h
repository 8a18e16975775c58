#pragma once
// A data-aware combo box. Items hold the values written to the field; with PickLines the box
// and its drop-down show Lines, the display text at the same position, and the user can only
// choose among them. Without PickLines the box is an editable drop-down over Items.
#include "FieldDataLink.h"

#include <QComboBox>
#include <QStringList>

namespace folioman::kit {

class TDBcomboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBcomboBoxEx(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource *source) { m_link.setDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    TFieldDataLink &DataLink() { return m_link; }

    QStringList Items() const { return m_items; }
    void setItems(const QStringList &values);
    QStringList Lines() const { return m_lines; }
    virtual void setLines(const QStringList &texts);
    bool PickLines() const { return m_pickLines; }
    virtual void setPickLines(bool on);

    // The stored value the box stands for: the edit text of an editable box, else the value
    // of the chosen item ("" when none).
    QString StoredText() const;
    // Shows a stored value: chooses its item, or (editable) puts it into the edit text.
    void SetComboText(const QString &value);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rebuild();
    void dataChange();
    void userChanged();

    TFieldDataLink m_link;
    QStringList m_items;
    QStringList m_lines;
    bool m_pickLines = false;
    bool m_showing = false;
};

} // namespace folioman::kit
