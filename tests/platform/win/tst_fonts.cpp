// The font table: which installed faces stand for the fonts the templates and windows name.
#include "TestSupport.h"

#include "Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

using namespace folioman::win;

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void printFacesAreTheTrueTypeOnes_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("print");
        QTest::newRow("song") << QStringLiteral("宋体") << QStringLiteral("AR PL UMing CN");
        QTest::newRow("fangsong") << QStringLiteral("仿宋_GB2312") << QStringLiteral("AR PL UMing CN");
        QTest::newRow("kai") << QStringLiteral("楷体") << QStringLiteral("AR PL UKai CN");
        QTest::newRow("latin") << QStringLiteral("Tahoma") << QStringLiteral("DejaVu Sans");
    }
    void printFacesAreTheTrueTypeOnes()
    {
        QFETCH(QString, family);
        QFETCH(QString, print);
        QCOMPARE(substituteFamily(family, FontUse::Print), print);
        QVERIFY(QFontDatabase::families().contains(print));
    }

    void screenFacesStayAsTheKitHasThem()
    {
        QCOMPARE(substituteFamily(QStringLiteral("宋体")), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(substituteFamily(QStringLiteral("楷体")), QStringLiteral("AR PL UKai CN"));
    }

    // Chinese in a Latin face comes from a named face, not from the system's preferences.
    void fallbackForMissingCharactersIsNamed()
    {
        QCOMPARE(pixelFont(QStringLiteral("Tahoma"), 12).families(),
                 (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}));
        QCOMPARE(fontFamilies(QStringLiteral("Tahoma"), FontUse::Print),
                 (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing CN"),
                              QStringLiteral("Noto Sans CJK SC")}));
        QCOMPARE(fontFamilies(QStringLiteral("宋体"), FontUse::Print),
                 (QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC")}));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestFonts)
#include "tst_fonts.moc"
