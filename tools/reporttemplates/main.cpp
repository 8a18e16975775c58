// Writes the report templates installed with the database: the retrieval form 调卷单 and, for
// each installed category, a record list and a record sheet. Run it after changing a template
// here; it writes the XML files and the SQL statements that server/sql/content.sql carries.
//
//   reporttemplates <output folder>
#include "ReportTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

using namespace folioman::report;

namespace {

struct Column
{
    QString caption;
    QString expression;
    double width; // share of the printable width, in per cent
    int align = Qt::AlignLeft;
    bool wrap = false;
};

View text(const QString &t, QRectF rect, int frame, double size = 10, bool bold = false, int align = Qt::AlignLeft)
{
    View v;
    v.type = ViewType::Text;
    v.text = t;
    v.rect = rect;
    v.frame.lines = frame;
    v.font.family = QStringLiteral("宋体");
    v.font.size = size;
    v.font.bold = bold;
    v.hAlign = align;
    v.vAlign = Qt::AlignVCenter;
    return v;
}

Band band(BandType type, const QString &name, double height)
{
    Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    return b;
}

void baseVariables(Report &r, const QString &reportName)
{
    r.variables = {{QStringLiteral(" 用户变量"), QString()},
                   {QStringLiteral("ReportName"), QLatin1Char('\'') + reportName + QLatin1Char('\'')},
                   {QStringLiteral("corpname"), QStringLiteral("''")},
                   {QStringLiteral("corpaddr"), QStringLiteral("''")},
                   {QStringLiteral("corptele"), QStringLiteral("''")},
                   {QStringLiteral("abbreviated"), QStringLiteral("''")},
                   {QStringLiteral(" 打印设置"), QString()},
                   {QStringLiteral("排序字段"), QString()},
                   {QStringLiteral("不打印表线"), QString()}};
}

// A list: title, column captions repeated on every page, one framed row per record (the long
// column wraps and makes its row taller), "第 N 页 共 M 页" at the foot.
Report listTemplate(const QString &name, const QString &reportName, const QList<Column> &columns, bool landscape)
{
    Report r = Report::blank();
    r.name = name;
    r.author = QStringLiteral("folioman");
    r.twoPass = true;
    baseVariables(r, reportName);
    Page &p = r.pages[0];
    p.landscape = landscape;
    const QRectF area = p.printableRect();
    const double w = area.width();

    Band title = band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 80);
    title.views << text(QStringLiteral("[corpname][ReportName]"), QRectF(0, 0, w, 50), 0, 18, true, Qt::AlignHCenter)
                << text(QStringLiteral("打印日期：[DATE]"), QRectF(0, 52, w, 26), 0, 9, false, Qt::AlignRight);

    Band header = band(BandType::PageHeader, QStringLiteral("PageHeader1"), 34);
    Band data = band(BandType::MasterData, QStringLiteral("MasterData1"), 30);
    data.dataSet = QStringLiteral("frdbMaster");
    data.stretched = true;
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        const double cw = i + 1 == columns.size() ? w - x : std::floor(w * c.width / 100);
        View caption = text(c.caption, QRectF(x, 0, cw, 34), Frame::All, 10, true, Qt::AlignHCenter);
        caption.tag = QStringLiteral("99"); // pre-printed on a form
        header.views << caption;
        View cell = text(c.expression, QRectF(x, 0, cw, 30), Frame::All, 9, false, c.align);
        cell.name = QStringLiteral("Memo%1").arg(i + 1);
        cell.tag = QStringLiteral("98");
        cell.wordWrap = c.wrap;
        cell.autoHeight = c.wrap;
        data.views << cell;
        x += cw;
    }
    Band summary = band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 34);
    summary.views << text(QStringLiteral("共 [COUNT()] 条"), QRectF(0, 4, w, 28), 0, 10, false, Qt::AlignRight);
    Band footer = band(BandType::PageFooter, QStringLiteral("PageFooter1"), 30);
    footer.views << text(QStringLiteral("第 [PAGE#] 页 共 [TOTALPAGES] 页"), QRectF(0, 4, w, 26), 0, 9, false,
                         Qt::AlignHCenter);
    p.bands << title << header << data << summary << footer;
    return r;
}

struct Field
{
    QString caption;
    QString expression;
    bool wide = false; // the whole row
    double height = 40;
};

// A sheet: one record per page, the fields as a framed table of caption and value cells.
Report sheetTemplate(const QString &name, const QString &reportName, const QList<Field> &fields)
{
    Report r = Report::blank();
    r.name = name;
    r.author = QStringLiteral("folioman");
    baseVariables(r, reportName);
    Page &p = r.pages[0];
    const double w = p.printableRect().width();
    const double labelW = std::floor(w * 0.16), half = w / 2;

    Band data = band(BandType::MasterData, QStringLiteral("MasterData1"), 0);
    data.dataSet = QStringLiteral("frdbMaster");
    data.newPageAfter = true;
    data.views << text(QStringLiteral("[corpname][ReportName]"), QRectF(0, 0, w, 56), 0, 18, true, Qt::AlignHCenter);
    double y = 70;
    bool left = true;
    for (const Field &f : fields) {
        if (f.wide && !left) {
            y += 40;
            left = true;
        }
        const double x = left ? 0 : half;
        const double cellW = f.wide ? w : half;
        View caption = text(f.caption, QRectF(x, y, labelW, f.height), Frame::All, 10, true, Qt::AlignHCenter);
        caption.tag = QStringLiteral("99");
        caption.fill = QColor(0xF2, 0xF2, 0xF2);
        View value = text(f.expression, QRectF(x + labelW, y, cellW - labelW, f.height), Frame::All, 10);
        value.tag = QStringLiteral("98");
        value.wordWrap = true;
        data.views << caption << value;
        if (f.wide || !left) {
            y += f.height;
            left = true;
        } else {
            left = false;
        }
    }
    if (!left)
        y += 40;
    data.views << text(QStringLiteral("打印日期：[DATE]"), QRectF(0, y + 10, w, 26), 0, 9, false, Qt::AlignRight);
    data.height = y + 40;
    p.bands << data;
    return r;
}

Report retrievalForm()
{
    Report r = listTemplate(QStringLiteral("调卷单"), QStringLiteral("调卷单"),
                            {{QStringLiteral("序号"), QStringLiteral("[LINE#]"), 8, Qt::AlignHCenter},
                             {QStringLiteral("档号"), QStringLiteral("[ArchiveNo]"), 22},
                             {QStringLiteral("题名"), QStringLiteral("[typicalfield]"), 50, Qt::AlignLeft, true},
                             {QStringLiteral("档案类别"), QStringLiteral("[tablename]"), 20}},
                            false);
    r.setVariable(QStringLiteral("直接打印"), QString()); // the page settings offer 套打输出
    Page &p = r.pages[0];
    const double w = p.printableRect().width();
    Band sign = band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 80);
    sign.views << text(QStringLiteral("共 [COUNT()] 件"), QRectF(0, 4, w, 26), 0, 10, false, Qt::AlignRight)
               << text(QStringLiteral("调卷人：______________"), QRectF(0, 44, w / 3, 30), 0, 10)
               << text(QStringLiteral("经办人：______________"), QRectF(w / 3, 44, w / 3, 30), 0, 10)
               << text(QStringLiteral("日期：[DATE]"), QRectF(2 * w / 3, 44, w / 3, 30), 0, 10);
    for (Band &b : p.bands)
        if (b.type == BandType::ReportSummary)
            b = sign;
    return r;
}

struct Installed
{
    QString file, table, name, description;
    int order;
    Report report;
};

QList<Installed> installed()
{
    const QList<Column> archiveColumns{
        {QStringLiteral("档号"), QStringLiteral("[ArchiveNo]"), 16},
        {QStringLiteral("文号"), QStringLiteral("[DocNo]"), 12},
        {QStringLiteral("责任者"), QStringLiteral("[Responser]"), 12},
        {QStringLiteral("题名"), QStringLiteral("[MainTitle]"), 34, Qt::AlignLeft, true},
        {QStringLiteral("日期"), QStringLiteral("[CreateDate]"), 10, Qt::AlignHCenter},
        {QStringLiteral("页数"), QStringLiteral("[PageNum]"), 6, Qt::AlignHCenter},
        {QStringLiteral("保管期限"), QStringLiteral("[Retention]"), 10, Qt::AlignHCenter}};
    const QList<Field> archiveFields{
        {QStringLiteral("档号"), QStringLiteral("[ArchiveNo]")},
        {QStringLiteral("全宗号"), QStringLiteral("[FondsNo]")},
        {QStringLiteral("归档年度"), QStringLiteral("[FilingYear]")},
        {QStringLiteral("文号"), QStringLiteral("[DocNo]")},
        {QStringLiteral("题名"), QStringLiteral("[MainTitle]"), true, 80},
        {QStringLiteral("责任者"), QStringLiteral("[Responser]")},
        {QStringLiteral("成文日期"), QStringLiteral("[CreateDate]")},
        {QStringLiteral("主题词"), QStringLiteral("[SbtWord]"), true},
        {QStringLiteral("分类号"), QStringLiteral("[CategoryNo]")},
        {QStringLiteral("立档单位"), QStringLiteral("[FolderUnit]")},
        {QStringLiteral("保管期限"), QStringLiteral("[Retention]")},
        {QStringLiteral("密级"), QStringLiteral("[Security]")},
        {QStringLiteral("页数"), QStringLiteral("[PageNum]")},
        {QStringLiteral("存放位置"), QStringLiteral("[WarehouseID]")},
        {QStringLiteral("备注"), QStringLiteral("[Note]"), true, 80}};
    const QList<Column> registerColumns{
        {QStringLiteral("收发日期"), QStringLiteral("[CreateDate]"), 11, Qt::AlignHCenter},
        {QStringLiteral("文号"), QStringLiteral("[DocNo]"), 13},
        {QStringLiteral("来文单位"), QStringLiteral("[FileUnit]"), 14},
        {QStringLiteral("题名"), QStringLiteral("[MainTitle]"), 36, Qt::AlignLeft, true},
        {QStringLiteral("份数"), QStringLiteral("[Quantity]"), 6, Qt::AlignHCenter},
        {QStringLiteral("密级"), QStringLiteral("[Security]"), 8, Qt::AlignHCenter},
        {QStringLiteral("状态"), QStringLiteral("[filestatus]"), 12, Qt::AlignHCenter}};
    const QList<Field> registerFields{
        {QStringLiteral("文号"), QStringLiteral("[DocNo]")},
        {QStringLiteral("收发日期"), QStringLiteral("[CreateDate]")},
        {QStringLiteral("题名"), QStringLiteral("[MainTitle]"), true, 80},
        {QStringLiteral("责任者"), QStringLiteral("[Responser]")},
        {QStringLiteral("来文单位"), QStringLiteral("[FileUnit]")},
        {QStringLiteral("主题词"), QStringLiteral("[SbtWord]"), true},
        {QStringLiteral("分类号"), QStringLiteral("[CategoryNo]")},
        {QStringLiteral("份数"), QStringLiteral("[Quantity]")},
        {QStringLiteral("页数"), QStringLiteral("[PageNum]")},
        {QStringLiteral("密级"), QStringLiteral("[Security]")},
        {QStringLiteral("保管期限"), QStringLiteral("[Retention]")},
        {QStringLiteral("归档状态"), QStringLiteral("[filestatus]")},
        {QStringLiteral("备注"), QStringLiteral("[Note]"), true, 80}};
    return {
        {QStringLiteral("retrieval-form"), QStringLiteral("利用查询"), QStringLiteral("调卷单"),
         QStringLiteral("调卷单"), 1, retrievalForm()},
        {QStringLiteral("utwsjh-list"), QStringLiteral("utwsjh"), QStringLiteral("文书档案目录"),
         QStringLiteral("文书档案的条目清单"), 1,
         listTemplate(QStringLiteral("文书档案目录"), QStringLiteral("文书档案目录"), archiveColumns, true)},
        {QStringLiteral("utwsjh-sheet"), QStringLiteral("utwsjh"), QStringLiteral("文书档案登记表"),
         QStringLiteral("一条文书档案一页"), 2,
         sheetTemplate(QStringLiteral("文书档案登记表"), QStringLiteral("文书档案登记表"), archiveFields)},
        {QStringLiteral("wsdj-list"), QStringLiteral("wsdj"), QStringLiteral("收发文登记簿"),
         QStringLiteral("收发文登记的条目清单"), 1,
         listTemplate(QStringLiteral("收发文登记簿"), QStringLiteral("收发文登记簿"), registerColumns, true)},
        {QStringLiteral("wsdj-sheet"), QStringLiteral("wsdj"), QStringLiteral("收发文登记表"),
         QStringLiteral("一条收发文登记一页"), 2,
         sheetTemplate(QStringLiteral("收发文登记表"), QStringLiteral("收发文登记表"), registerFields)},
    };
}

QString sqlText(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: reporttemplates <output folder>\n";
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    QFile sql(out.filePath(QStringLiteral("templates.sql")));
    if (!sql.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream s(&sql);
    for (const Installed &t : installed()) {
        const QByteArray xml = toXml(t.report);
        QFile f(out.filePath(t.file + QStringLiteral(".xml")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml) != xml.size())
            return 1;
        const QString hex = QStringLiteral("X'") + QString::fromLatin1(xml.toHex().toUpper()) + QLatin1Char('\'');
        if (t.file == QLatin1String("retrieval-form"))
            s << "UPDATE dbfrtemplate SET frfcontent = " << hex << " WHERE row_id = 137;\n";
        else
            s << "INSERT INTO dbfrtemplate (tablename, name, description, frfcontent, forder) VALUES ("
              << sqlText(t.table) << ", " << sqlText(t.name) << ", " << sqlText(t.description) << ", " << hex
              << ", " << t.order << ");\n";
    }
    return 0;
}
