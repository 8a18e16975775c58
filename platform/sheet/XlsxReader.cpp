#include "XlsxReader.h"

#include "Error.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QHash>
#include <QXmlStreamReader>

namespace folioman::data {

namespace {

// Built-in number formats that show dates or times (the East Asian ones included).
NumberStyle builtinStyle(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
        return {true, false};
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47))
        return {false, true};
    if (id == 22)
        return {true, true};
    return {};
}

// "A1" style reference: the zero-based column and row, -1 when the text is no reference.
bool parseRef(QStringView ref, int &column, int &row)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && i < 3) {
        const char16_t ch = ref.at(i).toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            return false;
        c = c * 26 + (ch - u'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > (1ll << 30))
        return false;
    column = int(c - 1);
    row = int(r - 1);
    return true;
}

// The text of the current element (t, si or is), phonetic runs left out.
QString elementText(QXmlStreamReader &x)
{
    QString text;
    const QStringView end = x.name();
    const QString endName = end.toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == endName)
                break;
        }
    }
    return text;
}

} // namespace

NumberStyle ClassifyNumberFormat(int id, const QString &code)
{
    if (code.isEmpty())
        return builtinStyle(id);
    // Only the first section (positive numbers) counts; quoted texts, escaped characters and
    // bracketed colours or locales are no format letters, but [h], [m] and [s] are elapsed times.
    NumberStyle s;
    QString letters;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            quoted = ch != QLatin1Char('"');
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i;
        } else if (ch == QLatin1Char(';')) {
            break;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m")
                || inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                s.time = true;
            if (close < 0)
                break;
            i = close;
        } else {
            letters += ch.toLower();
        }
    }
    letters.remove(QLatin1String("am/pm")).remove(QLatin1String("a/p"));
    if (letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s')))
        s.time = true;
    if (letters.contains(QLatin1Char('y')) || letters.contains(QLatin1Char('d')) || letters.contains(QLatin1Char('e')))
        s.date = true;
    // "m" is the month unless it stands among hours and seconds.
    if (letters.contains(QLatin1Char('m')) && !s.time)
        s.date = true;
    // "General", "0.00E+00" and the like carry none of these letters except e of the exponent.
    if (letters.contains(QLatin1String("general")) || letters.contains(QLatin1String("e+"))
        || letters.contains(QLatin1String("e-")))
        s.date = s.time = false;
    return s;
}

XlsxWorkbook::XlsxWorkbook(const QString &path, const SheetLimits &limits)
    : Workbook(limits), m_path(path), m_zip(std::make_unique<QuaZip>(path))
{
    if (!m_zip->open(QuaZip::mdUnzip))
        damaged();
    readWorkbook();
    readSharedStrings();
    readStyles();
}

XlsxWorkbook::~XlsxWorkbook() = default;

void XlsxWorkbook::damaged() const
{
    throw folioman::Error(DamagedSheetText(m_path));
}

QByteArray XlsxWorkbook::part(const QString &name, bool required)
{
    if (!m_zip->setCurrentFile(name, QuaZip::csInsensitive)) {
        if (required)
            damaged();
        return {};
    }
    QuaZipFileInfo64 info;
    if (!m_zip->getCurrentFileInfo(&info))
        damaged();
    if (qint64(info.uncompressedSize) > m_limits.maxPartBytes)
        throw folioman::Error(OversizedSheetText(m_path));
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly))
        damaged();
    // The size in the directory may lie: the reading itself stops at the limit.
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            damaged();
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > m_limits.maxPartBytes)
            throw folioman::Error(OversizedSheetText(m_path));
    }
    file.close();
    if (file.getZipError() != UNZ_OK)
        damaged();
    return bytes;
}

void XlsxWorkbook::readWorkbook()
{
    // Relationship ids to part names, relative to xl/ unless absolute.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(part(QStringLiteral("xl/_rels/workbook.xml.rels"), false));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    if (rels.hasError() && rels.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        damaged();

    QXmlStreamReader x(part(QStringLiteral("xl/workbook.xml"), true));
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("workbookPr")) {
            const QStringView v = x.attributes().value(QLatin1String("date1904"));
            m_1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            const QString name = x.attributes().value(QLatin1String("name")).toString();
            QString id;
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            QString target = targets.value(id);
            if (target.isEmpty())
                target = QStringLiteral("xl/worksheets/sheet%1.xml").arg(m_names.size() + 1);
            m_names << name;
            m_sheetParts << target;
        }
    }
    if (x.hasError())
        damaged();
}

void XlsxWorkbook::readSharedStrings()
{
    QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml"), false));
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
            m_shared << elementText(x);
    }
    if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        damaged();
}

void XlsxWorkbook::readStyles()
{
    QHash<int, QString> codes;
    QXmlStreamReader x(part(QStringLiteral("xl/styles.xml"), false));
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("numFmt")) {
            codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                         x.attributes().value(QLatin1String("formatCode")).toString());
        } else if (x.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && x.name() == QLatin1String("xf")) {
            const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
            m_styles.append(ClassifyNumberFormat(id, codes.value(id)));
        }
    }
    if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        damaged();
}

SheetRows XlsxWorkbook::readSheet(int index)
{
    if (index < 0 || index >= m_sheetParts.size())
        throw folioman::Error(QStringLiteral("工作簿%1中没有第%2个工作表").arg(m_path).arg(index + 1));
    QXmlStreamReader x(part(m_sheetParts.at(index), true));
    SheetRows rows;
    qint64 cells = 0;
    int row = -1;
    int column = -1;
    enum class Kind { Number, Shared, Text, Boolean, Error, IsoDate };
    int style = 0;
    QVariant value;
    auto tooBig = [this] { throw folioman::Error(OversizedSheetText(m_path)); };
    auto store = [&] {
        if (!value.isValid())
            return;
        if (row >= m_limits.maxRows || column >= m_limits.maxColumns)
            tooBig();
        if (row >= rows.size())
            rows.resize(row + 1);
        QVariantList &r = rows[row];
        if (column >= r.size()) {
            cells += column + 1 - r.size();
            if (cells > m_limits.maxCells)
                tooBig();
            r.resize(column + 1);
        }
        r[column] = value;
    };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const QStringView name = x.name();
        if (name == QLatin1String("row")) {
            const QXmlStreamAttributes attrs = x.attributes();
            const QStringView r = attrs.value(QLatin1String("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            if (r.isEmpty())
                ++row;
            else if (!ok || n < 1 || n <= row)
                damaged();
            else
                row = n - 1;
            if (row >= m_limits.maxRows)
                tooBig();
            column = -1;
        } else if (name == QLatin1String("c")) {
            if (row < 0)
                row = 0;
            const QXmlStreamAttributes attrs = x.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            if (ref.isEmpty()) {
                ++column;
            } else {
                int c = 0;
                int r = 0;
                if (!parseRef(ref, c, r) || r != row)
                    damaged();
                column = c;
            }
            if (column >= m_limits.maxColumns)
                tooBig();
            const QStringView t = attrs.value(QLatin1String("t"));
            const Kind kind = t.isEmpty() || t == QLatin1String("n") ? Kind::Number
                              : t == QLatin1String("s")              ? Kind::Shared
                              : t == QLatin1String("str") || t == QLatin1String("inlineStr") ? Kind::Text
                              : t == QLatin1String("b")              ? Kind::Boolean
                              : t == QLatin1String("e")              ? Kind::Error
                              : t == QLatin1String("d")              ? Kind::IsoDate
                                                                     : Kind::Number;
            const QStringView s = attrs.value(QLatin1String("s"));
            style = s.isEmpty() ? 0 : s.toInt();
            value = QVariant();
            // The cell's own elements: the value, an inline string, a formula (its cached value
            // is what the sheet shows).
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == QLatin1String("is")) {
                    value = elementText(x);
                } else if (x.name() == QLatin1String("v")) {
                    const QString v = x.readElementText();
                    switch (kind) {
                    case Kind::Shared: {
                        bool ok = false;
                        const int i = v.toInt(&ok);
                        if (!ok || i < 0 || i >= m_shared.size())
                            damaged();
                        value = m_shared.at(i);
                        break;
                    }
                    case Kind::Text: value = v; break;
                    case Kind::Boolean: value = v.trimmed() == QLatin1String("1") || v.trimmed() == QLatin1String("true"); break;
                    case Kind::Error: value = QVariant(); break;
                    case Kind::IsoDate: {
                        const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
                        if (!dt.isValid()) {
                            const QDate d = QDate::fromString(v, Qt::ISODate);
                            if (!d.isValid())
                                damaged();
                            value = d;
                        } else {
                            value = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
                        }
                        break;
                    }
                    case Kind::Number: {
                        bool ok = false;
                        const double d = v.toDouble(&ok);
                        if (!ok)
                            damaged();
                        const NumberStyle ns = m_styles.value(style);
                        value = ns.date || ns.time ? SerialToDateValue(d, ns.date, ns.time, m_1904) : QVariant(d);
                        break;
                    }
                    }
                } else if (x.name() != QLatin1String("f")) {
                    x.skipCurrentElement();
                }
            }
            store();
        }
    }
    if (x.hasError())
        damaged();
    return rows;
}

} // namespace folioman::data
