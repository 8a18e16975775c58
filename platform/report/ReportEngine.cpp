#include "ReportEngine.h"

#include "ClientDataSet.h"
#include "Error.h"
#include "Expression.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <optional>

namespace folioman::report {

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

void ReportEngine::setDataSet(data::TClientDataSet *dataSet, const QString &name)
{
    m_dataSet = dataSet;
    m_dataSetName = name;
}

// One layout pass over one report.
class ReportEngine::Run final : public Context
{
public:
    Run(ReportEngine &engine, int totalPages, Pass pass)
        : m_e(engine), m_totalPages(totalPages), m_pass(pass)
    {
        if (data::TClientDataSet *ds = m_e.m_dataSet; ds && ds->active()) {
            m_rows = ds->recordCount();
            for (int i = 0; i < ds->fieldCount(); ++i)
                m_fieldIndex.insert(ds->field(i)->fieldName().toLower(), i);
        }
    }

    bool run()
    {
        for (const Page &page : m_e.m_report.pages) {
            if (page.type != 0)
                continue;
            if (!section(page))
                return false;
        }
        return true;
    }

    QList<PreparedPage> takePages() { return std::move(m_pages); }

    // ---- Context ----
    bool resolve(const QString &name, QVariant &value) override
    {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("PAGE#")) {
            value = qint64(m_pages.size());
            return true;
        }
        if (upper == QLatin1String("TOTALPAGES")) {
            value = qint64(m_totalPages);
            return true;
        }
        if (upper == QLatin1String("LINE#")) {
            value = qint64(m_row + 1);
            return true;
        }
        if (upper == QLatin1String("DATE")) {
            value = QDate::currentDate();
            return true;
        }
        if (upper == QLatin1String("TIME")) {
            value = QTime::currentTime();
            return true;
        }
        if (const int f = fieldIndex(name); f >= 0) {
            value = m_e.m_dataSet->valueAt(m_row, f);
            return true;
        }
        const int v = m_e.m_report.variableIndex(name);
        if (v >= 0 && !m_e.m_report.variables[v].isCategory()) {
            if (m_variableDepth > 32)
                throw Error(QStringLiteral("表达式错误：变量 %1 引用了自身").arg(name));
            ++m_variableDepth;
            const QString &text = m_e.m_report.variables[v].value;
            try {
                value = text.trimmed().isEmpty() ? QVariant(QString()) : evaluate(text, *this);
            } catch (...) {
                --m_variableDepth;
                throw;
            }
            --m_variableDepth;
            return true;
        }
        return false;
    }

    bool aggregate(const QString &function, const QString &expression, QVariant &value) override
    {
        if (!m_range)
            return false;
        const int saved = m_row;
        const auto [from, to] = *m_range;
        double sum = 0;
        qint64 count = 0;
        std::optional<QVariant> best;
        try {
            for (m_row = from; m_row < to; ++m_row) {
                if (function == QLatin1String("COUNT") && expression.trimmed().isEmpty()) {
                    ++count;
                    continue;
                }
                const QVariant v = evaluate(expression, *this);
                if (!v.isValid())
                    continue;
                ++count;
                if (function == QLatin1String("SUM") || function == QLatin1String("AVG")) {
                    sum += valueToNumber(v);
                } else if (function == QLatin1String("MIN") || function == QLatin1String("MAX")) {
                    if (!best) {
                        best = v;
                    } else {
                        const bool less = valueToNumber(v) < valueToNumber(*best);
                        if (less == (function == QLatin1String("MIN")))
                            best = v;
                    }
                }
            }
        } catch (...) {
            m_row = saved;
            throw;
        }
        m_row = saved;
        if (function == QLatin1String("COUNT"))
            value = count;
        else if (function == QLatin1String("SUM"))
            value = sum;
        else if (function == QLatin1String("AVG"))
            value = count ? sum / double(count) : 0.0;
        else
            value = best.value_or(QVariant(0));
        return true;
    }

private:
    int fieldIndex(const QString &name) const
    {
        if (m_fieldIndex.isEmpty())
            return -1;
        auto it = m_fieldIndex.constFind(name.toLower());
        if (it != m_fieldIndex.constEnd())
            return *it;
        // "frdbMaster.Title" names the master's field too
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0 && name.left(dot).compare(m_e.m_dataSetName, Qt::CaseInsensitive) == 0)
            return m_fieldIndex.value(name.mid(dot + 1).toLower(), -1);
        return -1;
    }

    bool inColumns(BandType t) const
    {
        switch (t) {
        case BandType::ReportTitle: case BandType::ReportSummary:
        case BandType::PageHeader: case BandType::PageFooter:
            return false;
        default:
            return true;
        }
    }

    double columnWidth() const
    {
        const int n = qMax(1, m_page->columns);
        return (m_area.width() - (n - 1) * m_page->columnGap) / n;
    }

    double bandHeight(const Band *b) const { return b && b->visible ? b->height : 0; }

    void startPage()
    {
        PreparedPage p;
        p.size = m_page->printedSize();
        p.paperSize = m_page->paperSize;
        p.width = m_page->width;
        p.height = m_page->height;
        p.landscape = m_page->landscape;
        p.paperSource = m_page->paperSource;
        m_pages.append(std::move(p));
        m_y = m_area.top();
        m_column = 0;
        m_pageRows = {-1, -1};
        m_inPageFrame = true;
        if (m_pages.size() == m_firstPageOfSection + 1 && !m_titleDone) {
            m_titleDone = true;
            if (const Band *t = m_page->band(BandType::ReportTitle))
                printBand(*t, m_allRows);
        }
        if (const Band *h = m_page->band(BandType::PageHeader))
            printBand(*h, m_allRows);
        m_columnTop = m_y;
        if (const Band *c = m_page->band(BandType::ColumnHeader))
            printColumnHeaders(*c);
        m_inPageFrame = false;
    }

    void printColumnHeaders(const Band &c)
    {
        const int n = qMax(1, m_page->columns);
        const double top = m_y;
        double bottom = top;
        for (int i = 0; i < n; ++i) {
            m_column = i;
            m_y = top;
            printBand(c, m_allRows);
            bottom = qMax(bottom, m_y);
        }
        m_column = 0;
        m_y = bottom;
        m_columnTop = bottom;
    }

    // The records whose data bands stand on the current page: what the page and column
    // footers add up.
    std::pair<int, int> pageRows() const
    {
        return m_pageRows.first < 0 ? std::pair<int, int>{0, 0} : m_pageRows;
    }

    void finishPage()
    {
        m_inPageFrame = true;
        const int savedRow = m_row;
        if (m_pageRows.first >= 0)
            m_row = m_pageRows.second - 1; // the footers see the page's last record
        if (const Band *c = m_page->band(BandType::ColumnFooter)) {
            const double y = m_y;
            for (int i = 0; i < qMax(1, m_page->columns); ++i) {
                m_column = i;
                m_y = y;
                printBand(*c, pageRows());
            }
        }
        if (const Band *f = m_page->band(BandType::PageFooter); f && f->visible) {
            m_y = m_area.bottom() - f->height;
            m_column = 0;
            printBand(*f, pageRows());
        }
        m_row = savedRow;
        m_inPageFrame = false;
    }

    double freeBottom() const
    {
        return m_area.bottom() - bandHeight(m_page->band(BandType::PageFooter))
            - bandHeight(m_page->band(BandType::ColumnFooter));
    }

    void nextColumnOrPage(BandType forType)
    {
        if (inColumns(forType) && m_column + 1 < qMax(1, m_page->columns)) {
            ++m_column;
            m_y = m_columnTop;
            return;
        }
        finishPage();
        startPage();
    }

    // Evaluates the band's views into items and places them; keeps the band on one page.
    void printBand(const Band &band, std::pair<int, int> range)
    {
        if (!band.visible)
            return;
        const std::optional<std::pair<int, int>> savedRange = m_range;
        m_range = range;
        QList<PreparedItem> items;
        items.reserve(band.views.size());
        double height = band.height;
        for (const View &source : band.views) {
            View v = source;
            if (m_e.beforePrint)
                m_e.beforePrint(v);
            if (!v.visible)
                continue;
            PreparedItem it;
            it.type = v.type;
            it.rect = v.rect;
            it.font = v.font;
            it.hAlign = v.hAlign;
            it.vAlign = v.vAlign;
            it.wordWrap = v.wordWrap;
            it.frame = v.frame;
            it.fill = v.fill;
            it.picture = v.picture;
            it.keepAspect = v.keepAspect;
            it.shape = v.shape;
            it.radius = v.radius;
            it.barcodeType = v.barcodeType;
            it.showBarcodeText = v.showBarcodeText;
            switch (v.type) {
            case ViewType::Text:
                it.text = expandText(v.text, *this, v.displayFormat);
                if (band.stretched && v.autoHeight) {
                    const double need = render::textHeight(it.text, v.font, v.rect.width(), v.wordWrap);
                    it.rect.setHeight(qMax(v.rect.height(), need));
                    height = qMax(height, it.rect.bottom());
                }
                break;
            case ViewType::BarCode:
                it.text = v.text.contains(QLatin1Char('[')) ? expandText(v.text, *this)
                                                            : valueToText(evaluateOrText(v.text));
                break;
            case ViewType::Chart:
                it.chartTitle = expandText(v.chartTitle, *this);
                it.chart = chartData(v);
                break;
            default:
                break;
            }
            items.append(std::move(it));
        }
        m_range = savedRange;
        if (!m_inPageFrame && m_y + height > freeBottom() + 1e-6 && m_y > columnStart() + 1e-6) {
            nextColumnOrPage(band.type);
            // the page header may hold expressions of this band's range: evaluate again
            printBand(band, range);
            return;
        }
        const double x = inColumns(band.type)
            ? m_area.left() + m_column * (columnWidth() + m_page->columnGap)
            : m_area.left();
        PreparedPage &page = m_pages.last();
        for (PreparedItem &it : items) {
            it.rect.translate(x, m_y);
            page.items.append(std::move(it));
        }
        m_y += height;
        if (band.type == BandType::MasterData) {
            if (m_pageRows.first < 0)
                m_pageRows.first = m_row;
            m_pageRows.second = m_row + 1;
        }
        if (band.newPageAfter && !m_inPageFrame)
            m_pendingBreak = true;
        if (const Band *child = m_page->bandByName(band.child); child && child != &band
            && m_childDepth < 16) {
            ++m_childDepth;
            printBand(*child, range);
            --m_childDepth;
        }
    }

    // The top of the current column's data area: a band there gets no further page.
    double columnStart() const { return m_columnTop; }

    QVariant evaluateOrText(const QString &text)
    {
        if (text.trimmed().isEmpty())
            return QString();
        return evaluate(text, *this);
    }

    QList<QPair<QString, double>> chartData(const View &v)
    {
        QList<QPair<QString, double>> data;
        if (v.text.trimmed().isEmpty())
            return data;
        const int saved = m_row;
        const auto [from, to] = m_range.value_or(m_allRows);
        try {
            for (m_row = from; m_row < to && data.size() < 1000; ++m_row)
                data.append({valueToText(evaluateOrText(v.chartLabel)), valueToNumber(evaluate(v.text, *this))});
        } catch (...) {
            m_row = saved;
            throw;
        }
        m_row = saved;
        return data;
    }

    void breakIfPending(BandType next)
    {
        if (m_pendingBreak) {
            m_pendingBreak = false;
            nextColumnOrPage(next);
        }
    }

    bool section(const Page &page)
    {
        m_page = &page;
        m_area = page.printableRect();
        m_firstPageOfSection = int(m_pages.size());
        m_titleDone = false;
        m_allRows = {0, m_rows};
        m_row = 0;
        startPage();

        const Band *master = page.band(BandType::MasterData);
        QList<const Band *> headers, footers;
        for (const Band &b : page.bands) {
            if (b.type == BandType::GroupHeader)
                headers.append(&b);
            else if (b.type == BandType::GroupFooter)
                footers.append(&b);
        }
        const int rows = master ? m_rows : 0;
        if (master) {
            if (const Band *h = page.band(BandType::MasterHeader)) {
                breakIfPending(h->type);
                printBand(*h, m_allRows);
            }
            QList<QVariant> groupValue(headers.size());
            QList<int> groupStart(headers.size(), 0);
            auto closeGroups = [&](int fromLevel, int endRow) {
                for (int level = int(headers.size()) - 1; level >= fromLevel; --level) {
                    if (level < footers.size()) {
                        breakIfPending(footers[level]->type);
                        m_row = endRow - 1;
                        printBand(*footers[level], {groupStart[level], endRow});
                    }
                }
            };
            for (int r = 0; r < rows; ++r) {
                if (m_e.m_cancel)
                    return false;
                m_row = r;
                int changed = int(headers.size());
                QList<QVariant> values(headers.size());
                for (int level = 0; level < headers.size(); ++level) {
                    values[level] = evaluateOrText(headers[level]->condition);
                    if (changed == int(headers.size()) && (r == 0 || values[level] != groupValue[level]))
                        changed = level;
                }
                if (r > 0 && changed < int(headers.size())) {
                    closeGroups(changed, r);
                    m_row = r;
                }
                for (int level = changed; level < headers.size(); ++level) {
                    groupValue[level] = values[level];
                    groupStart[level] = r;
                    breakIfPending(headers[level]->type);
                    printBand(*headers[level], {r, rows});
                }
                breakIfPending(master->type);
                printBand(*master, {r, r + 1});
                if (m_e.onProgress && ((r + 1) % 32 == 0 || r + 1 == rows))
                    m_e.onProgress(r + 1, m_pass);
            }
            if (m_e.m_cancel)
                return false;
            if (rows > 0)
                closeGroups(0, rows);
            m_row = qMax(0, rows - 1);
            if (const Band *f = page.band(BandType::MasterFooter)) {
                breakIfPending(f->type);
                printBand(*f, m_allRows);
            }
        }
        if (const Band *s = page.band(BandType::ReportSummary)) {
            breakIfPending(s->type);
            printBand(*s, m_allRows);
        }
        m_pendingBreak = false;
        finishPage();
        return true;
    }

    ReportEngine &m_e;
    int m_totalPages;
    Pass m_pass;
    int m_rows = 0;
    QHash<QString, int> m_fieldIndex;
    QList<PreparedPage> m_pages;
    const Page *m_page = nullptr;
    QRectF m_area;
    double m_y = 0;
    double m_columnTop = 0;
    int m_column = 0;
    int m_row = 0;
    int m_firstPageOfSection = 0;
    bool m_titleDone = false;
    bool m_inPageFrame = false;
    bool m_pendingBreak = false;
    int m_childDepth = 0;
    int m_variableDepth = 0;
    std::pair<int, int> m_allRows{0, 0};
    std::pair<int, int> m_pageRows{-1, -1};
    std::optional<std::pair<int, int>> m_range;
};

bool ReportEngine::prepare()
{
    m_cancel = false;
    m_pages.clear();
    int total = 0;
    if (m_report.twoPass) {
        Run first(*this, 0, Pass::First);
        if (!first.run()) {
            m_pages.clear();
            return false;
        }
        total = int(first.takePages().size());
    }
    Run final(*this, total, m_report.twoPass ? Pass::Final : Pass::Single);
    if (!final.run()) {
        m_pages.clear();
        return false;
    }
    m_pages = final.takePages();
    return true;
}

} // namespace folioman::report
