#pragma once
// A date (or time) picker bound to a date field. An empty field shows an empty box; the box
// writes into the record only a value the user picked, so an empty date stays empty.
#include "FieldDataLink.h"

#include <QDateTimeEdit>

namespace folioman::kit {

class TDBDateTimePicker : public QDateTimeEdit
{
    Q_OBJECT
public:
    enum TDateTimeKind { dtkDate, dtkTime };
    enum TDateFormat { dfShort, dfLong };

    explicit TDBDateTimePicker(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource *source) { m_link.setDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    TFieldDataLink &DataLink() { return m_link; }

    TDateTimeKind Kind() const { return m_kind; }
    void setKind(TDateTimeKind kind);
    TDateFormat DateFormat() const { return m_format; }
    void setDateFormat(TDateFormat format);
    bool HasFocus() const { return m_hasFocus; }
    bool IsEmpty() const { return m_empty; }
    QString Text() const; // what the box shows

    // The program's date formats.
    static QString ShortDateFormat;
    static QString LongDateFormat;

Q_SIGNALS:
    void changed(); // the user picked a value

protected:
    QString textFromDateTime(const QDateTime &dt) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void dataChange();
    void updateData();
    void userChanged();
    void applyFormat();
    void show(const QDateTime &value);

    TFieldDataLink m_link;
    TDateTimeKind m_kind = dtkDate;
    TDateFormat m_format = dfShort;
    bool m_hasFocus = false;
    bool m_empty = false;
    bool m_showing = false;
};

} // namespace folioman::kit
