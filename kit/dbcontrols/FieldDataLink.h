#pragma once
// A control's link to one field of the current record: it finds the field by name, knows
// whether the dataset is editing and whether the control holds an edit not yet written
// (the modified flag), and writes that edit into the record only when there is one.
#include "DataSource.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace folioman::kit {

class TFieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject *parent = nullptr);
    ~TFieldDataLink() override;

    TDataSource *DataSource() const { return m_source; }
    void setDataSource(TDataSource *source);
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    TClientDataSet *DataSet() const;
    TField *Field() const;      // null when unbound or the field is absent
    bool Active() const;        // the dataset is open
    bool Editing() const;       // the dataset is in edit or insert
    bool CanModify() const;     // a writable field of an open dataset
    bool IsModified() const { return m_modified; }
    void Modified() { m_modified = true; }

    // Puts the dataset in edit (an empty set appends); answers whether it is editing.
    bool Edit();
    // When the control holds an edit: onUpdateData writes it, and the flag clears.
    void UpdateRecord();
    // Forgets the control's edit and shows the record again.
    void Reset();
    // A control leaving: writes its edit; when the record refuses it, shows why, gives the
    // control the focus back and answers false.
    // A window losing activation or a popup of the control itself (the calendar) is no exit.
    bool UpdateRecordOnExit(QWidget *control, Qt::FocusReason reason);
    // Shows a refused edit the way the controls show their errors.
    static void ShowError(QWidget *control, const QString &text);

    std::function<void()> onDataChange;   // show the field's value
    std::function<void()> onUpdateData;   // write the control's value into the field
    std::function<void()> onEditingChange;

private:
    void dataChanged();

    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_writing = false;
    bool m_editing = false;
};

} // namespace folioman::kit
