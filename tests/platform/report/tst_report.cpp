// The report engine: template format, expressions, preparation, exports and the preview.
#include "TestSupport.h"

#include "RecordListFixture.h"

#include "ClientDataSet.h"
#include "Dialogs.h"
#include "Error.h"
#include "Gbk.h"
#include "Expression.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

using namespace folioman;
using namespace folioman::report;

namespace {

// Names for expressions: fixed variables and fields of one record.
class MapContext : public Context
{
public:
    QHash<QString, QVariant> values;
    bool resolve(const QString &name, QVariant &value) override
    {
        auto it = values.constFind(name.toLower());
        if (it == values.constEnd())
            return false;
        value = *it;
        return true;
    }
};

class ExtraFunctions : public FunctionLibrary
{
public:
    QList<FunctionInfo> catalogue() const override
    {
        return {{QStringLiteral("Twice"), QStringLiteral("其它"), QStringLiteral("Twice(<String>)|两遍.")},
                {QStringLiteral("ArgCount"), QStringLiteral("其它"), QStringLiteral("ArgCount(...)|参数个数.")}};
    }
    bool call(const QString &name, const Arguments &args, QVariant &result) override
    {
        if (name.compare(QLatin1String("twice"), Qt::CaseInsensitive) == 0) {
            result = args.string(0) + args.string(0);
            return true;
        }
        if (name.compare(QLatin1String("argcount"), Qt::CaseInsensitive) == 0) {
            // the argument texts arrive unevaluated: an unknown name in them is no error
            result = QStringLiteral("%1:%2").arg(args.count()).arg(args.text(0));
            return true;
        }
        return false;
    }
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<PreparedPage> prepareFixture(data::TClientDataSet &ds, int rows, Report r = test::recordListTemplate())
{
    test::fillArchiveDataSet(ds, rows);
    ReportEngine engine;
    engine.setReport(std::move(r));
    engine.setDataSet(&ds);
    if (!engine.prepare())
        return {};
    return engine.pages();
}

QStringList pageTexts(const PreparedPage &p)
{
    QStringList t;
    for (const PreparedItem &it : p.items)
        if (it.type == ViewType::Text)
            t << it.text;
    return t;
}

const PreparedItem *findText(const PreparedPage &p, const QString &text)
{
    for (const PreparedItem &it : p.items)
        if (it.text == text)
            return &it;
    return nullptr;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // ---- template format ----

    void savedTemplateLoadsBackEqualAndSavesSameBytes()
    {
        Report r = test::recordListTemplate();
        r.created = QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15, 250));
        r.comment = QStringLiteral("注释 <含> \"引号\" & 'apostrophe'\n第二行\t制表\r\n  前导空格 ");
        View pic;
        pic.type = ViewType::Picture;
        QImage img(4, 3, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        img.save(&buf, "PNG");
        pic.picture = png;
        pic.rect = QRectF(1.5, 2.25, 30, 40);
        pic.fill = QColor(10, 20, 30, 40);
        r.pages[0].bands[0].views << pic;
        const QByteArray saved = toXml(r);
        const Report back = fromXml(saved);
        QVERIFY(back == r);
        QCOMPARE(toXml(back), saved);
    }

    // A pasted control character must not make the stored template unreadable.
    void charactersXmlCannotHoldDoNotBreakTheTemplate()
    {
        Report r = Report::blank();
        r.name = QStringLiteral("a\x01" "b\x1F" "c") + QChar(0xFFFE);
        const QByteArray saved = toXml(r);
        const Report back = fromXml(saved);
        QCOMPARE(back.name, QStringLiteral("abc"));
        QCOMPARE(toXml(back), saved);
    }

    void emptyBlobIsANewBlankReport()
    {
        const Report r = fromXml(QByteArray());
        QCOMPARE(r.pages.size(), 1);
        QVERIFY(r.pages[0].bands.isEmpty());
        QCOMPARE(r.pages[0].paperSize, kPaperA4);
    }

    void damagedTemplateIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QByteArray good = toXml(test::recordListTemplate());
        QTest::newRow("truncated") << good.left(good.size() / 2) << QStringLiteral("已损坏");
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02binary", 9) << QStringLiteral("已损坏");
        QTest::newRow("other root") << QByteArray("<html/>") << QStringLiteral("不是报表模板");
        QTest::newRow("newer version")
            << QByteArray("<folioman-report version=\"9\"/>") << QStringLiteral("比本程序新");
        QTest::newRow("no version") << QByteArray("<folioman-report/>") << QStringLiteral("缺少格式版本");
        QTest::newRow("bad number")
            << QByteArray("<folioman-report version=\"1\"><page columns=\"many\"/></folioman-report>")
            << QStringLiteral("columns");
        QTest::newRow("unknown band")
            << QByteArray("<folioman-report version=\"1\"><page><band type=\"Nope\"/></page></folioman-report>")
            << QStringLiteral("Nope");
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\">]>"
                          "<folioman-report version=\"1\" name=\"&a;\"/>")
            << QStringLiteral("文档类型");
        QTest::newRow("trailing element")
            << QByteArray("<folioman-report version=\"1\"/><x/>") << QStringLiteral("已损坏");
        QByteArray deep("<folioman-report version=\"1\"><page><band><view>");
        for (int i = 0; i < 40; ++i)
            deep += "<picture>";
        QTest::newRow("too deep") << deep << QStringLiteral("已损坏");
    }
    void damagedTemplateIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        try {
            fromXml(bytes);
            QFAIL("the damaged template was accepted");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
            QVERIFY2(e.text().startsWith(QStringLiteral("报表模板")), qPrintable(e.text()));
        }
    }

    void loadingIsBounded()
    {
        const QByteArray good = toXml(test::recordListTemplate());
        LoadLimits small;
        small.maxBytes = good.size() - 1;
        QVERIFY_THROWS_EXCEPTION(Error, fromXml(good, small));
        LoadLimits fewElements;
        fewElements.maxElements = 5;
        QVERIFY_THROWS_EXCEPTION(Error, fromXml(good, fewElements));
        QVERIFY(fromXml(good).pages.size() == 1);
    }

    void variableLinesFollowTheDriversRule()
    {
        Report r = Report::blank();
        r.variables = {{QStringLiteral("corpname"), QStringLiteral("'旧'")}};
        r.putVariableLines({QStringLiteral("ReportName='目录'"), QStringLiteral("corpname='新'"),
                            QStringLiteral("ReportName='第二次'"), QStringLiteral("p_x=a=b")});
        QCOMPARE(r.variable(QStringLiteral("corpname")), QStringLiteral("'新'"));
        QCOMPARE(r.variable(QStringLiteral("ReportName")), QStringLiteral("'目录'"));
        QCOMPARE(r.variable(QStringLiteral("p_x")), QStringLiteral("a=b"));
        QVERIFY(r.variables[r.variableIndex(QStringLiteral(" 用户变量"))].isCategory());
        QCOMPARE(r.variables.size(), 4); // corpname, category, ReportName, p_x
    }

    void unitsConvertBothWays()
    {
        QCOMPARE(mmToUnits(10), 36);
        QCOMPARE(QString::number(unitsToMm(37), 'g', 4), QStringLiteral("10.28"));
        QCOMPARE(mmToUnits(0.6944444), 2); // 2.5 rounds to the even 2
    }

    // ---- expressions ----

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "'档案'" << "档案";
        QTest::newRow("doubled quote") << "'it''s'" << "it's";
        QTest::newRow("concat") << "'第' + 3 + '页'" << "第3页";
        QTest::newRow("precedence") << "1 + 2 * 3" << "7";
        QTest::newRow("parentheses") << "(1 + 2) * 3" << "9";
        QTest::newRow("real division") << "7 / 2" << "3.5";
        QTest::newRow("div mod") << "17 div 5 + 17 mod 5 * 10" << "23";
        QTest::newRow("unary minus") << "-[n] + 1" << "-41";
        QTest::newRow("compare numbers") << "[n] > 9" << "True";
        QTest::newRow("compare texts") << "'abc' < 'abd'" << "True";
        QTest::newRow("number text vs number") << "'10' = 10" << "True";
        QTest::newRow("and or not") << "not (1 = 2) and ((1 = 1) or (1 = 2))" << "True";
        QTest::newRow("if true") << "IF([n] = 42, 'yes', 'no')" << "yes";
        QTest::newRow("if on 是") << "IF('是', 'y', 'n') + IF('否', 'y', 'n')" << "yn";
        QTest::newRow("if lazy") << "IF(1 = 1, 'ok', [nosuchname])" << "ok";
        QTest::newRow("bracketed name") << "[corpname]" << "某某档案馆";
        QTest::newRow("bare name") << "corpname" << "某某档案馆";
        QTest::newRow("keyword prefix name") << "[order] + 1" << "4";
        QTest::newRow("date field") << "[d] + 1" << "2024-03-01";
        QTest::newRow("copy") << "Copy('档案管理系统', 3, 2)" << "管理";
        QTest::newRow("length uppercase") << "Length('abc') + UpperCase('x')" << "3X";
        QTest::newRow("pos") << "Pos('管理', '档案管理')" << "3";
        QTest::newRow("formatfloat") << "FormatFloat('#,##0.00', 1234567.891)" << "1,234,567.89";
        QTest::newRow("formatfloat hashes") << "FormatFloat('0.##', 2.5)" << "2.5";
        QTest::newRow("formatdatetime") << "FormatDateTime('yyyy年mm月dd日', [d])" << "2024年02月29日";
        QTest::newRow("int frac round") << "Int(3.7) + Round(2.5) + Frac(1.25)" << "5.25";
        QTest::newRow("extension library") << "Twice('档')" << "档档";
        QTest::newRow("extension sees texts") << "ArgCount(nosuch + 1)" << "1:nosuch + 1";
        QTest::newRow("case-insensitive call") << "tWiCe('a')" << "aa";
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        auto extra = std::make_shared<ExtraFunctions>();
        FunctionRegistry::global().add(extra);
        MapContext ctx;
        ctx.values = {{QStringLiteral("n"), 42}, {QStringLiteral("corpname"), QStringLiteral("某某档案馆")},
                      {QStringLiteral("order"), 3}, {QStringLiteral("d"), QDate(2024, 2, 29)}};
        QString got;
        try {
            got = valueToText(evaluate(expression, ctx));
        } catch (const Error &e) {
            got = QStringLiteral("<error %1>").arg(e.text());
        }
        FunctionRegistry::global().remove(extra.get());
        QCOMPARE(got, expected);
    }

    void expressionErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown name") << "[nosuch] + 1" << "nosuch";
        QTest::newRow("unknown function") << "NoSuchFunc(1)" << "NOSUCHFUNC";
        QTest::newRow("unclosed text") << "'abc" << "单引号";
        QTest::newRow("missing paren") << "(1 + 2" << ")";
        QTest::newRow("division by zero") << "1 / 0" << "除数为零";
        QTest::newRow("not a number") << "'abc' * 2" << "不是数";
        QTest::newRow("extra input") << "1 2" << "多余";
        QTest::newRow("wrong arity") << "Copy('a')" << "3 个参数";
        QTest::newRow("aggregate outside band") << "Sum(1)" << "SUM";
        QTest::newRow("removed library") << "Twice('a')" << "TWICE";
        QTest::newRow("nesting too deep") << QString(300, QLatin1Char('[')) + "1" + QString(300, QLatin1Char(']')) << "嵌套过深";
        QTest::newRow("parentheses too deep") << QString(300, QLatin1Char('(')) + "1" + QString(300, QLatin1Char(')')) << "嵌套过深";
    }
    void expressionErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, says);
        MapContext ctx;
        try {
            evaluate(expression, ctx);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
        }
    }

    void catalogueListsEveryLibrary()
    {
        auto extra = std::make_shared<ExtraFunctions>();
        FunctionRegistry::global().add(extra);
        QStringList names;
        for (const FunctionInfo &f : FunctionRegistry::global().catalogue())
            names << f.name;
        FunctionRegistry::global().remove(extra.get());
        QVERIFY(names.contains(QStringLiteral("IF")));
        QVERIFY(names.contains(QStringLiteral("Twice")));
        QVERIFY(names.indexOf(QStringLiteral("IF")) < names.indexOf(QStringLiteral("Twice")));
        for (const FunctionInfo &f : FunctionRegistry::global().catalogue())
            QVERIFY(f.name != QStringLiteral("Twice"));
    }

    void memoTextExpandsBracketParts_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "没有表达式" << "" << "没有表达式";
        QTest::newRow("two parts") << "[corpname]：共 [n] 件" << "" << "某某档案馆：共 42 件";
        QTest::newRow("nested brackets") << "[IF([n] > 1, '多', '少')]" << "" << "多";
        QTest::newRow("bracket in quotes") << "[Copy('[x]', 1, 3)]" << "" << "[x]";
        QTest::newRow("unclosed stays") << "a [b" << "" << "a [b";
        QTest::newRow("display format") << "金额 [m]" << "#,##0.00" << "金额 1,234.50";
    }
    void memoTextExpandsBracketParts()
    {
        QFETCH(QString, memo);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        MapContext ctx;
        ctx.values = {{QStringLiteral("n"), 42}, {QStringLiteral("corpname"), QStringLiteral("某某档案馆")},
                      {QStringLiteral("m"), 1234.5}};
        QCOMPARE(expandText(memo, ctx, format), expected);
    }

    // ---- preparation ----

    void recordListOverThousandRows()
    {
        data::TClientDataSet ds;
        const QList<PreparedPage> pages = prepareFixture(ds, 1000);
        QVERIFY(pages.size() > 10);
        const int m = int(pages.size());
        QStringList all;
        for (int i = 0; i < m; ++i) {
            const QStringList texts = pageTexts(pages[i]);
            QVERIFY2(texts.contains(QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(m)), qPrintable(texts.join('|')));
            QVERIFY(texts.contains(QStringLiteral("某某市档案馆 案卷目录")));
            all += texts;
        }
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(all.count(test::fixtureArchiveNo(i)), 1);
        for (const QString &c : {QStringLiteral("文书"), QStringLiteral("科技"), QStringLiteral("基建")})
            QCOMPARE(all.count(QStringLiteral("类别：") + c), 1);
        QCOMPARE(all.count(QStringLiteral("本类共 200 件")), 5);
        // nothing runs into the page footer
        for (const PreparedPage &p : pages) {
            const PreparedItem *footer = nullptr;
            for (const PreparedItem &it : p.items)
                if (it.text.startsWith(QStringLiteral("第 ")))
                    footer = &it;
            QVERIFY(footer);
            for (const PreparedItem &it : p.items)
                if (&it != footer)
                    QVERIFY(it.rect.bottom() <= footer->rect.top() + 1e-6);
        }
    }

    void longTextWrapsAndGrowsItsRow()
    {
        data::TClientDataSet ds;
        const QList<PreparedPage> pages = prepareFixture(ds, 20);
        QVERIFY(!pages.isEmpty());
        const PreparedPage &p = pages[0];
        // rows 12 to 15 form one group; row 13 has the long title
        const PreparedItem *shortTitle = findText(p, test::fixtureTitle(12));
        const PreparedItem *longTitle = findText(p, test::fixtureTitle(13));
        const PreparedItem *longNo = findText(p, test::fixtureArchiveNo(13));
        const PreparedItem *nextNo = findText(p, test::fixtureArchiveNo(14));
        QVERIFY(shortTitle && longTitle && longNo && nextNo);
        QCOMPARE(shortTitle->rect.height(), 26.0);
        const FontSpec font;
        const double oneLine = render::textHeight(QStringLiteral("档"), font, 100, true) - 1.5 * render::kTextPadding;
        QVERIFY2(longTitle->rect.height() >= 2 * oneLine, qPrintable(QString::number(longTitle->rect.height())));
        // the whole row is as tall as its tallest view: the next row starts below the wrapped title
        QCOMPARE(nextNo->rect.top(), longTitle->rect.bottom());
        QCOMPARE(longNo->rect.height(), 26.0); // views without auto height keep theirs
    }

    void onePassReportSeesNoTotal()
    {
        data::TClientDataSet ds;
        Report r = test::recordListTemplate();
        r.twoPass = false;
        const QList<PreparedPage> pages = prepareFixture(ds, 100, r);
        QVERIFY(pageTexts(pages.last()).contains(QStringLiteral("第 %1 页 共 0 页").arg(pages.size())));
    }

    void progressReportsBothPassesAndCancelStops()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 300);
        ReportEngine engine;
        engine.setReport(test::recordListTemplate());
        engine.setDataSet(&ds);
        QList<QPair<int, ReportEngine::Pass>> seen;
        engine.onProgress = [&](int n, ReportEngine::Pass pass) { seen.append({n, pass}); };
        QVERIFY(engine.prepare());
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first().second, ReportEngine::Pass::First);
        QCOMPARE(seen.last(), qMakePair(300, ReportEngine::Pass::Final));
        int firstMax = 0;
        for (const auto &s : seen)
            if (s.second == ReportEngine::Pass::First)
                firstMax = qMax(firstMax, s.first);
        QCOMPARE(firstMax, 300);

        engine.onProgress = [&](int n, ReportEngine::Pass) {
            if (n >= 64)
                engine.cancel();
        };
        QVERIFY(!engine.prepare());
        QCOMPARE(engine.pageCount(), 0);
        QVERIFY(engine.isCancelled());
    }

    void beforePrintHookChangesViews()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 5);
        Report r = test::recordListTemplate();
        Band &data = r.pages[0].bands[2];
        data.views[0].tag = QStringLiteral("99");
        data.views[2].tag = QStringLiteral("98");
        ReportEngine engine;
        engine.setReport(r);
        engine.setDataSet(&ds);
        engine.beforePrint = [](View &v) {
            if (v.tag == QLatin1String("99"))
                v.visible = false;
            else if (v.tag == QLatin1String("98"))
                v.frame.lines = 0;
        };
        QVERIFY(engine.prepare());
        const PreparedPage &p = engine.pages()[0];
        QVERIFY(!findText(p, test::fixtureArchiveNo(0)));
        const PreparedItem *year = findText(p, QStringLiteral("1990"));
        QVERIFY(year);
        QCOMPARE(year->frame.lines, 0);
        QCOMPARE(findText(p, test::fixtureTitle(0))->frame.lines, int(Frame::All));
    }

    void pageBreakAfterGroupAndColumns()
    {
        data::TClientDataSet ds;
        Report r = test::recordListTemplate();
        r.pages[0].bands[3].newPageAfter = true; // every class on a page of its own
        QList<PreparedPage> pages = prepareFixture(ds, 50, r);
        QCOMPARE(pages.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(pageTexts(pages[i]).count(QStringLiteral("本类共 10 件")), 1);

        Report columns = test::recordListTemplate();
        Page &page = columns.pages[0];
        page.columns = 2;
        page.columnGap = 20;
        const double colW = (page.printableRect().width() - 20) / 2;
        for (Band &b : page.bands)
            if (b.type == BandType::MasterData || b.type == BandType::GroupHeader || b.type == BandType::GroupFooter)
                for (View &v : b.views)
                    v.rect.setWidth(qMin(v.rect.width(), colW / 3));
        data::TClientDataSet ds2;
        pages = prepareFixture(ds2, 200, columns);
        bool secondColumn = false;
        for (const PreparedItem &it : pages[0].items)
            if (it.text.startsWith(QStringLiteral("A-")) && it.rect.left() >= page.marginLeft + colW + 20 - 1e-6)
                secondColumn = true;
        QVERIFY(secondColumn);
    }

    void titleChildAndColumnBandsPrintWhereTheyBelong()
    {
        data::TClientDataSet ds;
        Report r = test::recordListTemplate();
        Page &page = r.pages[0];
        Band title;
        title.type = BandType::ReportTitle;
        title.views << test::textView(QStringLiteral("目录标题"), QRectF(0, 0, 200, 30));
        Band child;
        child.type = BandType::Child;
        child.name = QStringLiteral("Note");
        child.height = 20;
        child.views << test::textView(QStringLiteral("附注 [ArchiveNo]"), QRectF(0, 0, 200, 20));
        Band columnFooter;
        columnFooter.type = BandType::ColumnFooter;
        columnFooter.height = 20;
        columnFooter.views << test::textView(QStringLiteral("栏脚"), QRectF(0, 0, 100, 20));
        page.bands[2].child = QStringLiteral("Note");
        page.bands << title << child << columnFooter;
        const QList<PreparedPage> pages = prepareFixture(ds, 60, r);
        QVERIFY(pages.size() >= 2);
        QCOMPARE(pageTexts(pages[0]).count(QStringLiteral("目录标题")), 1);
        for (int i = 1; i < pages.size(); ++i)
            QVERIFY(!pageTexts(pages[i]).contains(QStringLiteral("目录标题")));
        // the title comes before the page header on the first page
        QVERIFY(findText(pages[0], QStringLiteral("目录标题"))->rect.top()
                < findText(pages[0], QStringLiteral("某某市档案馆 案卷目录"))->rect.top());
        QStringList all;
        for (const PreparedPage &p : pages) {
            all += pageTexts(p);
            const PreparedItem *foot = findText(p, QStringLiteral("栏脚"));
            QVERIFY(foot);
            // right after the page's records, above the page footer
            const PreparedItem *pageFoot =
                findText(p, QStringLiteral("第 %1 页 共 %2 页").arg(&p - pages.data() + 1).arg(pages.size()));
            QVERIFY(pageFoot);
            QVERIFY(foot->rect.bottom() <= pageFoot->rect.top());
            for (const PreparedItem &it : p.items)
                if (it.text.startsWith(QStringLiteral("A-")))
                    QVERIFY(it.rect.bottom() <= foot->rect.top() + 1e-6);
        }
        for (int i = 0; i < 60; ++i) {
            const QString note = QStringLiteral("附注 ") + test::fixtureArchiveNo(i);
            QCOMPARE(all.count(note), 1);
        }
        // the child follows its record directly
        const PreparedItem *no = findText(pages[0], test::fixtureArchiveNo(0));
        const PreparedItem *note = findText(pages[0], QStringLiteral("附注 ") + test::fixtureArchiveNo(0));
        QCOMPARE(note->rect.top(), no->rect.top() + 26);
    }

    void pageFooterCountsTheRecordsOfItsPage()
    {
        data::TClientDataSet ds;
        Report r = test::recordListTemplate();
        View count = test::textView(QStringLiteral("本页 [COUNT()] 件，末条 [ArchiveNo]"), QRectF(0, 4, 200, 26));
        r.pages[0].bands[4].views << count;
        const QList<PreparedPage> pages = prepareFixture(ds, 1000, r);
        int total = 0;
        for (const PreparedPage &p : pages) {
            QStringList numbers;
            for (const QString &t : pageTexts(p))
                if (t.startsWith(QStringLiteral("A-")))
                    numbers << t;
            QVERIFY(!numbers.isEmpty());
            QVERIFY2(pageTexts(p).contains(QStringLiteral("本页 %1 件，末条 %2").arg(numbers.size()).arg(numbers.last())),
                     qPrintable(pageTexts(p).join('|')));
            total += int(numbers.size());
        }
        QCOMPARE(total, 1000);
    }

    void variablesEvaluateAsExpressionsAndCannotLoop()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 1);
        Report r = Report::blank();
        r.variables = {{QStringLiteral("a"), QStringLiteral("[b] + 1")}, {QStringLiteral("b"), QStringLiteral("[Year] * 2")},
                       {QStringLiteral("loop"), QStringLiteral("[loop]")}};
        Band summary;
        summary.type = BandType::ReportSummary;
        summary.views << test::textView(QStringLiteral("[a]"), QRectF(0, 0, 100, 20));
        r.pages[0].bands << summary;
        ReportEngine engine;
        engine.setReport(r);
        engine.setDataSet(&ds);
        QVERIFY(engine.prepare());
        QCOMPARE(pageTexts(engine.pages()[0]), QStringList{QStringLiteral("3981")});
        engine.report().pages[0].bands[0].views[0].text = QStringLiteral("[loop]");
        QVERIFY_THROWS_EXCEPTION(Error, engine.prepare());
    }

    // ---- output ----

    void fixtureToPdfReadsBack()
    {
        data::TClientDataSet ds;
        const QList<PreparedPage> pages = prepareFixture(ds, 1000);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        exportPdf(pages, pdf, QStringLiteral("档案目录"));
        const QString keep = qEnvironmentVariable("FOLIOMAN_REPORT_KEEP");
        if (!keep.isEmpty()) {
            QFile::remove(keep + QStringLiteral(".pdf"));
            QFile::copy(pdf, keep + QStringLiteral(".pdf"));
        }
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("595 x 842")), qPrintable(info)); // A4 width in points
        const QString first = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                              QStringLiteral("-l"), QStringLiteral("1"),
                                                              QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(first.contains(QStringLiteral("某某市档案馆 案卷目录")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("类别：文书")));
        QVERIFY(first.contains(QStringLiteral("A-00001")));
        QVERIFY(first.contains(QStringLiteral("关于档案整理工作的通知")));
        QVERIFY(first.contains(QStringLiteral("第 1 页 共 %1 页").arg(pages.size())));
        const QString all = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(all.contains(QStringLiteral("A-01000")));
        QVERIFY(all.contains(QStringLiteral("第 %1 页 共 %1 页").arg(pages.size())));
        QCOMPARE(all.count(QStringLiteral("本类共 200 件")), 5);

        // the rendered first page: ink in the header, the rows and the footer, white margins
        const QString png = dir.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-png"), pdf, png});
        QImage page(png + QStringLiteral("-01.png"));
        if (page.isNull())
            page.load(png + QStringLiteral("-1.png"));
        QVERIFY(!page.isNull());
        auto inkInRows = [&](double fromMm, double toMm) {
            int dark = 0;
            for (int y = int(fromMm / 297 * page.height()); y < int(toMm / 297 * page.height()); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 200)
                        ++dark;
            return dark;
        };
        QVERIFY(inkInRows(0, 9) == 0);      // top margin (10 mm)
        QVERIFY(inkInRows(11, 20) > 50);    // the title
        QVERIFY(inkInRows(100, 200) > 500); // rows
        QVERIFY(inkInRows(278, 286) > 20);  // page footer
    }

    void csvAndTextExports()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 3);
        Report r = test::recordListTemplate();
        r.pages[0].bands[2].views[1].text = QStringLiteral("[Title];\"x\"");
        ReportEngine engine;
        engine.setReport(r);
        engine.setDataSet(&ds);
        QVERIFY(engine.prepare());
        const QString csv = QString::fromUtf8(toCsv(engine.pages()).mid(3));
        const QStringList lines = csv.split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], QStringLiteral("某某市档案馆 案卷目录"));
        QCOMPARE(lines[1], QStringLiteral("档号;题名;年度"));
        QCOMPARE(lines[2], QStringLiteral("类别：文书"));
        QCOMPARE(lines[3], QStringLiteral("A-00001;\"关于档案整理工作的通知;\"\"x\"\"\";1990"));
        QVERIFY(toCsv(engine.pages()).startsWith("\xEF\xBB\xBF"));

        const QString text = QString::fromUtf8(toText(engine.pages()).mid(3));
        const QStringList rows = text.split(QStringLiteral("\r\n"));
        const int header = int(rows.indexOf(QRegularExpression(QStringLiteral("^档号 +题名 +年度$"))));
        QVERIFY2(header >= 0, qPrintable(text));
        QVERIFY(rows[header + 2].startsWith(QStringLiteral("A-00001 ")));
        // columns line up: 年度 and the years start at the same display column
        const auto column = [](const QString &line, const QString &what) {
            return win::gbkLength(line.left(line.indexOf(what)));
        };
        QCOMPARE(column(rows[header], QStringLiteral("年度")), column(rows[header + 2], QStringLiteral("1990")) - 0);

        QTemporaryDir dir;
        exportCsv(engine.pages(), dir.filePath(QStringLiteral("a.csv")));
        QCOMPARE(test::readFile(dir.filePath(QStringLiteral("a.csv"))), toCsv(engine.pages()));
        QVERIFY_THROWS_EXCEPTION(Error, exportText(engine.pages(), dir.filePath(QStringLiteral("no/such/dir/a.txt"))));
    }

    void barcodeAndChartDraw()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 4);
        Report r = Report::blank();
        Band summary;
        summary.type = BandType::ReportSummary;
        summary.height = 400;
        View code;
        code.type = ViewType::BarCode;
        code.text = QStringLiteral("[ArchiveNo]");
        code.rect = QRectF(0, 0, 300, 100);
        View chart;
        chart.type = ViewType::Chart;
        chart.text = QStringLiteral("[Year]");
        chart.chartLabel = QStringLiteral("[ArchiveNo]");
        chart.chartTitle = QStringLiteral("年度");
        chart.rect = QRectF(0, 120, 400, 250);
        summary.views << code << chart;
        r.pages[0].bands << summary;
        ReportEngine engine;
        engine.setReport(r);
        engine.setDataSet(&ds);
        QVERIFY(engine.prepare());
        const PreparedPage &p = engine.pages()[0];
        // without a master data band nothing walks the dataset: the summary sees its first record
        QCOMPARE(p.items[0].text, QStringLiteral("A-00001"));
        QCOMPARE(p.items[1].chart.size(), 4);
        QCOMPARE(p.items[1].chart[1].second, 1991.0);
        QImage img((p.size * 1.0).toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            render::page(painter, p, QRectF(QPointF(0, 0), img.size()));
        }
        auto dark = [&](QRectF unitsRect, int below = 100) {
            int n = 0;
            const QRect px = unitsRect.toRect().intersected(img.rect());
            for (int y = px.top(); y <= px.bottom(); ++y)
                for (int x = px.left(); x <= px.right(); ++x)
                    n += qGray(img.pixel(x, y)) < below;
            return n;
        };
        const QString keep = qEnvironmentVariable("FOLIOMAN_REPORT_KEEP");
        if (!keep.isEmpty())
            img.save(keep + QStringLiteral("-objects.png"));
        const QRectF area = r.pages[0].printableRect();
        QVERIFY(dark(QRectF(area.left(), area.top(), 300, 80)) > 2000); // bars
        QVERIFY(dark(QRectF(area.left(), area.top() + 120, 400, 250), 240) > 3000); // the chart
    }

    // ---- preview ----

    void previewNavigatesZoomsAndPrints()
    {
        data::TClientDataSet ds;
        const QList<PreparedPage> pages = prepareFixture(ds, 200);
        ReportPreview preview;
        preview.resize(700, 800);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setPages(pages);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(preview.pageCount(), pages.size());
        auto *label = preview.findChild<QLabel *>(QStringLiteral("pageLabel"));
        QCOMPARE(label->text(), QStringLiteral("第 1 页 / 共 %1 页").arg(pages.size()));
        preview.findChild<QToolButton *>(QStringLiteral("nextPage"))->click();
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(&preview, Qt::Key_End);
        QCOMPARE(preview.currentPage(), int(pages.size()));
        preview.findChild<QToolButton *>(QStringLiteral("nextPage"))->click();
        QCOMPARE(preview.currentPage(), int(pages.size())); // stays on the last
        QTest::keyClick(&preview, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 1);

        // page width: the page fills the view's width
        QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::PageWidth);
        const int fullWidth = preview.pageRect(1).width();
        QVERIFY(fullWidth > 500);
        QAction *half = nullptr;
        for (QAction *a : preview.zoomMenu()->actions())
            if (a->text() == QStringLiteral("50%"))
                half = a;
        QVERIFY(half);
        half->trigger();
        QCOMPARE(preview.zoom(), 0.5);
        QVERIFY(qAbs(preview.pageRect(1).width() - 397) <= 2); // 210 mm at 96 dpi, halved

        const QString keep = qEnvironmentVariable("FOLIOMAN_REPORT_KEEP");
        if (!keep.isEmpty()) {
            preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
            preview.grab().save(keep + QStringLiteral("-preview.png"));
        }

        // the save command writes what the file name asks for
        QTemporaryDir out;
        win::dialogs::clear();
        win::dialogs::setNextFileName(out.filePath(QStringLiteral("list.csv")));
        win::dialogs::setNextFileName(out.filePath(QStringLiteral("list")));
        win::dialogs::setNextFileName(QString());
        preview.findChild<QToolButton *>(QStringLiteral("export"))->click();
        QCOMPARE(test::readFile(out.filePath(QStringLiteral("list.csv"))), toCsv(pages));
        QVERIFY(preview.exportPages());
        QVERIFY(run(QStringLiteral("pdfinfo"), {out.filePath(QStringLiteral("list.pdf"))}).contains(QStringLiteral("Pages:")));
        QVERIFY(!preview.exportPages()); // cancelled
        QCOMPARE(win::dialogs::shown().size(), 3);
        QVERIFY(win::dialogs::shown().first().filter.contains(QStringLiteral("*.csv")));

        // printing: the print dialog through the seam, then the pages on the printer
        QTemporaryDir dir;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        win::dialogs::clear();
        win::dialogs::setNextDialogAction([](QDialog &d) {
            d.reject();
            return int(QDialog::Rejected);
        });
        QVERIFY(!preview.print(printer));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("printed.pdf"))));
        win::dialogs::setNextDialogAction([](QDialog &) { return int(QDialog::Accepted); });
        QVERIFY(preview.print(printer));
        QCOMPARE(win::dialogs::shown().size(), 2);
        QCOMPARE(win::dialogs::shown().last().kind, win::dialogs::Shown::Dialog);
        const QString info = run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("printed.pdf"))});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))), qPrintable(info));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestReport)
#include "tst_report.moc"
