#include "PageSettingsDialog.h"

#include "Dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace folioman::report {

bool PageSettingsDialog::unlimitedHeight = false;

namespace {

const QString kOverlay = QStringLiteral("不打印表线");
const QString kDirectPrint = QStringLiteral("直接打印");

QString mmText(double mm) { return QString::number(mm, 'g', 4); }

// A millimetre text as typed: blanks around it ignored, "," or "." as decimal point.
std::optional<double> readMm(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

const QList<PaperInfo> &standardPapers()
{
    static const QList<PaperInfo> papers{
        {9, QStringLiteral("A4 210 x 297 毫米"), 2100, 2970},
        {8, QStringLiteral("A3 297 x 420 毫米"), 2970, 4200},
        {11, QStringLiteral("A5 148 x 210 毫米"), 1480, 2100},
        {13, QStringLiteral("B5 (JIS) 182 x 257 毫米"), 1820, 2570},
        {1, QStringLiteral("Letter 8 1/2 x 11 英寸"), 2159, 2794},
        {5, QStringLiteral("Legal 8 1/2 x 14 英寸"), 2159, 3556},
        {kPaperCustom, QStringLiteral("自定义"), 0, 0},
    };
    return papers;
}

const QList<QPair<int, QString>> &standardPaperSources()
{
    static const QList<QPair<int, QString>> bins{{7, QStringLiteral("自动选择")}, {1, QStringLiteral("上层纸盒")},
                                                 {2, QStringLiteral("下层纸盒")}, {4, QStringLiteral("手动进纸")}};
    return bins;
}

PageSettingsDialog::PageSettingsDialog(Report report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report))
{
    if (m_report.pages.isEmpty())
        m_report.pages.append(Page{});
    setObjectName(QStringLiteral("fmSetPgSize"));
    setWindowTitle(QStringLiteral("页面设置"));
    setWindowFlag(Qt::Tool);
    auto *root = new QVBoxLayout(this);

    // upper pages: general and document information
    auto *prop = named(new QTabWidget(this), "Prop");
    auto *general = named(new QWidget, "General");
    auto *gl = new QVBoxLayout(general);
    auto *printerBox = named(new QGroupBox(QStringLiteral("打印机"), general), "PPGroupBox1");
    auto *pl = new QVBoxLayout(printerBox);
    m_printers = named(new QListWidget(printerBox), "PPLB1");
    m_printers->setMaximumHeight(80);
    m_choosePrinter = named(new QCheckBox(QStringLiteral("装入报表时选择(&S)"), printerBox), "PPCB1");
    pl->addWidget(m_printers);
    pl->addWidget(m_choosePrinter);
    auto *otherBox = named(new QGroupBox(QStringLiteral("其它"), general), "PPGroupBox2");
    auto *ol = new QVBoxLayout(otherBox);
    m_twoPass = named(new QCheckBox(QStringLiteral("两遍报表(&T)"), otherBox), "PPCB2");
    m_overlay = named(new QCheckBox(QStringLiteral("套打输出"), otherBox), "PPCB4");
    connect(m_overlay, &QCheckBox::toggled, this, [this] { m_overlayTouched = true; });
    auto *note = named(new QLabel(QStringLiteral("注意：选择两遍报表才能计算出页号"), otherBox), "Label9");
    note->setStyleSheet(QStringLiteral("color: gray"));
    ol->addWidget(m_twoPass);
    ol->addWidget(m_overlay);
    ol->addWidget(note);
    gl->addWidget(printerBox);
    gl->addWidget(otherBox);
    prop->addTab(general, QStringLiteral("一般"));

    auto *documents = named(new QWidget, "Documents");
    auto *dl = new QVBoxLayout(documents);
    auto *attr = named(new QGroupBox(QStringLiteral("属性"), documents), "PPGroupBox3");
    auto *af = new QFormLayout(attr);
    m_name = named(new QLineEdit(attr), "PPE1");
    m_author = named(new QLineEdit(attr), "PPE2");
    af->addRow(QStringLiteral("报表名称"), m_name);
    af->addRow(QStringLiteral("作者"), m_author);
    auto *versionBox = named(new QGroupBox(QStringLiteral("版本"), documents), "PPGroupBox4");
    auto *vl = new QHBoxLayout(versionBox);
    const char *versionNames[4] = {"PPE3", "PPE4", "PPE5", "PPE6"};
    const char *versionLabels[4] = {"Major", "Minor", "Release", "Build"};
    for (int i = 0; i < 4; ++i) {
        vl->addWidget(new QLabel(QString::fromLatin1(versionLabels[i]), versionBox));
        m_version[i] = named(new QLineEdit(versionBox), versionNames[i]);
        vl->addWidget(m_version[i]);
    }
    auto *descBox = named(new QGroupBox(QStringLiteral("描述"), documents), "PPGroupBox5");
    auto *descL = new QFormLayout(descBox);
    m_comment = named(new QPlainTextEdit(descBox), "PPM1");
    m_comment->setMaximumHeight(60);
    m_created = named(new QLabel(descBox), "LM1");
    m_modified = named(new QLabel(descBox), "LM2");
    descL->addRow(QStringLiteral("内容t"), m_comment);
    descL->addRow(QStringLiteral("创建"), m_created);
    descL->addRow(QStringLiteral("修改"), m_modified);
    dl->addWidget(attr);
    dl->addWidget(versionBox);
    dl->addWidget(descBox);
    prop->addTab(documents, QStringLiteral("文档信息"));
    root->addWidget(prop);

    // lower pages: paper, source, margins, options
    auto *pages = named(new QTabWidget(this), "PageControl1");
    auto *paper = named(new QWidget, "TabSheet1");
    auto *ppl = new QHBoxLayout(paper);
    auto *orient = named(new QGroupBox(QStringLiteral("打印方向"), paper), "GroupBox2");
    auto *orl = new QVBoxLayout(orient);
    m_portrait = named(new QRadioButton(QStringLiteral("纵向(&P)"), orient), "RB1");
    m_landscape = named(new QRadioButton(QStringLiteral("横向(&L)"), orient), "RB2");
    m_portraitPic = named(new QLabel(QStringLiteral("▯"), orient), "imgPortrait");
    m_landscapePic = named(new QLabel(QStringLiteral("▭"), orient), "imgLandScape");
    for (QLabel *pic : {m_portraitPic, m_landscapePic}) {
        QFont f = pic->font();
        f.setPixelSize(36);
        pic->setFont(f);
    }
    orl->addWidget(m_portrait);
    orl->addWidget(m_landscape);
    orl->addWidget(m_portraitPic);
    orl->addWidget(m_landscapePic);
    auto *size = named(new QGroupBox(QStringLiteral("大小"), paper), "GroupBox3");
    auto *sl = new QFormLayout(size);
    m_paper = named(new QComboBox(size), "ComB1");
    m_width = named(new QLineEdit(size), "E1");
    m_height = named(new QLineEdit(size), "E2");
    m_widthLabel = named(new QLabel(QStringLiteral("宽度(&W), mm"), size), "Label1");
    m_heightLabel = named(new QLabel(QStringLiteral("高度(&H), mm"), size), "Label2");
    m_widthLabel->setBuddy(m_width);
    m_heightLabel->setBuddy(m_height);
    m_unlimited = named(new QCheckBox(QStringLiteral("无限制高度"), size), "CB2");
    sl->addRow(m_paper);
    sl->addRow(m_widthLabel, m_width);
    sl->addRow(m_heightLabel, m_height);
    sl->addRow(m_unlimited);
    ppl->addWidget(orient);
    ppl->addWidget(size, 1);
    pages->addTab(paper, QStringLiteral("纸张"));

    auto *source = named(new QWidget, "TabSheet4");
    auto *srl = new QVBoxLayout(source);
    auto *binBox = named(new QGroupBox(QStringLiteral("进纸源"), source), "GroupBox6");
    auto *bl = new QVBoxLayout(binBox);
    m_bins = named(new QListWidget(binBox), "BinList");
    bl->addWidget(m_bins);
    srl->addWidget(binBox);
    pages->addTab(source, QStringLiteral("源"));

    auto *margins = named(new QWidget, "TabSheet2");
    auto *ml = new QVBoxLayout(margins);
    auto *marginBox = named(new QGroupBox(QStringLiteral("页边界"), margins), "GroupBox4");
    auto *mf = new QFormLayout(marginBox);
    const char *marginNames[4] = {"E3", "E4", "E5", "E6"};
    const QString marginLabels[4] = {QStringLiteral("左(&L), mm"), QStringLiteral("顶(&T), mm"),
                                     QStringLiteral("右(&R), mm"), QStringLiteral("底(&B), mm")};
    for (int i = 0; i < 4; ++i) {
        m_margin[i] = named(new QLineEdit(marginBox), marginNames[i]);
        mf->addRow(marginLabels[i], m_margin[i]);
    }
    m_stretch = named(new QCheckBox(QStringLiteral("伸展至打印区(&S)"), marginBox), "CB5");
    mf->addRow(m_stretch);
    ml->addWidget(marginBox);
    pages->addTab(margins, QStringLiteral("边界"));

    auto *options = named(new QWidget, "TabSheet3");
    auto *opl = new QHBoxLayout(options);
    auto *optBox = named(new QGroupBox(QStringLiteral("选项"), options), "GroupBox1");
    auto *obl = new QVBoxLayout(optBox);
    m_prevPage = named(new QCheckBox(QStringLiteral("打印到前一页(&P)"), optBox), "CB1");
    obl->addWidget(m_prevPage);
    auto *colBox = named(new QGroupBox(QStringLiteral("分栏"), options), "GroupBox5");
    auto *cf = new QFormLayout(colBox);
    auto *colRow = new QHBoxLayout;
    m_columns = named(new QLineEdit(colBox), "Edit1");
    m_up = named(new QToolButton(colBox), "SB1");
    m_up->setArrowType(Qt::UpArrow);
    m_down = named(new QToolButton(colBox), "SB2");
    m_down->setArrowType(Qt::DownArrow);
    colRow->addWidget(m_columns);
    colRow->addWidget(m_up);
    colRow->addWidget(m_down);
    m_gap = named(new QLineEdit(colBox), "E7");
    cf->addRow(QStringLiteral("栏数(&N)"), colRow);
    cf->addRow(QStringLiteral("栏间隔(&C), mm"), m_gap);
    opl->addWidget(optBox);
    opl->addWidget(colBox);
    pages->addTab(options, QStringLiteral("选项"));
    root->addWidget(pages);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = named(buttons->addButton(QStringLiteral("确认"), QDialogButtonBox::AcceptRole), "Button1");
    named(buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), "Button2");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);

    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] { updateCustomSize(); });
    connect(m_portrait, &QRadioButton::toggled, this, [this](bool portrait) {
        m_portraitPic->setVisible(portrait);
        m_landscapePic->setVisible(!portrait);
    });
    connect(m_up, &QToolButton::clicked, this, [this] {
        m_columns->setText(QString::number(m_columns->text().trimmed().toInt() + 1));
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        m_columns->setText(QString::number(qMax(0, m_columns->text().trimmed().toInt() - 1)));
    });
    connect(m_printers, &QListWidget::currentRowChanged, this, [this] { choosePrinter(); });
    fill();
}

void PageSettingsDialog::fill()
{
    const Report &r = m_report;
    const Page &p = r.pages.first();
    m_choosePrinter->setChecked(!r.printToDefaultPrinter);
    m_twoPass->setChecked(r.twoPass);
    m_comment->setPlainText(r.comment);
    m_name->setText(r.name);
    m_author->setText(r.author);
    const int versions[4] = {r.versionMajor, r.versionMinor, r.versionRelease, r.versionBuild};
    for (int i = 0; i < 4; ++i)
        m_version[i]->setText(QString::number(versions[i]));
    m_overlay->setChecked(r.hasVariable(kDirectPrint) && r.hasVariable(kOverlay)
                          && r.variable(kOverlay).trimmed() == QStringLiteral("是"));
    m_overlayTouched = false;
    m_created->setText(r.created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_modified->setText(r.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_prevPage->setChecked(p.printToPrevPage);
    m_stretch->setChecked(!p.useMargins);
    m_unlimited->setChecked(unlimitedHeight);
    m_landscape->setChecked(p.landscape);
    m_portrait->setChecked(!p.landscape);
    m_portraitPic->setVisible(!p.landscape);
    m_landscapePic->setVisible(p.landscape);

    const QString current = r.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : r.printerName;
    for (const QString &name : QPrinterInfo::availablePrinterNames()) {
        m_printers->addItem(name);
        if (name == current)
            m_printers->setCurrentRow(m_printers->count() - 1);
    }
    for (const PaperInfo &paper : standardPapers())
        m_paper->addItem(paper.name, paper.code);
    m_paper->setCurrentIndex(m_paper->findData(p.paperSize)); // -1: not in the list, none selected
    if (p.paperSize == kPaperCustom) {
        m_width->setText(mmText(p.width / 10.0));
        m_height->setText(mmText(p.height / 10.0));
    }
    for (const auto &[code, name] : standardPaperSources()) {
        auto *item = new QListWidgetItem(name, m_bins);
        item->setData(Qt::UserRole, code);
        if (code == p.paperSource)
            m_bins->setCurrentItem(item);
    }
    const int margins[4] = {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margin[i]->setText(mmText(unitsToMm(margins[i])));
    m_gap->setText(mmText(unitsToMm(p.columnGap)));
    m_columns->setText(QString::number(p.columns));
    m_paper->view()->setMinimumWidth(200);
    updateCustomSize();
}

void PageSettingsDialog::updateCustomSize()
{
    const bool custom = m_paper->currentData().toInt() == kPaperCustom;
    for (QWidget *w : {static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_height),
                       static_cast<QWidget *>(m_widthLabel), static_cast<QWidget *>(m_heightLabel)})
        w->setEnabled(custom);
}

void PageSettingsDialog::choosePrinter()
{
    // The paper list is the engine's own (the printers of this system name none through Qt);
    // the first page's paper stays selected.
    m_paper->setCurrentIndex(m_paper->findData(m_report.pages.first().paperSize));
}

Report PageSettingsDialog::result() const
{
    Report r = m_report;
    r.printToDefaultPrinter = !m_choosePrinter->isChecked();
    r.twoPass = m_twoPass->isChecked();
    if (QListWidgetItem *printer = m_printers->currentItem())
        r.printerName = printer->text();
    r.comment = m_comment->toPlainText();
    r.name = m_name->text();
    r.author = m_author->text();
    int *versions[4] = {&r.versionMajor, &r.versionMinor, &r.versionRelease, &r.versionBuild};
    for (int i = 0; i < 4; ++i)
        *versions[i] = m_version[i]->text().trimmed().toInt();
    // Only a switch the user moved is written: a template whose value the dialog does not show
    // (no "直接打印") must not lose its overlay setting to an OK pressed for the paper.
    if (m_overlayTouched)
        r.setVariable(kOverlay, m_overlay->isChecked() ? QStringLiteral("是") : QString());

    Page &first = r.pages.first();
    first.printToPrevPage = m_prevPage->isChecked();
    first.useMargins = !m_stretch->isChecked();
    first.landscape = !m_portrait->isChecked();

    // paper: with nothing selected the page keeps its size
    int size = first.paperSize, width = first.width, height = first.height;
    if (m_paper->currentIndex() >= 0) {
        size = m_paper->currentData().toInt();
        if (size == kPaperCustom) {
            const auto w = readMm(m_width->text()), h = readMm(m_height->text());
            if (w && h && *w > 0 && *h > 0) {
                width = int(std::nearbyint(*w * 10));
                height = int(std::nearbyint(*h * 10));
            } else {
                size = kPaperA4; // not a number: the custom size is dropped
            }
        }
        if (size != kPaperCustom)
            for (const PaperInfo &paper : standardPapers())
                if (paper.code == size) {
                    width = paper.width;
                    height = paper.height;
                }
    }

    std::optional<double> values[5];
    bool allNumbers = true;
    for (int i = 0; i < 4; ++i)
        allNumbers = (values[i] = readMm(m_margin[i]->text())).has_value() && allNumbers;
    allNumbers = (values[4] = readMm(m_gap->text())).has_value() && allNumbers;
    // A typing slip in one of the five keeps the page's margins and gap as they were.
    if (allNumbers) {
        first.marginLeft = mmToUnits(*values[0]);
        first.marginTop = mmToUnits(*values[1]);
        first.marginRight = mmToUnits(*values[2]);
        first.marginBottom = mmToUnits(*values[3]);
        first.columnGap = mmToUnits(*values[4]);
    }

    bool columnsOk = false;
    const int columns = m_columns->text().trimmed().toInt(&columnsOk);
    const bool landscape = first.landscape;
    const int firstSource = m_bins->currentItem() ? m_bins->currentItem()->data(Qt::UserRole).toInt()
                                                  : first.paperSource;
    for (Page &p : r.pages) {
        if (p.type != 0)
            continue;
        if (columnsOk && columns >= 1 && columns <= 100)
            p.columns = columns;
        p.paperSource = firstSource;
        p.paperSize = size;
        p.width = width;
        p.height = height;
        p.landscape = landscape;
    }
    return r;
}

bool editPageSettings(QWidget *owner, QByteArray &templateBytes)
{
    PageSettingsDialog dialog(fromXml(templateBytes), owner);
    if (win::ExecDialog(dialog) != QDialog::Accepted)
        return false;
    PageSettingsDialog::unlimitedHeight = dialog.findChild<QCheckBox *>(QStringLiteral("CB2"))->isChecked();
    templateBytes = toXml(dialog.result());
    return true;
}

} // namespace folioman::report
