#include "ReportDesigner.h"

#include "ClientDataSet.h"
#include "Dialogs.h"
#include "Error.h"
#include "Expression.h"
#include "PageSettingsDialog.h"
#include "ReportEngine.h"
#include "ReportPreview.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>

namespace folioman::report {

namespace {

constexpr double kZoom = 1.25;   // screen pixels per layout unit
constexpr int kStrip = 16;       // the band's caption strip above it, pixels
constexpr int kHandle = 6;       // the resize handle at a view's lower right corner

double snap(double v) { return std::round(v / ReportDesigner::kGrid) * ReportDesigner::kGrid; }

QString bandCaption(BandType t)
{
    static const QStringList names{QStringLiteral("报表标题"), QStringLiteral("报表合计"), QStringLiteral("页头"),
                                   QStringLiteral("页脚"), QStringLiteral("栏头"), QStringLiteral("栏脚"),
                                   QStringLiteral("主项头"), QStringLiteral("主项数据"), QStringLiteral("主项脚"),
                                   QStringLiteral("分组头"), QStringLiteral("分组脚"), QStringLiteral("子项")};
    return names.value(int(t));
}

QString uniqueName(const Report &r, const QString &stem)
{
    QSet<QString> used;
    for (const Page &p : r.pages)
        for (const Band &b : p.bands) {
            used.insert(b.name);
            for (const View &v : b.views)
                used.insert(v.name);
        }
    for (int i = 1;; ++i)
        if (!used.contains(stem + QString::number(i)))
            return stem + QString::number(i);
}

} // namespace

// The page as designed: bands one below the other, each with its caption strip.
class DesignCanvas : public QWidget
{
public:
    explicit DesignCanvas(ReportDesigner *d) : m_d(d)
    {
        setObjectName(QStringLiteral("designCanvas"));
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    void relayout()
    {
        const Page &p = m_d->page();
        const QSizeF size = p.printedSize() * kZoom;
        int y = int(p.marginTop * kZoom);
        m_bandTops.clear();
        for (const Band &b : p.bands) {
            y += kStrip;
            m_bandTops.append(y);
            y += int(std::ceil(b.height * kZoom));
        }
        setFixedSize(int(size.width()) + 20, qMax(int(size.height()), y + 40) + 20);
        update();
    }

    QPoint toCanvas(int band, QPointF units) const
    {
        const Page &p = m_d->page();
        return QPoint(10 + int(std::lround((p.marginLeft + units.x()) * kZoom)),
                      10 + m_bandTops.value(band) + int(std::lround(units.y() * kZoom)));
    }

    QRect viewRect(int band, const View &v) const
    {
        const QPoint tl = toCanvas(band, v.rect.topLeft());
        const QPoint br = toCanvas(band, v.rect.bottomRight());
        return QRect(tl, br - QPoint(1, 1));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(160, 160, 160));
        const Page &page = m_d->page();
        const QRectF paper(10, 10, page.printedSize().width() * kZoom, height() - 20);
        p.fillRect(paper, Qt::white);
        // grid dots and margins
        p.setPen(QColor(220, 220, 220));
        const QRectF area(10 + page.marginLeft * kZoom, 10 + page.marginTop * kZoom,
                          page.printableRect().width() * kZoom, paper.height() - page.marginTop * kZoom);
        p.drawRect(area);
        for (int i = 0; i < page.bands.size(); ++i) {
            const Band &b = page.bands[i];
            const int top = 10 + m_bandTops[i];
            const QRect strip(int(area.left()), top - kStrip, int(area.width()), kStrip);
            const bool bandSelected = m_d->m_band == i && m_d->m_view < 0;
            p.fillRect(strip, bandSelected ? QColor(90, 140, 220) : QColor(225, 230, 240));
            p.setPen(bandSelected ? Qt::white : Qt::black);
            QFont f = font();
            f.setPixelSize(11);
            p.setFont(f);
            p.drawText(strip.adjusted(4, 0, 0, 0), Qt::AlignVCenter,
                       QStringLiteral("%1: %2").arg(bandCaption(b.type), b.name));
            const QRect body(int(area.left()), top, int(area.width()), int(std::ceil(b.height * kZoom)));
            p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
            p.drawRect(body);
            for (int j = 0; j < b.views.size(); ++j) {
                const View &v = b.views[j];
                const QRect r = viewRect(i, v);
                PreparedItem it;
                it.type = v.type;
                it.rect = QRectF(0, 0, v.rect.width(), v.rect.height());
                it.text = v.type == ViewType::BarCode ? QStringLiteral("123456") : v.text;
                it.font = v.font;
                it.hAlign = v.hAlign;
                it.vAlign = v.vAlign;
                it.wordWrap = v.wordWrap;
                it.frame = v.frame;
                it.fill = v.fill;
                it.picture = v.picture;
                it.shape = v.shape;
                it.radius = v.radius;
                it.barcodeType = v.barcodeType;
                it.chartTitle = v.type == ViewType::Chart ? QStringLiteral("图表") : QString();
                PreparedPage one;
                one.size = v.rect.size();
                one.items.append(it);
                if (v.type != ViewType::Chart)
                    render::page(p, one, QRectF(r.topLeft(), QSizeF(r.width() + 1, r.height() + 1)));
                p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
                if (!v.frame.lines)
                    p.drawRect(r);
                if (v.type == ViewType::Chart)
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("图表"));
                if (m_d->m_band == i && m_d->m_view == j) {
                    p.setPen(QPen(QColor(0, 90, 220), 2));
                    p.drawRect(r);
                    p.fillRect(QRect(r.bottomRight() - QPoint(kHandle, kHandle), QSize(kHandle, kHandle)),
                               QColor(0, 90, 220));
                }
            }
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        setFocus();
        const QPoint pos = e->position().toPoint();
        const Page &page = m_d->page();
        m_drag = None;
        for (int i = int(page.bands.size()) - 1; i >= 0; --i) {
            for (int j = int(page.bands[i].views.size()) - 1; j >= 0; --j) {
                const QRect r = viewRect(i, page.bands[i].views[j]);
                if (!r.adjusted(-2, -2, 2, 2).contains(pos))
                    continue;
                m_d->select(i, j);
                m_drag = QRect(r.bottomRight() - QPoint(kHandle, kHandle), QSize(kHandle + 2, kHandle + 2)).contains(pos)
                    ? Resize : Move;
                m_start = pos;
                m_origin = page.bands[i].views[j].rect;
                return;
            }
            const int top = 10 + m_bandTops[i];
            if (pos.y() >= top - kStrip && pos.y() < top + page.bands[i].height * kZoom) {
                m_d->select(i, -1);
                return;
            }
        }
        m_d->select(-1, -1);
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_drag == None || !(e->buttons() & Qt::LeftButton))
            return;
        View *v = m_d->selected();
        if (!v)
            return;
        const QPointF delta = QPointF(e->position().toPoint() - m_start) / kZoom;
        if (m_drag == Move) {
            v->rect.moveTopLeft(QPointF(qMax(0.0, snap(m_origin.x() + delta.x())),
                                        qMax(0.0, snap(m_origin.y() + delta.y()))));
        } else {
            v->rect.setSize(QSizeF(qMax(ReportDesigner::kGrid, snap(m_origin.width() + delta.x())),
                                   qMax(ReportDesigner::kGrid, snap(m_origin.height() + delta.y()))));
        }
        m_d->refreshProperties();
        update();
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_drag != None && m_d->selected() && m_d->selected()->rect != m_origin)
            m_d->modified();
        m_drag = None;
    }

    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (m_d->selected() && m_d->selected()->type == ViewType::Text)
            m_d->editText();
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Delete)
            m_d->deleteSelection();
        else
            QWidget::keyPressEvent(e);
    }

private:
    enum Drag { None, Move, Resize } m_drag = None;
    ReportDesigner *m_d;
    QList<int> m_bandTops;
    QPoint m_start;
    QRectF m_origin;
};

ReportDesigner::ReportDesigner(Report report, data::TClientDataSet *dataSet, const QString &caption,
                               QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_dataSet(dataSet)
{
    if (m_report.pages.isEmpty())
        m_report.pages.append(Page{});
    setObjectName(QStringLiteral("reportDesigner"));
    setWindowTitle(caption);
    setModal(true);
    resize(1100, 800);
    auto *root = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    auto tool = [this, bar](const char *name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    m_pages = new QComboBox(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    for (int i = 0; i < m_report.pages.size(); ++i)
        m_pages->addItem(QStringLiteral("第 %1 页").arg(i + 1));
    connect(m_pages, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        m_page = i;
        select(-1, -1);
        m_canvas->relayout();
    });
    bar->addWidget(m_pages);
    tool("addPage", QStringLiteral("新页"), [this] { addPage(); });
    m_bandType = new QComboBox(this);
    m_bandType->setObjectName(QStringLiteral("bandType"));
    for (int t = 0; t <= int(BandType::Child); ++t)
        m_bandType->addItem(bandCaption(BandType(t)), t);
    m_bandType->setCurrentIndex(int(BandType::MasterData));
    bar->addWidget(m_bandType);
    tool("addBand", QStringLiteral("插入带区"), [this] { addBand(BandType(m_bandType->currentData().toInt())); });
    tool("deleteObject", QStringLiteral("删除"), [this] { deleteSelection(); });
    tool("editText", QStringLiteral("编辑文字"), [this] { editText(); });
    tool("variables", QStringLiteral("变量"), [this] { editVariables(); });
    tool("pageSettings", QStringLiteral("页面设置"), [this] { editPageSettings(); });
    tool("preview", QStringLiteral("预览"), [this] { showPreview(); });
    tool("save", QStringLiteral("保存"), [this] { save(); });
    bar->addStretch();
    auto *close = tool("close", QStringLiteral("关闭"), [this] { accept(); });
    close->setToolTip(QStringLiteral("关闭设计器"));
    root->addLayout(bar);

    auto *middle = new QHBoxLayout;
    auto *palette = new QVBoxLayout;
    auto paletteButton = [this, palette](const char *name, const QString &text, ViewType type) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setMinimumWidth(64);
        connect(b, &QToolButton::clicked, this, [this, type] { addView(type); });
        palette->addWidget(b);
    };
    paletteButton("addText", QStringLiteral("文字"), ViewType::Text);
    paletteButton("addLine", QStringLiteral("线条"), ViewType::Line);
    paletteButton("addShape", QStringLiteral("图形"), ViewType::Shape);
    paletteButton("addRoundRect", QStringLiteral("圆角框"), ViewType::RoundRect);
    paletteButton("addPicture", QStringLiteral("图片"), ViewType::Picture);
    paletteButton("addBarCode", QStringLiteral("条码"), ViewType::BarCode);
    paletteButton("addChart", QStringLiteral("图表"), ViewType::Chart);
    palette->addStretch();
    middle->addLayout(palette);

    m_canvas = new DesignCanvas(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    middle->addWidget(m_scroll, 1);

    auto *props = new QWidget(this);
    props->setObjectName(QStringLiteral("properties"));
    props->setFixedWidth(260);
    auto *form = new QFormLayout(props);
    auto line = [this, form](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        connect(e, &QLineEdit::editingFinished, this, [this] { applyProperties(); });
        form->addRow(label, e);
        return e;
    };
    auto number = [this, form](const char *name, const QString &label, double max) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, max);
        s->setDecimals(1);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { applyProperties(); });
        form->addRow(label, s);
        return s;
    };
    auto check = [this, form](const char *name, const QString &label) {
        auto *c = new QCheckBox(label, this);
        c->setObjectName(QString::fromLatin1(name));
        connect(c, &QCheckBox::toggled, this, [this] { applyProperties(); });
        form->addRow(c);
        return c;
    };
    m_name = line("propName", QStringLiteral("名称"));
    m_x = number("propX", QStringLiteral("左"), 10000);
    m_y = number("propY", QStringLiteral("顶"), 10000);
    m_w = number("propWidth", QStringLiteral("宽"), 10000);
    m_h = number("propHeight", QStringLiteral("高"), 10000);
    m_text = line("propText", QStringLiteral("内容"));
    m_tag = line("propTag", QStringLiteral("Tag"));
    m_fontFamily = new QComboBox(this);
    m_fontFamily->setObjectName(QStringLiteral("propFont"));
    m_fontFamily->setEditable(true);
    m_fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                            QStringLiteral("仿宋"), QStringLiteral("Tahoma"), QStringLiteral("Arial")});
    connect(m_fontFamily, &QComboBox::currentTextChanged, this, [this] { applyProperties(); });
    form->addRow(QStringLiteral("字体"), m_fontFamily);
    m_fontSize = number("propFontSize", QStringLiteral("字号"), 200);
    m_bold = check("propBold", QStringLiteral("粗体"));
    m_align = new QComboBox(this);
    m_align->setObjectName(QStringLiteral("propAlign"));
    m_align->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    connect(m_align, &QComboBox::currentIndexChanged, this, [this] { applyProperties(); });
    form->addRow(QStringLiteral("对齐"), m_align);
    m_wrap = check("propWordWrap", QStringLiteral("自动换行"));
    m_autoHeight = check("propAutoHeight", QStringLiteral("自动高度"));
    m_frame = check("propFrame", QStringLiteral("边框"));
    m_format = line("propFormat", QStringLiteral("显示格式"));
    form->addRow(new QLabel(QStringLiteral("—— 带区 ——"), this));
    m_bandHeight = number("propBandHeight", QStringLiteral("带区高"), 10000);
    m_stretched = check("propStretched", QStringLiteral("可伸展"));
    m_condition = line("propCondition", QStringLiteral("分组条件"));
    middle->addWidget(props);
    root->addLayout(middle, 1);

    m_canvas->relayout();
    select(page().bands.isEmpty() ? -1 : 0, -1);
}

ReportDesigner::~ReportDesigner() = default;

View *ReportDesigner::selected()
{
    if (m_band < 0 || m_band >= page().bands.size())
        return nullptr;
    Band &b = page().bands[m_band];
    return m_view >= 0 && m_view < b.views.size() ? &b.views[m_view] : nullptr;
}

void ReportDesigner::select(int band, int view)
{
    m_band = band;
    m_view = view;
    refreshProperties();
    m_canvas->update();
}

QPoint ReportDesigner::canvasPoint(int band, QPointF unitsInBand) const
{
    return m_canvas->toCanvas(band, unitsInBand);
}

void ReportDesigner::refreshProperties()
{
    m_loading = true;
    const View *v = selected();
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_x, m_y, m_w, m_h, m_text, m_tag, m_fontFamily,
                                                     m_fontSize, m_bold, m_align, m_wrap, m_autoHeight,
                                                     m_frame, m_format})
        w->setEnabled(v != nullptr);
    const Band *b = m_band >= 0 && m_band < page().bands.size() ? &page().bands[m_band] : nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{m_bandHeight, m_stretched, m_condition})
        w->setEnabled(b != nullptr);
    if (v) {
        m_name->setText(v->name);
        m_x->setValue(v->rect.x());
        m_y->setValue(v->rect.y());
        m_w->setValue(v->rect.width());
        m_h->setValue(v->rect.height());
        m_text->setText(v->text);
        m_tag->setText(v->tag);
        m_fontFamily->setCurrentText(v->font.family);
        m_fontSize->setValue(v->font.size);
        m_bold->setChecked(v->font.bold);
        m_align->setCurrentIndex(qMax(0, m_align->findData(v->hAlign)));
        m_wrap->setChecked(v->wordWrap);
        m_autoHeight->setChecked(v->autoHeight);
        m_frame->setChecked(v->frame.lines == Frame::All);
        m_format->setText(v->displayFormat);
    }
    if (b) {
        m_bandHeight->setValue(b->height);
        m_stretched->setChecked(b->stretched);
        m_condition->setText(b->condition);
    }
    m_loading = false;
}

void ReportDesigner::applyProperties()
{
    if (m_loading)
        return;
    if (m_band < 0 || m_band >= page().bands.size())
        return;
    Band &b = page().bands[m_band];
    const Band before = b;
    b.height = m_bandHeight->value();
    b.stretched = m_stretched->isChecked();
    b.condition = m_condition->text();
    if (View *v = selected()) {
        v->name = m_name->text();
        v->rect = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
        v->text = m_text->text();
        v->tag = m_tag->text();
        v->font.family = m_fontFamily->currentText();
        v->font.size = m_fontSize->value();
        v->font.bold = m_bold->isChecked();
        v->hAlign = m_align->currentData().toInt();
        v->wordWrap = m_wrap->isChecked();
        v->autoHeight = m_autoHeight->isChecked();
        if (m_frame->isChecked() != (v->frame.lines == Frame::All))
            v->frame.lines = m_frame->isChecked() ? Frame::All : 0;
        v->displayFormat = m_format->text();
    }
    if (!(b == before)) {
        m_canvas->relayout();
        modified();
    }
}

void ReportDesigner::modified()
{
    m_report.modified = QDateTime::currentDateTime().toUTC();
    m_report.modified.setTime(QTime(m_report.modified.time().hour(), m_report.modified.time().minute(),
                                    m_report.modified.time().second()));
    emit changed();
}

void ReportDesigner::addBand(BandType type)
{
    Band b;
    b.type = type;
    b.name = uniqueName(m_report, bandTypeName(type));
    b.height = type == BandType::MasterData ? 24 : 40;
    if (type == BandType::MasterData)
        b.dataSet = QStringLiteral("frdbMaster");
    // keep the bands in the order they print in
    static const QList<BandType> order{BandType::ReportTitle, BandType::PageHeader, BandType::ColumnHeader,
                                       BandType::MasterHeader, BandType::GroupHeader, BandType::MasterData,
                                       BandType::Child, BandType::GroupFooter, BandType::MasterFooter,
                                       BandType::ReportSummary, BandType::ColumnFooter, BandType::PageFooter};
    int at = int(page().bands.size());
    for (int i = 0; i < page().bands.size(); ++i)
        if (order.indexOf(page().bands[i].type) > order.indexOf(type)) {
            at = i;
            break;
        }
    page().bands.insert(at, b);
    m_canvas->relayout();
    select(at, -1);
    modified();
}

void ReportDesigner::addView(ViewType type)
{
    if (page().bands.isEmpty())
        addBand(BandType::MasterData);
    if (m_band < 0)
        m_band = 0;
    Band &b = page().bands[m_band];
    View v;
    v.type = type;
    v.name = uniqueName(m_report, viewTypeName(type));
    v.rect = QRectF(0, 0, type == ViewType::Line ? 120 : 96, type == ViewType::Line ? 0 : qMin(24.0, qMax(kGrid, b.height)));
    if (type == ViewType::Text)
        v.text = QStringLiteral("文字");
    if (type == ViewType::Line)
        v.frame.lines = Frame::Top;
    if (type == ViewType::BarCode)
        v.rect.setSize(QSizeF(160, qMax(kGrid, b.height)));
    if (type == ViewType::Picture) {
        const QString file = win::GetOpenFileName(this, QStringLiteral("图片"), {},
                                                  QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (file.isEmpty())
            return;
        QFile f(file);
        QImage probe;
        if (f.open(QIODevice::ReadOnly) && f.size() <= 8 * 1024 * 1024) // the template's bound
            v.picture = f.readAll();
        if (v.picture.isEmpty() || !probe.loadFromData(v.picture)) {
            win::ShowMessageBox(this, QMessageBox::Warning, windowTitle(), QStringLiteral("无法读取图片 %1").arg(file));
            return;
        }
        v.rect.setSize(QSizeF(qMin(200, probe.width()), qMin(qMax(kGrid, b.height), double(probe.height()))));
    }
    if (type == ViewType::Chart) {
        v.rect.setSize(QSizeF(240, qMax(kGrid, b.height)));
        v.text = QStringLiteral("0");
    }
    b.views.append(v);
    select(m_band, int(b.views.size()) - 1);
    modified();
}

void ReportDesigner::addPage()
{
    m_report.pages.append(Page{});
    m_pages->addItem(QStringLiteral("第 %1 页").arg(m_report.pages.size()));
    m_pages->setCurrentIndex(int(m_report.pages.size()) - 1);
    modified();
}

void ReportDesigner::deleteSelection()
{
    if (m_band < 0 || m_band >= page().bands.size())
        return;
    if (m_view >= 0)
        page().bands[m_band].views.removeAt(m_view);
    else
        page().bands.removeAt(m_band);
    m_canvas->relayout();
    select(-1, -1);
    modified();
}

void ReportDesigner::editText()
{
    View *v = selected();
    if (!v || (v->type != ViewType::Text && v->type != ViewType::BarCode && v->type != ViewType::Chart))
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("textEditor"));
    dialog.setWindowTitle(QStringLiteral("文字编辑"));
    dialog.resize(640, 420);
    auto *layout = new QHBoxLayout(&dialog);
    auto *left = new QVBoxLayout;
    auto *edit = new QPlainTextEdit(v->text, &dialog);
    edit->setObjectName(QStringLiteral("memo"));
    left->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    left->addWidget(buttons);
    layout->addLayout(left, 2);
    auto *right = new QVBoxLayout;
    auto list = [&](const char *name, const QString &title, const QStringList &items) {
        right->addWidget(new QLabel(title, &dialog));
        auto *l = new QListWidget(&dialog);
        l->setObjectName(QString::fromLatin1(name));
        l->addItems(items);
        connect(l, &QListWidget::itemDoubleClicked, edit, [edit](QListWidgetItem *it) {
            edit->insertPlainText(it->data(Qt::UserRole).toString());
        });
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setData(Qt::UserRole, QLatin1Char('[') + items[i] + QLatin1Char(']'));
        right->addWidget(l);
        return l;
    };
    QStringList fields, variables;
    if (m_dataSet && m_dataSet->active())
        for (int i = 0; i < m_dataSet->fieldCount(); ++i)
            fields << m_dataSet->field(i)->fieldName();
    for (const Variable &var : m_report.variables)
        if (!var.isCategory())
            variables << var.name;
    list("fields", QStringLiteral("字段"), fields);
    list("variablesList", QStringLiteral("变量"), variables);
    auto *functions = list("functions", QStringLiteral("函数"), {});
    auto *help = new QLabel(&dialog);
    help->setObjectName(QStringLiteral("functionHelp"));
    help->setWordWrap(true);
    for (const FunctionInfo &f : FunctionRegistry::global().catalogue()) {
        auto *it = new QListWidgetItem(QStringLiteral("%1  (%2)").arg(f.name, f.category), functions);
        // the signature with the argument names, ready to be filled in
        const QString signature = f.description.section(QLatin1Char('|'), 0, 0).trimmed();
        it->setData(Qt::UserRole, QLatin1Char('[') + (signature.isEmpty() ? f.name + QStringLiteral("()") : signature)
                                      + QLatin1Char(']'));
        it->setToolTip(f.description);
    }
    connect(functions, &QListWidget::currentItemChanged, help, [help](QListWidgetItem *it) {
        help->setText(it ? it->toolTip().replace(QLatin1Char('|'), QLatin1Char('\n')) : QString());
    });
    right->addWidget(help);
    layout->addLayout(right, 1);
    if (win::ExecDialog(dialog) == QDialog::Accepted && edit->toPlainText() != v->text) {
        v->text = edit->toPlainText();
        refreshProperties();
        m_canvas->update();
        modified();
    }
}

void ReportDesigner::editVariables()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("variablesEditor"));
    dialog.setWindowTitle(QStringLiteral("变量"));
    dialog.resize(520, 400);
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new QTableWidget(int(m_report.variables.size()), 2, &dialog);
    table->setObjectName(QStringLiteral("variablesTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("名称（以空格开头为分类）"), QStringLiteral("值（表达式）")});
    table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < m_report.variables.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(m_report.variables[i].name));
        table->setItem(i, 1, new QTableWidgetItem(m_report.variables[i].value));
    }
    layout->addWidget(table);
    auto *row = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("添加"), &dialog);
    add->setObjectName(QStringLiteral("addVariable"));
    auto *remove = new QPushButton(QStringLiteral("删除"), &dialog);
    remove->setObjectName(QStringLiteral("removeVariable"));
    connect(add, &QPushButton::clicked, table, [table] {
        table->insertRow(table->rowCount());
        table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem);
        table->setItem(table->rowCount() - 1, 1, new QTableWidgetItem);
    });
    connect(remove, &QPushButton::clicked, table, [table] {
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
    if (win::ExecDialog(dialog) != QDialog::Accepted)
        return;
    QList<Variable> vars;
    for (int i = 0; i < table->rowCount(); ++i) {
        const QString name = table->item(i, 0) ? table->item(i, 0)->text() : QString();
        if (name.trimmed().isEmpty())
            continue;
        vars.append({name, table->item(i, 1) ? table->item(i, 1)->text() : QString()});
    }
    if (vars != m_report.variables) {
        m_report.variables = vars;
        modified();
    }
}

void ReportDesigner::editPageSettings()
{
    QByteArray bytes = toXml(m_report);
    if (report::editPageSettings(this, bytes)) {
        m_report = fromXml(bytes);
        m_page = qMin(m_page, int(m_report.pages.size()) - 1);
        m_canvas->relayout();
        select(-1, -1);
        modified();
    }
}

void ReportDesigner::showPreview()
{
    ReportEngine engine;
    engine.setReport(m_report);
    engine.setDataSet(m_dataSet);
    try {
        engine.prepare();
    } catch (const Error &e) {
        win::ShowMessageBox(this, QMessageBox::Warning, windowTitle(), e.text());
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("designerPreview"));
    dialog.setWindowTitle(QStringLiteral("预览"));
    dialog.resize(800, 900);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *preview = new ReportPreview(&dialog);
    preview->setPages(engine.pages());
    layout->addWidget(preview);
    win::ExecDialog(dialog);
}

void ReportDesigner::save()
{
    if (!m_saveAllowed)
        return;
    m_savedBytes = toXml(m_report);
    m_saved = true;
}

QByteArray designReport(QWidget *owner, const QByteArray &templateBytes, data::TClientDataSet *dataSet,
                        const QString &caption)
{
    ReportDesigner designer(fromXml(templateBytes), dataSet, caption, owner);
    win::ExecDialog(designer);
    return toXml(designer.report());
}

} // namespace folioman::report
