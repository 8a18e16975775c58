// The viewer's main window: documents into tabs, the home page in blank tabs, refused files,
// the hand-over of a file, the colour picker and its settings file, the home page's buttons.
#include "FormWidgets.h"
#include "GSeparator.h"
#include "IceTabSet.h"
#include "ImgTrackBar.h"
#include "IniFile.h"
#include "PNGButton.h"
#include "Registry.h"
#include "Shell.h"
#include "TestSupport.h"
#include "TransPnl.h"
#include "ViewerFixtures.h"
#include "ViewerSettings.h"
#include "uAssignProg.h"
#include "uHome.h"
#include "uMain.h"
#include "uPDFwin.h"
#include "uPICWin.h"

#include <QMap>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using folioman::test::formWidget;

using namespace folioman::viewer;
using namespace folioman::kit;
namespace fx = folioman::viewer::fixtures;

class TestViewerMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TfmMain> m_main;

    static QString path(const QString &name) { return QDir(folioman::test::stateDir()).filePath(name); }
    TIceTabSet *strip() const { return m_main->IceTabSet1; }
    int tabCount() const { return strip()->Tabs().Count(); }

    // Clicks the close cross of tab index i.
    bool clickClose(int i)
    {
        TIceTab *tab = strip()->Tabs()[i];
        for (int y = 0; y < strip()->height(); ++y)
            for (int x = 0; x < strip()->width(); ++x)
                if (strip()->TabAt(x, y) == tab && strip()->InCloseButton(tab, x, y)) {
                    QTest::mouseClick(strip(), Qt::LeftButton, {}, QPoint(x, y));
                    return true;
                }
        return false;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("xdg-data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("xdg-config")));
        fx::writePicture(path("scan/A-01.jpg"), QSize(1600, 1200));
        fx::writePicture(path("scan/B-02.png"), QSize(300, 200));
        fx::writePicture(path("scan/C.TIF"), QSize(200, 300));
        QFile::copy(path("scan/A-01.jpg"), path("scan/photo.jpeg"));
        QFile::copy(path("scan/B-02.png"), path("scan/anim.gif"));
        fx::writePdf(path("docs/report.pdf"), 4);
        fx::writeDamaged(path("docs/broken.pdf"));
        fx::writeDamaged(path("scan/broken.png"));
    }

    void init()
    {
        QFile::remove(settingsFile());
        m_main = std::make_unique<TfmMain>(DefaultViewerColor);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        TfrHome::setFileChooser({});
        m_main.reset();
    }

    void startsWithTheHomePage()
    {
        QCOMPARE(m_main->windowTitle(), QStringLiteral("文档查看器"));
        QCOMPARE(m_main->minimumSize(), QSize(800, 600));
        QCOMPARE(strip()->height(), 27);
        QCOMPARE(strip()->TabHeight(), 27);
        QCOMPARE(strip()->TabWidth(), 122);
        QCOMPARE(tabCount(), 0);
        QVERIFY(!strip()->ShowNewTab());
        QVERIFY(m_main->homeInFront());
        QCOMPARE(formWidget<QLabel>(m_main->Home, "Label0")->text(), QStringLiteral("欢迎使用附件查看器"));
        QCOMPARE(m_main->baseColor(), folioman::kit::toQColor(DefaultViewerColor));
        QVERIFY(!m_main->Panel0->isVisible());
    }

    void openingAPictureAddsATab()
    {
        auto *pane = qobject_cast<TfrPICWin *>(m_main->OpenDocument(path("scan/A-01.jpg")));
        QVERIFY(pane);
        QCOMPARE(tabCount(), 1);
        TIceTab *tab = strip()->GetActiveTab();
        QVERIFY(tab);
        QCOMPARE(tab->Caption(), QStringLiteral("A-01"));
        QCOMPARE(tab->Control(), pane);
        QVERIFY(tab->ShowCloseBtn());
        QVERIFY(strip()->ShowNewTab());
        QVERIFY(pane->hasPicture());
        QVERIFY(!m_main->homeInFront());
        // Fitted to the document area's width, less the vertical scroll bar it needs.
        QCOMPARE(pane->Image2->width(),
                 m_main->Panel1->width() - pane->ScrollBox1->verticalScrollBar()->sizeHint().width());
    }

    void typesOpened_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("jpeg") << "scan/photo.jpeg" << false;
        QTest::newRow("gif") << "scan/anim.gif" << false;
        QTest::newRow("TIF") << "scan/C.TIF" << true;
        QTest::newRow("png") << "scan/B-02.png" << true;
        QTest::newRow("pdf") << "docs/report.pdf" << true;
    }
    void typesOpened()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        QWidget *pane = m_main->OpenDocument(path(file));
        QCOMPARE(pane != nullptr, opens);
        QCOMPARE(tabCount(), opens ? 1 : 0);
        QCOMPARE(m_main->homeInFront(), !opens);
    }

    void aDocumentOpensIntoTheActiveTab()
    {
        QPointer<QWidget> first = m_main->OpenDocument(path("scan/A-01.jpg"));
        QWidget *second = m_main->OpenDocument(path("docs/report.pdf"));
        QCOMPARE(tabCount(), 1);
        QCOMPARE(strip()->GetActiveTab()->Control(), second);
        QCOMPARE(strip()->GetActiveTab()->Caption(), QStringLiteral("report"));
        auto *pdf = qobject_cast<TfrPDFwin *>(second);
        QVERIFY(pdf);
        QCOMPARE(pdf->pageCount(), 4);
        // The tab keeps only the newer pane.
        QTRY_VERIFY(first.isNull());
    }

    void damagedFilesAreRefusedWithTheText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("pdf") << "docs/broken.pdf";
        QTest::newRow("picture") << "scan/broken.png";
    }
    void damagedFilesAreRefusedWithTheText()
    {
        QFETCH(QString, file);
        QWidget *pane = m_main->OpenDocument(path(file));
        QVERIFY(pane);
        QCOMPARE(m_main->lastToast(), QStringLiteral("无法显示此文件") + path(file));
        auto *failure = pane->findChild<QLabel *>(QStringLiteral("Failure"));
        QVERIFY(failure);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QStringLiteral("无法显示此文件"));
        QCOMPARE(strip()->GetActiveTab()->Caption(), QStringLiteral("broken"));
    }

    void closingTheLastTabBringsTheHomePageBack()
    {
        QPointer<QWidget> pane = m_main->OpenDocument(path("scan/B-02.png"));
        QVERIFY(clickClose(0));
        QCOMPARE(tabCount(), 0);
        QVERIFY(m_main->homeInFront());
        QTRY_VERIFY(pane.isNull());
    }

    void theNewTabButtonAddsOneBlankTab()
    {
        m_main->OpenDocument(path("scan/B-02.png"));
        QTRY_VERIFY(strip()->NewTabButtonRect().isValid());
        QTest::mouseClick(strip(), Qt::LeftButton, {}, strip()->NewTabButtonRect().center());
        QCOMPARE(tabCount(), 2);
        TIceTab *blank = strip()->GetActiveTab();
        QCOMPARE(blank->Caption(), QStringLiteral("新项目"));
        QCOMPARE(blank->Tag(), -1);
        QVERIFY(!blank->Control());
        QVERIFY(m_main->homeInFront());
        // With a blank tab there, the button selects it instead of adding another.
        strip()->SelectTab(strip()->Tabs()[0]);
        QVERIFY(!m_main->homeInFront());
        QTest::mouseClick(strip(), Qt::LeftButton, {}, strip()->NewTabButtonRect().center());
        QCOMPARE(tabCount(), 2);
        QCOMPARE(strip()->GetActiveTab(), blank);
        QVERIFY(m_main->homeInFront());
        // A document opened from the blank tab goes into it.
        m_main->OpenDocument(path("docs/report.pdf"));
        QCOMPARE(tabCount(), 2);
        QCOMPARE(blank->Caption(), QStringLiteral("report"));
    }

    void aHandedOverFileGetsATabOfItsOwn()
    {
        m_main->OpenDocument(path("scan/B-02.png"));
        m_main->HandOver(path("docs/report.pdf"));
        QCOMPARE(tabCount(), 2);
        TIceTab *tab = strip()->GetActiveTab();
        QCOMPARE(tab->Tag(), -1);
        QCOMPARE(tab->Caption(), QStringLiteral("report"));
        QVERIFY(qobject_cast<TfrPDFwin *>(tab->Control()));
        // An unknown type leaves the blank tab with the home page.
        m_main->HandOver(path("scan/anim.gif"));
        QCOMPARE(tabCount(), 3);
        QVERIFY(!strip()->GetActiveTab()->Control());
        QVERIFY(m_main->homeInFront());
    }

    void colourPickerUnderTheCaptionButton()
    {
        const int button = m_main->indexOfSystemButton(TSkinForm::IdHelp);
        QVERIFY(button >= 0);
        emit m_main->skinCommand(TSkinForm::IdHelp, button);
        const QRect r = m_main->GetControlRect(button);
        auto *picker = m_main->skinColorFrame();
        QVERIFY(picker);
        QVERIFY(m_main->Panel0->isVisible());
        QVERIFY(m_main->TransPnl1->isVisible());
        QCOMPARE(m_main->Panel0->geometry(), QRect(r.right() + 1 - 300, r.bottom() + 1, 300, 190));
        QCOMPARE(m_main->TransPnl1->geometry(), QRect(0, 15, m_main->width(), m_main->height() - 15));
        QCOMPARE(picker->color(), DefaultViewerColor);

        // A bar recolours the window.
        std::uint8_t h = 0, s = 0, l = 0;
        ColorToHsl240(DefaultViewerColor, h, s, l);
        formWidget<TPlayProgress>(picker, "PlayProgress3")->setPosPlay(200);
        const TColor lighter = Hsl240ToColor(h, s, 200);
        QCOMPARE(m_main->baseColor(), folioman::kit::toQColor(lighter));
        QCOMPARE(picker->color(), lighter);

        // A swatch colours the window, then the picker takes the window's colour.
        QTest::mouseClick(picker->Swatches[7], Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(m_main->currentColour(), TColor(0x00467EFF));
        QCOMPARE(m_main->baseColor(), folioman::kit::toQColor(0x00467EFF));
        QCOMPARE(picker->color(), TColor(0x00467EFF));

        QTest::mouseClick(formWidget<TPNGButton>(picker, "btClose"), Qt::LeftButton, {}, formWidget<TPNGButton>(picker, "btClose")->rect().center());
        QCOMPARE(folioman::win::TIniFile(settingsFile()).ReadString(SecSystem, KeyColor, QString()),
                 QStringLiteral("$00467EFF"));
        QTRY_VERIFY(!m_main->skinColorFrame());
        QVERIFY(!m_main->Panel0->isVisible());
        QVERIFY(!m_main->TransPnl1->isVisible());
        // The next start reads it.
        QCOMPARE(readSkinColor(), TColor(0x00467EFF));
    }

    void homeButtonsOpenWhatTheUserPicks()
    {
        QString askedFilter;
        QString answer = path("scan/photo.jpeg");
        TfrHome::setFileChooser([&](QWidget *, const QString &filter) {
            askedFilter = filter;
            return answer;
        });
        // The picture button tries any file it is given, .jpeg included.
        QTest::mouseClick(formWidget(m_main->Home, "PNGButton1"), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(askedFilter, TfrHome::pictureFilter());
        QCOMPARE(tabCount(), 1);
        auto *picture = qobject_cast<TfrPICWin *>(strip()->GetActiveTab()->Control());
        QVERIFY(picture);
        QVERIFY(picture->hasPicture());
        QCOMPARE(strip()->GetActiveTab()->Caption(), QStringLiteral("photo"));

        strip()->SetActiveTab(nullptr);
        answer = path("docs/report.pdf");
        QTest::mouseClick(formWidget(m_main->Home, "PNGButton2"), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(askedFilter, TfrHome::pdfFilter());

        // Nothing chosen: nothing opens.
        const int before = tabCount();
        answer.clear();
        QTest::mouseClick(formWidget(m_main->Home, "PNGButton2"), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(tabCount(), before);
    }

    // The notes and the association link keep to the page's bottom edge; the welcome and the
    // two choices stay where they are.
    void homePageFollowsItsHeight()
    {
        TfrHome home(nullptr);
        home.resize(913, 582);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        const QStringList bottom{"GSeparator1", "LNotes", "LCorp", "PNGButton3"};
        const QStringList top{"Label0", "Label2", "PNGButton1", "PNGButton2"};
        QMap<QString, int> tall;
        for (const QString &name : bottom + top)
            tall[name] = formWidget(&home, name)->y();
        QVERIFY(tall["LCorp"] > tall["LNotes"] && tall["LNotes"] > tall["GSeparator1"]);
        QVERIFY(tall["GSeparator1"] > tall["PNGButton2"]);
        QVERIFY(formWidget(&home, "PNGButton3")->geometry().bottom() < 582 - 40);
        home.resize(913, 400);
        QCoreApplication::processEvents();
        for (const QString &name : bottom)
            QCOMPARE(formWidget(&home, name)->y(), tall[name] - 182);
        for (const QString &name : top)
            QCOMPARE(formWidget(&home, name)->y(), tall[name]);
        QVERIFY(folioman::test::widgetsOutside(&home).isEmpty());
    }

    void setAssociationsWritesThemForTheUser()
    {
        const QString program = QStringLiteral("/opt/档案 阅读/parser");
        m_main->setProgramPath(program);
        QTest::mouseClick(formWidget(m_main->Home, "PNGButton3"), Qt::LeftButton, {}, QPoint(5, 5));
        const QString command = folioman::win::associatedOpenCommand(path("x.jpg"));
        if (IsElevated()) {
            // An elevated start has written them already; the button leaves them alone.
            QVERIFY(command != openCommandFor(program));
        } else {
            QCOMPARE(command, QStringLiteral("\"/opt/档案 阅读/parser\" \"%1\""));
            QVERIFY(QFile::exists(desktopEntryPath()));
        }
        QVERIFY(m_main->isVisible()); // the viewer stays
    }

    void unwritableAssociationsAskForRaisedRights()
    {
        // Records what the shell would start instead of starting it.
        struct Recorder : folioman::win::ShellRunner
        {
            QList<folioman::win::ShellCommand> commands;
            bool run(const folioman::win::ShellCommand &command) override
            {
                commands << command;
                return true;
            }
        } recorder;
        folioman::win::setShellRunner(&recorder);
        // A folder where the registry file should be: nobody can write it, root included.
        const QString registry = folioman::win::TRegistry::fileName();
        QFile::remove(registry);
        QVERIFY(QDir().mkpath(registry));
        const QString program = QCoreApplication::applicationFilePath();
        m_main->setProgramPath(program);
        m_main->SetAssociations(false);
        folioman::win::setShellRunner(nullptr);
        QDir(registry).removeRecursively();
        QCOMPARE(recorder.commands.size(), 1);
        QCOMPARE(recorder.commands[0].verb, QStringLiteral("runas"));
        QCOMPARE(recorder.commands[0].program, QStringLiteral("pkexec"));
        QCOMPARE(recorder.commands[0].arguments, (QStringList{program, QStringLiteral("-INSTALL")}));
        QVERIFY(m_main->isVisible()); // the viewer stays; the elevated one writes and ends

        // Elevated, the button has nothing to do.
        recorder.commands.clear();
        folioman::win::setShellRunner(&recorder);
        m_main->SetAssociations(true);
        folioman::win::setShellRunner(nullptr);
        QVERIFY(recorder.commands.isEmpty());
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestViewerMain)
#include "tst_viewer_main.moc"
