#include "ReportTemplate.h"

#include "Error.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace folioman::report {

namespace {

constexpr int kFormatVersion = 1;
const QString kRoot = QStringLiteral("folioman-report");

const QStringList &bandNames()
{
    static const QStringList names{
        QStringLiteral("ReportTitle"), QStringLiteral("ReportSummary"), QStringLiteral("PageHeader"),
        QStringLiteral("PageFooter"), QStringLiteral("ColumnHeader"), QStringLiteral("ColumnFooter"),
        QStringLiteral("MasterHeader"), QStringLiteral("MasterData"), QStringLiteral("MasterFooter"),
        QStringLiteral("GroupHeader"), QStringLiteral("GroupFooter"), QStringLiteral("Child")};
    return names;
}

const QStringList &viewNames()
{
    static const QStringList names{QStringLiteral("Text"), QStringLiteral("Picture"),
                                   QStringLiteral("Line"), QStringLiteral("Shape"),
                                   QStringLiteral("RoundRect"), QStringLiteral("BarCode"),
                                   QStringLiteral("Chart")};
    return names;
}

QString num(double v) { return QString::number(v, 'g', 12); }
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString colorText(const QColor &c) { return c.isValid() ? c.name(QColor::HexArgb) : QString(); }
QString dateText(const QDateTime &d) { return d.isValid() ? d.toString(Qt::ISODateWithMs) : QString(); }

// ---- writing ----

void writeView(QXmlStreamWriter &w, const View &v)
{
    w.writeStartElement(QStringLiteral("view"));
    w.writeAttribute(QStringLiteral("type"), viewTypeName(v.type));
    w.writeAttribute(QStringLiteral("name"), v.name);
    w.writeAttribute(QStringLiteral("x"), num(v.rect.x()));
    w.writeAttribute(QStringLiteral("y"), num(v.rect.y()));
    w.writeAttribute(QStringLiteral("width"), num(v.rect.width()));
    w.writeAttribute(QStringLiteral("height"), num(v.rect.height()));
    w.writeAttribute(QStringLiteral("tag"), v.tag);
    w.writeAttribute(QStringLiteral("visible"), flag(v.visible));
    w.writeAttribute(QStringLiteral("frame"), QString::number(v.frame.lines));
    w.writeAttribute(QStringLiteral("frameWidth"), num(v.frame.width));
    w.writeAttribute(QStringLiteral("frameColor"), colorText(v.frame.color));
    w.writeAttribute(QStringLiteral("fill"), colorText(v.fill));
    w.writeAttribute(QStringLiteral("text"), v.text);
    w.writeAttribute(QStringLiteral("fontFamily"), v.font.family);
    w.writeAttribute(QStringLiteral("fontSize"), num(v.font.size));
    w.writeAttribute(QStringLiteral("bold"), flag(v.font.bold));
    w.writeAttribute(QStringLiteral("italic"), flag(v.font.italic));
    w.writeAttribute(QStringLiteral("underline"), flag(v.font.underline));
    w.writeAttribute(QStringLiteral("color"), colorText(v.font.color));
    w.writeAttribute(QStringLiteral("hAlign"), QString::number(v.hAlign));
    w.writeAttribute(QStringLiteral("vAlign"), QString::number(v.vAlign));
    w.writeAttribute(QStringLiteral("wordWrap"), flag(v.wordWrap));
    w.writeAttribute(QStringLiteral("autoHeight"), flag(v.autoHeight));
    w.writeAttribute(QStringLiteral("format"), v.displayFormat);
    w.writeAttribute(QStringLiteral("keepAspect"), flag(v.keepAspect));
    w.writeAttribute(QStringLiteral("shape"), QString::number(int(v.shape)));
    w.writeAttribute(QStringLiteral("radius"), num(v.radius));
    w.writeAttribute(QStringLiteral("barcodeType"), QString::number(v.barcodeType));
    w.writeAttribute(QStringLiteral("barcodeText"), flag(v.showBarcodeText));
    w.writeAttribute(QStringLiteral("chartLabel"), v.chartLabel);
    w.writeAttribute(QStringLiteral("chartTitle"), v.chartTitle);
    if (!v.picture.isEmpty())
        w.writeTextElement(QStringLiteral("picture"), QString::fromLatin1(v.picture.toBase64()));
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter &w, const Band &b)
{
    w.writeStartElement(QStringLiteral("band"));
    w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
    w.writeAttribute(QStringLiteral("name"), b.name);
    w.writeAttribute(QStringLiteral("height"), num(b.height));
    w.writeAttribute(QStringLiteral("stretched"), flag(b.stretched));
    w.writeAttribute(QStringLiteral("newPageAfter"), flag(b.newPageAfter));
    w.writeAttribute(QStringLiteral("visible"), flag(b.visible));
    w.writeAttribute(QStringLiteral("dataSet"), b.dataSet);
    w.writeAttribute(QStringLiteral("condition"), b.condition);
    w.writeAttribute(QStringLiteral("child"), b.child);
    for (const View &v : b.views)
        writeView(w, v);
    w.writeEndElement();
}

void writePage(QXmlStreamWriter &w, const Page &p)
{
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("type"), QString::number(p.type));
    w.writeAttribute(QStringLiteral("paper"), QString::number(p.paperSize));
    w.writeAttribute(QStringLiteral("width"), QString::number(p.width));
    w.writeAttribute(QStringLiteral("height"), QString::number(p.height));
    w.writeAttribute(QStringLiteral("landscape"), flag(p.landscape));
    w.writeAttribute(QStringLiteral("marginLeft"), QString::number(p.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), QString::number(p.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), QString::number(p.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), QString::number(p.marginBottom));
    w.writeAttribute(QStringLiteral("useMargins"), flag(p.useMargins));
    w.writeAttribute(QStringLiteral("columns"), QString::number(p.columns));
    w.writeAttribute(QStringLiteral("columnGap"), QString::number(p.columnGap));
    w.writeAttribute(QStringLiteral("paperSource"), QString::number(p.paperSource));
    w.writeAttribute(QStringLiteral("printToPrevPage"), flag(p.printToPrevPage));
    for (const Band &b : p.bands)
        writeBand(w, b);
    w.writeEndElement();
}

// ---- reading ----

class Reader
{
public:
    Reader(const QByteArray &bytes, const LoadLimits &limits) : m_xml(bytes), m_limits(limits) {}

    Report read()
    {
        Report r;
        r.pages.clear();
        if (!nextElement() || m_xml.name() != kRoot)
            fail(QStringLiteral("不是报表模板"));
        const int version = intAttr(QStringLiteral("version"), 0);
        if (version < 1)
            fail(QStringLiteral("缺少格式版本"));
        if (version > kFormatVersion)
            fail(QStringLiteral("格式版本 %1 比本程序新，无法读取").arg(version));
        r.name = text(QStringLiteral("name"));
        r.author = text(QStringLiteral("author"));
        r.comment = text(QStringLiteral("comment"));
        r.versionMajor = intAttr(QStringLiteral("versionMajor"), 0);
        r.versionMinor = intAttr(QStringLiteral("versionMinor"), 0);
        r.versionRelease = intAttr(QStringLiteral("versionRelease"), 0);
        r.versionBuild = intAttr(QStringLiteral("versionBuild"), 0);
        r.created = dateAttr(QStringLiteral("created"));
        r.modified = dateAttr(QStringLiteral("modified"));
        r.twoPass = boolAttr(QStringLiteral("twoPass"), false);
        r.printToDefaultPrinter = boolAttr(QStringLiteral("defaultPrinter"), true);
        r.printerName = text(QStringLiteral("printer"));
        r.copies = intAttr(QStringLiteral("copies"), 1);
        while (nextElement()) {
            if (m_xml.name() == QLatin1String("variable")) {
                r.variables.append({text(QStringLiteral("name")), text(QStringLiteral("value"))});
                skipRest();
            } else if (m_xml.name() == QLatin1String("page")) {
                r.pages.append(readPage());
            } else {
                fail(QStringLiteral("未知的元素 <%1>").arg(m_xml.name().toString()));
            }
        }
        finish();
        return r;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(QStringLiteral("报表模板已损坏（第 %1 行第 %2 列）：%3")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.columnNumber())
                        .arg(what));
    }

    // Advances to the next start element inside the current one; false at its end.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++m_elements > m_limits.maxElements)
                    fail(QStringLiteral("元素过多"));
                if (++m_depth > m_limits.maxDepth)
                    fail(QStringLiteral("嵌套过深"));
                return true;
            case QXmlStreamReader::EndElement:
                --m_depth;
                return false;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("不允许文档类型声明和实体"));
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    fail(QStringLiteral("多余的文字"));
                break;
            default:
                break;
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return false;
    }

    void skipRest()
    {
        if (nextElement())
            fail(QStringLiteral("<%1> 中不应有子元素").arg(m_xml.name().toString()));
    }

    void finish()
    {
        while (!m_xml.atEnd()) {
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::DTD
                || (t == QXmlStreamReader::Characters && !m_xml.isWhitespace()))
                fail(QStringLiteral("模板结束后还有内容"));
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    QString text(const QString &name)
    {
        const QString v = m_xml.attributes().value(name).toString();
        if (v.size() > m_limits.maxTextLength)
            fail(QStringLiteral("属性 %1 过长").arg(name));
        return v;
    }

    bool has(const QString &name) const { return m_xml.attributes().hasAttribute(name); }

    int intAttr(const QString &name, int def)
    {
        if (!has(name))
            return def;
        bool ok = false;
        const int v = m_xml.attributes().value(name).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("属性 %1 不是整数").arg(name));
        return v;
    }

    double numAttr(const QString &name, double def, double low = -1e7, double high = 1e7)
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = m_xml.attributes().value(name).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < low || v > high)
            fail(QStringLiteral("属性 %1 不是有效的数").arg(name));
        return v;
    }

    bool boolAttr(const QString &name, bool def)
    {
        if (!has(name))
            return def;
        const auto v = m_xml.attributes().value(name);
        if (v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("0"))
            return false;
        fail(QStringLiteral("属性 %1 不是 0 或 1").arg(name));
    }

    QColor colorAttr(const QString &name, const QColor &def)
    {
        if (!has(name))
            return def;
        const QString v = text(name);
        if (v.isEmpty())
            return {};
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("属性 %1 不是颜色").arg(name));
        return c;
    }

    QDateTime dateAttr(const QString &name)
    {
        const QString v = text(name);
        if (v.isEmpty())
            return {};
        const QDateTime d = QDateTime::fromString(v, Qt::ISODateWithMs);
        if (!d.isValid())
            fail(QStringLiteral("属性 %1 不是日期").arg(name));
        return d;
    }

    template <typename E>
    E enumAttr(const QString &name, const QStringList &names, E def)
    {
        if (!has(name))
            return def;
        const int i = names.indexOf(text(name));
        if (i < 0)
            fail(QStringLiteral("属性 %1 的值 %2 未知").arg(name, text(name)));
        return E(i);
    }

    Page readPage()
    {
        Page p;
        p.type = intAttr(QStringLiteral("type"), 0);
        p.paperSize = intAttr(QStringLiteral("paper"), kPaperA4);
        p.width = intAttr(QStringLiteral("width"), 2100);
        p.height = intAttr(QStringLiteral("height"), 2970);
        if (p.width <= 0 || p.height <= 0 || p.width > 100000 || p.height > 100000)
            fail(QStringLiteral("纸张大小无效"));
        p.landscape = boolAttr(QStringLiteral("landscape"), false);
        p.marginLeft = intAttr(QStringLiteral("marginLeft"), 36);
        p.marginTop = intAttr(QStringLiteral("marginTop"), 36);
        p.marginRight = intAttr(QStringLiteral("marginRight"), 36);
        p.marginBottom = intAttr(QStringLiteral("marginBottom"), 36);
        p.useMargins = boolAttr(QStringLiteral("useMargins"), true);
        p.columns = intAttr(QStringLiteral("columns"), 1);
        if (p.columns < 0 || p.columns > 100)
            fail(QStringLiteral("栏数无效"));
        p.columnGap = intAttr(QStringLiteral("columnGap"), 0);
        p.paperSource = intAttr(QStringLiteral("paperSource"), 0);
        p.printToPrevPage = boolAttr(QStringLiteral("printToPrevPage"), false);
        while (nextElement()) {
            if (m_xml.name() != QLatin1String("band"))
                fail(QStringLiteral("页中只能有 <band>"));
            p.bands.append(readBand());
        }
        return p;
    }

    Band readBand()
    {
        Band b;
        b.type = enumAttr(QStringLiteral("type"), bandNames(), BandType::MasterData);
        b.name = text(QStringLiteral("name"));
        b.height = numAttr(QStringLiteral("height"), 40, 0, 1e5);
        b.stretched = boolAttr(QStringLiteral("stretched"), false);
        b.newPageAfter = boolAttr(QStringLiteral("newPageAfter"), false);
        b.visible = boolAttr(QStringLiteral("visible"), true);
        b.dataSet = text(QStringLiteral("dataSet"));
        b.condition = text(QStringLiteral("condition"));
        b.child = text(QStringLiteral("child"));
        while (nextElement()) {
            if (m_xml.name() != QLatin1String("view"))
                fail(QStringLiteral("带区中只能有 <view>"));
            b.views.append(readView());
        }
        return b;
    }

    View readView()
    {
        View v;
        v.type = enumAttr(QStringLiteral("type"), viewNames(), ViewType::Text);
        v.name = text(QStringLiteral("name"));
        v.rect = QRectF(numAttr(QStringLiteral("x"), 0), numAttr(QStringLiteral("y"), 0),
                        numAttr(QStringLiteral("width"), 0, 0), numAttr(QStringLiteral("height"), 0, 0));
        v.tag = text(QStringLiteral("tag"));
        v.visible = boolAttr(QStringLiteral("visible"), true);
        v.frame.lines = intAttr(QStringLiteral("frame"), 0) & Frame::All;
        v.frame.width = numAttr(QStringLiteral("frameWidth"), 1, 0, 1000);
        v.frame.color = colorAttr(QStringLiteral("frameColor"), Qt::black);
        v.fill = colorAttr(QStringLiteral("fill"), {});
        v.text = text(QStringLiteral("text"));
        v.font.family = text(QStringLiteral("fontFamily"));
        if (!has(QStringLiteral("fontFamily")))
            v.font.family = FontSpec().family;
        v.font.size = numAttr(QStringLiteral("fontSize"), 9, 1, 500);
        v.font.bold = boolAttr(QStringLiteral("bold"), false);
        v.font.italic = boolAttr(QStringLiteral("italic"), false);
        v.font.underline = boolAttr(QStringLiteral("underline"), false);
        v.font.color = colorAttr(QStringLiteral("color"), Qt::black);
        v.hAlign = intAttr(QStringLiteral("hAlign"), Qt::AlignLeft);
        v.vAlign = intAttr(QStringLiteral("vAlign"), Qt::AlignTop);
        v.wordWrap = boolAttr(QStringLiteral("wordWrap"), true);
        v.autoHeight = boolAttr(QStringLiteral("autoHeight"), false);
        v.displayFormat = text(QStringLiteral("format"));
        v.keepAspect = boolAttr(QStringLiteral("keepAspect"), true);
        const int shape = intAttr(QStringLiteral("shape"), 0);
        if (shape < 0 || shape > int(ShapeKind::Diagonal2))
            fail(QStringLiteral("形状无效"));
        v.shape = ShapeKind(shape);
        v.radius = numAttr(QStringLiteral("radius"), 10, 0, 1e5);
        v.barcodeType = intAttr(QStringLiteral("barcodeType"), 20);
        v.showBarcodeText = boolAttr(QStringLiteral("barcodeText"), true);
        v.chartLabel = text(QStringLiteral("chartLabel"));
        v.chartTitle = text(QStringLiteral("chartTitle"));
        while (nextElement()) {
            if (m_xml.name() != QLatin1String("picture"))
                fail(QStringLiteral("对象中只能有 <picture>"));
            const QString data = m_xml.readElementText();
            --m_depth;
            if (m_xml.hasError())
                fail(m_xml.errorString());
            if (data.size() > m_limits.maxTextLength)
                fail(QStringLiteral("图片过大"));
            v.picture = QByteArray::fromBase64(data.toLatin1());
        }
        return v;
    }

    QXmlStreamReader m_xml;
    LoadLimits m_limits;
    int m_elements = 0;
    int m_depth = 0;
};

} // namespace

double unitsToMm(double units) { return units * 5.0 / 18.0; }

int mmToUnits(double mm) { return int(std::nearbyint(mm * 18.0 / 5.0)); }

QString bandTypeName(BandType type) { return bandNames().value(int(type)); }
QString viewTypeName(ViewType type) { return viewNames().value(int(type)); }

QSizeF Page::printedSize() const
{
    // tenths of a millimetre to layout units: x / 10 * 18 / 5
    const double w = width * 0.36, h = height * 0.36;
    return landscape ? QSizeF(h, w) : QSizeF(w, h);
}

QRectF Page::printableRect() const
{
    const QSizeF s = printedSize();
    if (!useMargins)
        return QRectF(QPointF(0, 0), s);
    return QRectF(marginLeft, marginTop, s.width() - marginLeft - marginRight,
                  s.height() - marginTop - marginBottom);
}

const Band *Page::band(BandType t) const
{
    for (const Band &b : bands)
        if (b.type == t)
            return &b;
    return nullptr;
}

const Band *Page::bandByName(const QString &n) const
{
    for (const Band &b : bands)
        if (!n.isEmpty() && b.name == n)
            return &b;
    return nullptr;
}

Report Report::blank()
{
    Report r;
    r.pages.append(Page{});
    return r;
}

int Report::variableIndex(const QString &n) const
{
    for (int i = 0; i < variables.size(); ++i)
        if (variables[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Report::variable(const QString &n) const
{
    const int i = variableIndex(n);
    return i < 0 ? QString() : variables[i].value;
}

void Report::setVariable(const QString &n, const QString &value)
{
    const int i = variableIndex(n);
    if (i < 0)
        variables.append({n, value});
    else
        variables[i].value = value;
}

void Report::putVariableLines(const QStringList &lines)
{
    setVariable(QStringLiteral(" 用户变量"), QString());
    QHash<QString, QString> first;
    QStringList order;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString n = eq < 0 ? line : line.left(eq);
        if (!first.contains(n)) {
            first.insert(n, eq < 0 ? QString() : line.mid(eq + 1));
            order.append(n);
        }
    }
    for (const QString &n : order)
        setVariable(n, first.value(n));
}

Report fromXml(const QByteArray &bytes, const LoadLimits &limits)
{
    if (bytes.isEmpty())
        return Report::blank();
    if (bytes.size() > limits.maxBytes)
        throw Error(QStringLiteral("报表模板过大（%1 字节，最多 %2 字节）").arg(bytes.size()).arg(limits.maxBytes));
    return Reader(bytes, limits).read();
}

QByteArray toXml(const Report &r)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QString::number(kFormatVersion));
    w.writeAttribute(QStringLiteral("name"), r.name);
    w.writeAttribute(QStringLiteral("author"), r.author);
    w.writeAttribute(QStringLiteral("comment"), r.comment);
    w.writeAttribute(QStringLiteral("versionMajor"), QString::number(r.versionMajor));
    w.writeAttribute(QStringLiteral("versionMinor"), QString::number(r.versionMinor));
    w.writeAttribute(QStringLiteral("versionRelease"), QString::number(r.versionRelease));
    w.writeAttribute(QStringLiteral("versionBuild"), QString::number(r.versionBuild));
    w.writeAttribute(QStringLiteral("created"), dateText(r.created));
    w.writeAttribute(QStringLiteral("modified"), dateText(r.modified));
    w.writeAttribute(QStringLiteral("twoPass"), flag(r.twoPass));
    w.writeAttribute(QStringLiteral("defaultPrinter"), flag(r.printToDefaultPrinter));
    w.writeAttribute(QStringLiteral("printer"), r.printerName);
    w.writeAttribute(QStringLiteral("copies"), QString::number(r.copies));
    for (const Variable &v : r.variables) {
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("value"), v.value);
    }
    for (const Page &p : r.pages)
        writePage(w, p);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace folioman::report
