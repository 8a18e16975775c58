#pragma once
// A record-list template over an archive dataset: page header with variables and column
// captions, a group per archive class, the master data with a word-wrapped, auto-height
// title, a group footer with the count, and "第 N 页 共 M 页" in the page footer.
// Shared by the report tests and the report benchmark.
#include "ClientDataSet.h"
#include "ReportTemplate.h"

#include <QStringList>

namespace folioman::test {

inline report::View textView(const QString &text, QRectF rect, int frame = 0, double size = 9,
                             bool bold = false)
{
    report::View v;
    v.type = report::ViewType::Text;
    v.text = text;
    v.rect = rect;
    v.frame.lines = frame;
    v.font.size = size;
    v.font.bold = bold;
    return v;
}

inline QString fixtureTitle(int i)
{
    static const QStringList words{QStringLiteral("关于档案整理工作的通知"),
                                   QStringLiteral("年度文书档案移交清单"),
                                   QStringLiteral("基建项目竣工验收材料"),
                                   QStringLiteral("会计凭证及账簿")};
    QString t = words[i % words.size()];
    if (i % 10 == 3) // a long title: wraps over several lines and makes its row taller
        t += QStringLiteral("（包括各部门报送的补充说明、会议纪要、往来函件以及历年形成的相关附件，"
                            "并附有整理人员的工作记录、鉴定意见、移交目录和保管期限表等材料，共计若干卷）");
    return t;
}

inline QString fixtureClass(int i, int rows)
{
    static const QStringList classes{QStringLiteral("文书"), QStringLiteral("科技"),
                                     QStringLiteral("会计"), QStringLiteral("人事"),
                                     QStringLiteral("基建")};
    return classes[qMin(int(classes.size()) - 1, i * int(classes.size()) / qMax(1, rows))];
}

inline QString fixtureArchiveNo(int i) { return QStringLiteral("A-%1").arg(i + 1, 5, 10, QLatin1Char('0')); }

// Rows are grouped by class (the dataset's order), so the groups are contiguous.
inline void fillArchiveDataSet(data::TClientDataSet &ds, int rows)
{
    using data::FieldDef;
    using data::FieldType;
    auto field = [](const char *name, FieldType type, int size = 0) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        return f;
    };
    ds.createDataSet({field("row_id", FieldType::Integer), field("ArchiveNo", FieldType::String, 20),
                      field("Title", FieldType::String, 200), field("Year", FieldType::Integer),
                      field("Class", FieldType::String, 20)});
    data::DataPacket packet = ds.data();
    for (int i = 0; i < rows; ++i)
        packet.rows.append({i + 1, fixtureArchiveNo(i), fixtureTitle(i), 1990 + i % 30, fixtureClass(i, rows)});
    ds.setData(packet);
}

inline report::Report recordListTemplate()
{
    using namespace report;
    Report r = Report::blank();
    r.name = QStringLiteral("档案目录");
    r.twoPass = true;
    r.variables = {{QStringLiteral(" 用户变量"), QString()},
                   {QStringLiteral("ReportName"), QStringLiteral("'案卷目录'")},
                   {QStringLiteral("corpname"), QStringLiteral("'某某市档案馆'")}};
    Page &p = r.pages[0];
    const double w = p.printableRect().width();

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 90;
    View title = textView(QStringLiteral("[corpname] [ReportName]"), QRectF(0, 0, w, 40), 0, 16, true);
    title.hAlign = Qt::AlignHCenter;
    header.views << title
                 << textView(QStringLiteral("档号"), QRectF(0, 60, 110, 30), Frame::All, 10, true)
                 << textView(QStringLiteral("题名"), QRectF(110, 60, w - 200, 30), Frame::All, 10, true)
                 << textView(QStringLiteral("年度"), QRectF(w - 90, 60, 90, 30), Frame::All, 10, true);

    Band group;
    group.type = BandType::GroupHeader;
    group.name = QStringLiteral("GroupHeader1");
    group.condition = QStringLiteral("[Class]");
    group.height = 34;
    group.views << textView(QStringLiteral("类别：[Class]"), QRectF(0, 6, w, 28), 0, 11, true);

    Band data;
    data.type = BandType::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.dataSet = QStringLiteral("frdbMaster");
    data.height = 26;
    data.stretched = true;
    View no = textView(QStringLiteral("[ArchiveNo]"), QRectF(0, 0, 110, 26), Frame::All);
    View t = textView(QStringLiteral("[Title]"), QRectF(110, 0, w - 200, 26), Frame::All);
    t.autoHeight = true;
    t.name = QStringLiteral("Title");
    View year = textView(QStringLiteral("[Year]"), QRectF(w - 90, 0, 90, 26), Frame::All);
    year.hAlign = Qt::AlignHCenter;
    data.views << no << t << year;

    Band footer;
    footer.type = BandType::GroupFooter;
    footer.name = QStringLiteral("GroupFooter1");
    footer.height = 30;
    View count = textView(QStringLiteral("本类共 [COUNT()] 件"), QRectF(0, 2, w, 28));
    count.hAlign = Qt::AlignRight;
    footer.views << count;

    Band pageFooter;
    pageFooter.type = BandType::PageFooter;
    pageFooter.name = QStringLiteral("PageFooter1");
    pageFooter.height = 30;
    View pn = textView(QStringLiteral("第 [PAGE#] 页 共 [TOTALPAGES] 页"), QRectF(0, 4, w, 26));
    pn.hAlign = Qt::AlignHCenter;
    pageFooter.views << pn;

    p.bands << header << group << data << footer << pageFooter;
    return r;
}

} // namespace folioman::test
