#include "Box.h"
#include "LiBox.h"
#include "MouseHelpers.h"
#include "TestSupport.h"

#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace folioman::kit;

class TestLists : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_host = new QWidget;
        m_host->resize(300, 300);
        m_box = new TLiBox(m_host);
        m_box->setGeometry(0, 0, 300, 300);
        m_box->addItems({QStringLiteral("文书"), QStringLiteral("科技档案"), QStringLiteral("照片")});
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
    }
    void cleanup() { delete m_host; }

    void itemGeometry()
    {
        QCOMPARE(m_box->ItemHeight, 34);
        m_box->setItemStyle(isButton);
        QCOMPARE(m_box->ItemRect(1, true), QRect(2, 34 + 2, 300 - 4, 34 - 4));
        m_box->setItemStyle(isText);
        QCOMPARE(m_box->ItemRect(1, true), QRect(0, 34, 300, 34));
        const int text = QFontMetrics(m_box->font()).horizontalAdvance(QStringLiteral("科技档案"));
        QCOMPARE(m_box->ItemRect(1, false).width(), text + 4);
        // The slot after the last line: the last rectangle moved down, with no text to measure.
        QCOMPARE(m_box->ItemRect(3, true), m_box->ItemRect(2, true).translated(0, 34));
        QCOMPARE(m_box->ItemRect(3, false).width(), 4);
        QVERIFY(m_box->ItemRect(4, true).isNull());
        QVERIFY(m_box->ItemRect(-1, true).isNull());
        m_box->clear();
        QCOMPARE(m_box->ItemRect(0, false), QRect(0, 0, 4, 34));
    }

    void textItemsReactOnlyOnTheirText_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("text: on the text") << int(isText) << 10 << 1;
        QTest::newRow("text: empty rest of the row") << int(isText) << 250 << -1;
        QTest::newRow("button: rest of the row") << int(isButton) << 250 << 1;
        QTest::newRow("button: inside the padding") << int(isButton) << 299 << -1;
    }
    void textItemsReactOnlyOnTheirText()
    {
        QFETCH(int, style);
        QFETCH(int, x);
        QFETCH(int, expected);
        m_box->setItemStyle(TItemStyle(style));
        QSignalSpy changes(m_box, &TLiBox::changed);
        const QPoint p(x, 34 + 17);
        pressAt(m_box->viewport(), p);
        QCOMPARE(m_box->currentRow(), -1); // a press does not select
        releaseAt(m_box->viewport(), p);
        if (expected < 0) {
            QCOMPARE(changes.size(), 0);
            QCOMPARE(m_box->currentRow(), -1);
        } else {
            QCOMPARE(changes.size(), 1);
            QCOMPARE(changes.at(0).at(0).toInt(), expected);
            QCOMPARE(m_box->currentRow(), expected);
        }
    }

    void releaseChoosesTheItemUnderThePointer()
    {
        m_box->setItemStyle(isButton);
        QSignalSpy changes(m_box, &TLiBox::changed);
        pressAt(m_box->viewport(), QPoint(20, 17));
        releaseAt(m_box->viewport(), QPoint(20, 2 * 34 + 17));
        QCOMPARE(m_box->currentRow(), 2);
        QCOMPARE(changes.at(0).at(0).toInt(), 2);
    }

    void hotItemFollowsThePointer()
    {
        m_box->setItemStyle(isButton);
        m_box->HotColor = 0x00FF00; // green, to see it
        hoverAt(m_box->viewport(), QPoint(20, 17));
        QCOMPARE(m_box->hotItem(), 0);
        QCOMPARE(m_box->viewport()->grab().toImage().pixelColor(150, 17), QColor(0, 255, 0));
        hoverAt(m_box->viewport(), QPoint(20, 34 + 17));
        QCOMPARE(m_box->hotItem(), 1);
        QVERIFY(m_box->viewport()->grab().toImage().pixelColor(150, 17) != QColor(0, 255, 0));
        hoverAt(m_box->viewport(), QPoint(20, 250));
        QCOMPARE(m_box->hotItem(), -1);
        hoverAt(m_box->viewport(), QPoint(20, 17));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_box, &leave);
        QCOMPARE(m_box->hotItem(), -1);
    }

    void paintingAnUnknownIndexOnlyFills()
    {
        QImage image(100, 34, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        m_box->DrawItem(p, 7, QRect(0, 0, 100, 34), false);
        m_box->DrawItem(p, -1, QRect(0, 0, 100, 34), false);
        p.end();
        QCOMPARE(image.pixelColor(50, 17), folioman::kit::toQColor(clCream));
    }

    void arrowKeysReportTheChoice()
    {
        QSignalSpy changes(m_box, &TLiBox::changed);
        m_box->setCurrentRow(0);
        m_box->setFocus();
        QTest::keyClick(m_box, Qt::Key_Down);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toInt(), 1);
    }

    void boxFramesAndInsets_data()
    {
        QTest::addColumn<quint32>("border");
        QTest::newRow("red frame") << quint32(clRed);
        QTest::newRow("no frame") << quint32(clNone);
    }
    void boxFramesAndInsets()
    {
        QFETCH(quint32, border);
        TBox box;
        QCOMPARE(box.size(), QSize(185, 105));
        box.setBorderColor(border);
        box.setMargins(3, 4);
        box.setPaddings(5, 6);
        auto *layout = new QVBoxLayout(&box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *child = new QWidget(&box);
        layout->addWidget(child);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(child->geometry().topLeft(), QPoint(1 + 3 + 5, 1 + 4 + 6));
        const QImage shot = box.grab().toImage();
        const QColor atFrame = shot.pixelColor(3, 50);
        if (border == clNone)
            QVERIFY(atFrame != QColor(Qt::red));
        else
            QCOMPARE(atFrame, QColor(Qt::red));
    }

private:
    QWidget *m_host = nullptr;
    TLiBox *m_box = nullptr;
};

FOLIOMAN_TEST_GUI_MAIN(TestLists)
#include "tst_lists.moc"
