// Every console page laid out inside the server window at the window's own size: nothing a
// page shows reaches past its edges, where the window would cut it.
#include "ConsolePages.h"
#include "FormWidgets.h"
#include "TestSupport.h"
#include "fmVaultShare.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using folioman::test::ConsolePages;

class TestConsoleLayout : public QObject
{
    Q_OBJECT
    ConsolePages console;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(console.start(&error), qPrintable(error));
        QCOMPARE(console.window()->size(), QSize(661, 459));
    }
    void cleanupTestCase() { console.stop(); }

    void pageFitsTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : ConsolePages::pageNames())
            QTest::newRow(qPrintable(page)) << page;
    }

    void pageFitsTheWindow()
    {
        QFETCH(QString, page);
        QString error;
        QWidget *shown = console.open(page, &error);
        QVERIFY2(shown, qPrintable(error));
        QVERIFY(shown->isVisible());
        QCOMPARE(console.window()->size(), QSize(661, 459));
        // The page itself lies inside the window, and its widgets inside the page.
        const QRect inWindow(shown->mapTo(console.window(), QPoint(0, 0)), shown->size());
        QVERIFY2(console.window()->rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(inWindow.x()).arg(inWindow.y())
                                .arg(inWindow.width()).arg(inWindow.height())));
        const QStringList outside = folioman::test::widgetsOutside(shown);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    // The login log's columns share the grid's width: the last one, 时间, ends inside it.
    void loginLogColumnsInsideTheGrid()
    {
        QString error;
        QWidget *log = console.open(QStringLiteral("syslog"), &error);
        QVERIFY2(log, qPrintable(error));
        auto *grid = folioman::test::formWidget<QTableView>(log, QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        QHeaderView *header = grid->horizontalHeader();
        const int last = header->logicalIndex(header->count() - 1);
        QCOMPARE(grid->model()->headerData(last, Qt::Horizontal).toString(), QString::fromUtf8("时间"));
        QVERIFY(header->sectionViewportPosition(last) + header->sectionSize(last) <= grid->viewport()->width());
        QVERIFY(header->sectionSize(last) > 100);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestConsoleLayout)
#include "tst_consolelayout.moc"
