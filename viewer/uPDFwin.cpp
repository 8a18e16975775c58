#include "uPDFwin.h"

#include "ViewerSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPdfView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace folioman::viewer {

namespace {

constexpr std::array<double, 10> ZoomSteps{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 6.0};

} // namespace

TfrPDFwin::TfrPDFwin(QWidget *parent)
    : TfrBase(parent), m_document(new QPdfDocument(this)), m_search(new QPdfSearchModel(this))
{
    setObjectName(QStringLiteral("frPDFwin"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QWidget(this);
    auto *bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    PriorPage = new QPushButton(QStringLiteral("上一页"), ToolBar);
    PageLabel = new QLabel(ToolBar);
    NextPage = new QPushButton(QStringLiteral("下一页"), ToolBar);
    ZoomOut = new QPushButton(QStringLiteral("缩小"), ToolBar);
    ZoomIn = new QPushButton(QStringLiteral("放大"), ToolBar);
    FitWidth = new QPushButton(QStringLiteral("适合宽度"), ToolBar);
    SearchText = new QLineEdit(ToolBar);
    SearchText->setPlaceholderText(QStringLiteral("查找"));
    FindNext = new QPushButton(QStringLiteral("查找下一个"), ToolBar);
    SearchLabel = new QLabel(ToolBar);
    for (QWidget *w : std::initializer_list<QWidget *>{PriorPage, PageLabel, NextPage, ZoomOut, ZoomIn,
                                                       FitWidth})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(SearchText);
    bar->addWidget(FindNext);
    bar->addWidget(SearchLabel);
    layout->addWidget(ToolBar);

    View = new QPdfView(this);
    View->setObjectName(QStringLiteral("View"));
    layout->addWidget(View, 1);

    Failure = new QLabel(CannotShow, this);
    Failure->setObjectName(QStringLiteral("Failure"));
    Failure->setAlignment(Qt::AlignCenter);
    Failure->hide();
    layout->addWidget(Failure, 1);

    m_search->setDocument(m_document);
    connect(PriorPage, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(NextPage, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(ZoomIn, &QPushButton::clicked, this, &TfrPDFwin::zoomIn);
    connect(ZoomOut, &QPushButton::clicked, this, &TfrPDFwin::zoomOut);
    connect(FitWidth, &QPushButton::clicked, this, &TfrPDFwin::fitWidth);
    // The same text again goes on to the next place; a new text starts a new search.
    const auto searchOrNext = [this] {
        if (SearchText->text() == m_search->searchString())
            findNext();
        else
            search(SearchText->text());
    };
    connect(SearchText, &QLineEdit::returnPressed, this, searchOrNext);
    connect(FindNext, &QPushButton::clicked, this, searchOrNext);
    connect(View->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &TfrPDFwin::updateLabels);
    // The search runs page by page in the background; the first place found is shown.
    connect(m_search, &QAbstractItemModel::rowsInserted, this, &TfrPDFwin::resultsArrived);
    connect(m_search, &QAbstractItemModel::modelReset, this, &TfrPDFwin::resultsArrived);
    updateLabels();
}

TfrPDFwin::~TfrPDFwin()
{
    View->setDocument(nullptr);
    m_search->setDocument(nullptr);
}

void TfrPDFwin::SetUp()
{
    View->setPageMode(QPdfView::PageMode::MultiPage);
    View->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

bool TfrPDFwin::OpenFile(const QString &file)
{
    m_file = file;
    m_searchIndex = -1;
    const QPdfDocument::Error error = m_document->load(file);
    const bool ok = error == QPdfDocument::Error::None && m_document->pageCount() > 0;
    if (!ok)
        m_document->close();
    View->setDocument(ok ? m_document : nullptr);
    View->setVisible(ok);
    ToolBar->setVisible(ok);
    Failure->setVisible(!ok);
    updateLabels();
    return ok;
}

bool TfrPDFwin::hasDocument() const
{
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}

int TfrPDFwin::pageCount() const
{
    return hasDocument() ? m_document->pageCount() : 0;
}

int TfrPDFwin::currentPage() const
{
    return View->pageNavigator()->currentPage();
}

void TfrPDFwin::goToPage(int page)
{
    if (!hasDocument() || page < 0 || page >= pageCount())
        return;
    View->pageNavigator()->jump(page, QPointF(), View->zoomMode() == QPdfView::ZoomMode::Custom ? View->zoomFactor() : 0);
    updateLabels();
}

double TfrPDFwin::zoomFactor() const
{
    return View->zoomFactor();
}

void TfrPDFwin::stepZoom(int direction)
{
    if (!hasDocument())
        return; // an empty pane has nothing to zoom
    const double current = View->zoomMode() == QPdfView::ZoomMode::Custom ? View->zoomFactor() : 1.0;
    double next = current;
    if (direction > 0) {
        const auto it = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), current + 1e-9);
        next = it == ZoomSteps.end() ? ZoomSteps.back() : *it;
    } else {
        auto it = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), current - 1e-9);
        next = it == ZoomSteps.begin() ? ZoomSteps.front() : *(it - 1);
    }
    View->setZoomMode(QPdfView::ZoomMode::Custom);
    View->setZoomFactor(next);
}

void TfrPDFwin::zoomIn()
{
    stepZoom(1);
}

void TfrPDFwin::zoomOut()
{
    stepZoom(-1);
}

void TfrPDFwin::fitWidth()
{
    if (hasDocument())
        View->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void TfrPDFwin::search(const QString &text)
{
    if (!hasDocument())
        return;
    m_searchIndex = -1;
    m_waitingForResult = !text.isEmpty();
    m_search->setSearchString(text);
    resultsArrived();
}

void TfrPDFwin::resultsArrived()
{
    if (m_waitingForResult && searchResultCount() > 0) {
        m_waitingForResult = false;
        showSearchResult(0);
    }
    updateLabels();
}

int TfrPDFwin::searchResultCount() const
{
    return m_search->rowCount(QModelIndex());
}

void TfrPDFwin::findNext()
{
    const int count = searchResultCount();
    if (count == 0)
        return;
    showSearchResult((m_searchIndex + 1) % count);
}

void TfrPDFwin::showSearchResult(int index)
{
    const QPdfLink link = m_search->resultAtIndex(index);
    if (!link.isValid())
        return;
    m_searchIndex = index;
    View->pageNavigator()->jump(link.page(), link.location(),
                                View->zoomMode() == QPdfView::ZoomMode::Custom ? View->zoomFactor() : 0);
    updateLabels();
    emit searchResultShown(index, link.page());
}

void TfrPDFwin::updateLabels()
{
    const int count = pageCount();
    PageLabel->setText(count ? QStringLiteral("%1 / %2").arg(currentPage() + 1).arg(count) : QString());
    PriorPage->setEnabled(count && currentPage() > 0);
    NextPage->setEnabled(count && currentPage() + 1 < count);
    const int found = searchResultCount();
    SearchLabel->setText(m_search->searchString().isEmpty()
                             ? QString()
                             : QStringLiteral("%1/%2").arg(m_searchIndex < 0 ? 0 : m_searchIndex + 1).arg(found));
}

} // namespace folioman::viewer
