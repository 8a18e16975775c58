#include "FieldDataLink.h"

#include "Dialogs.h"
#include "Error.h"

#include <QApplication>
#include <QWidget>

namespace folioman::kit {

TFieldDataLink::TFieldDataLink(QObject *parent) : QObject(parent) {}

TFieldDataLink::~TFieldDataLink()
{
    if (m_source)
        m_source->detachLink(this);
}

void TFieldDataLink::setDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    if (m_source) {
        m_source->detachLink(this);
        disconnect(m_source, nullptr, this, nullptr);
    }
    m_source = source;
    if (source) {
        source->attachLink(this);
        connect(source, &TDataSource::dataChanged, this, &TFieldDataLink::dataChanged);
        connect(source, &TDataSource::dataSetChanged, this, &TFieldDataLink::dataChanged);
        // Another field changed: a control holding an edit of its own keeps it.
        connect(source, &TDataSource::recordChanged, this, [this] {
            if (!m_modified)
                dataChanged();
        });
        connect(source, &TDataSource::stateChanged, this, [this] {
            const bool editing = Editing();
            if (editing != m_editing) {
                m_editing = editing;
                if (!editing)
                    m_modified = false;
                if (onEditingChange)
                    onEditingChange();
                // A cancel or post brings back the stored value.
                if (!editing)
                    dataChanged();
            }
        });
        connect(source, &QObject::destroyed, this, [this] { m_source = nullptr; dataChanged(); });
    }
    m_editing = Editing();
    dataChanged();
}

void TFieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    dataChanged();
}

TClientDataSet *TFieldDataLink::DataSet() const { return m_source ? m_source->DataSet() : nullptr; }

TField *TFieldDataLink::Field() const
{
    TClientDataSet *ds = DataSet();
    return ds && ds->active() && !m_fieldName.isEmpty() ? ds->findField(m_fieldName) : nullptr;
}

bool TFieldDataLink::Active() const
{
    const TClientDataSet *ds = DataSet();
    return ds && ds->active();
}

bool TFieldDataLink::Editing() const
{
    const TClientDataSet *ds = DataSet();
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

bool TFieldDataLink::CanModify() const
{
    const TField *f = Field();
    return f && !m_readOnly && !f->readOnly();
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (!Editing())
        DataSet()->edit();
    m_editing = Editing();
    return m_editing;
}

void TFieldDataLink::UpdateRecord()
{
    if (!m_modified || !CanModify() || m_writing)
        return;
    m_writing = true;
    try {
        if (!Editing())
            DataSet()->edit();
        if (onUpdateData)
            onUpdateData();
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_modified = false;
}

void TFieldDataLink::Reset()
{
    m_modified = false;
    dataChanged();
}

bool TFieldDataLink::UpdateRecordOnExit(QWidget *control, Qt::FocusReason reason)
{
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return true;
    try {
        UpdateRecord();
    } catch (const folioman::Error &e) {
        ShowError(control, e.text());
        control->setFocus();
        return false;
    }
    return true;
}

void TFieldDataLink::ShowError(QWidget *control, const QString &text)
{
    folioman::win::ShowMessageBox(control, QMessageBox::Warning, QApplication::applicationDisplayName(), text);
}

void TFieldDataLink::dataChanged()
{
    // The link's own write into the field comes back as a change: the control already shows it.
    if (m_writing)
        return;
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

} // namespace folioman::kit
