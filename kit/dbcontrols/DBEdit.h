#pragma once
// A one-line edit bound to a field of the current record. It shows the field's text, puts the
// dataset in edit on the first keystroke and writes its text into the field when it is left;
// a read-only edit (or a field that cannot be written) only shows.
#include "FieldDataLink.h"

#include <QLineEdit>

namespace folioman::kit {

class TDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource *source) { m_link.setDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    TFieldDataLink &DataLink() { return m_link; }

    bool ReadOnly() const { return isReadOnly(); }
    void setReadOnly(bool on);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void dataChange();
    void updateData();
    void userEdited();

    TFieldDataLink m_link;
    bool m_showing = false;
};

} // namespace folioman::kit
