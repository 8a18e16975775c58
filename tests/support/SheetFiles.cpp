#include "SheetFiles.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <stdexcept>

namespace folioman::test {

namespace {

QString columnName(int c)
{
    QString name;
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString xmlText(QString s)
{
    return s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Days since the epoch of the date system, with the 1900 system's invented 29 February.
double serialOf(const QDateTime &dt, bool date1904)
{
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = double(epoch.daysTo(dt.date()));
    if (!date1904 && dt.date() < QDate(1900, 3, 1))
        days -= 1;
    return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

void addPart(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a zip part");
    f.close();
}

} // namespace

void WriteXlsx(const QString &path, const QList<TestSheet> &sheets, bool date1904)
{
    QStringList shared;
    QHash<QString, int> sharedIndex;
    auto sharedOf = [&](const QString &s) {
        auto it = sharedIndex.find(s);
        if (it == sharedIndex.end()) {
            it = sharedIndex.insert(s, int(shared.size()));
            shared << s;
        }
        return *it;
    };
    // Styles: 0 general, 1 built-in date (14), 2 built-in date-time (22), 3 a custom date code.
    auto cellXml = [&](const QString &ref, const QVariant &v) -> QString {
        const QString r = QStringLiteral("<c r=\"%1\"").arg(ref);
        if (v.canConvert<InlineText>() && v.userType() == qMetaTypeId<InlineText>())
            return r + QStringLiteral(" t=\"inlineStr\"><is><t>%1</t></is></c>").arg(xmlText(v.value<InlineText>().text));
        if (v.userType() == qMetaTypeId<Formula>()) {
            const Formula f = v.value<Formula>();
            const QString fx = QStringLiteral("<f>%1</f>").arg(xmlText(f.formula));
            switch (f.cached.typeId()) {
            case QMetaType::QString: return r + QStringLiteral(" t=\"str\">") + fx + QStringLiteral("<v>%1</v></c>").arg(xmlText(f.cached.toString()));
            case QMetaType::Bool: return r + QStringLiteral(" t=\"b\">") + fx + QStringLiteral("<v>%1</v></c>").arg(f.cached.toBool() ? 1 : 0);
            default: return r + QLatin1Char('>') + fx + QStringLiteral("<v>%1</v></c>").arg(f.cached.toDouble(), 0, 'g', 17);
            }
        }
        switch (v.typeId()) {
        case QMetaType::QString: return r + QStringLiteral(" t=\"s\"><v>%1</v></c>").arg(sharedOf(v.toString()));
        case QMetaType::Bool: return r + QStringLiteral(" t=\"b\"><v>%1</v></c>").arg(v.toBool() ? 1 : 0);
        case QMetaType::QDate:
            return r + QStringLiteral(" s=\"3\"><v>%1</v></c>").arg(serialOf(QDateTime(v.toDate(), QTime(0, 0)), date1904), 0, 'g', 17);
        case QMetaType::QDateTime:
            return r + QStringLiteral(" s=\"2\"><v>%1</v></c>").arg(serialOf(v.toDateTime(), date1904), 0, 'g', 17);
        default: return r + QStringLiteral("><v>%1</v></c>").arg(v.toDouble(), 0, 'g', 17);
        }
    };

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("cannot create the workbook");
    QString workbook = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">");
    workbook += date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QStringLiteral("<workbookPr/>");
    workbook += QStringLiteral("<sheets>");
    QString rels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // The sheets' parts are numbered backwards, so a reader that takes sheetN.xml for the Nth
    // sheet instead of following the relationships reads the wrong one.
    for (int i = 0; i < sheets.size(); ++i) {
        const int part = int(sheets.size()) - i;
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(xmlText(sheets.at(i).name)).arg(i + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet%2.xml\"/>").arg(i + 1).arg(part);
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
        for (int r = 0; r < sheets.at(i).rows.size(); ++r) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            const QVariantList &row = sheets.at(i).rows.at(r);
            for (int c = 0; c < row.size(); ++c)
                if (row.at(c).isValid())
                    xml += cellXml(columnName(c) + QString::number(r + 1), row.at(c));
            xml += QStringLiteral("</row>");
        }
        xml += QStringLiteral("</sheetData></worksheet>");
        addPart(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(part), xml.toUtf8());
    }
    workbook += QStringLiteral("</sheets></workbook>");
    rels += QStringLiteral("<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                           "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                           "</Relationships>");
    QString ss = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" uniqueCount=\"%1\">").arg(shared.size());
    for (const QString &s : shared)
        ss += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xmlText(s));
    ss += QStringLiteral("</sst>");
    const QString styles = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"176\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/><xf numFmtId=\"176\"/></cellXfs>"
        "</styleSheet>");
    addPart(zip, QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    addPart(zip, QStringLiteral("xl/workbook.xml"), workbook.toUtf8());
    addPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8());
    addPart(zip, QStringLiteral("xl/sharedStrings.xml"), ss.toUtf8());
    addPart(zip, QStringLiteral("xl/styles.xml"), styles.toUtf8());
    zip.close();
    if (zip.getZipError() != 0)
        throw std::runtime_error("cannot finish the workbook");
}

void WriteXlsxWithSheetXml(const QString &path, const QString &sheetXml)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("cannot create the workbook");
    addPart(zip, QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    addPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    addPart(zip, QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>a</t></si></sst>");
    addPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml.toUtf8());
    zip.close();
}

namespace {

// Little-endian writing into a byte array.
struct Bytes
{
    QByteArray b;
    void u8(int v) { b.append(char(v & 0xFF)); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    void f64(double v)
    {
        char raw[8];
        qToLittleEndian(v, raw);
        b.append(raw, 8);
    }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
};

QByteArray record(int type, const QByteArray &payload)
{
    Bytes r;
    r.u16(type);
    r.u16(int(payload.size()));
    return r.b + payload;
}

} // namespace

void WriteXls(const QString &path, const QList<TestSheet> &sheets)
{
    QStringList sst;
    QHash<QString, int> sstIndex;
    // Each sheet's substream.
    QList<QByteArray> streams;
    for (const TestSheet &sheet : sheets) {
        Bytes bof;
        bof.u16(0x0600); bof.u16(0x0010); bof.u16(0x0DBB); bof.u16(0x07CC); bof.u32(0x41); bof.u32(6);
        QByteArray s = record(0x0809, bof.b);
        int columns = 0;
        for (const QVariantList &row : sheet.rows)
            columns = std::max(columns, int(row.size()));
        Bytes dim;
        dim.u32(0); dim.u32(quint32(sheet.rows.size())); dim.u16(0); dim.u16(columns); dim.u16(0);
        s += record(0x0200, dim.b);
        for (int r = 0; r < sheet.rows.size(); ++r)
            for (int c = 0; c < sheet.rows.at(r).size(); ++c) {
                const QVariant &v = sheet.rows.at(r).at(c);
                if (!v.isValid())
                    continue;
                Bytes cell;
                cell.u16(r);
                cell.u16(c);
                switch (v.typeId()) {
                case QMetaType::QString: {
                    auto it = sstIndex.find(v.toString());
                    if (it == sstIndex.end()) {
                        it = sstIndex.insert(v.toString(), int(sst.size()));
                        sst << v.toString();
                    }
                    cell.u16(0);
                    cell.u32(quint32(*it));
                    s += record(0x00FD, cell.b);
                    break;
                }
                case QMetaType::Bool:
                    cell.u16(0);
                    cell.u8(v.toBool() ? 1 : 0);
                    cell.u8(0);
                    s += record(0x0205, cell.b);
                    break;
                case QMetaType::QDate:
                    cell.u16(1);
                    cell.f64(serialOf(QDateTime(v.toDate(), QTime(0, 0)), false));
                    s += record(0x0203, cell.b);
                    break;
                case QMetaType::QDateTime:
                    cell.u16(2);
                    cell.f64(serialOf(v.toDateTime(), false));
                    s += record(0x0203, cell.b);
                    break;
                default:
                    cell.u16(0);
                    cell.f64(v.toDouble());
                    s += record(0x0203, cell.b);
                    break;
                }
            }
        s += record(0x000A, {});
        streams << s;
    }

    // The workbook globals; the sheets' offsets are known once the globals' size is.
    auto globals = [&](const QList<quint32> &offsets) {
        Bytes bof;
        bof.u16(0x0600); bof.u16(0x0005); bof.u16(0x0DBB); bof.u16(0x07CC); bof.u32(0x41); bof.u32(6);
        QByteArray g = record(0x0809, bof.b);
        Bytes cp;
        cp.u16(1200);
        g += record(0x0042, cp.b);
        Bytes dm;
        dm.u16(0);
        g += record(0x0022, dm.b);
        for (int fmt : {0, 14, 22}) {
            Bytes xf;
            xf.u16(0); xf.u16(fmt); xf.u16(0x0001);
            for (int i = 0; i < 14; ++i)
                xf.u8(0);
            g += record(0x00E0, xf.b);
        }
        for (int i = 0; i < sheets.size(); ++i) {
            Bytes bs;
            bs.u32(offsets.value(i));
            bs.u8(0); bs.u8(0);
            bs.u8(int(sheets.at(i).name.size())); bs.u8(1);
            bs.utf16(sheets.at(i).name);
            g += record(0x0085, bs.b);
        }
        Bytes st;
        st.u32(quint32(sst.size())); st.u32(quint32(sst.size()));
        for (const QString &text : sst) {
            st.u16(int(text.size())); st.u8(1);
            st.utf16(text);
        }
        g += record(0x00FC, st.b);
        g += record(0x000A, {});
        return g;
    };
    const qsizetype globalSize = globals({}).size();
    QList<quint32> offsets;
    quint32 at = quint32(globalSize);
    for (const QByteArray &s : streams) {
        offsets << at;
        at += quint32(s.size());
    }
    QByteArray workbook = globals(offsets);
    for (const QByteArray &s : streams)
        workbook += s;
    // Below 4096 bytes a stream would live in the mini stream; padding keeps it a plain one.
    if (workbook.size() < 4096)
        workbook.append(4096 - workbook.size(), '\0');
    const int sectors = int((workbook.size() + 511) / 512);
    if (sectors > 126)
        throw std::runtime_error("the test workbook is too big for one FAT sector");
    workbook.append(sectors * 512 - workbook.size(), '\0');

    Bytes file;
    file.b.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.b.append(16, '\0');
    file.u16(0x003E); file.u16(0x0003); file.u16(0xFFFE); file.u16(9); file.u16(6);
    file.b.append(6, '\0');
    file.u32(0); file.u32(1); file.u32(1); file.u32(0); file.u32(4096);
    file.u32(0xFFFFFFFE); file.u32(0); file.u32(0xFFFFFFFE); file.u32(0);
    file.u32(0);
    for (int i = 1; i < 109; ++i)
        file.u32(0xFFFFFFFF);
    // FAT: sector 0 itself, the directory, the workbook's chain.
    file.u32(0xFFFFFFFD);
    file.u32(0xFFFFFFFE);
    for (int i = 0; i < sectors; ++i)
        file.u32(i + 1 < sectors ? quint32(i + 3) : 0xFFFFFFFE);
    for (int i = 2 + sectors; i < 128; ++i)
        file.u32(0xFFFFFFFF);
    auto entry = [&](const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        e.utf16(name);
        e.b.append(64 - e.b.size(), '\0');
        e.u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2);
        e.u8(type);
        e.u8(1);
        e.u32(0xFFFFFFFF); e.u32(0xFFFFFFFF); e.u32(child);
        e.b.append(16 + 4 + 16, '\0');
        e.u32(start); e.u32(size); e.u32(0);
        file.b += e.b;
    };
    entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(workbook.size()));
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    file.b += workbook;

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.b) != file.b.size())
        throw std::runtime_error("cannot write the test workbook");
}

} // namespace folioman::test
