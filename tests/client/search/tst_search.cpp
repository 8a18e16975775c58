// The archive search module in the real main window against the real vaultkeeper: the class
// catalogue and its rights, searching a class level by level, collecting into the basket, the
// double-click actions, the in-volume view, printing and new search fields reaching every
// frame that shows the table.
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "GridColumn.h"
#include "IceTabSet.h"
#include "LiBox.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "RecordCategory.h"
#include "frShowDetail.h"
#include "SearchSql.h"
#include "SqlText.h"
#include "FormWidgets.h"
#include "TrPanel.h"
#include "TestSupport.h"
#include "cDM.h"
#include "fmMain.h"
#include "frDataEdit.h"
#include "frFlagPage.h"
#include "frPrintItem.h"
#include "frSearch.h"
#include "frSearchMenu.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

using namespace folioman::client;
using namespace folioman::kit;
using folioman::data::TClientDataSet;
using folioman::test::RecordCategory;
using folioman::test::formWidget;
using Toasts = QList<QPair<QString, int>>;

class TestSearch : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    std::unique_ptr<TfmMain> m_main;
    RecordCategory m_cat;
    TUserRec m_admin;

    QString vol() const { return m_cat.tables.at(0); }
    QString doc() const { return m_cat.tables.at(1); }
    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError()));
    }
    QString one(const QString &sql)
    {
        folioman::data::DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.isEmpty() ? QString() : p.rows.first().value(0).toString();
    }
    int rowIdOf(const QString &table, const QString &archiveNo)
    {
        return one("SELECT row_id FROM " + table + " WHERE ArchiveNo=" + QuotedSql(archiveNo)).toInt();
    }
    TfrSearch *module()
    {
        m_main->SkinCommand(4, 0);
        auto *s = qobject_cast<TfrSearch *>(m_main->moduleFrame(4));
        // The main window lays the module out with its next layout pass.
        if (s && !QTest::qWaitFor([s] { return s->width() > 600; }, 2000))
            qWarning("the search module was not laid out");
        return s;
    }
    int classIndex(const TfrCatelog *c, const QString &table = {}) const
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->Desc(i).tablename == (table.isEmpty() ? vol() : table))
                return i;
        return -1;
    }
    // Opens the test class the way a user does: a click on its entry in the catalogue.
    TfrSearchMenu *openClass(const QString &table = {})
    {
        TfrSearch *s = module();
        if (!s)
            return nullptr;
        const int i = classIndex(s->Catelog(), table);
        TLiBox *list = formWidget<TLiBox>(s->Catelog(), "ListBox1");
        list->scrollToItem(list->item(i));
        clickAt(list->viewport(), list->ItemRect(i, true).center());
        TIceTab *tab = formWidget<TIceTabSet>(s, "IceTabSet1")->GetActiveTab();
        auto *menu = tab ? qobject_cast<TfrSearchMenu *>(tab->Control()) : nullptr;
        if (menu)
            QTest::qWait(0);
        return menu;
    }
    // A click in the middle of the form's button called name.
    static void press(const QObject *form, const char *name)
    {
        if (auto *b = formWidget<TPNGButton>(form, QString::fromLatin1(name)))
            clickAt(b, b->rect().center());
    }
    // 层次: the level chooser comes back in place of the result.
    static void showLevelChooser(TfrSearchMenu *m)
    {
        press(m, "PNGButton6");
        QVERIFY(formWidget<QWidget>(m, "Panel3")->isVisibleTo(m));
        QVERIFY(!formWidget<TDBGridEh>(m, "DBGrid1")->isVisibleTo(m));
        QApplication::processEvents();
    }
    static void search(TfrSearchMenu *m, const QString &text)
    {
        formWidget<TButtonEdit>(m, "EditBox")->setText(text);
        QTest::keyClick(formWidget<TButtonEdit>(m, "EditBox"), Qt::Key_Return);
    }
    static QStringList column(const TClientDataSet *ds, const char *field)
    {
        QStringList out;
        const int f = ds->fieldByName(QString::fromLatin1(field))->index();
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, f).toString();
        return out;
    }
    // Double-clicks the first data cell of the row that holds archiveNo.
    static void doubleClickRow(TSearchGridFrame *f, const QString &archiveNo)
    {
        const int row = column(f->CDS, "ArchiveNo").indexOf(archiveNo);
        QVERIFY2(row >= 0, qPrintable(archiveNo));
        const int col = f->HasChildLevel() ? 1 : 0;
        formWidget<TDBGridEh>(f, "DBGrid1")->scrollTo(formWidget<TDBGridEh>(f, "DBGrid1")->model()->index(row, col));
        const QPoint at = formWidget<TDBGridEh>(f, "DBGrid1")->visualRect(formWidget<TDBGridEh>(f, "DBGrid1")->model()->index(row, col)).center();
        QTest::mouseClick(formWidget<TDBGridEh>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(formWidget<TDBGridEh>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f->CDS->fieldByName("ArchiveNo")->asString(), archiveNo);
    }
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        m_main->grab().save(dir + "/search-" + name + ".png");
    }

private slots:
    void initTestCase()
    {
        m_fx.start();
        QVERIFY(m_fx.logOnToServer("tst-search"));
        m_admin = Globals().CurrentUser;
        m_cat = folioman::test::CreateRecordCategory(2, QStringLiteral("测试检索档案"), 30);
        for (const QString &t : m_cat.tables) {
            exec("UPDATE dbtableinfo SET keywordfield='MainTitle,ArchiveNo', keyworddescr='题名,档号',"
                 " typicalfield='ArchiveNo,MainTitle', canusing=1 WHERE tablename=" + QuotedSql(t));
            // The store status in the first place of the grids.
            exec("INSERT INTO dbugridinterface (tablename,gfield,gdescription,gorder,gvisible,dvisible) VALUES ("
                 + QuotedSql(t) + ",'EntityStatus','状态',-1,1,0)");
        }
        RegisterSearchModule();
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_fx.stop();
    }

    void init()
    {
        Globals().CurrentUser = m_admin;
        Globals().CurrentUser.user_able = -1;
        Globals().DblClickOption = 2;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
        exec("DELETE FROM dbusingdetail");
        for (const QString &t : m_cat.tables)
            exec("UPDATE " + t + " SET EntityStatus=0");
        m_main = folioman::test::ShowMainWindow(1200, 760);
        QVERIFY(m_main);
    }

    void cleanup() { m_main.reset(); }

    // The catalogue lists the class; a click opens its search frame in a tab of its own, a
    // second click on the class selects that tab again.
    void classOpensInItsTab()
    {
        TfrSearch *s = module();
        QVERIFY(s);
        QCOMPARE(s->objectName(), QStringLiteral("frSearch"));
        QVERIFY(formWidget<TIceTabSet>(s, "IceTabSet1")->isHidden());
        QVERIFY(classIndex(s->Catelog()) >= 0);
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        QVERIFY(formWidget<TIceTabSet>(s, "IceTabSet1")->isVisible());
        QCOMPARE(formWidget<TIceTabSet>(s, "IceTabSet1")->Tabs().Count(), 1);
        QCOMPARE(formWidget<TIceTabSet>(s, "IceTabSet1")->GetActiveTab()->Caption(), m_cat.title);
        QCOMPARE(formWidget<QLabel>(menu, "Label0")->text(), QStringLiteral("案卷"));
        QCOMPARE(int(menu->Levels().size()), 2);
        QVERIFY(formWidget<QListWidget>(menu, "ListBox1")->isVisibleTo(menu));
        QCOMPARE(formWidget<QListWidget>(menu, "ListBox1")->item(0)->checkState(), Qt::Checked);
        QCOMPARE(menu->Level()->tablename, vol());
        QVERIFY(formWidget<TButtonEdit>(menu, "EditBox")->hasFocus());
        shot("levels");
        QCOMPARE(openClass(), menu);
        QCOMPARE(formWidget<TIceTabSet>(s, "IceTabSet1")->Tabs().Count(), 1);
        // Closing the tab frees the frame and brings the catalogue back.
        QPointer<TfrSearchMenu> alive(menu);
        s->IceTabSet1TabClose(formWidget<TIceTabSet>(s, "IceTabSet1")->GetActiveTab());
        QVERIFY(alive.isNull());
    }

    void catalogueColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1000") << 1000 << 3;
        QTest::newRow("900") << 900 << 2;
        QTest::newRow("800") << 800 << 2;
        QTest::newRow("720") << 720 << 3;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("200") << 200 << 0;
    }
    void catalogueColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(TfrSearchCatelog::ColumnsForWidth(width), columns);
    }

    // The classes of the catalogue stand side by side in the main window.
    void catalogueListsInColumns()
    {
        TfrSearch *s = module();
        QVERIFY(s);
        auto *list = formWidget<TLiBox>(s->Catelog(), "ListBox1");
        const int columns = s->Catelog()->Columns();
        QVERIFY(columns >= 2);
        QVERIFY(list->count() > columns);
        const int top = list->visualItemRect(list->item(0)).top();
        QCOMPARE(list->visualItemRect(list->item(columns - 1)).top(), top);
        QVERIFY(list->visualItemRect(list->item(columns - 1)).left() > list->visualItemRect(list->item(0)).right());
        QVERIFY(list->visualItemRect(list->item(columns)).top() > top);
        shot("catalogue");
    }

    // Without the class right the class opens nothing.
    void classWithoutRightIsGreyed()
    {
        Globals().CurrentUser.user_able2 = 0;
        TfrSearch *s = module();
        const int i = classIndex(s->Catelog());
        QVERIFY(i >= 0);
        QVERIFY(!s->Catelog()->Desc(i).visible);
        QVERIFY(!openClass());
        s->Catelog()->ListBox1Change(i);
        QCOMPARE(formWidget<TIceTabSet>(s, "IceTabSet1")->Tabs().Count(), 0);
        QVERIFY(!s->findChild<TfrSearchMenu *>());
    }

    // A catalogue of one permitted class opens that class at once, headed 档案检索.
    void singleClassOpensAtOnce()
    {
        exec("UPDATE dbclasslist SET class_index=class_index-1000 WHERE tablename<>" + QuotedSql(vol()));
        TfrSearch *s = module();
        exec("UPDATE dbclasslist SET class_index=class_index+1000 WHERE tablename<>" + QuotedSql(vol()));
        QVERIFY(s);
        QCOMPARE(s->Catelog()->count(), 1);
        auto *menu = qobject_cast<TfrSearchMenu *>(s->Catelog()->SingleList());
        QVERIFY(menu);
        QCOMPARE(formWidget<QLabel>(menu, "Label0")->text(), QStringLiteral("档案检索"));
        QVERIFY(s->Catelog()->isHidden());
        QVERIFY(formWidget<TIceTabSet>(s, "IceTabSet1")->isHidden());
    }

    void searchLevelByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("archiveNos"); // empty: "没有符合条件数据"
        // Volumes 4, 8, ... are not archived: the search never shows them.
        QTest::newRow("all archived volumes")
            << 0 << ""
            << QStringList{"A-0001", "A-0002", "A-0003", "A-0005", "A-0006", "A-0007", "A-0009", "A-0010", "A-0011",
                           "A-0013", "A-0014", "A-0015", "A-0017", "A-0018", "A-0019", "A-0021", "A-0022", "A-0023",
                           "A-0025", "A-0026", "A-0027", "A-0029", "A-0030", "B-0001", "B-0002"};
        QTest::newRow("one word") << 0 << "2016年度" << QStringList{"A-0001", "A-0006", "A-0011", "A-0021", "A-0026"};
        QTest::newRow("a,b: both required") << 0 << "2016年度,合同" << QStringList{"A-0001", "A-0011", "A-0021"};
        QTest::newRow("words over two fields") << 0 << "A-001 通知" << QStringList{"A-0010", "A-0014", "A-0018"};
        QTest::newRow("quote in the word") << 0 << "O'Neil" << QStringList{"B-0002"};
        QTest::newRow("backslash in the word") << 0 << "C:\\temp" << QStringList{"B-0001"};
        QTest::newRow("not archived") << 0 << "A-0004" << QStringList{};
        QTest::newRow("documents") << 1 << "通知 2017"
                                   << QStringList{"A-0002", "A-0022"};
    }
    void searchLevelByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        QFETCH(QStringList, archiveNos);
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        if (level > 0) {
            const QRect r = formWidget<QListWidget>(menu, "ListBox1")->visualItemRect(formWidget<QListWidget>(menu, "ListBox1")->item(level));
            clickAt(formWidget<QListWidget>(menu, "ListBox1")->viewport(), QPoint(r.left() + 40, r.center().y())); // on the text
            QCOMPARE(menu->Level()->tablename, doc());
            QCOMPARE(formWidget<QLabel>(menu, "Label0")->text(), QStringLiteral("卷内文件"));
        }
        search(menu, text);
        QVERIFY2(m_fx.toasts.isEmpty(), qPrintable(m_fx.toasts.value(0).first));
        QVERIFY(formWidget<QWidget>(menu, "Panel3")->isHidden());
        QCOMPARE(column(menu->CDS, "ArchiveNo"), archiveNos);
        QCOMPARE(formWidget<QWidget>(menu, "Panel2")->isVisibleTo(menu), archiveNos.isEmpty());
        QCOMPARE(formWidget<TDBGridEh>(menu, "DBGrid1")->isVisibleTo(menu), !archiveNos.isEmpty());
        QCOMPARE(formWidget<QWidget>(menu, "Panel4")->isVisibleTo(menu), !archiveNos.isEmpty());
        // Only a level with documents below offers them.
        QCOMPARE(formWidget<TPNGButton>(menu, "btSub2")->isVisibleTo(menu), !archiveNos.isEmpty() && level == 0);
        if (QByteArray(QTest::currentDataTag()) == "all archived volumes")
            shot("results");
    }

    // "没有符合条件数据" goes on typing or a click in the box, and a click on it brings the level
    // chooser back; a double click clears the box.
    void searchBoxGestures()
    {
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        auto *box = formWidget<TButtonEdit>(menu, "EditBox");
        auto *none = formWidget<QWidget>(menu, "Panel2");
        search(menu, "没有这样的题名");
        QVERIFY(none->isVisibleTo(menu));
        QTest::keyClick(box, Qt::Key_X);
        QVERIFY(!none->isVisibleTo(menu));
        search(menu, "没有这样的题名");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!none->isVisibleTo(menu));
        search(menu, "没有这样的题名");
        QTest::mouseClick(none, Qt::LeftButton);
        QVERIFY(formWidget<QWidget>(menu, "Panel3")->isVisibleTo(menu));
        QVERIFY(!none->isVisibleTo(menu));
        QTest::mouseDClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), QString());
    }

    // The statement of two words over two keyword fields, as the server receives it.
    void searchStatement()
    {
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        QCOMPARE(menu->SearchSql("x y"),
                 " SELECT *  FROM     " + vol() + " WHERE archiving=-1  AND ((MainTitle Like'%x%')or(ArchiveNo Like'%x%'))"
                 " AND ((MainTitle Like'%y%')or(ArchiveNo Like'%y%')) ORDER BY ArchiveNo LIMIT 2000 ");
    }

    // A search that matches more than 2000 records shows the first 2000 in the level's order.
    void resultStopsAt2000()
    {
        const RecordCategory big = folioman::test::CreateRecordCategory(2, QStringLiteral("测试大量档案"), 2001);
        exec("UPDATE " + big.tables.first() + " SET archiving=-1");
        TfrSearchMenu *menu = openClass(big.tables.first());
        QVERIFY(menu);
        QCOMPARE(menu->Level()->tablename, big.tables.first());
        search(menu, "年度");
        QVERIFY2(m_fx.toasts.isEmpty(), qPrintable(m_fx.toasts.value(0).first));
        const QStringList found = column(menu->CDS, "ArchiveNo");
        QCOMPARE(found.size(), 2000);
        QCOMPARE(found.first(), QStringLiteral("A-0001"));
        QCOMPARE(found.last(), QStringLiteral("A-2000"));
        QVERIFY(!found.contains(QStringLiteral("A-2001")));
    }

    // A level without keyword fields lists its whole scope; switching the level drops the
    // result; a failing search keeps the previous result and says the server's text.
    void searchEdges()
    {
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        search(menu, "合同");
        QCOMPARE(menu->CDS->recordCount(), 15);
        // A click beside the entry's text chooses nothing.
        showLevelChooser(menu);
        const QRect second = formWidget<QListWidget>(menu, "ListBox1")->visualItemRect(formWidget<QListWidget>(menu, "ListBox1")->item(1));
        clickAt(formWidget<QListWidget>(menu, "ListBox1")->viewport(), QPoint(second.right() - 5, second.center().y()));
        QCOMPARE(menu->Level()->tablename, vol());
        QCOMPARE(menu->CDS->recordCount(), 15);
        clickAt(formWidget<QListWidget>(menu, "ListBox1")->viewport(), QPoint(second.left() + 40, second.center().y()));
        QCOMPARE(menu->Level()->tablename, doc());
        QVERIFY(!menu->CDS->active());
        QVERIFY(formWidget<TDBGridEh>(menu, "DBGrid1")->isHidden());
        QCOMPARE(formWidget<QListWidget>(menu, "ListBox1")->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(formWidget<QListWidget>(menu, "ListBox1")->item(1)->checkState(), Qt::Checked);

        exec("UPDATE dbtableinfo SET keywordfield='' WHERE tablename=" + QuotedSql(doc()));
        TfrSearchMenu *fresh = nullptr;
        {
            m_main.reset();
            init();
            fresh = openClass();
        }
        exec("UPDATE dbtableinfo SET keywordfield='MainTitle,ArchiveNo' WHERE tablename=" + QuotedSql(doc()));
        QVERIFY(fresh);
        fresh->ListBox1Click(1);
        search(fresh, "无论什么");
        QVERIFY2(m_fx.toasts.isEmpty(), qPrintable(m_fx.toasts.value(0).first));
        QCOMPARE(fresh->CDS->recordCount(), 23); // every archived document

        exec("UPDATE dbtableinfo SET orderField='NoSuchColumn' WHERE tablename=" + QuotedSql(vol()));
        m_main.reset();
        init();
        TfrSearchMenu *broken = openClass();
        exec("UPDATE dbtableinfo SET orderField='ArchiveNo' WHERE tablename=" + QuotedSql(vol()));
        QVERIFY(broken);
        search(broken, "合同");
        QCOMPARE(m_fx.toasts.size(), 1);
        QVERIFY2(m_fx.toasts.first().first.contains("NoSuchColumn"), qPrintable(m_fx.toasts.first().first));
        QCOMPARE(m_fx.toasts.first().second, 2500);
    }

    void collectIntoTheBasket_data()
    {
        QTest::addColumn<int>("entityStatus");
        QTest::addColumn<Toasts>("toasts");
        QTest::addColumn<int>("basketRows");
        const QString failed = "该档案实体借出或未入库\r\r条目不可利用状态,收藏失败!";
        QTest::newRow("in store, twice") << 0 << Toasts{{"条目已收入收藏", 2500}, {"该条目已收藏了！", 500}} << 1;
        QTest::newRow("lent") << 1 << Toasts{{failed, 2500}, {failed, 2500}} << 0;
        QTest::newRow("not in store") << -1 << Toasts{{failed, 2500}, {failed, 2500}} << 0;
    }
    void collectIntoTheBasket()
    {
        QFETCH(int, entityStatus);
        QFETCH(Toasts, toasts);
        QFETCH(int, basketRows);
        exec(QString("UPDATE %1 SET EntityStatus=%2 WHERE ArchiveNo='A-0003'").arg(vol()).arg(entityStatus));
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        search(menu, "A-0003");
        QCOMPARE(menu->CDS->recordCount(), 1);
        QVERIFY(formWidget<TPNGButton>(menu, "PNGButton3")->isVisibleTo(menu));
        Globals().RefreshPending = false;
        press(menu, "PNGButton3");
        press(menu, "PNGButton3");
        QCOMPARE(m_fx.toasts, toasts);
        QCOMPARE(one("SELECT count(*) FROM dbusingdetail WHERE accid=" + QuotedSql(m_admin.account)
                     + " AND tablename=" + QuotedSql(vol()) + " AND srowid=" + QString::number(rowIdOf(vol(), "A-0003"))),
                 QString::number(basketRows));
        QCOMPARE(Globals().RefreshPending, basketRows > 0);
        // Collecting never changes the record.
        QCOMPARE(one("SELECT EntityStatus FROM " + vol() + " WHERE ArchiveNo='A-0003'"), QString::number(entityStatus));
    }

    // Without the right nothing is written; a server failure other than a duplicate says the
    // server's text, and the next collect answers for itself again.
    void collectRightAndServerFailure()
    {
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        search(menu, "A-0005");
        Globals().CurrentUser.user_able = ~(1 << 7);
        menu->PNGButton3Click();
        QCOMPARE(m_fx.toasts, (Toasts{{"你无此权限!", 2500}}));
        QCOMPARE(one("SELECT count(*) FROM dbusingdetail"), QString("0"));

        Globals().CurrentUser.user_able = -1;
        m_fx.toasts.clear();
        menu->PNGButton3Click();
        menu->PNGButton3Click(); // a duplicate
        const QString typical = menu->Level()->typicalfield;
        menu->Level()->typicalfield = "ArchiveNo,NoSuchField";
        menu->PNGButton3Click();
        menu->Level()->typicalfield = typical;
        exec("DELETE FROM dbusingdetail");
        menu->PNGButton3Click();
        QCOMPARE(m_fx.toasts.size(), 4);
        QCOMPARE(m_fx.toasts.at(1), (QPair<QString, int>{"该条目已收藏了！", 500}));
        QVERIFY2(m_fx.toasts.at(2).first.contains("NoSuchField"), qPrintable(m_fx.toasts.at(2).first));
        QCOMPARE(m_fx.toasts.at(2).second, 2500);
        QCOMPARE(m_fx.toasts.at(3), (QPair<QString, int>{"条目已收入收藏", 2500}));
    }

    void doubleClickActions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("canusing");
        QTest::addColumn<QString>("action"); // collect, volume, detail
        QTest::newRow("0 collects") << 0 << 0 << true << "collect";
        QTest::newRow("0 without canusing: details") << 0 << 0 << false << "detail";
        QTest::newRow("1 opens the documents") << 1 << 0 << true << "volume";
        QTest::newRow("1 on the last level: details") << 1 << 1 << true << "detail";
        QTest::newRow("2 details") << 2 << 0 << true << "detail";
    }
    void doubleClickActions()
    {
        QFETCH(int, option);
        QFETCH(int, level);
        QFETCH(bool, canusing);
        QFETCH(QString, action);
        Globals().DblClickOption = option;
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        menu->ListBox1Click(level);
        menu->Level()->canusing = canusing;
        search(menu, "A-0007");
        doubleClickRow(menu, "A-0007");
        QCOMPARE(m_fx.toasts.isEmpty(), action != "collect");
        QCOMPARE(one("SELECT count(*) FROM dbusingdetail"), action == "collect" ? QString("1") : QString("0"));
        QCOMPARE(menu->SubdocView() != nullptr, action == "volume");
        QCOMPARE(menu->DetailView() != nullptr, action == "detail");
        QCOMPARE(formWidget<QWidget>(menu, "Panel0")->isVisibleTo(menu), action != "collect");
        if (action == "detail") {
            auto *view = qobject_cast<TfrShowDetail *>(menu->DetailView());
            QVERIFY(view);
            QCOMPARE(view->RowId(), rowIdOf(level == 0 ? vol() : doc(), "A-0007"));
            if (QByteArray(QTest::currentDataTag()) == "2 details")
                shot("detail");
            // 返回 frees the view.
            clickAt(formWidget<TPNGButton>(view, "btBack"), formWidget<TPNGButton>(view, "btBack")->rect().center());
            QTRY_VERIFY(!menu->DetailView());
            QVERIFY(!formWidget<QWidget>(menu, "Panel0")->isVisibleTo(menu));
        }
    }

    // 设置 offers the client-wide double-click action beside the grid; the choice takes effect
    // at the next double click.
    void doubleClickOptionFromTheFrame()
    {
        Globals().DblClickOption = 2;
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        search(menu, "A-0007");
        press(menu, "PNGButton1");
        QWidget *page = menu->OptionFrame();
        QVERIFY(page);
        QCOMPARE(page->metaObject()->className(), "folioman::client::TfrConfigMouse");
        QVERIFY(formWidget<QWidget>(menu, "Panel5")->isVisibleTo(menu));
        auto *options = formWidget<QListWidget>(page, "ListBox1");
        QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, options->visualItemRect(options->item(1)).center());
        QCOMPARE(Globals().DblClickOption, 1);
        QTRY_VERIFY(!menu->OptionFrame());
        QVERIFY(!formWidget<QWidget>(menu, "Panel5")->isVisibleTo(menu));
        doubleClickRow(menu, "A-0007");
        QVERIFY(menu->SubdocView());
    }

    // The documents of a volume, archived ones only, with where the user came from; collecting
    // there uses the view's texts; 返回 closes it.
    void inVolumeView()
    {
        const int volume = rowIdOf(vol(), "A-0009");
        exec(QString("INSERT INTO %1 (pid,ArchiveNo,MainTitle,archiving,EntityStatus) VALUES "
                     "(%2,'D-2','第二件',-1,1),(%2,'D-1','第一件',-1,0),(%2,'D-3','未归档',0,0)")
                 .arg(doc())
                 .arg(volume));
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        search(menu, "A-0009");
        QVERIFY(formWidget<TPNGButton>(menu, "btSub2")->isVisibleTo(menu));
        press(menu, "btSub2");
        TfrSearchSubdoc *sub = menu->SubdocView();
        QVERIFY(sub);
        QVERIFY(formWidget<QWidget>(menu, "Panel0")->isVisibleTo(menu));
        QCOMPARE(sub->ParentRowId(), qint64(volume));
        QCOMPARE(formWidget<QLabel>(sub, "Label0")->text(), QStringLiteral("卷内文件"));
        QCOMPARE(formWidget<TPNGButton>(sub, "btNav")->caption(), QStringLiteral("A-0009 2019年度合同第9号"));
        QCOMPARE(column(sub->CDS, "ArchiveNo"), (QStringList{"A-0009", "D-1", "D-2"}));
        QVERIFY(!formWidget<TPNGButton>(sub, "btSub2")->isVisibleTo(sub)); // documents have nothing below
        shot("volume");

        sub->CDS->locate("ArchiveNo", "D-1");
        sub->PNGButton3Click();
        sub->PNGButton3Click();
        sub->CDS->locate("ArchiveNo", "D-2");
        sub->PNGButton3Click();
        QCOMPARE(m_fx.toasts, (Toasts{{"已收入利用清", 2500}, {"该档案已收入利用清了！", 500}, {"该档案不可借状态,选择失败!", 2500}}));

        QPointer<TfrSearchSubdoc> alive(sub);
        press(sub, "btBack");
        QTRY_VERIFY(alive.isNull());
        QVERIFY(!formWidget<QWidget>(menu, "Panel0")->isVisibleTo(menu));
        exec("DELETE FROM " + doc() + " WHERE ArchiveNo LIKE 'D-%'");
    }

    // The store status is coloured in the result and, by its own scheme, in the in-volume view;
    // a selected row is painted in the selection colours instead.
    void statusColours_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("inResult");
        QTest::addColumn<QColor>("inVolume"); // invalid: the grid's own colour
        QTest::newRow("not in store") << -1 << QColor(255, 0, 0) << QColor();
        QTest::newRow("in store") << 0 << QColor(128, 128, 128) << QColor(0, 128, 0);
        QTest::newRow("lent") << 1 << QColor(0, 0, 255) << QColor(255, 0, 0);
        QTest::newRow("unknown") << 2 << QColor(255, 0, 0) << QColor();
    }
    void statusColours()
    {
        QFETCH(int, status);
        QFETCH(QColor, inResult);
        QFETCH(QColor, inVolume);
        for (const QString &t : m_cat.tables)
            exec(QString("UPDATE %1 SET EntityStatus=%2 WHERE ArchiveNo='A-0006'").arg(t).arg(status));
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        search(menu, "A-0006");
        auto colour = [](TSearchGridFrame *f) {
            auto *grid = formWidget<TDBGridEh>(f, "DBGrid1");
            const int col = grid->columnIndex(grid->ColumnByField("EntityStatus"));
            return col < 0 ? QColor(Qt::magenta) : grid->cellParams(0, col).text;
        };
        QCOMPARE(colour(menu), inResult);
        menu->btSubClick();
        QVERIFY(menu->SubdocView());
        QCOMPARE(colour(menu->SubdocView()), inVolume);
        auto *grid = formWidget<TDBGridEh>(menu, "DBGrid1");
        grid->selectRow(0);
        const TCellParams selected = grid->cellParams(0, 1);
        QCOMPARE(selected.background, QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(selected.text, QColor(Qt::black));
    }

    // A level table without dbtableinfo row is said once and ends the level list.
    void unregisteredLevelEndsTheList()
    {
        const RecordCategory lone = folioman::test::CreateRecordCategory(2, QStringLiteral("测试未注册层次"), 0);
        exec("UPDATE dbchildlist SET childtable='nosuchlevel' WHERE tablename=" + QuotedSql(lone.tables.first()));
        folioman::win::dialogs::clear();
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        TfrSearchMenu *menu = openClass(lone.tables.first());
        QVERIFY(menu);
        QCOMPARE(int(menu->Levels().size()), 2);
        QCOMPARE(menu->Levels().at(1)->tablename, QStringLiteral("nosuchlevel"));
        QVERIFY(menu->Levels().at(1)->content_desc.isEmpty());
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("nosuchlevel未在dbtableinfo中注册信息"));
    }

    // In a class of three levels the in-volume view offers the level below it in a view of its
    // own over it; closing that one leaves the first.
    void nestedInVolumeView()
    {
        const RecordCategory three = folioman::test::CreateRecordCategory(3, QStringLiteral("测试三级检索"), 6);
        exec("UPDATE dbtableinfo SET keywordfield='ArchiveNo' WHERE tablename=" + QuotedSql(three.tables.first()));
        TfrSearchMenu *menu = openClass(three.tables.first());
        QVERIFY(menu);
        QCOMPARE(int(menu->Levels().size()), 3);
        search(menu, "A-0002");
        menu->btSubClick();
        TfrSearchSubdoc *sub = menu->SubdocView();
        QVERIFY(sub);
        QCOMPARE(sub->Level()->tablename, three.tables.at(1));
        QVERIFY(sub->HasChildLevel());
        QCOMPARE(column(sub->CDS, "ArchiveNo"), QStringList{"A-0002"});
        QVERIFY(formWidget<TPNGButton>(sub, "btSub2")->isVisibleTo(sub));
        QCOMPARE(formWidget<TPNGButton>(sub, "btSub2")->caption(), sub->Level()->entity_unit);
        press(sub, "btSub2");
        QPointer<TfrSearchSubdoc> nested(sub->SubdocView());
        QVERIFY(nested);
        QCOMPARE(nested->Level()->tablename, three.tables.at(2));
        QVERIFY(!nested->HasChildLevel());
        QCOMPARE(column(nested->CDS, "ArchiveNo"), QStringList{"A-0002"});
        QVERIFY(formWidget<TPNGButton>(nested, "btNav")->caption().startsWith("A-0002"));
        press(nested, "btClose");
        QTRY_VERIFY(nested.isNull());
        QCOMPARE(menu->SubdocView(), sub);
        QVERIFY(!formWidget<QWidget>(sub, "Panel0")->isVisibleTo(sub));
    }

    // The result list goes to the report driver with the chosen template and the column captions.
    void printTheResult()
    {
        exec("DELETE FROM dbfrtemplate WHERE tablename=" + QuotedSql(vol()));
        exec("INSERT INTO dbfrtemplate (tablename,name,description,frfcontent,forder) SELECT " + QuotedSql(vol())
             + ",name,description,frfcontent,forder FROM dbfrtemplate WHERE tablename='utwsjh' AND name='文书档案目录'");
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        menu->PNGButton4Click();
        QCOMPARE(m_fx.toasts, (Toasts{{"还没有查询档案可打印", 500}}));
        search(menu, "2016年度");
        press(menu, "PNGButton4");
        QWidget *chooser = m_main->overlayFrame();
        QVERIFY(chooser);
        QVERIFY(QMetaObject::invokeMethod(chooser, "templateChosen", Q_ARG(int, 0)));
        QTRY_VERIFY(menu->PrintFrame());
        TfrPrintItem *frame = menu->PrintFrame();
        QCOMPARE(frame->TemplateName(), QStringLiteral("文书档案目录"));
        QVERIFY(formWidget<QWidget>(menu, "Panel0")->isVisibleTo(menu));
        const QStringList vars = frame->variables();
        QVERIFY2(vars.contains("ReportName='文书档案目录'"), qPrintable(vars.join('|')));
        for (const auto &[caption, field] : menu->CaptionMap())
            QVERIFY2(vars.contains(field + "='" + caption + "'"), qPrintable(field));
        QVERIFY(vars.contains("ArchiveNo='档号'"));
        shot("print");
        QPointer<TfrPrintItem> alive(frame);
        menu->killFrame();
        QVERIFY(alive.isNull());
        QVERIFY(!formWidget<QWidget>(menu, "Panel0")->isVisibleTo(menu));
    }

    // New search fields saved from a search frame's settings page reach the other frames of the
    // table, the formal and the pre-archive record lists among them.
    void newSearchFieldsReachEveryFrame()
    {
        TfrSearchMenu *menu = openClass();
        QVERIFY(menu);
        TfrDataEdit formal(vol(), nullptr);
        TfrPrepareEdit prepare(vol(), nullptr);
        press(menu, "btOption");
        auto *page = qobject_cast<TfrConfigGrid *>(menu->OptionFrame());
        QVERIFY(page);
        QVERIFY(formWidget<QWidget>(menu, "Panel5")->isVisibleTo(menu));
        // The veil beside the option panel lets 30 percent of the frame through, as its form says.
        QVERIFY(formWidget<TTrPanel>(menu, "TransPnl1")->isVisibleTo(menu));
        QCOMPARE(formWidget<TTrPanel>(menu, "TransPnl1")->alphaByte(), 30);
        QVERIFY(page->CDS->locate("gfield", "PieceNo"));
        page->CDS->edit();
        page->CDS->fieldByName("allowquery")->setAsInteger(1);
        page->CDS->post();
        const QString before = menu->Level()->keywordfield;
        page->PNGButton3Click();
        const QString saved = one("SELECT keywordfield FROM dbtableinfo WHERE tablename=" + QuotedSql(vol()));
        QVERIFY(saved.split(',').contains("PieceNo"));
        QVERIFY(saved != before);
        QCOMPARE(menu->Level()->keywordfield, saved);
        QCOMPARE(formal.CurrentLevel()->keywordfield, saved);
        QCOMPARE(prepare.CurrentLevel()->keywordfield, saved);
        QVERIFY(menu->SearchSql("9001").contains("PieceNo Like'%9001%'"));
        // The page closes itself through the frame.
        QTRY_VERIFY(!menu->OptionFrame());
        QVERIFY(!formWidget<QWidget>(menu, "Panel5")->isVisibleTo(menu));
        exec("UPDATE dbtableinfo SET keywordfield='MainTitle,ArchiveNo', keyworddescr='题名,档号' WHERE tablename="
             + QuotedSql(vol()));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestSearch)
#include "tst_search.moc"
