#include "DBDateTimePicker.h"

#include "Error.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace folioman::kit {

QString TDBDateTimePicker::ShortDateFormat = QStringLiteral("yyyy-MM-dd");
QString TDBDateTimePicker::LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");

TDBDateTimePicker::TDBDateTimePicker(QWidget *parent) : QDateTimeEdit(parent), m_link(this)
{
    setCalendarPopup(true);
    m_link.onDataChange = [this] { dataChange(); };
    m_link.onUpdateData = [this] { updateData(); };
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { userChanged(); });
    applyFormat();
    show(QDateTime::currentDateTime());
}

void TDBDateTimePicker::setKind(TDateTimeKind kind)
{
    m_kind = kind;
    dataChange();
}

void TDBDateTimePicker::setDateFormat(TDateFormat format)
{
    m_format = format;
    applyFormat();
}

void TDBDateTimePicker::applyFormat()
{
    // A new format may touch the value; that is no pick of the user's.
    const bool wasShowing = m_showing;
    m_showing = true;
    if (m_kind == dtkTime)
        setDisplayFormat(QStringLiteral("HH:mm:ss"));
    else
        setDisplayFormat(m_format == dfShort ? ShortDateFormat : LongDateFormat);
    // The box text comes from textFromDateTime: redraw it after a change of emptiness.
    if (lineEdit())
        lineEdit()->setText(textFromDateTime(dateTime()));
    m_showing = wasShowing;
}

QString TDBDateTimePicker::textFromDateTime(const QDateTime &dt) const
{
    return m_empty ? QString() : QDateTimeEdit::textFromDateTime(dt);
}

QString TDBDateTimePicker::Text() const { return lineEdit()->text(); }

void TDBDateTimePicker::show(const QDateTime &value)
{
    m_showing = true;
    setDateTime(value);
    m_showing = false;
}

void TDBDateTimePicker::dataChange()
{
    const TField *f = m_link.Field();
    if (!f) {
        applyFormat();
        return;
    }
    if ((m_hasFocus && m_link.CanModify()) || m_link.DataSource()->State() == DataSetState::Browse)
        show(f->asDateTime());
    if (f->asString().isEmpty() && m_kind == dtkDate) {
        // An empty field: an empty box. The picker still needs some date to open its calendar
        // on; that date is shown only, never written, unless the user picks it.
        m_empty = true;
        show(QDateTime::currentDateTime());
    } else {
        m_empty = false;
    }
    applyFormat();
}

void TDBDateTimePicker::updateData()
{
    TField *f = m_link.Field();
    if (!f || !m_link.CanModify())
        return;
    if (m_empty) {
        f->clear();
        return;
    }
    switch (f->dataType()) {
    case folioman::data::FieldType::Date: f->setValue(date()); break;
    case folioman::data::FieldType::Time: f->setValue(time()); break;
    default: f->setValue(dateTime()); break;
    }
}

void TDBDateTimePicker::userChanged()
{
    if (m_showing)
        return;
    try {
        if (!m_link.Editing())
            m_link.Edit();
    } catch (const folioman::Error &e) {
        TFieldDataLink::ShowError(this, e.text());
        m_link.Reset();
        return;
    }
    m_link.Modified();
    m_empty = false;
    applyFormat();
    Q_EMIT changed();
}

void TDBDateTimePicker::focusInEvent(QFocusEvent *event)
{
    m_hasFocus = true;
    QDateTimeEdit::focusInEvent(event);
}

void TDBDateTimePicker::focusOutEvent(QFocusEvent *event)
{
    if (!m_link.UpdateRecordOnExit(this, event->reason()))
        return;
    m_hasFocus = false;
    QDateTimeEdit::focusOutEvent(event);
}

} // namespace folioman::kit
