#include "DBEdit.h"

#include "Error.h"

#include <QFocusEvent>

namespace folioman::kit {

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(this)
{
    m_link.onDataChange = [this] { dataChange(); };
    m_link.onUpdateData = [this] { updateData(); };
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::userEdited);
}

void TDBEdit::setReadOnly(bool on)
{
    QLineEdit::setReadOnly(on);
    m_link.setReadOnly(on);
}

void TDBEdit::dataChange()
{
    m_showing = true;
    const TField *f = m_link.Field();
    setText(f ? f->asString() : QString());
    m_showing = false;
}

void TDBEdit::updateData()
{
    TField *f = m_link.Field();
    if (!f || !m_link.CanModify())
        return;
    f->setAsString(text());
}

void TDBEdit::userEdited()
{
    if (m_showing || isReadOnly())
        return;
    try {
        if (!m_link.Editing()) {
            // On an empty dataset the first keystroke inserts the record, whose (empty) values
            // the editor then shows: the keystroke itself must survive that.
            const QString typed = text();
            const int cursor = cursorPosition();
            m_link.Edit();
            if (text() != typed) {
                m_showing = true;
                setText(typed);
                setCursorPosition(cursor);
                m_showing = false;
            }
        }
    } catch (const folioman::Error &e) {
        TFieldDataLink::ShowError(this, e.text());
        m_link.Reset();
        return;
    }
    m_link.Modified();
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    if (!m_link.UpdateRecordOnExit(this, event->reason()))
        return;
    QLineEdit::focusOutEvent(event);
}

} // namespace folioman::kit
