#include "GridColumn.h"

#include "DBGridEh.h"

int TColumnEh::Index() const { return m_grid->columnIndex(this); }

void TColumnEh::changed(bool layout) { m_grid->columnChanged(this, layout); }

void TColumnEh::setFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    changed(true);
}

void TColumnEh::setTitle(const QString &caption)
{
    m_title = caption;
    changed(false);
}

void TColumnEh::setTitleAlignment(Qt::Alignment a)
{
    m_titleAlignment = a;
    changed(false);
}

void TColumnEh::setWidth(int pixels)
{
    m_width = qMax(0, pixels);
    changed(false);
}

void TColumnEh::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    changed(false);
}

void TColumnEh::setReadOnly(bool on)
{
    m_readOnly = on;
    changed(false);
}

void TColumnEh::setVisible(bool on)
{
    m_visible = on;
    changed(false);
}

void TColumnEh::setFont(const QFont &font)
{
    m_font = font;
    m_hasFont = true;
    changed(false);
}

void TColumnEh::setColor(const QColor &c)
{
    m_color = c;
    changed(false);
}

void TColumnEh::setSortMarker(TSortMarker m)
{
    m_sortMarker = m;
    changed(false);
}

void TColumnEh::setKeyList(const QStringList &keys)
{
    m_keyList = keys;
    changed(false);
}

void TColumnEh::setPickList(const QStringList &texts)
{
    m_pickList = texts;
    changed(false);
}

void TColumnEh::setButtonStyle(TColumnButtonStyle s)
{
    m_buttonStyle = s;
    changed(false);
}

QString TColumnEh::displayText(const QString &stored) const
{
    if (m_keyList.isEmpty())
        return stored;
    const qsizetype i = m_keyList.indexOf(stored);
    return i >= 0 && i < m_pickList.size() ? m_pickList.at(i) : stored;
}

QString TColumnEh::storedValue(const QString &shown) const
{
    if (m_keyList.isEmpty())
        return shown;
    const qsizetype i = m_pickList.indexOf(shown);
    return i >= 0 && i < m_keyList.size() ? m_keyList.at(i) : shown;
}
