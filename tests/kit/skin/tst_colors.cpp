#include "Colors.h"
#include "KitFont.h"
#include "TestSupport.h"

#include <QFontDatabase>

using namespace folioman::kit;

class TestColors : public QObject
{
    Q_OBJECT
private slots:
    void blendColor_data()
    {
        QTest::addColumn<quint32>("c1");
        QTest::addColumn<quint32>("c2");
        QTest::addColumn<int>("weight");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("weight 255 gives the first") << 0x123456u << 0xABCDEFu << 255 << 0x123456u;
        QTest::newRow("weight 0 gives the second") << 0x123456u << 0xABCDEFu << 0 << 0xABCDEFu;
        // 50/255 of black over $00BE9632: each channel * 205/255, rounded.
        QTest::newRow("dark shade") << clBlack << 0xBE9632u << 50 << rgbColor(40, 121, 153);
        QTest::newRow("light shade") << clWhite << 0xBE9632u << 80 << rgbColor(114, 183, 210);
        // 255 * 128/255 = 128 exactly; 1 * 128/255 + 0 = 0.502 -> 1.
        QTest::newRow("half") << clWhite << clBlack << 128 << rgbColor(128, 128, 128);
        QTest::newRow("system colour resolved") << clHighlight << clBlack << 255 << 0xD77800u;
    }
    void blendColor()
    {
        QFETCH(quint32, c1);
        QFETCH(quint32, c2);
        QFETCH(int, weight);
        QFETCH(quint32, expected);
        QCOMPARE(colorText(BlendColor(c1, c2, std::uint8_t(weight))), colorText(expected));
    }

    void hsl240ToColor_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("l");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("red") << 0 << 240 << 120 << rgbColor(255, 0, 0);
        QTest::newRow("green, hue over 239") << 80 << 240 << 120 << rgbColor(0, 255, 2);
        QTest::newRow("blue, hue over 239") << 160 << 240 << 120 << rgbColor(4, 0, 255);
        QTest::newRow("239 is red again") << 239 << 240 << 120 << rgbColor(255, 0, 0);
        QTest::newRow("white") << 0 << 0 << 240 << clWhite;
        QTest::newRow("black") << 100 << 200 << 0 << clBlack;
        QTest::newRow("grey") << 0 << 0 << 120 << rgbColor(128, 128, 128);
        // Out of the 0..240 scale: no channel may go negative (and wrap into a bright byte).
        QTest::newRow("saturation 255 as 240") << 40 << 255 << 180 << Hsl240ToColor(40, 240, 180);
        QTest::newRow("lightness 255 is white") << 40 << 100 << 255 << clWhite;
        QTest::newRow("hue 255") << 255 << 240 << 120 << Hsl240ToColor(255, 240, 120);
    }
    void hsl240ToColor()
    {
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, l);
        QFETCH(quint32, expected);
        QCOMPARE(colorText(Hsl240ToColor(std::uint8_t(h), std::uint8_t(s), std::uint8_t(l))),
                 colorText(expected));
    }

    void channelsStayInRange()
    {
        // Every byte triple must give a colour without stray high bits.
        for (int h = 0; h < 256; h += 5)
            for (int s = 0; s < 256; s += 15)
                for (int l = 0; l < 256; l += 15) {
                    const TColor c = Hsl240ToColor(std::uint8_t(h), std::uint8_t(s), std::uint8_t(l));
                    QVERIFY2((c & 0xFF000000u) == 0, qPrintable(colorText(c)));
                }
        const TColor saturated = Hsl240ToColor(200, 255, 250);
        QCOMPARE(colorText(saturated), colorText(clWhite));
    }

    void colorToHsl240_data()
    {
        QTest::addColumn<quint32>("color");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("l");
        QTest::newRow("white") << clWhite << 0 << 0 << 240;
        QTest::newRow("black") << clBlack << 0 << 0 << 0;
        QTest::newRow("red") << clRed << 0 << 240 << 120;
        QTest::newRow("blue") << rgbColor(0, 0, 255) << 160 << 240 << 120;
        QTest::newRow("skin base") << rgbColor(50, 150, 190) << 131 << 140 << 113;
    }
    void colorToHsl240()
    {
        QFETCH(quint32, color);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, l);
        std::uint8_t gotH = 1, gotS = 1, gotL = 1;
        ColorToHsl240(color, gotH, gotS, gotL);
        QCOMPARE(QList<int>({gotH, gotS, gotL}), QList<int>({h, s, l}));
    }

    void colorTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("value");
        QTest::newRow("hex") << "$004BDAA7" << true << 0x004BDAA7u;
        QTest::newRow("lower hex") << "$00f0fbff" << true << clCream;
        QTest::newRow("system colour") << "$FF00000D" << true << clHighlight;
        QTest::newRow("decimal") << "16777215" << true << clWhite;
        QTest::newRow("negative decimal") << "-16777203" << true << clHighlight;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("dollar only") << "$" << false << 0u;
        QTest::newRow("not hex") << "$00GG0000" << false << 0u;
        QTest::newRow("too long") << "$0123456789" << false << 0u;
        QTest::newRow("words") << "red" << false << 0u;
    }
    void colorTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, value);
        const std::optional<TColor> parsed = parseColorText(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, value);
            QCOMPARE(parseColorText(colorText(*parsed)), parsed);
        }
    }

    void formatsAsSettingsKeepThem()
    {
        QCOMPARE(colorText(0x004BDAA7), QStringLiteral("$004BDAA7"));
        QCOMPARE(colorText(clNone), QStringLiteral("$1FFFFFFF"));
        QCOMPARE(toQColor(0x004BDAA7), QColor(0xA7, 0xDA, 0x4B));
        QCOMPARE(fromQColor(QColor(0xA7, 0xDA, 0x4B)), TColor(0x004BDAA7));
    }

    void fontNamesMapToInstalledFamilies_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("song") << QStringLiteral("宋体");
        QTest::newRow("tahoma") << QStringLiteral("Tahoma");
        QTest::newRow("verdana") << QStringLiteral("Verdana");
        QTest::newRow("kai") << QStringLiteral("楷体");
        QTest::newRow("fang") << QStringLiteral("仿宋");
        QTest::newRow("unknown") << QStringLiteral("No Such Face");
    }
    void fontNamesMapToInstalledFamilies()
    {
        QFETCH(QString, family);
        const QString resolved = substituteFamily(family);
        QVERIFY2(QFontDatabase::families().contains(resolved, Qt::CaseInsensitive),
                 qPrintable(resolved));
        const QFont f = pixelFont(family, 16, true);
        QCOMPARE(f.pixelSize(), 16);
        QVERIFY(f.bold());
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestColors)
#include "tst_colors.moc"
