// The library modules of the real main window against the real vaultkeeper: the formal and
// pre-archive containers reached by their toolbar buttons, their catalogues, the record lists
// they open in tabs, the new-task and close rules of the tab strip, and the category rights.
#include "Box.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "Dialogs.h"
#include "FormWidgets.h"
#include "ModuleWidgets.h"
#include "IceTabSet.h"
#include "LiBox.h"
#include "MouseHelpers.h"
#include "RecordCategory.h"
#include "RecordModules.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "cDM.h"
#include "fmMain.h"
#include "frData.h"
#include "frDataEdit.h"
#include "frDataFile.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::test::RecordCategory;
using folioman::test::formWidget;



class TestModules : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    RecordCategory m_volumes;
    RecordCategory m_staff;
    TUserRec m_admin;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }

    // The real main window with the library modules installed, shown.
    std::unique_ptr<TfmMain> mainWindow()
    {
        RegisterRecordModules();
        auto main = std::make_unique<TfmMain>();
        main->resize(1200, 800);
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return nullptr;
        return main;
    }
    // A press and release on the toolbar button of module id, as the user gives it.
    static void pressModule(TfmMain &main, int id)
    {
        for (int i = 0; i < main.controlCount(); ++i)
            if (main.control(i).Kind == TSkinForm::ToolButton && main.control(i).Id == id) {
                clickAt(&main, main.GetControlRect(i).center());
                // The click posts the command; the new frame's layouts follow in later rounds.
                for (int round = 0; round < 6; ++round)
                    QCoreApplication::processEvents();
                return;
            }
        QFAIL("no such module button");
    }
    static int itemOf(const TfrCatelog &c, const QString &caption)
    {
        for (int i = 0; i < c.count(); ++i)
            if (c.Desc(i).class_desc == caption)
                return i;
        return -1;
    }
    // A click on catalogue item i, dx pixels from the left of its rectangle (negative: from
    // its right edge).
    static void clickItem(TfrCatelog &c, int i, int dx = 10)
    {
        const QRect r = itemsOf(&c)->ItemRect(i, true);
        const QPoint at(dx >= 0 ? r.left() + dx : r.right() + dx, r.center().y());
        hoverAt(itemsOf(&c)->viewport(), at);
        clickAt(itemsOf(&c)->viewport(), at);
    }
    // The darkest channel value painted in catalogue item i.
    static int darkestIn(TfrCatelog &c, int i)
    {
        const QImage shot = itemsOf(&c)->viewport()->grab().toImage();
        const QRect r = itemsOf(&c)->ItemRect(i, true) & QRect(QPoint(0, 0), shot.size());
        int darkest = 255;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor p = shot.pixelColor(x, y);
                darkest = qMin(darkest, qMin(p.red(), qMin(p.green(), p.blue())));
            }
        return darkest;
    }
    static QPoint closeCross(TIceTabSet &strip, TIceTab *tab)
    {
        for (int x = tab->Left(); x < tab->Left() + tab->Width(); ++x)
            for (int y = 0; y < strip.height(); ++y)
                if (strip.InCloseButton(tab, x, y))
                    return {x, y};
        return {-1, -1};
    }
    static bool inFront(QWidget *w)
    {
        const QObjectList &siblings = w->parentWidget()->children();
        for (int i = int(siblings.size()) - 1; i >= 0; --i)
            if (auto *s = qobject_cast<QWidget *>(siblings.at(i)); s && s->isVisible())
                return s == w;
        return false;
    }

private slots:
    void initTestCase()
    {
        m_fx.start();
        QVERIFY(m_fx.logOnToServer(QStringLiteral("tst-modules")));
        m_admin = Globals().CurrentUser;
        m_volumes = folioman::test::CreateRecordCategory(2, QStringLiteral("测试科技档案"), 12);
        m_staff = folioman::test::CreateRecordCategory(1, QStringLiteral("测试人事档案"), 4);
    }

    void cleanupTestCase() { m_fx.stop(); }

    void init()
    {
        Globals().CurrentUser = m_admin;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
    }

    // Both buttons of the real main window open their container with its catalogue: the
    // formal one lists volume-organised categories only, the pre-archive one the register too.
    void buttonsOpenTheCatalogues()
    {
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, 3);
        auto *data = qobject_cast<TfrData *>(main->moduleFrame(3));
        QVERIFY(data);
        TfrCatelog *formal = data->Catelog();
        QVERIFY(qobject_cast<TfrDataCatelog *>(formal));
        QVERIFY(formal->isVisible());
        QVERIFY(!stripOf(data)->isVisible());
        QCOMPARE(headingOf(formal)->text(), QStringLiteral("档案管理"));
        QVERIFY(itemOf(*formal, m_volumes.title) >= 0);
        QVERIFY(itemOf(*formal, QStringLiteral("文书档案")) >= 0);
        QCOMPARE(itemOf(*formal, QStringLiteral("收发文登记")), -1);

        pressModule(*main, 2);
        auto *prepare = qobject_cast<TfrPrepare *>(main->moduleFrame(2));
        QVERIFY(prepare);
        QVERIFY(inFront(prepare));
        QCOMPARE(headingOf(prepare->Catelog())->text(), QStringLiteral("预归档库资料编录"));
        QVERIFY(itemOf(*prepare->Catelog(), QStringLiteral("收发文登记")) >= 0);
        QCOMPARE(prepare->Catelog()->count(), formal->count() + 1);
        shotOf(*main, "prepare-catalogue");
        // A second press keeps the frame.
        pressModule(*main, 3);
        QCOMPARE(main->moduleFrame(3), data);
        QVERIFY(inFront(data));
    }

    // The catalogue's looks come from its form through the kit controls' properties: items as
    // buttons in cream, a light blue fill and a red frame under the pointer, no frame otherwise.
    void catalogueLooks_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        const auto colour = [](TColor c) { return QVariant::fromValue(uint(c)); };
        QTest::newRow("list item style") << "ListBox1" << QByteArray("itemStyle") << QVariant::fromValue(isButton);
        QTest::newRow("list item height") << "ListBox1" << QByteArray("itemHeight") << QVariant(38);
        QTest::newRow("list padding") << "ListBox1" << QByteArray("paddingX") << QVariant(8);
        QTest::newRow("list colour") << "ListBox1" << QByteArray("color") << colour(clCream);
        QTest::newRow("hot fill") << "ListBox1" << QByteArray("hotColor") << colour(0xC4E1FF);
        QTest::newRow("hot frame") << "ListBox1" << QByteArray("hotBorderColor") << colour(clRed);
        QTest::newRow("item fill") << "ListBox1" << QByteArray("itemColor") << colour(clNone);
        QTest::newRow("chosen frame") << "ListBox1" << QByteArray("selBorderColor") << colour(clNone);
        QTest::newRow("box frame") << "Box1" << QByteArray("borderColor") << colour(clNone);
        QTest::newRow("box margin") << "Box1" << QByteArray("marginX") << QVariant(20);
        QTest::newRow("box padding") << "Box1" << QByteArray("paddingY") << QVariant(8);
    }
    void catalogueLooks()
    {
        QFETCH(QString, widget);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, 2);
        auto *box = static_cast<TfrModule *>(main->moduleFrame(2));
        QWidget *w = formWidget(box->Catelog(), widget);
        QVERIFY(w);
        const QVariant actual = w->property(property.constData());
        QVERIFY2(actual.isValid(), property.constData());
        if (value.metaType() == QMetaType::fromType<TItemStyle>())
            QCOMPARE(actual.value<TItemStyle>(), value.value<TItemStyle>());
        else
            QCOMPARE(actual, value);
    }

    // Choosing a category opens its list in a tab; choosing it again selects that tab.
    void categoryOpensInATab_data()
    {
        QTest::addColumn<int>("module");
        QTest::newRow("formal") << 3;
        QTest::newRow("pre-archive") << 2;
    }
    void categoryOpensInATab()
    {
        QFETCH(int, module);
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, module);
        auto *box = static_cast<TfrModule *>(main->moduleFrame(module));
        TfrCatelog *c = box->Catelog();
        const int mine = itemOf(*c, m_volumes.title);
        QVERIFY(mine >= 0);
        clickItem(*c, mine);
        TIceTabSet *strip = stripOf(&*box);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->Tabs().Count(), 1);
        TIceTab *tab = strip->Tabs()[0];
        QCOMPARE(tab->Caption(), m_volumes.title);
        QCOMPARE(tab->Tag(), mine);
        auto *list = qobject_cast<TfrRecordList *>(tab->Control());
        QVERIFY(list);
        QCOMPARE(list->Library(), module == 3 ? 1 : 0);
        QCOMPARE(list->CurrentLevel()->tablename, m_volumes.tables.first());
        QCOMPARE(list->parentWidget(), pagesOf(box));
        QCOMPARE(list->size(), pagesOf(box)->size());
        QVERIFY(inFront(list));
        QVERIFY(strip->ShowNewTab());
        shotOf(*main, QStringLiteral("list-start-%1").arg(module));

        // The list works: a search lists the category's records.
        list->EditBoxButtonClick();
        QVERIFY(list->CDS->recordCount() > 0);
        shotOf(*main, QStringLiteral("list-in-tab-%1").arg(module));

        // Back on the catalogue through a new tab, the same category again: no second list.
        clickAt(strip, strip->NewTabButtonRect().center());
        QCOMPARE(strip->Tabs().Count(), 2);
        QVERIFY(inFront(c));
        clickItem(*c, mine);
        QCOMPARE(strip->Tabs().Count(), 2);
        QCOMPARE(strip->GetActiveTab(), tab);
        QVERIFY(inFront(list));
        QCOMPARE(pagesOf(box)->findChildren<TfrRecordList *>().size(), 1);
    }

    // The formal catalogue ignores a click on the rightmost 62 pixels of an item; the
    // pre-archive one opens the category.
    void rightEndOfAnItem_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("opens");
        QTest::newRow("formal, right end") << 3 << -30 << false;
        QTest::newRow("formal, just inside") << 3 << -70 << true;
        QTest::newRow("pre-archive, right end") << 2 << -30 << true;
    }
    void rightEndOfAnItem()
    {
        QFETCH(int, module);
        QFETCH(int, dx);
        QFETCH(bool, opens);
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, module);
        auto *box = static_cast<TfrModule *>(main->moduleFrame(module));
        const int mine = itemOf(*box->Catelog(), m_staff.title);
        QVERIFY(mine >= 0);
        clickItem(*box->Catelog(), mine, dx);
        QCOMPARE(stripOf(&*box)->Tabs().Count(), opens ? 1 : 0);
        QCOMPARE(stripOf(&*box)->isVisible(), opens);
    }

    // The new-task tab holds the catalogue until a category is chosen in it; closing tabs
    // frees their lists, and closing the last one hides the strip and shows the catalogue.
    void newTaskAndCloseRules()
    {
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, 3);
        auto *box = qobject_cast<TfrData *>(main->moduleFrame(3));
        TfrCatelog *c = box->Catelog();
        TIceTabSet *strip = stripOf(&*box);
        clickItem(*c, itemOf(*c, m_volumes.title));
        QPointer<QWidget> first = strip->Tabs()[0]->Control();

        clickAt(strip, strip->NewTabButtonRect().center());
        TIceTab *task = strip->Tabs()[1];
        QCOMPARE(task->Caption(), QStringLiteral("新任务"));
        QCOMPARE(task->Tag(), -1);
        QVERIFY(!task->ShowCloseBtn());
        QVERIFY(!task->Control());
        QVERIFY(!strip->ShowNewTab());
        QCOMPARE(strip->GetActiveTab(), task);
        QVERIFY(inFront(c));
        // The new-tab button with a new-task tab open selects that tab again.
        strip->SelectTab(strip->Tabs()[0]);
        QVERIFY(inFront(first));
        box->IceTabSet1NewButtonClick();
        QCOMPARE(strip->Tabs().Count(), 2);
        QCOMPARE(strip->GetActiveTab(), task);

        // Choosing a category in it takes the tab over.
        const int staff = itemOf(*c, m_staff.title);
        clickItem(*c, staff);
        QCOMPARE(strip->Tabs().Count(), 2);
        QCOMPARE(task->Caption(), m_staff.title);
        QVERIFY(task->ShowCloseBtn());
        QCOMPARE(task->Tag(), staff);
        QPointer<QWidget> second = task->Control();
        QVERIFY(second);
        QCOMPARE(strip->ShowNewTab(), c->count() > 2);

        // Closing the second tab by its cross frees its list; one tab stays.
        QApplication::processEvents();
        const QPoint cross = closeCross(*strip, task);
        QVERIFY(cross.x() >= 0);
        pressAt(strip, cross);
        releaseAt(strip, cross);
        QVERIFY(!second);
        QCOMPARE(strip->Tabs().Count(), 1);
        QVERIFY(strip->isVisible());
        QVERIFY(strip->ShowNewTab());
        QVERIFY(inFront(first));

        // Closing the last one hides the strip and brings the catalogue back.
        TIceTab *last = strip->Tabs()[0];
        const QPoint cross2 = closeCross(*strip, last);
        pressAt(strip, cross2);
        releaseAt(strip, cross2);
        QVERIFY(!first);
        QCOMPARE(strip->Tabs().Count(), 0);
        QVERIFY(!strip->isVisible());
        QVERIFY(!strip->ShowNewTab());
        QVERIFY(inFront(c));
        QCOMPARE(strip->TabIndex(), -1);

        // The category opens again afterwards.
        clickItem(*c, staff);
        QCOMPARE(strip->Tabs().Count(), 1);
        QVERIFY(strip->Tabs()[0]->Control());
    }

    // A user whose category rights share no bit with any category sees every item grey and
    // opens nothing.
    void categoryRights()
    {
        Globals().CurrentUser.user_able2 = 0;
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, 2);
        auto *box = static_cast<TfrModule *>(main->moduleFrame(2));
        TfrCatelog *c = box->Catelog();
        QVERIFY(c->count() >= 3);
        for (int i = 0; i < c->count(); ++i) {
            QVERIFY(!c->Desc(i).visible);
            QVERIFY(!itemsOf(c)->item(i)->data(Qt::UserRole).toBool());
            clickItem(*c, i);
        }
        QCOMPARE(stripOf(&*box)->Tabs().Count(), 0);
        QVERIFY(!stripOf(&*box)->isVisible());
        QVERIFY(pagesOf(box)->findChildren<TfrRecordList *>().isEmpty());
        // A greyed caption is written in silver: nothing in it is darker.
        QVERIFY(darkestIn(*c, 0) >= 0xB0);
        Globals().CurrentUser = m_admin;
        TfrPrepare open(nullptr);
        open.resize(1000, 700);
        open.show();
        QVERIFY(QTest::qWaitForWindowExposed(&open));
        QVERIFY(darkestIn(*open.Catelog(), 0) < 0x80);
        Globals().CurrentUser.user_able2 = 0;

        // One category's bit opens that category only.
        folioman::data::DataPacket bits;
        cDM->QueryData("SELECT bitIndex FROM dbclasslist WHERE tablename=" + QuotedSql(m_staff.tables.first()), bits);
        Globals().CurrentUser.user_able2 = bits.rows.value(0).value(0).toInt();
        TfrPrepare own(nullptr);
        own.resize(1000, 700);
        for (int i = 0; i < own.Catelog()->count(); ++i)
            QCOMPARE(own.Catelog()->Desc(i).visible, own.Catelog()->Desc(i).class_desc == m_staff.title);
    }

    // With exactly one permitted category its list opens at once, headed with the library's
    // name, and the strip stays unused.
    void singleCategoryOpensAtOnce_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("registerOnly");
        QTest::newRow("formal") << 3 << QStringLiteral("正式档案库") << false;
        QTest::newRow("pre-archive") << 2 << QStringLiteral("预归档库") << false;
        // A single register opens the register's own list.
        QTest::newRow("pre-archive, a register") << 2 << QStringLiteral("预归档库") << true;
    }
    void singleCategoryOpensAtOnce()
    {
        QFETCH(int, module);
        QFETCH(QString, heading);
        QFETCH(bool, registerOnly);
        const QString mine = QuotedSql(registerOnly ? QStringLiteral("wsdj") : m_staff.tables.first());
        exec("UPDATE dbclasslist SET class_index=class_index-100000 WHERE tablename<>" + mine);
        auto main = mainWindow();
        QVERIFY(main);
        pressModule(*main, module);
        exec("UPDATE dbclasslist SET class_index=class_index+100000 WHERE tablename<>" + mine);
        auto *box = static_cast<TfrModule *>(main->moduleFrame(module));
        TfrCatelog *c = box->Catelog();
        QCOMPARE(c->count(), 1);
        auto *list = qobject_cast<TfrRecordList *>(c->SingleList());
        QVERIFY(list);
        QCOMPARE(bool(qobject_cast<TfrDataFile *>(list)), registerOnly);
        QCOMPARE(formWidget<QLabel>(list, "Label0")->text(), heading);
        QCOMPARE(list->parentWidget(), pagesOf(box));
        QVERIFY(list->isVisible());
        QVERIFY(!c->isVisible());
        QVERIFY(!stripOf(&*box)->isVisible());
        QCOMPARE(stripOf(&*box)->Tabs().Count(), 0);
        // The catalogue owns the list it opened: both go with the container.
        QPointer<QWidget> gone = list;
        main.reset();
        QVERIFY(!gone);
    }

    void columnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1000") << 1000 << 3;
        QTest::newRow("900") << 900 << 2;
        QTest::newRow("800") << 800 << 2;
        QTest::newRow("721") << 721 << 2;
        QTest::newRow("720") << 720 << 3;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("200") << 200 << 0;
    }
    void columnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(TfrCatelog::ColumnsForWidth(width), columns);
        TfrData box(nullptr);
        box.resize(width, 600);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.Catelog()->width(), width);
        QCOMPARE(box.Catelog()->Columns(), columns);
        QCOMPARE(itemsOf(box.Catelog())->isWrapping(), columns > 0);
    }

    // Destroying the container frees every tab's list before the descriptors they borrow.
    void containerFreesItsLists()
    {
        auto box = std::make_unique<TfrPrepare>(nullptr);
        box->resize(1100, 700);
        box->show();
        TfrCatelog *c = box->Catelog();
        c->OpenCategory(itemOf(*c, m_volumes.title));
        c->OpenCategory(itemOf(*c, QStringLiteral("收发文登记")));
        QCOMPARE(stripOf(&*box)->Tabs().Count(), 2);
        QPointer<QWidget> a = stripOf(&*box)->Tabs()[0]->Control();
        QPointer<QWidget> b = stripOf(&*box)->Tabs()[1]->Control();
        QVERIFY(a && b);
        box.reset();
        QVERIFY(!a && !b);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestModules)
#include "tst_modules.moc"
