#include "TestSupport.h"
#include "fmGetSheet.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace folioman::kit;

namespace {

// Runs action on the chooser once it is shown modally.
void whenShown(std::function<void(TfmGetSheet *)> action)
{
    QTimer::singleShot(0, [action] {
        TfmGetSheet *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<TfmGetSheet *>(QApplication::activeModalWidget())));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Should the action not close the form, the test fails instead of hanging.
        QTimer::singleShot(5000, form, [form] { form->done(QDialog::Rejected); });
        action(form);
    });
}

QListWidget *listOf(TfmGetSheet *form)
{
    return form->findChild<QListWidget *>(QStringLiteral("ListBox1"));
}

void doubleClickRow(TfmGetSheet *form, int row)
{
    QListWidget *list = listOf(form);
    const QRect r = list->visualItemRect(list->item(row));
    // As a hand does it: the first click selects, the second arrives as a double-click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void close(TfmGetSheet *form)
{
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btClose")), Qt::LeftButton);
}

} // namespace

class TestGetSheet : public QObject
{
    Q_OBJECT
    const QStringList names{"Sheet1", "目录", "卷内"};

private slots:
    void formLooksAsDesigned()
    {
        TfmGetSheet form;
        form.setNames(names);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(344, 293));
        QCOMPARE(form.windowTitle(), QStringLiteral("选择工作表"));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("选择工作表"));
        QListWidget *list = listOf(&form);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(1)->text(), QStringLiteral("目录"));
        QCOMPARE(list->visualItemRect(list->item(0)).height(), 22);
        QCOMPARE(list->visualItemRect(list->item(1)).top(), 22);
        // The background is painted as a gradient: top and bottom differ.
        const QImage img = form.grab().toImage();
        QVERIFY(img.pixelColor(5, 3) != img.pixelColor(5, 289));
    }

    void doubleClickChoosesTheRow()
    {
        whenShown([](TfmGetSheet *form) { doubleClickRow(form, 2); });
        int index = -5;
        QVERIFY(ChooseWorksheet(names, index));
        QCOMPARE(index, 2);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void closeAnswersFalse()
    {
        whenShown([](TfmGetSheet *form) { close(form); });
        int index = 7;
        QVERIFY(!ChooseWorksheet(names, index));
        QCOMPARE(index, -1);
    }

    // A double-click below the rows chooses nothing and leaves the form open; it never answers
    // true without a row.
    void doubleClickOutsideTheRowsChoosesNothing()
    {
        whenShown([](TfmGetSheet *form) {
            QListWidget *list = listOf(form);
            const QPoint below(20, list->viewport()->height() - 5);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
            QTest::qWait(20);
            QCOMPARE(QApplication::activeModalWidget(), form);
            QCOMPARE(form->selectedRow(), -1);
            close(form);
        });
        int index = 0;
        QVERIFY(!ChooseWorksheet(names, index));
        QCOMPARE(index, -1);
    }

    void dragOnTheLabelOrBackgroundMovesTheForm_data()
    {
        QTest::addColumn<QPoint>("grip");
        QTest::newRow("label") << QPoint(40, 18);
        QTest::newRow("background") << QPoint(5, 288);
    }
    void dragOnTheLabelOrBackgroundMovesTheForm()
    {
        QFETCH(QPoint, grip);
        TfmGetSheet form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint before = form.pos();
        QWidget *target = form.childAt(grip) ? form.childAt(grip) : &form;
        QCOMPARE(target, &form); // the label lets presses through
        QTest::mousePress(&form, Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(30, 20)),
                         QPointF(form.mapToGlobal(grip + QPoint(30, 20))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        QTest::mouseRelease(&form, Qt::LeftButton, {}, grip + QPoint(30, 20));
        QCOMPARE(form.pos(), before + QPoint(30, 20));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestGetSheet)
#include "tst_getsheet.moc"
