// The storeroom pages (档案入库, 档案出库) and the custody module's appraisal and purge
// (鉴定销毁, 销毁清除) in the real main window against the real vaultkeeper, on two-level
// categories made from the installed template: which categories the lists show, entering and
// taking out volumes with their places and what their documents do, appraising by retention
// period, marking and restoring, and purging with what goes and what stays.
#include "AttachStore.h"
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "FormWidgets.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "IceTabSet.h"
#include "LiBox.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "RecordCategory.h"
#include "SqlText.h"
#include "StoreFrames.h"
#include "UserRec.h"
#include "cDM.h"
#include "fmMain.h"
#include "frConfirm.h"
#include "frCustodian.h"
#include "frStore.h"
#include "frUsing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::data::DataPacket;
using folioman::test::RecordCategory;
using folioman::test::formWidget;

class TestStore : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fixture;
    std::unique_ptr<TfmMain> m_main;
    QList<QPair<QString, int>> &m_toasts = m_fixture.toasts;
    TUserRec m_admin;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError()));
    }
    QString one(const QString &sql)
    {
        DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.isEmpty() ? QStringLiteral("<none>") : p.rows.first().value(0).toString();
    }
    int number(const QString &sql) { return one(sql).toInt(); }
    // State and place of one record, as "state|place".
    QString stateOf(const QString &table, int rowId)
    {
        return one(QStringLiteral("SELECT concat(EntityStatus,'|',WarehouseID) FROM %1 WHERE row_id=%2").arg(table).arg(rowId));
    }
    // The two-level category of every case: volumes 1 to 6 (volume 4 lies in the pre-archive
    // library), document i under volume i for i = 1 to 4, every record out of the storeroom.
    // Each case starts from these rows again (the operator's category rights hold 32 categories,
    // so the cases share one).
    RecordCategory m_category;
    const RecordCategory &category() const { return m_category; }
    void restoreRecords()
    {
        for (const QString &t : m_category.tables)
            exec(QStringLiteral("DELETE FROM %1; INSERT INTO %1 SELECT * FROM %1_start").arg(t));
    }
    int addDocument(const QString &table, int pid, int state, const QString &place)
    {
        exec(QStringLiteral("INSERT INTO %1 (pid, MainTitle, archiving, EntityStatus, WarehouseID) VALUES (%2, '附加', -1, %3, %4)")
                 .arg(table)
                 .arg(pid)
                 .arg(state)
                 .arg(QuotedSql(place)));
        return number(QStringLiteral("SELECT max(row_id) FROM ") + table);
    }
    void setState(const QString &table, int rowId, int state, const QString &place)
    {
        exec(QStringLiteral("UPDATE %1 SET EntityStatus=%2, WarehouseID=%3 WHERE row_id=%4")
                 .arg(table)
                 .arg(state)
                 .arg(QuotedSql(place))
                 .arg(rowId));
    }
    static void press(QWidget *w) { clickAt(w, w->rect().center()); }

    // Opens a page of the storeroom (module 7) or custody (module 6) menu and answers it.
    TfrStoreList *openPage(int module, int kind)
    {
        m_main->SkinCommand(module, 0);
        auto *container = qobject_cast<TUseContainer *>(m_main->moduleFrame(module));
        if (!container)
            return nullptr;
        container->menu()->openKind(kind);
        return container->pageArea()->findChild<TfrStoreList *>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The work list of the category with this title on the page.
    template <class Work> Work *openCategory(TfrStoreList *list, const QString &title)
    {
        for (int i = 0; i < int(list->categories().size()); ++i)
            if (list->categories().at(i)->class_desc == title) {
                formWidget<TLiBox>(list, "ListBox1")->scrollToItem(formWidget<TLiBox>(list, "ListBox1")->item(i));
                const QRect r = formWidget<TLiBox>(list, "ListBox1")->visualItemRect(formWidget<TLiBox>(list, "ListBox1")->item(i));
                clickAt(formWidget<TLiBox>(list, "ListBox1")->viewport(), r.center());
                return qobject_cast<Work *>(list->WorkFrame());
            }
        return nullptr;
    }
    // The grid of a work or purge list, and the records it shows.
    static TDBGridEh *grid(QObject *list) { return formWidget<TDBGridEh>(list, "DBGrid1"); }
    static folioman::data::TClientDataSet *records(QObject *list) { return grid(list)->dataSet(); }
    // Item index of the storeroom state choice: 0 全部, 1 未入库, 2 已入库, 3 已借出.
    static QRadioButton *stateChoice(QWidget *work, int index)
    {
        static const QStringList items = {"全部", "未入库", "已入库", "已借出"};
        for (QRadioButton *b : formWidget<QGroupBox>(work, "RadioGroup1")->findChildren<QRadioButton *>())
            if (b->text() == items.value(index))
                return b;
        return nullptr;
    }
    static int column(TDBGridEh *grid, const QString &field)
    {
        for (int c = 0; c < int(grid->Columns().size()); ++c)
            if (grid->Columns().at(c)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    static int rowOf(folioman::data::TClientDataSet *cds, int rowId)
    {
        const auto *id = cds->findField(QStringLiteral("row_id"));
        for (int r = 0; r < cds->recordCount(); ++r)
            if (cds->valueAt(r, id->index()).toInt() == rowId)
                return r;
        return -1;
    }
    static QList<int> listedIds(folioman::data::TClientDataSet *cds)
    {
        QList<int> ids;
        const auto *id = cds->findField(QStringLiteral("row_id"));
        for (int r = 0; r < cds->recordCount(); ++r)
            ids << cds->valueAt(r, id->index()).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A click on the cell of field in the row of record rowId.
    static void clickCell(TDBGridEh *grid, int rowId, const QString &field)
    {
        const int r = rowOf(grid->dataSet(), rowId);
        const int c = column(grid, field);
        QVERIFY(r >= 0 && c >= 0);
        grid->scrollTo(grid->model()->index(r, c));
        const QRect cell = grid->visualRect(grid->model()->index(r, c));
        clickAt(grid->viewport(), cell.center());
    }
    // Types text into the cell of field in the row of record rowId, as a user does.
    // With confirm false the text stays in the open editor, as when the user clicks a button
    // straight after typing.
    static void typeCell(TDBGridEh *grid, int rowId, const QString &field, const QString &text, bool confirm = true)
    {
        const int r = rowOf(grid->dataSet(), rowId);
        const int c = column(grid, field);
        QVERIFY(r >= 0 && c >= 0);
        const QModelIndex index = grid->model()->index(r, c);
        grid->setFocus();
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY2(editor, "no cell editor");
        editor->selectAll();
        // Typed through the input method, as Chinese text is.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(editor, &typed);
        if (!confirm)
            return;
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the editor's text once the key has been handled.
        QTRY_COMPARE(grid->dataSet()->displayTextAt(r, grid->dataSet()->fieldByName(field)->index()), text);
    }
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        m_main->grab().save(dir + "/store-" + name + ".png");
    }
    QString folder(const QString &table, int rowId) const
    {
        return RecordFolder(table, rowId);
    }
    void makeFolder(const QString &table, int rowId)
    {
        QVERIFY(QDir().mkpath(folder(table, rowId)));
        QFile f(folder(table, rowId) + QStringLiteral("scan.pdf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }

private slots:
    void initTestCase()
    {
        m_fixture.start();
        QVERIFY(m_fixture.logOnToServer("tst-store"));
        m_admin = Globals().CurrentUser;
        RegisterUseModules();
        m_category = folioman::test::CreateRecordCategory(2, QStringLiteral("库房档案"), 4);
        for (const QString &t : m_category.tables)
            exec(QStringLiteral("CREATE TABLE %1_start AS SELECT * FROM %1").arg(t));
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        m_toasts.clear();
        Globals().CurrentUser = m_admin;
        Globals().CurrentUser.user_able = -1;
        Globals().CurrentUser.user_able2 = -1;
        exec("DELETE FROM dbusingdetail");
        exec("DELETE FROM dbusingregist");
        restoreRecords();
        QDir(Globals().AttachRoot).removeRecursively();
        m_main = folioman::test::ShowMainWindow(1100, 720);
        QVERIFY(m_main);
    }

    void cleanup() { m_main.reset(); }

    void categoryListsShowTheirLevelsAndTheOperatorsCategories_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("entry") << 7 << 1 << "folioman::client::TfrStoreIn";
        QTest::newRow("exit") << 7 << 2 << "folioman::client::TfrStoreOut";
        QTest::newRow("appraisal") << 6 << 1 << "folioman::client::TfrEvaluate";
        QTest::newRow("purge") << 6 << 2 << "folioman::client::TfrDelete";
    }
    void categoryListsShowTheirLevelsAndTheOperatorsCategories()
    {
        QFETCH(int, module);
        QFETCH(int, kind);
        QFETCH(QString, className);
        const RecordCategory &c = category();
        const qint64 ourBit = number(QStringLiteral("SELECT bitIndex FROM dbclasslist WHERE tablename=") + QuotedSql(c.tables.first()));
        const qint64 builtInBit = number("SELECT bitIndex FROM dbclasslist WHERE tablename='utwsjh'");
        Globals().CurrentUser.user_able2 = qint32(ourBit | builtInBit);
        TfrStoreList *list = openPage(module, kind);
        QVERIFY(list);
        QCOMPARE(QString(list->metaObject()->className()), className);
        QStringList shown;
        for (int i = 0; i < formWidget<TLiBox>(list, "ListBox1")->count(); ++i)
            shown << formWidget<TLiBox>(list, "ListBox1")->item(i)->text();
        // The volume level of each category the operator may see; not the document register
        // (doctype 1), not the categories outside the operator's rights, not the lower level.
        QCOMPARE(shown, (QStringList{"文书档案", c.title}));
        QCOMPARE(list->categories().back()->tablename, c.tables.first());
        QVERIFY(!list->WorkFrame());
    }

    void aSingleCategoryOpensStraightOnItsWorkList_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("entry") << 7 << 1 << "案卷入库";
        QTest::newRow("exit") << 7 << 2 << "案卷出库";
        QTest::newRow("appraisal") << 6 << 1 << "案卷";
        QTest::newRow("purge") << 6 << 2 << "";
    }
    void aSingleCategoryOpensStraightOnItsWorkList()
    {
        QFETCH(int, module);
        QFETCH(int, kind);
        QFETCH(QString, title);
        const RecordCategory &c = category();
        Globals().CurrentUser.user_able2 =
            qint32(number(QStringLiteral("SELECT bitIndex FROM dbclasslist WHERE tablename=") + QuotedSql(c.tables.first())));
        TfrStoreList *list = openPage(module, kind);
        QVERIFY(list);
        QCOMPARE(formWidget<TLiBox>(list, "ListBox1")->count(), 1);
        QWidget *work = list->WorkFrame();
        QVERIFY(work);
        QVERIFY(formWidget<QWidget>(list, "Panel0")->isVisible());
        TPNGButton *close = nullptr;
        if (auto *w = qobject_cast<TfrStoreWork *>(work)) {
            QCOMPARE(formWidget<QLabel>(w, "Label0")->text(), title);
            close = formWidget<TPNGButton>(w, "btClose");
        } else {
            auto *d = qobject_cast<TfrDeleteData *>(work);
            QVERIFY(d);
            close = formWidget<TPNGButton>(d, "btClose");
        }
        auto *container = qobject_cast<TUseContainer *>(m_main->moduleFrame(module));
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(container, "IceTabSet1")->Tabs().Count(), 1);
        QPointer<TfrStoreList> page(list);
        press(close);
        // Closing the only work list closes the whole page and its tab.
        QTRY_VERIFY(!page);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(container, "IceTabSet1")->Tabs().Count(), 0);
    }

    void closingAWorkListOfSeveralReturnsToTheList()
    {
        const RecordCategory &c = category();
        TfrStoreList *list = openPage(7, 1);
        shot("catalogue");
        auto *work = openCategory<TfrStoreInData>(list, c.title);
        QVERIFY(work);
        QCOMPARE(formWidget<QLabel>(work, "Label0")->text(), QString("案卷"));
        QPointer<TfrStoreInData> gone(work);
        press(formWidget<TPNGButton>(work, "btBack"));
        QTRY_VERIFY(!gone);
        QVERIFY(!list->WorkFrame());
        QVERIFY(!formWidget<QWidget>(list, "Panel0")->isVisible());
        auto *container = qobject_cast<TUseContainer *>(m_main->moduleFrame(7));
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(container, "IceTabSet1")->Tabs().Count(), 1);
    }

    void catalogueStaysOnItsPage_data()
    {
        QTest::addColumn<int>("pageHeight"); // 0: as the window gives it
        QTest::addColumn<bool>("scrolls");   // the catalogue is taller than the page leaves it
        QTest::newRow("tall") << 0 << false;
        QTest::newRow("short") << 250 << true;
    }
    void catalogueStaysOnItsPage()
    {
        QFETCH(int, pageHeight);
        QFETCH(bool, scrolls);
        TfrStoreList *list = openPage(7, 1);
        QVERIFY(list);
        if (pageHeight > 0)
            list->resize(list->width(), pageHeight);
        auto *box = formWidget<TLiBox>(list, "ListBox1");
        auto *frame = formWidget<QWidget>(list, "Box1");
        QCOMPARE(frame->height(), scrolls ? list->height() - 160 : box->count() * 36 + 8);
        QVERIFY(frame->height() > 0);
        QCOMPARE(frame->geometry(), QRect(60, 60, list->width() - 120, frame->height()));
        QCOMPARE(box->geometry(), frame->rect());
        // The hint keeps 40 pixels under the box, and nothing leaves the page.
        QCOMPARE(formWidget<QLabel>(list, "Label1")->y(), frame->geometry().bottom() + 40);
        QVERIFY2(folioman::test::widgetsOutside(list).isEmpty(), qPrintable(folioman::test::widgetsOutside(list).join('\n')));
        // Each category is a 32-pixel whole-row button, inset 12 pixels across and 2 down,
        // its caption right of the picture column.
        const QRect row = box->visualItemRect(box->item(0));
        QCOMPARE(row.height(), 32);
        QRect caption = row;
        box->AdjustItemRect(caption);
        QCOMPARE(caption, row.adjusted(12 + 32, 2, -12, -2));
    }

    void stateChoiceNarrowsTheSearch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("choice"); // -1: the list's default
        QTest::addColumn<QString>("words");
        QTest::addColumn<QList<int>>("listed");
        // Volumes 1 and 2 in the storeroom, 3 lent, 5 and 6 out; 4 is not in the formal archive.
        QTest::newRow("entry default: not in the storeroom") << 1 << -1 << "" << QList<int>{5, 6};
        QTest::newRow("exit default: in the storeroom") << 2 << -1 << "" << QList<int>{1, 2};
        QTest::newRow("all") << 1 << 0 << "" << QList<int>{1, 2, 3, 5, 6};
        QTest::newRow("lent") << 2 << 3 << "" << QList<int>{3};
        QTest::newRow("words and state") << 2 << 2 << "合同" << QList<int>{1};
        QTest::newRow("two words") << 1 << 0 << "2016 合同" << QList<int>{1};
        QTest::newRow("quoted word") << 1 << 0 << "\"O'Neil 档案\"" << QList<int>{6};
    }
    void stateChoiceNarrowsTheSearch()
    {
        QFETCH(int, kind);
        QFETCH(int, choice);
        QFETCH(QString, words);
        QFETCH(QList<int>, listed);
        const RecordCategory &c = category();
        const QString t = c.tables.first();
        setState(t, 1, 0, "A");
        setState(t, 2, 0, "B");
        setState(t, 3, 1, "C");
        TfrStoreList *list = openPage(7, kind);
        auto *work = openCategory<TfrStoreWork>(list, c.title);
        QVERIFY(work);
        QVERIFY(formWidget<QWidget>(work, "Panel3")->isVisible());
        QVERIFY(!grid(work)->isVisible());
        QCOMPARE(records(work)->active(), false); // nothing is loaded before the first search
        QCOMPARE(work->radioIndex(), kind == 1 ? 1 : 2);
        QVERIFY(stateChoice(work, kind == 1 ? 1 : 2)->isChecked());
        if (choice >= 0)
            stateChoice(work, choice)->click();
        formWidget<TButtonEdit>(work, "EditBox")->setText(words);
        QTest::keyClick(formWidget<TButtonEdit>(work, "EditBox"), Qt::Key_Return);
        QCOMPARE(listedIds(records(work)), listed);
        QVERIFY(grid(work)->isVisible());
        QVERIFY(formWidget<TPNGButton>(work, "PNGButton8")->isVisible());
        QVERIFY(formWidget<QCheckBox>(work, "CheckBox1")->isVisible());
        QVERIFY(!formWidget<QLabel>(work, "Panel2")->isVisible());
    }

    void aSearchWithoutRowsShowsTheNotice()
    {
        const RecordCategory &c = category();
        auto *work = openCategory<TfrStoreOutData>(openPage(7, 2), c.title);
        QVERIFY(work);
        formWidget<TButtonEdit>(work, "EditBox")->setText("没有这个词");
        work->EditBoxButtonClick();
        QVERIFY(formWidget<QLabel>(work, "Panel2")->isVisible());
        QVERIFY(!grid(work)->isVisible());
        QVERIFY(!formWidget<TPNGButton>(work, "PNGButton8")->isVisible());
        // Back to the conditions.
        press(formWidget<TPNGButton>(work, "PNGButton6"));
        QVERIFY(formWidget<QWidget>(work, "Panel3")->isVisible());
        QVERIFY(!formWidget<QLabel>(work, "Panel2")->isVisible());
        shot("exit-conditions");
    }

    void navigationTreeListsTheFormalArchiveOnly()
    {
        const RecordCategory &c = category();
        auto *work = openCategory<TfrStoreInData>(openPage(7, 1), c.title);
        QVERIFY(work);
        QVERIFY(formWidget<TPNGButton>(work, "btLayout")->isVisible());
        press(formWidget<TPNGButton>(work, "btLayout"));
        QVERIFY(formWidget<QWidget>(work, "PLeft")->isVisible());
        QVERIFY(!formWidget<QLabel>(work, "Label0")->isVisible());
        // Volume 4 (2019, in the pre-archive library) has no node.
        QStringList years;
        for (int i = 0; i < formWidget<QTreeWidget>(work, "TreeView1")->topLevelItemCount(); ++i)
            years << formWidget<QTreeWidget>(work, "TreeView1")->topLevelItem(i)->text(0);
        QCOMPARE(years, (QStringList{"2015", "2016", "2017", "2018"}));
        QTreeWidgetItem *year = formWidget<QTreeWidget>(work, "TreeView1")->topLevelItem(0);
        QCOMPARE(year->childCount(), 1);
        QCOMPARE(year->child(0)->text(0), QString("永久"));
        work->TreeView1Change(year->child(0));
        QCOMPARE(listedIds(records(work)), (QList<int>{5, 6}));
        QVERIFY(grid(work)->isVisible());
        press(formWidget<TPNGButton>(work, "btLayout"));
        QVERIFY(!formWidget<QWidget>(work, "PLeft")->isVisible());
    }

    void enteringVolumesCarriesStateAndPlaceToTheirDocumentsOnly()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        const int lent = addDocument(doc, 1, 1, "借前位置");
        const int ownPlace = addDocument(doc, 1, -1, "单独柜");
        // Volume 2 is not touched on the page; its document was stored by hand beforehand.
        setState(doc, 2, 0, "手工");
        auto *work = openCategory<TfrStoreInData>(openPage(7, 1), c.title);
        QVERIFY(work);
        work->EditBoxButtonClick();
        QCOMPARE(listedIds(records(work)), (QList<int>{1, 2, 3, 5, 6}));
        // The state and place columns lead the grid; only the place can be typed into.
        QCOMPARE(column(grid(work), "EntityStatus"), 0);
        QCOMPARE(column(grid(work), "WarehouseID"), 1);
        QVERIFY(!grid(work)->cellEditable(0));
        QVERIFY(grid(work)->cellEditable(1));
        QVERIFY(!grid(work)->cellEditable(column(grid(work), "MainTitle")));

        clickCell(grid(work), 1, "EntityStatus");
        typeCell(grid(work), 1, "WarehouseID", "A-01-01");
        clickCell(grid(work), 3, "EntityStatus");
        clickCell(grid(work), 5, "EntityStatus");
        clickCell(grid(work), 5, "EntityStatus"); // ticked and unticked again
        shot("entry");
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(m_toasts.value(0), qMakePair(QString("2条记录状态更改\r\r你选择的记录已标记为实体入库！"), 600));
        QCOMPARE(records(work)->changeCount(), 0);

        QCOMPARE(stateOf(vol, 1), QString("0|A-01-01"));
        QCOMPARE(stateOf(vol, 3), QString("0|"));
        QCOMPARE(stateOf(vol, 5), QString("-1|"));
        QCOMPARE(stateOf(doc, 1), QString("0|A-01-01"));
        QCOMPARE(stateOf(doc, 3), QString("0|"));
        QCOMPARE(stateOf(doc, lent), QString("1|借前位置"));    // a lent document stays lent
        QCOMPARE(stateOf(doc, ownPlace), QString("0|单独柜"));  // and a place of its own stays
        QCOMPARE(stateOf(doc, 2), QString("0|手工"));           // a volume not saved changes nothing
        QCOMPARE(stateOf(vol, 2), QString("-1|"));
    }

    void movingAStoredVolumeMovesTheDocumentsThatFollowedIt()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        setState(vol, 1, 0, "旧柜");
        setState(doc, 1, 0, "旧柜");
        const int ownPlace = addDocument(doc, 1, 0, "单独柜");
        auto *work = openCategory<TfrStoreInData>(openPage(7, 1), c.title);
        QVERIFY(work);
        stateChoice(work, 2)->click();
        work->EditBoxButtonClick();
        QCOMPARE(listedIds(records(work)), QList<int>{1});
        typeCell(grid(work), 1, "WarehouseID", "新柜", false);
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(m_toasts.value(0).first, QString("1条记录状态更改\r\r你选择的记录已标记为实体入库！"));
        QCOMPARE(stateOf(vol, 1), QString("0|新柜"));
        QCOMPARE(stateOf(doc, 1), QString("0|新柜"));
        QCOMPARE(stateOf(doc, ownPlace), QString("0|单独柜"));
    }

    void takingVolumesOutClearsTheirPlacesAndKeepsTheOthers()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        setState(vol, 1, 0, "P1");
        setState(vol, 2, 0, "P2");
        setState(doc, 1, 0, "P1");
        setState(doc, 2, 0, "P2");
        const int lent = addDocument(doc, 1, 1, "P1");
        const int ownPlace = addDocument(doc, 1, 0, "单独柜");
        auto *work = openCategory<TfrStoreOutData>(openPage(7, 2), c.title);
        QVERIFY(work);
        work->EditBoxButtonClick();
        QCOMPARE(listedIds(records(work)), (QList<int>{1, 2}));
        clickCell(grid(work), 1, "EntityStatus");
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(m_toasts.value(0), qMakePair(QString("1条记录状态更改\r\r你选择的记录已标记为实体出库！"), 600));
        QCOMPARE(stateOf(vol, 1), QString("-1|"));
        QCOMPARE(stateOf(doc, 1), QString("-1|"));
        QCOMPARE(stateOf(doc, lent), QString("1|P1"));
        // Out with its volume, but it keeps the place it was given on its own.
        QCOMPARE(stateOf(doc, ownPlace), QString("-1|单独柜"));
        QCOMPARE(stateOf(vol, 2), QString("0|P2"));
        QCOMPARE(stateOf(doc, 2), QString("0|P2"));
    }

    void takingOutARecordOfASingleLevelClearsItsPlace()
    {
        exec("DELETE FROM utwsjh");
        exec("INSERT INTO utwsjh (row_id, ArchiveNo, MainTitle, EntityStatus, WarehouseID) VALUES "
             "(1, 'W-1', '一级', 0, '一柜'), (2, 'W-2', '二级', 0, '二柜')");
        auto *work = openCategory<TfrStoreOutData>(openPage(7, 2), "文书档案");
        QVERIFY(work);
        work->EditBoxButtonClick();
        clickCell(grid(work), 1, "EntityStatus");
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(m_toasts.value(0).first, QString("1条记录状态更改\r\r你选择的记录已标记为实体出库！"));
        QCOMPARE(stateOf("utwsjh", 1), QString("-1|"));
        QCOMPARE(stateOf("utwsjh", 2), QString("0|二柜"));
        // The list shows the cleared place and has nothing left to send.
        const auto *place = records(work)->findField("WarehouseID");
        QCOMPARE(records(work)->valueAt(rowOf(records(work), 1), place->index()).toString(), QString());
        QCOMPARE(records(work)->changeCount(), 0);
    }

    void lentVolumesStayWhateverIsClickedOrSelected_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("ticked");
        QTest::newRow("entry") << 1 << 0;
        QTest::newRow("exit") << 2 << -1;
    }
    void lentVolumesStayWhateverIsClickedOrSelected()
    {
        QFETCH(int, kind);
        QFETCH(int, ticked);
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0);
        setState(vol, 3, 1, "借出前");
        setState(vol, 2, 0, "B");
        auto *work = openCategory<TfrStoreWork>(openPage(7, kind), c.title);
        QVERIFY(work);
        stateChoice(work, 0)->click();
        work->EditBoxButtonClick();
        clickCell(grid(work), 3, "EntityStatus");
        QCOMPARE(records(work)->changeCount(), 0);
        formWidget<QCheckBox>(work, "CheckBox1")->click();
        const auto *state = records(work)->findField("EntityStatus");
        for (int id : {1, 2, 5, 6})
            QCOMPARE(records(work)->valueAt(rowOf(records(work), id), state->index()).toInt(), ticked);
        QCOMPARE(records(work)->valueAt(rowOf(records(work), 3), state->index()).toInt(), 1);
        formWidget<QCheckBox>(work, "CheckBox1")->click();
        for (int id : {1, 2, 5, 6})
            QCOMPARE(records(work)->valueAt(rowOf(records(work), id), state->index()).toInt(), ticked == 0 ? -1 : 0);
        formWidget<QCheckBox>(work, "CheckBox1")->click();
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(number(QStringLiteral("SELECT EntityStatus FROM %1 WHERE row_id=3").arg(vol)), 1);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE archiving=-1 AND EntityStatus=%2").arg(vol).arg(ticked)), 4);
        QCOMPARE(one(QStringLiteral("SELECT WarehouseID FROM %1 WHERE row_id=3").arg(vol)), QString("借出前"));
    }

    void appraisalListsByRetentionPeriod_data()
    {
        QTest::addColumn<QString>("retention");
        QTest::addColumn<QList<int>>("listed");
        // Retention by record: 1 长期, 2 短期, 3 永久, 5 and 6 永久; 4 is in the pre-archive library.
        QTest::newRow("every period") << "" << QList<int>{1, 2, 3, 5, 6};
        QTest::newRow("永久") << "永久" << QList<int>{3, 5, 6};
        QTest::newRow("长期") << "长期" << QList<int>{1};
        QTest::newRow("短期") << "短期" << QList<int>{2};
        QTest::newRow("none of that period") << "30年" << QList<int>{};
    }
    void appraisalListsByRetentionPeriod()
    {
        QFETCH(QString, retention);
        QFETCH(QList<int>, listed);
        const RecordCategory &c = category();
        auto *work = openCategory<TfrEvaluateData>(openPage(6, 1), c.title);
        QVERIFY(work);
        QCOMPARE(formWidget<QComboBox>(work, "ComboBox1")->count(), 5);
        QCOMPARE(formWidget<QComboBox>(work, "ComboBox1")->currentIndex(), -1);
        if (!retention.isEmpty())
            formWidget<QComboBox>(work, "ComboBox1")->setCurrentIndex(formWidget<QComboBox>(work, "ComboBox1")->findText(retention));
        work->EditBoxButtonClick();
        QCOMPARE(listedIds(records(work)), listed);
        QCOMPARE(formWidget<QLabel>(work, "Panel2")->isVisible(), listed.isEmpty());
        QCOMPARE(column(grid(work), "isdelete"), 0);
        QCOMPARE(grid(work)->Columns().front()->Title(), QString("销毁"));
    }

    void markingAndRestoringVolumes()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        exec(QStringLiteral("UPDATE %1 SET isdelete=-1 WHERE row_id=6").arg(vol));
        auto *work = openCategory<TfrEvaluateData>(openPage(6, 1), c.title);
        QVERIFY(work);
        work->EditBoxButtonClick();
        clickCell(grid(work), 1, "isdelete");
        clickCell(grid(work), 2, "isdelete");
        clickCell(grid(work), 6, "isdelete"); // kept from appraisal: no change
        QCOMPARE(records(work)->changeCount(), 2);
        shot("appraisal");
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(m_toasts.value(0), qMakePair(QString("2条记录状态更改\r\r你选择的记录已标记为销毁 ！"), 800));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id ORDER BY row_id) FROM %1 WHERE isdelete=1").arg(vol)), QString("1,2"));
        // The documents of a marked volume are not marked.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE isdelete<>0").arg(doc)), 0);

        // Restoring: the mark is taken back the same way.
        work->EditBoxButtonClick();
        clickCell(grid(work), 2, "isdelete");
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id ORDER BY row_id) FROM %1 WHERE isdelete=1").arg(vol)), QString("1"));
        QCOMPARE(number(QStringLiteral("SELECT isdelete FROM %1 WHERE row_id=6").arg(vol)), -1);
    }

    void selectAllMarksOrUnmarksEveryListedVolume()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0);
        exec(QStringLiteral("UPDATE %1 SET isdelete=-1 WHERE row_id=6").arg(vol));
        auto *work = openCategory<TfrEvaluateData>(openPage(6, 1), c.title);
        QVERIFY(work);
        formWidget<QComboBox>(work, "ComboBox1")->setCurrentIndex(formWidget<QComboBox>(work, "ComboBox1")->findText("永久"));
        work->EditBoxButtonClick();
        formWidget<QCheckBox>(work, "CheckBox1")->click();
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id ORDER BY row_id) FROM %1 WHERE isdelete=1").arg(vol)), QString("3,5"));
        work->EditBoxButtonClick();
        formWidget<QCheckBox>(work, "CheckBox1")->click(); // ticked
        formWidget<QCheckBox>(work, "CheckBox1")->click(); // unticked: every mark taken back
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE isdelete=1").arg(vol)), 0);
        QCOMPARE(number(QStringLiteral("SELECT isdelete FROM %1 WHERE row_id=6").arg(vol)), -1);
    }

    void purgeWithNothingMarkedOffersNothing()
    {
        const RecordCategory &c = category();
        auto *list = openPage(6, 2);
        auto *purge = openCategory<TfrDeleteData>(list, c.title);
        QVERIFY(purge);
        QVERIFY(formWidget<QLabel>(purge, "Panel2")->isVisible());
        QVERIFY(!formWidget<TPNGButton>(purge, "PNGButton8")->isVisible());
        QVERIFY(!grid(purge)->isVisible());
        // The notice leads back to the categories.
        QPointer<TfrDeleteData> gone(purge);
        press(formWidget<QLabel>(purge, "Panel2"));
        QTRY_VERIFY(!gone);
        QVERIFY(!list->WorkFrame());
    }

    void purgeAsksThenTakesTheVolumesWithEverythingUnderThem()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        const int second = addDocument(doc, 1, -1, "");
        exec(QStringLiteral("UPDATE %1 SET isdelete=1 WHERE row_id IN (1,2)").arg(vol));
        // Volume 1's document was lent once and returned; volume 5 keeps a use row of its own.
        exec("INSERT INTO dbusingregist (row_id, LendUser, UsingType, oper, status) VALUES (900, '甲', 1, 'admin', 1), "
             "(901, '乙', 1, 'admin', 1)");
        exec(QStringLiteral("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES "
                            "(%1, 1, 'admin', 900, 0), (%2, 1, 'admin', 900, 0), (%2, 5, 'admin', 901, 0)")
                 .arg(QuotedSql(doc), QuotedSql(vol)));
        makeFolder(vol, 1);
        makeFolder(doc, 1);
        makeFolder(doc, second);
        makeFolder(vol, 5);

        auto *purge = openCategory<TfrDeleteData>(openPage(6, 2), c.title);
        QVERIFY(purge);
        QCOMPARE(listedIds(records(purge)), (QList<int>{1, 2}));
        QVERIFY(formWidget<TPNGButton>(purge, "PNGButton8")->isVisible());
        shot("purge");

        // Refused first: nothing goes.
        press(formWidget<TPNGButton>(purge, "PNGButton8"));
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        QVERIFY2(formWidget<QLabel>(confirm, "Label1")->text().startsWith("要彻底销毁2条档案吗"), qPrintable(formWidget<QLabel>(confirm, "Label1")->text()));
        press(formWidget<TPNGButton>(confirm, "PNGButton1"));
        QTRY_VERIFY(!m_main->overlayShown());
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE row_id IN (1,2)").arg(vol)), 2);

        press(formWidget<TPNGButton>(purge, "PNGButton8"));
        confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        press(formWidget<TPNGButton>(confirm, "PNGButton2"));
        QTRY_COMPARE(m_toasts.value(0), qMakePair(QString("2条销毁记录已清除 ！"), 800));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE row_id IN (1,2)").arg(vol)), 0);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE pid IN (1,2)").arg(doc)), 0);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1").arg(doc)), 2); // documents 3 and 4
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM dbusingdetail WHERE regrowid=900")), 0);
        QCOMPARE(number("SELECT count(*) FROM dbusingregist WHERE row_id=900"), 0); // left without rows
        QCOMPARE(number("SELECT count(*) FROM dbusingregist WHERE row_id=901"), 1);
        QCOMPARE(number("SELECT count(*) FROM dbusingdetail WHERE regrowid=901"), 1);
        QVERIFY(!QDir(folder(vol, 1)).exists());
        QVERIFY(!QDir(folder(doc, 1)).exists());
        QVERIFY(!QDir(folder(doc, second)).exists());
        QVERIFY(QDir(folder(vol, 5)).exists());
        QVERIFY(QDir(Globals().AttachRoot + vol).exists());
        // The list is read again: empty.
        QVERIFY(records(purge)->isEmpty());
        QVERIFY(formWidget<QLabel>(purge, "Panel2")->isVisible());
        QVERIFY(!formWidget<TPNGButton>(purge, "PNGButton8")->isVisible());
    }

    void purgeReachesEveryLevelBelowTheVolume()
    {
        const RecordCategory three = folioman::test::CreateRecordCategory(3, QStringLiteral("三级档案"), 2);
        const QString vol = three.tables.at(0), mid = three.tables.at(1), low = three.tables.at(2);
        exec(QStringLiteral("UPDATE %1 SET isdelete=1 WHERE row_id=1").arg(vol));
        exec(QStringLiteral("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%1, 1, 'admin', 0, 0)")
                 .arg(QuotedSql(low)));
        makeFolder(low, 1);
        makeFolder(low, 2);
        auto *purge = openCategory<TfrDeleteData>(openPage(6, 2), three.title);
        QVERIFY(purge);
        press(formWidget<TPNGButton>(purge, "PNGButton8"));
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        press(formWidget<TPNGButton>(confirm, "PNGButton2"));
        QTRY_COMPARE(m_toasts.value(0), qMakePair(QString("1条销毁记录已清除 ！"), 800));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id ORDER BY row_id) FROM %1").arg(vol)), QString("2,3,4"));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id) FROM %1").arg(mid)), QString("2"));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id) FROM %1").arg(low)), QString("2"));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM dbusingdetail WHERE tablename=%1").arg(QuotedSql(low))), 0);
        QVERIFY(!QDir(folder(low, 1)).exists());
        QVERIFY(QDir(folder(low, 2)).exists());
    }

    void aVolumeCollectedWhileThePurgeAsksStays()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0);
        exec(QStringLiteral("UPDATE %1 SET isdelete=1 WHERE row_id IN (1,2)").arg(vol));
        auto *purge = openCategory<TfrDeleteData>(openPage(6, 2), c.title);
        QVERIFY(purge);
        press(formWidget<TPNGButton>(purge, "PNGButton8"));
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        exec(QStringLiteral("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%1, 2, 'other', -1, 0)")
                 .arg(QuotedSql(vol)));
        // Marked meanwhile by someone else: not part of the question, so it stays too.
        exec(QStringLiteral("UPDATE %1 SET isdelete=1 WHERE row_id=3").arg(vol));
        press(formWidget<TPNGButton>(confirm, "PNGButton2"));
        QTRY_COMPARE(m_toasts.value(0), qMakePair(QString("1条销毁记录已清除 ！"), 800));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id ORDER BY row_id) FROM %1 WHERE isdelete=1").arg(vol)), QString("2,3"));
        QCOMPARE(listedIds(records(purge)), (QList<int>{2, 3}));
    }

    void aSaveTheServerRefusesKeepsItsChangesAndRunsNoFollowUp()
    {
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        auto *work = openCategory<TfrStoreInData>(openPage(7, 1), c.title);
        QVERIFY(work);
        work->EditBoxButtonClick();
        clickCell(grid(work), 1, "EntityStatus");
        // Longer than the column holds: the server refuses the row.
        typeCell(grid(work), 1, "WarehouseID", QString(101, QLatin1Char('x')));
        press(formWidget<TPNGButton>(work, "PNGButton8"));
        for (const auto &t : m_toasts)
            QVERIFY2(!t.first.contains("实体入库"), qPrintable(t.first));
        QVERIFY(records(work)->changeCount() > 0);
        QCOMPARE(stateOf(vol, 1), QString("-1|"));
        QCOMPARE(stateOf(doc, 1), QString("-1|"));
    }

    void aSearchListsAtMost2000Volumes()
    {
        const RecordCategory &c = category();
        exec(QStringLiteral("INSERT INTO %1 (MainTitle, archiving) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i+1 FROM n WHERE i<50) SELECT concat('批量',a.i,'-',b.i), -1 FROM n a, n b")
                 .arg(c.tables.first()));
        auto *work = openCategory<TfrStoreInData>(openPage(7, 1), c.title);
        QVERIFY(work);
        formWidget<TButtonEdit>(work, "EditBox")->setText("批量");
        work->EditBoxButtonClick();
        QCOMPARE(records(work)->recordCount(), 2000);
    }

    void purgeHoldsBackVolumesStillInUse_data()
    {
        QTest::addColumn<QString>("level");   // where the hold sits: the volume or its document
        QTest::addColumn<QString>("setup");   // %1 the table, %2 its quoted name
        QTest::newRow("lent volume") << "vol" << "UPDATE %1 SET EntityStatus=1 WHERE row_id=1";
        QTest::newRow("lent document") << "doc" << "UPDATE %1 SET EntityStatus=1 WHERE row_id=1";
        QTest::newRow("in a collection basket")
            << "vol" << "INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%2, 1, 'admin', -1, 0)";
        QTest::newRow("document in a return basket")
            << "doc" << "INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%2, 1, 'admin', -1, 1)";
        QTest::newRow("in a registration being prepared")
            << "vol"
            << "INSERT INTO dbusingregist (row_id, LendUser, UsingType, oper, status) VALUES (910, '丙', 1, 'admin', -1);"
               "INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%2, 1, 'admin', 910, 1)";
        QTest::newRow("lent and not returned")
            << "doc"
            << "INSERT INTO dbusingregist (row_id, LendUser, UsingType, oper, status) VALUES (911, '丁', 1, 'admin', 1);"
               "INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%2, 1, 'admin', 911, 1)";
    }
    void purgeHoldsBackVolumesStillInUse()
    {
        QFETCH(QString, level);
        QFETCH(QString, setup);
        const RecordCategory &c = category();
        const QString vol = c.tables.at(0), doc = c.tables.at(1);
        const QString held = level == "vol" ? vol : doc;
        exec(QStringLiteral("UPDATE %1 SET isdelete=1 WHERE row_id IN (1,2)").arg(vol));
        exec(QString(setup).replace("%1", held).replace("%2", QuotedSql(held)));
        const int useRows = number("SELECT count(*) FROM dbusingdetail");
        makeFolder(vol, 1);

        auto *purge = openCategory<TfrDeleteData>(openPage(6, 2), c.title);
        QVERIFY(purge);
        press(formWidget<TPNGButton>(purge, "PNGButton8"));
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        QVERIFY2(formWidget<QLabel>(confirm, "Label1")->text().contains("要彻底销毁1条档案吗"), qPrintable(formWidget<QLabel>(confirm, "Label1")->text()));
        QVERIFY2(formWidget<QLabel>(confirm, "Label1")->text().contains("1条案卷借出中或在利用登记中,不能销毁。"), qPrintable(formWidget<QLabel>(confirm, "Label1")->text()));
        press(formWidget<TPNGButton>(confirm, "PNGButton2"));
        QTRY_COMPARE(m_toasts.value(0), qMakePair(QString("1条销毁记录已清除 ！"), 800));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(row_id) FROM %1 WHERE isdelete=1").arg(vol)), QString("1"));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE pid=1").arg(doc)), 1);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE pid=2").arg(doc)), 0);
        QCOMPARE(number("SELECT count(*) FROM dbusingdetail"), useRows);
        QVERIFY(QDir(folder(vol, 1)).exists());
        QCOMPARE(listedIds(records(purge)), QList<int>{1});

        // With only held volumes left there is nothing to ask: the operator is told why.
        m_toasts.clear();
        press(formWidget<TPNGButton>(purge, "PNGButton8"));
        QVERIFY(!m_main->overlayShown());
        QCOMPARE(m_toasts.value(0), qMakePair(QString("1条案卷借出中或在利用登记中,不能销毁。"), 2500));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM %1 WHERE row_id=1").arg(vol)), 1);
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
