// The viewer's program-wide values: tab captions, document kinds, the colour setting, the
// open-dialog filters and the association texts.
#include "IniFile.h"
#include "TestSupport.h"
#include "ViewerSettings.h"
#include "uAssignProg.h"
#include "uHome.h"

#include <QFile>

using namespace folioman::viewer;
using namespace folioman::kit;

class TestViewerSettings : public QObject
{
    Q_OBJECT
private slots:
    void tabCaption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::newRow("backslash") << "C:\\scan\\A-01.jpg" << "A-01";
        QTest::newRow("blank ends it") << "D:\\my file.pdf" << "my";
        QTest::newRow("drive only") << "D:x.tif" << "x";
        QTest::newRow("slash") << "/home/u/卷宗/档案.pdf" << "档案";
        QTest::newRow("question mark") << "a?b.png" << "a";
        QTest::newRow("no folder") << "plain" << "plain";
        QTest::newRow("starts with dot") << "/tmp/.hidden.png" << "";
    }
    void tabCaption()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(TabCaptionFromPath(path), caption);
    }

    void documentKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("pdf") << "/a/b.pdf" << int(DocumentKind::Pdf);
        QTest::newRow("PDF") << "/a/b.PDF" << int(DocumentKind::Pdf);
        QTest::newRow("TIF") << "/a/b.TIF" << int(DocumentKind::Picture);
        QTest::newRow("jpg") << "/a/b.jpg" << int(DocumentKind::Picture);
        QTest::newRow("png") << "/a/b.png" << int(DocumentKind::Picture);
        QTest::newRow("bmp") << "/a/b.bmp" << int(DocumentKind::Picture);
        QTest::newRow("jpeg") << "/a/b.jpeg" << int(DocumentKind::None);
        QTest::newRow("gif") << "/a/b.gif" << int(DocumentKind::None);
        // Part of a known extension is not one.
        QTest::newRow("jp") << "/a/b.jp" << int(DocumentKind::None);
        QTest::newRow("t") << "/a/b.t" << int(DocumentKind::None);
        QTest::newRow("lower-case install") << "-install" << int(DocumentKind::None);
        QTest::newRow("empty") << "" << int(DocumentKind::None);
    }
    void documentKinds()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QCOMPARE(int(documentKind(path)), kind);
    }

    void skinColourSetting_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<quint32>("colour");
        QTest::newRow("no file") << QByteArray() << quint32(0x0020D6BF);
        QTest::newRow("no key") << QByteArray("[系统]\n其他=1\n") << quint32(0x0020D6BF);
        QTest::newRow("hex") << QByteArray("[系统]\n颜色=$00467EFF\n") << quint32(0x00467EFF);
        QTest::newRow("not a colour") << QByteArray("[系统]\n颜色=lila\n") << quint32(0x0020D6BF);
    }
    void skinColourSetting()
    {
        QFETCH(QByteArray, content);
        QFETCH(quint32, colour);
        QFile::remove(settingsFile());
        if (!content.isEmpty())
            folioman::test::writeStateFile(QStringLiteral("parser.ini"), content);
        QCOMPARE(quint32(readSkinColor()), colour);
    }

    void dialogFilters()
    {
        const QStringList pictures = TfrHome::qtNameFilters(TfrHome::pictureFilter());
        QCOMPARE(pictures.size(), 5);
        QCOMPARE(pictures[0], QStringLiteral("全部图像 (*.wmf *.png *.jpg *.jpeg *.bmp *.tif *.emf)"));
        QCOMPARE(pictures[4], QStringLiteral("Bitmaps (*.bmp)"));
        QCOMPARE(TfrHome::qtNameFilters(TfrHome::pdfFilter()), QStringList{QStringLiteral("PDF 文档 (*.PDF)")});
    }

    void associationTexts()
    {
        QCOMPARE(openCommandFor(QStringLiteral("/opt/档案 系统/parser")),
                 QStringLiteral("\"/opt/档案 系统/parser\" \"%1\""));
        QCOMPARE(desktopExecLine(QStringLiteral("/opt/a b/$x\\100%/parser")),
                 QStringLiteral("\"/opt/a b/\\$x\\\\100%%/parser\" %f"));
    }
};

FOLIOMAN_TEST_MAIN(TestViewerSettings)
#include "tst_viewer_settings.moc"
