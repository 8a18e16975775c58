#include "DBcomboBoxEx.h"

#include "Error.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace folioman::kit {

TDBcomboBoxEx::TDBcomboBoxEx(QWidget *parent) : QComboBox(parent), m_link(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_link.onDataChange = [this] { dataChange(); };
    m_link.onUpdateData = [this] {
        if (TField *f = m_link.Field())
            f->setAsString(StoredText());
    };
    connect(this, &QComboBox::activated, this, [this] { userChanged(); });
    connect(this, &QComboBox::editTextChanged, this, [this] { userChanged(); });
}

void TDBcomboBoxEx::setItems(const QStringList &values)
{
    m_items = values;
    rebuild();
}

void TDBcomboBoxEx::setLines(const QStringList &texts)
{
    m_lines = texts;
    rebuild();
}

void TDBcomboBoxEx::setPickLines(bool on)
{
    const QString text = m_link.Field() ? m_link.Field()->asString() : QString();
    if (on != m_pickLines) {
        m_pickLines = on;
        m_showing = true;
        setEditable(!on);
        if (!on)
            setInsertPolicy(QComboBox::NoInsert);
        m_showing = false;
        rebuild();
        SetComboText(text);
    }
    update();
}

void TDBcomboBoxEx::rebuild()
{
    const QString keep = StoredText();
    m_showing = true;
    clear();
    for (int i = 0; i < m_items.size(); ++i) {
        const QString shown = m_pickLines && i < m_lines.size() ? m_lines.at(i) : m_items.at(i);
        addItem(shown, m_items.at(i));
    }
    m_showing = false;
    SetComboText(keep);
}

QString TDBcomboBoxEx::StoredText() const
{
    if (isEditable())
        return currentText();
    const int i = currentIndex();
    return i >= 0 ? itemData(i).toString() : QString();
}

void TDBcomboBoxEx::SetComboText(const QString &value)
{
    if (value == StoredText() && !(value.isEmpty() && currentIndex() >= 0 && !isEditable()))
        return;
    m_showing = true;
    const int i = value.isEmpty() ? -1 : int(m_items.indexOf(value));
    if (!isEditable()) {
        setUpdatesEnabled(false);
        setCurrentIndex(i);
        setUpdatesEnabled(true);
    } else {
        if (i >= 0)
            setCurrentIndex(i);
        setEditText(value);
    }
    m_showing = false;
}

void TDBcomboBoxEx::dataChange()
{
    const TField *f = m_link.Field();
    SetComboText(f ? f->asString() : QString());
}

void TDBcomboBoxEx::userChanged()
{
    if (m_showing || !m_link.Field())
        return;
    const TField *f = m_link.Field();
    // Only a value different from the record's marks the box modified.
    if (f->asString() == StoredText())
        return;
    try {
        if (m_link.Edit())
            m_link.Modified();
        if (!isEditable())
            m_link.UpdateRecord(); // a choice from the list is written at once
    } catch (const folioman::Error &e) {
        TFieldDataLink::ShowError(this, e.text());
        m_link.Reset();
    }
}

void TDBcomboBoxEx::focusOutEvent(QFocusEvent *event)
{
    if (!m_link.UpdateRecordOnExit(this, event->reason()))
        return;
    QComboBox::focusOutEvent(event);
}

} // namespace folioman::kit
