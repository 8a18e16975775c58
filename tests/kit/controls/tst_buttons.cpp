#include "ButtonEdit.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "TestSupport.h"

#include <QSignalSpy>

using namespace folioman::kit;

namespace {

QImage solidImage(int alpha)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40, alpha));
    return image;
}

} // namespace

class TestButtons : public QObject
{
    Q_OBJECT
private slots:
    // A .ui file reaches the controls through their properties: each one set by name lands in
    // the control as its setter would put it.
    void propertiesSetByName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("caption") << QByteArray("caption") << QVariant(QStringLiteral("登 录"));
        QTest::newRow("color") << QByteArray("color") << QVariant(0x0080FFu);
        QTest::newRow("hot color") << QByteArray("hotColor") << QVariant(0x46A3FFu);
        QTest::newRow("border colour") << QByteArray("borderColor") << QVariant(0x123456u);
        QTest::newRow("font colour") << QByteArray("fontColor") << QVariant(0xFFFFFFu);
        QTest::newRow("hot font colour") << QByteArray("hotFontColor") << QVariant(0x0000FFu);
    }
    void propertiesSetByName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        TPNGButton button;
        QVERIFY(button.setProperty(name.constData(), value));
        QCOMPARE(button.property(name.constData()), value);
        if (name == "caption")
            QCOMPARE(button.caption(), value.toString());
        if (name == "color")
            QCOMPARE(button.color(), TColor(0x0080FF));
        if (name == "hotFontColor")
            QCOMPARE(button.hotFontColor(), TColor(0x0000FF));
    }
    void buttonEditPropertiesSetByName()
    {
        TButtonEdit edit;
        QVERIFY(edit.setProperty("hint", QStringLiteral("密码")));
        QVERIFY(edit.setProperty("buttonVisible", false));
        QVERIFY(edit.setProperty("buttonWidth", 30));
        QCOMPARE(edit.hint(), QStringLiteral("密码"));
        QVERIFY(!edit.buttonVisible());
        QCOMPARE(edit.buttonWidth(), 30);
    }

    void frameShadesFollowTheBorderColour()
    {
        TPNGButton button;
        button.setBorderColor(0xBE9632);
        QCOMPARE(button.darkShade(), BlendColor(clBlack, 0xBE9632, 50));
        QCOMPARE(button.lightShade(), BlendColor(clWhite, 0xBE9632, 80));
        QCOMPARE(button.size(), QSize(23, 23));
    }

    void disabledImage_data()
    {
        QTest::addColumn<bool>("palette");
        QTest::addColumn<int>("expectedAlpha");
        QTest::newRow("alpha picture at a third") << false << 255 / 3;
        QTest::newRow("palette picture unchanged") << true << 255;
    }
    void disabledImage()
    {
        QFETCH(bool, palette);
        QFETCH(int, expectedAlpha);
        QImage source = solidImage(255);
        if (palette)
            source = source.convertToFormat(QImage::Format_Indexed8);
        TPNGButton button;
        button.setImageNormal(source);
        button.setEnabled(false);
        QCOMPARE(button.state(), TPNGButton::bsDisabled);
        QCOMPARE(qAlpha(button.disabledImage().pixel(3, 3)), expectedAlpha);
        QCOMPARE(qAlpha(MakeDisabledImage(solidImage(100)).pixel(0, 0)), 33);
    }

    void flatFrameOnlyWhileHovered()
    {
        QWidget host;
        host.resize(120, 60);
        auto *button = new TPNGButton(&host);
        button->setGeometry(10, 10, 80, 32);
        button->setButtonStyle(pbsFlat);
        button->setBorderColor(clRed);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(button->grab().toImage().pixelColor(0, 16) != QColor(Qt::red));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))));
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->mouseInside());
        QCOMPARE(button->grab().toImage().pixelColor(0, 16), QColor(Qt::red));
        // Pressed and hovered: sunken frame (dark shade top-left).
        pressAt(button, QPoint(5, 5));
        QCOMPARE(button->grab().toImage().pixelColor(0, 16),
                 folioman::kit::toQColor(button->darkShade()));
    }

    void hoverLookEndsWhenThePageIsLeft()
    {
        QWidget host;
        host.resize(120, 60);
        auto *page = new QWidget(&host);
        page->resize(120, 60);
        auto *button = new TPNGButton(page);
        button->setGeometry(10, 10, 80, 32);
        button->setButtonStyle(pbsFlat);
        button->setBorderColor(clRed);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))));
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->mouseInside());
        // The click opens another page: this one goes with the pointer still over the button.
        clickAt(button, QPoint(5, 5));
        page->hide();
        page->show();
        QVERIFY(!button->mouseInside());
        QVERIFY(button->grab().toImage().pixelColor(0, 16) != QColor(Qt::red));
    }

    void pressDragOffReleaseIsNoClick()
    {
        QWidget host;
        host.resize(200, 100);
        auto *button = new TPNGButton(&host);
        button->setGeometry(10, 10, 80, 32);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy clicks(button, &TPNGButton::clicked);
        pressAt(button, QPoint(10, 10));
        QCOMPARE(button->state(), TPNGButton::bsDown);
        dragTo(button, QPoint(150, 70));
        releaseAt(button, QPoint(150, 70));
        QCOMPARE(button->state(), TPNGButton::bsUp);
        QCOMPARE(clicks.size(), 0);
        pressAt(button, QPoint(10, 10));
        releaseAt(button, QPoint(12, 12));
        QCOMPARE(clicks.size(), 1);
    }

    void adjustWidthAddsThirtyPixels()
    {
        TPNGButton button;
        button.setCaption(QStringLiteral("查询档案"));
        const int text = QFontMetrics(button.font()).horizontalAdvance(button.caption());
        button.AdjustWidth();
        QCOMPARE(button.width(), text + 2 * 5 + 30);
        button.setImageNormal(solidImage(255));
        button.AdjustWidth();
        QCOMPARE(button.width(), text + 2 * 5 + 8 + 30);
    }

    void buttonEditShowsItsHintWhileEmpty()
    {
        QWidget host;
        host.resize(300, 60);
        auto *edit = new TButtonEdit(&host);
        edit->setGeometry(10, 10, 200, 24);
        edit->setHint(QStringLiteral("输入关键字"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto greyPixels = [edit] {
            const QImage shot = edit->grab().toImage();
            int n = 0;
            // The cue is drawn in light grey; the frame and the typed text are darker.
            for (int y = 3; y < shot.height() - 3; ++y)
                for (int x = 30; x < 120; ++x) { // right of a typed letter
                    const QColor p = shot.pixelColor(x, y);
                    n += p.red() == p.green() && p.green() == p.blue() && p.red() >= 0xB8 &&
                         p.red() < 0xF0;
                }
            return n;
        };
        QVERIFY(greyPixels() > 10);
        QCOMPARE(edit->button()->width(), 32);
        QCOMPARE(edit->button()->geometry().right(), edit->width() - 1);
        QCOMPARE(edit->textRect().right(), 200 - 32 - 2 - 1);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QCOMPARE(greyPixels(), 0);
        edit->setButtonVisible(false);
        QVERIFY(!edit->button()->isVisible());
        QCOMPARE(edit->textRect().right(), 200 - 2 - 1);
    }

    void buttonClickTakesTheFocusFirst()
    {
        QWidget host;
        host.resize(300, 60);
        auto *edit = new TButtonEdit(&host);
        edit->setGeometry(10, 10, 200, 24);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QApplication::setActiveWindow(&host);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        bool focusedAtClick = true;
        connect(edit, &TButtonEdit::buttonClicked, this,
                [&] { focusedAtClick = edit->hasFocus(); });
        QSignalSpy clicked(edit, &TButtonEdit::buttonClicked);
        pressAt(edit->button(), QPoint(5, 5));
        releaseAt(edit->button(), QPoint(5, 5));
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!focusedAtClick);
        edit->setEnabled(false);
        QVERIFY(!edit->button()->isEnabled());
        edit->setEnabled(true);
        edit->setText(QStringLiteral("档案号"));
        edit->setCursorPosition(0);
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->cursorPosition(), 3);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestButtons)
#include "tst_buttons.moc"
