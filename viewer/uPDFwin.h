#pragma once
// The PDF pane: the document in a continuous page view that fills the pane, with page
// stepping, stepped zoom and a text search above it. Only the pages in sight are rendered.
#include "frBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;
class QPushButton;

namespace folioman::viewer {

class TfrPDFwin : public kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrPDFwin(QWidget *parent = nullptr);
    ~TfrPDFwin() override;

    QWidget *ToolBar;
    QPushButton *PriorPage;
    QPushButton *NextPage;
    QLabel *PageLabel;
    QPushButton *ZoomOut;
    QPushButton *ZoomIn;
    QPushButton *FitWidth;
    QLineEdit *SearchText;
    QPushButton *FindNext;
    QLabel *SearchLabel;
    QPdfView *View;
    QLabel *Failure; // "无法显示此文件" when the file is not a readable PDF

    // The view's set-up: continuous pages fitted to the pane's width.
    void SetUp();
    // Opens file; answers false (and shows the failure text) when it cannot be read.
    bool OpenFile(const QString &file);
    bool hasDocument() const;
    QPdfDocument *document() const { return m_document; }
    QString fileName() const { return m_file; }
    int pageCount() const;
    int currentPage() const;
    void goToPage(int page); // 0-based
    double zoomFactor() const;
    void zoomIn();
    void zoomOut();
    void fitWidth();
    // Searches for text; the view goes to the first place found once it is known.
    void search(const QString &text);
    // Goes to the next place found, after the last one back to the first.
    void findNext();
    int searchResultCount() const;
    int searchIndex() const { return m_searchIndex; }

signals:
    void searchResultShown(int index, int page);

private:
    void stepZoom(int direction);
    void showSearchResult(int index);
    void resultsArrived();
    void updateLabels();

    QPdfDocument *m_document;
    QPdfSearchModel *m_search;
    QString m_file;
    int m_searchIndex = -1;
    bool m_waitingForResult = false;
};

} // namespace folioman::viewer
