#include "FormBuilder.h"

#include "ClientDataSet.h"
#include "DBDateTimePicker.h"
#include "DBEdit.h"
#include "DBcomboBoxEx.h"
#include "DataPacket.h"
#include "DataSource.h"
#include "SqlText.h"
#include "cDM.h"

#include <QFont>
#include <QLabel>

#include <cstdlib>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::FieldType;

namespace {

constexpr int kLeftMargin = 120;
constexpr int kFirstTop = 50;

void registerEditors()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterControlClass(QStringLiteral("TDBEdit"), &TDBEdit::staticMetaObject,
                         [](QWidget *parent) { return new TDBEdit(parent); });
    RegisterControlClass(QStringLiteral("TDBcomboBoxEx"), &TDBcomboBoxEx::staticMetaObject,
                         [](QWidget *parent) { return new TDBcomboBoxEx(parent); });
    RegisterControlClass(QStringLiteral("TDBDateTimePicker"), &TDBDateTimePicker::staticMetaObject,
                         [](QWidget *parent) { return new TDBDateTimePicker(parent); });
}

LayoutRow rowAt(const data::DataPacket &p, int r)
{
    const auto &row = p.rows.at(r);
    auto col = [&](const char *name) {
        for (int i = 0; i < int(p.fields.size()); ++i)
            if (p.fields.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return row.value(i);
        return QVariant();
    };
    LayoutRow l;
    l.gfield = col("gfield").toString();
    l.gdescription = col("gdescription").toString();
    l.dleft = col("dleft").toInt();
    l.dtop = col("dtop").toInt();
    l.dwidth = col("dwidth").toInt();
    l.dheight = col("dheight").toInt();
    l.gReadOnly = col("gReadOnly").toInt();
    l.dfstyle = col("dfstyle").toInt();
    l.picklist = col("picklist").toString();
    return l;
}

} // namespace

QString LayoutQuery(const QString &table, LeftEdgeRule rule)
{
    // The table name comes from the level descriptor; quoting keeps a stray quote from
    // changing the statement.
    if (rule == LeftEdgeRule::A)
        return QStringLiteral(" SELECT gfield,gdescription,dleft,dtop,dwidth,dheight,gReadOnly,dfstyle,picklist,keylist "
                              " FROM dbugridinterface   WHERE(tablename=")
               + QuotedSql(table) + QStringLiteral(")AND(dvisible=1) AND gfield>''") + QStringLiteral(" Order By dorder");
    return QStringLiteral(" SELECT gfield,gdescription,dleft,dtop,dwidth,dheight,gReadOnly,dfstyle,picklist "
                          " FROM dbugridinterface   WHERE(tablename=")
           + QuotedSql(table) + QStringLiteral(")AND(dvisible=1)") + QStringLiteral(" Order By dorder");
}

FormLayout PlaceLayoutRows(const QList<LayoutRow> &rows, LeftEdgeRule rule)
{
    FormLayout out;
    int x = 0;
    int y = kFirstTop;
    for (int i = 0; i < rows.size(); ++i) {
        const LayoutRow &r = rows.at(i);
        if (rule == LeftEdgeRule::A)
            x = r.dleft != 0 ? x + r.dleft : kLeftMargin;
        else
            x = r.dleft > 0 ? x + r.dleft : kLeftMargin + std::abs(r.dleft);
        y += r.dtop;
        out.rows.append({QRect(x, y, r.dwidth, r.dheight), QRect(x - 140, y, 135, r.dheight)});
        // the advance uses the next row's height; after the last row its own once more
        y += rows.at(std::min(i + 1, int(rows.size()) - 1)).dheight;
    }
    out.bottom = y;
    return out;
}

QStringList SplitPickList(const QString &text)
{
    QStringList out;
    const int n = text.size();
    auto blank = [&](int i) { return i < n && text.at(i).unicode() >= 1 && text.at(i).unicode() <= ' '; };
    int i = 0;
    while (blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && text.at(i).unicode() > ' ' && text.at(i) != QLatin1Char(';'))
                ++i;
            item = text.mid(start, i - start);
        }
        out << item;
        while (blank(i))
            ++i;
        if (i < n && text.at(i) == QLatin1Char(';')) {
            if (i + 1 == n)
                out << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return out;
}

QFont RecordFormFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15);
    return f;
}

int BuildForm(QWidget *form, TDataSource *source, data::TClientDataSet *records, const QString &table,
              const BuildOptions &options)
{
    registerEditors();
    data::DataPacket packet;
    cDM->QueryData(LayoutQuery(table.left(30), options.rule), packet);
    QList<LayoutRow> rows;
    for (int r = 0; r < int(packet.rows.size()); ++r)
        rows << rowAt(packet, r);
    const FormLayout layout = PlaceLayoutRows(rows, options.rule);

    for (int i = 0; i < rows.size(); ++i) {
        const LayoutRow &row = rows.at(i);
        TField *field = row.gfield.isEmpty() ? nullptr : records->findField(row.gfield);
        if (!row.gfield.isEmpty() && !field)
            continue; // a layout left behind by a dropped column must not stop the form
        const RowPlacement &at = layout.rows.at(i);

        // Named after the field, so that a form's code and its tests find a field's editor; a
        // row of rule B without a field is named after its place in the layout.
        const QString name = row.gfield.isEmpty() ? QStringLiteral("row%1").arg(i) : row.gfield;
        auto *label = new QLabel(row.gdescription, form);
        label->setObjectName(QStringLiteral("lb") + name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setGeometry(at.label);
        label->lower();

        const int kind = options.plainEditsOnly ? 0 : row.dfstyle;
        QWidget *editor = nullptr;
        if (kind == 1) {
            auto *picker = qobject_cast<TDBDateTimePicker *>(
                cDM->CreateControlByClassName(QStringLiteral("TDBDateTimePicker"), form, form));
            picker->setDataSource(source);
            picker->setDataField(row.gfield);
            editor = picker;
        } else if (kind == 2 || kind == 3) {
            auto *combo = qobject_cast<TDBcomboBoxEx *>(
                cDM->CreateControlByClassName(QStringLiteral("TDBComboBoxEx"), form, form));
            const QStringList texts = SplitPickList(row.picklist);
            if (kind == 2) {
                combo->setItems(texts);
            } else {
                combo->setLines(texts);
                QStringList values;
                if (field && field->dataType() == FieldType::Integer) {
                    for (int v = 0; v < texts.size(); ++v)
                        values << QString::number(v);
                } else if (field && field->dataType() == FieldType::String) {
                    values = texts;
                }
                combo->setItems(values);
                combo->setPickLines(true);
            }
            combo->setDataSource(source);
            combo->setDataField(row.gfield);
            editor = combo;
        } else {
            auto *edit = qobject_cast<TDBEdit *>(cDM->CreateControlByClassName(QStringLiteral("TDBEdit"), form, form));
            edit->setFrame(false);
            QPalette pal = edit->palette();
            pal.setColor(QPalette::Text, QColor(0x00, 0x62, 0x91));
            if (row.gReadOnly == 1) {
                edit->setReadOnly(true);
                edit->setFocusPolicy(Qt::ClickFocus);
                pal.setColor(QPalette::Base, QColor(0xEE, 0xEE, 0xEE));
            }
            edit->setPalette(pal);
            edit->setDataSource(source);
            edit->setDataField(row.gfield);
            editor = edit;
        }
        editor->setObjectName(name);
        editor->setGeometry(at.editor);
        editor->show();
        label->show();
    }
    return layout.bottom;
}

} // namespace folioman::client
