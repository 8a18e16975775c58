#include "GSeparator.h"
#include "TestSupport.h"
#include "TrPanel.h"
#include "TransPnl.h"

using namespace folioman::kit;

namespace {

QRgb contrastOf(QRgb px)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, px);
    TrContrast(image);
    return image.pixel(0, 0) & 0xFFFFFF;
}

QWidget *solidHost(QColor colour)
{
    auto *host = new QWidget;
    host->resize(200, 120);
    host->setAutoFillBackground(true);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, colour);
    host->setPalette(pal);
    return host;
}

} // namespace

class TestPanels : public QObject
{
    Q_OBJECT
private slots:
    void contrastPass_data()
    {
        QTest::addColumn<quint32>("in");
        QTest::addColumn<quint32>("out");
        // Each channel uses the sum as the channels before it left it (blue, green, red).
        QTest::newRow("bright darkened") << 0xC8B4A0u << 0x91877Bu;
        QTest::newRow("dark lightened") << 0x32281Eu << 0x54493Eu;
        QTest::newRow("white untouched") << 0xFFFFFFu << 0xFFFFFFu;
        QTest::newRow("black untouched") << 0x000000u << 0x000000u;
        QTest::newRow("mixed untouched") << 0xFF1080u << 0xFF1080u;
    }
    void contrastPass()
    {
        QFETCH(quint32, in);
        QFETCH(quint32, out);
        QCOMPARE(QString::number(contrastOf(in), 16), QString::number(out, 16));
    }

    void trPanelBlendsWhatLiesBeneath_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("100: background, contrast only") << 100 << QColor(0x91, 0x87, 0x7B);
        QTest::newRow("50: half white, then contrast") << 50 << QColor(176, 172, 167);
        QTest::newRow("0: flat fill") << 0 << QColor(Qt::white);
    }
    void trPanelBlendsWhatLiesBeneath()
    {
        QFETCH(int, alpha);
        QFETCH(QColor, expected);
        std::unique_ptr<QWidget> host(solidHost(QColor(200, 180, 160)));
        auto *panel = new TTrPanel(host.get());
        panel->setGeometry(20, 20, 100, 60);
        panel->setColor(clWhite);
        panel->setAlphaByte(alpha);
        panel->setMargins(2, 3);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        const QImage shot = panel->grab().toImage();
        QCOMPARE(shot.pixelColor(50, 30), expected);
        QCOMPARE(panel->snapshot().size(), QSize(96, 54));
        QCOMPARE(panel->contentsRect().topLeft(), QPoint(2, 3));
        panel->move(30, 20);
        QVERIFY(!panel->hasSnapshot()); // a move takes a new snapshot
    }

    void transPanelCombinesByRasterOperation_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("white and: unchanged") << int(gsSrcAnd) << clWhite << QColor(200, 180, 160);
        QTest::newRow("red and: red channel only") << int(gsSrcAnd) << clRed << QColor(200, 0, 0);
        QTest::newRow("source copy") << int(gsSrcCopy) << clRed << QColor(200, 180, 160);
        QTest::newRow("pattern copy") << int(gsPatCopy) << clRed << QColor(255, 0, 0);
        QTest::newRow("invert") << int(gsSrcInvert) << clWhite << QColor(55, 75, 95);
        QTest::newRow("blackness") << int(gsBlackness) << clWhite << QColor(0, 0, 0);
    }
    void transPanelCombinesByRasterOperation()
    {
        QFETCH(int, style);
        QFETCH(quint32, colour);
        QFETCH(QColor, expected);
        std::unique_ptr<QWidget> host(solidHost(QColor(200, 180, 160)));
        auto *panel = new TTransPnl(host.get());
        QCOMPARE(panel->size(), QSize(100, 100));
        panel->setGeometry(10, 10, 80, 80);
        panel->setStyle(TTransPnlStyle(style));
        panel->setColor(colour);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QCOMPARE(panel->grab().toImage().pixelColor(40, 40), expected);
    }

    void horizontalCentredGradient()
    {
        const QImage image = GradientBandFill(200, 2, gdHorizontalCenter, clBlack, clWhite);
        QCOMPARE(image.pixelColor(100, 0), QColor(Qt::white)); // highlight in the middle
        QCOMPARE(image.pixelColor(199, 1), QColor(Qt::black)); // its colour at the right end
        QVERIFY(image.pixelColor(0, 0).red() < 5);            // and nearly so at the left
        QVERIFY(image.pixelColor(50, 0).red() > 100 && image.pixelColor(50, 0).red() < 155);
        for (int x = 1; x <= 100; ++x) // rising towards the middle
            QVERIFY(image.pixelColor(x, 0).red() >= image.pixelColor(x - 1, 0).red());
    }

    void verticalGradientFadesOnTheLowerHalf()
    {
        const QImage image = GradientBandFill(2, 40, gdVerticalEnd, rgbColor(10, 20, 30), clWhite);
        for (int y = 0; y < 19; ++y)
            QCOMPARE(image.pixelColor(0, y), QColor(10, 20, 30));
        QCOMPARE(image.pixelColor(1, 39), QColor(Qt::white));
        QVERIFY(image.pixelColor(0, 30).red() > 10 && image.pixelColor(0, 30).red() < 255);
        QVERIFY(GradientBandFill(0, 10, gdVerticalEnd, clBlack, clWhite).isNull());
    }

    void separatorDerivesItsGradient_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("highlightNear");
        QTest::newRow("h centre") << int(Qt::Horizontal) << int(hlCenter) << int(gdHorizontalCenter) << false;
        QTest::newRow("h upper left") << int(Qt::Horizontal) << int(hlUpperLeft) << int(gdHorizontalEnd) << true;
        QTest::newRow("v lower right") << int(Qt::Vertical) << int(hlLowerRight) << int(gdVerticalEnd) << false;
        QTest::newRow("v centre") << int(Qt::Vertical) << int(hlCenter) << int(gdVerticalCenter) << false;
    }
    void separatorDerivesItsGradient()
    {
        QFETCH(int, orientation);
        QFETCH(int, location);
        QFETCH(int, direction);
        QFETCH(bool, highlightNear);
        TGSeparator separator;
        QCOMPARE(separator.size(), QSize(200, 2));
        separator.setColor(clBlack);
        separator.setHighlightColor(clYellow);
        separator.setOrientation(Qt::Orientation(orientation));
        separator.setHighlightLocation(TRzHighlightLocation(location));
        QCOMPARE(int(separator.direction()), direction);
        QCOMPARE(separator.nearColor(), highlightNear ? clYellow : clBlack);
        QCOMPARE(separator.farColor(), highlightNear ? clBlack : clYellow);
        if (orientation == Qt::Vertical)
            QCOMPARE(separator.size(), QSize(2, 200));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestPanels)
#include "tst_panels.moc"
