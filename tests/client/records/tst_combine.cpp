// Combining documents into new volumes and importing worksheets, in the volume lists opened from
// the real main window's library modules against the real vaultkeeper.
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBEdit.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "FormWidgets.h"
#include "GridColumn.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "RecordModules.h"
#include "frModule.h"
#include "SheetFiles.h"
#include "SheetImport.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "Workbook.h"
#include "cDM.h"
#include "fmMain.h"
#include "frDataCombine.h"
#include "frDataEdit.h"
#include "FormWidgets.h"
#include "GSeparator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace folioman::client;
using folioman::kit::QuotedSql;
using folioman::test::TestSheet;
using folioman::test::formWidget;

class TestCombine : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    folioman::kit::TUserRec m_admin;
    folioman::test::RecordCategory m_cat;
    std::unique_ptr<TfmMain> m_main;
    QTemporaryDir m_dir;

    QString volumes() const { return m_cat.tables.at(0); }
    QString documents() const { return m_cat.tables.at(1); }

    static void exec(const QString &sql) { folioman::test::RunSql(sql); }
    static int number(const QString &sql) { return folioman::test::FirstValue(sql).toInt(); }
    static QString text(const QString &sql) { return folioman::test::FirstValue(sql).toString(); }
    // "pid/combine" of the document titled title.
    QString placeOf(const QString &title)
    {
        return text("SELECT CONCAT(pid,'/',combine) FROM " + documents() + " WHERE MainTitle=" + QuotedSql(title));
    }
    int insertVolume(const QString &title, int archiving = -1)
    {
        exec("INSERT INTO " + volumes() + " (MainTitle, archiving) VALUES (" + QuotedSql(title) + "," + QString::number(archiving) + ")");
        return number("SELECT MAX(row_id) FROM " + volumes());
    }
    void insertDocument(const QString &title, int pid, int combine, int archiving = -1, int permits = 0)
    {
        exec(QStringLiteral("INSERT INTO %1 (MainTitle, pid, combine, archiving, permits) VALUES (%2,%3,%4,%5,%6)")
                 .arg(documents(), QuotedSql(title))
                 .arg(pid)
                 .arg(combine)
                 .arg(archiving)
                 .arg(permits));
    }

    // The category's list in the library module of the main window (3 formal, 2 pre-archive).
    TfrRecordList *openList(int module)
    {
        m_main->SkinCommand(module, 0);
        auto *box = qobject_cast<TfrModule *>(m_main->moduleFrame(module));
        if (!box)
            return nullptr;
        TfrCatelog *catalog = box->Catelog();
        for (int i = 0; i < catalog->count(); ++i)
            if (catalog->Desc(i).class_desc == m_cat.title) {
                catalog->OpenCategory(i);
                return qobject_cast<TfrRecordList *>(catalog->OpenedList(i));
            }
        return nullptr;
    }
    // A second, separate list on the same category: another operator's client.
    std::unique_ptr<TfrRecordList> otherList(int library)
    {
        std::unique_ptr<TfrRecordList> l;
        if (library == 1)
            l = std::make_unique<TfrDataEdit>(volumes(), nullptr);
        else
            l = std::make_unique<TfrPrepareEdit>(volumes(), nullptr);
        l->resize(1100, 700);
        l->show();
        return l;
    }
    // The grid row showing the document titled title in the list.
    int rowOf(TfrRecordList &list, const QString &title)
    {
        const auto *f = list.CDS->findField(QStringLiteral("MainTitle"));
        for (int r = 0; r < list.CDS->recordCount(); ++r)
            if (list.CDS->valueAt(r, f->index()).toString() == title)
                return r;
        return -1;
    }
    QPoint tickCell(TfrRecordList &list, const QString &title)
    {
        const int row = rowOf(list, title);
        auto *grid = formWidget<TDBGridEh>(&list, "DBGrid1");
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }
    void clickTick(TfrRecordList &list, const QString &title)
    {
        QVERIFY2(rowOf(list, title) >= 0, qPrintable(title));
        clickAt(formWidget<TDBGridEh>(&list, "DBGrid1")->viewport(), tickCell(list, title));
    }
    // Fills in the new-volume form that 填写案卷 opened and presses 立即组卷; the form closes
    // whatever the outcome, except when nothing is ticked (then it stays and is closed here).
    void makeVolume(TfrRecordList &list, const QString &title, bool closes = true)
    {
        list.PNGButton8Click();
        TfrDataCombine *form = list.CombineForm();
        QVERIFY(form);
        QVERIFY(form->isVisibleTo(&list));
        folioman::kit::TDBEdit *edit = nullptr;
        for (auto *e : form->findChildren<folioman::kit::TDBEdit *>())
            if (e->DataField().compare(QStringLiteral("MainTitle"), Qt::CaseInsensitive) == 0)
                edit = e;
        QVERIFY(edit);
        // the gradient background fills the form behind the editors, with its red border on
        // the left, top and bottom edges; 立即组卷 stands 20 pixels below the last editor
        auto *back = formWidget<folioman::kit::TGSeparator>(form, "GSeparator1");
        QCOMPARE(back->geometry(), form->rect());
        QCOMPARE(back->orientation(), Qt::Vertical);
        QCOMPARE(back->borderColor(), folioman::kit::clRed);
        QCOMPARE(back->bevelEdges(), folioman::kit::beLeft | folioman::kit::beTop | folioman::kit::beBottom);
        auto *submit = formWidget<folioman::kit::TPNGButton>(form, "btSubmit");
        auto *close = formWidget<folioman::kit::TPNGButton>(form, "btClose");
        int bottom = 0;
        for (auto *e : form->findChildren<folioman::kit::TDBEdit *>())
            bottom = std::max(bottom, e->geometry().bottom() + 1);
        QCOMPARE(submit->y(), bottom + 20);
        QCOMPARE(close->geometry().topRight(), QPoint(form->width() - 2, -2));
        edit->setFocus();
        QTest::keyClicks(edit, title);
        submit->setFocus();
        QPointer<TfrDataCombine> alive(form);
        clickAt(submit, submit->rect().center());
        if (!closes) {
            QTest::qWait(50);
            QVERIFY(!alive.isNull());
            clickAt(close, close->rect().center());
        }
        QTRY_VERIFY(alive.isNull());
    }
    QString captionOf(TfrRecordList &list, const QString &field)
    {
        for (const auto &[caption, f] : list.CaptionMap())
            if (f == field)
                return caption;
        return {};
    }

private slots:
    void initTestCase()
    {
        m_fx.start();
        QVERIFY(m_fx.logOnToServer(QStringLiteral("tst-combine")));
        m_admin = Globals().CurrentUser;
        m_cat = folioman::test::CreateRecordCategory(2, QStringLiteral("组卷测试档案"), 0);
        RegisterRecordModules();
        m_main = folioman::test::ShowMainWindow(1280, 860);
        QVERIFY(m_main);
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_fx.stop();
    }

    void init()
    {
        Globals().CurrentUser = m_admin;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
        exec("DELETE FROM " + documents());
        exec("DELETE FROM " + volumes());
    }

    // Two operators tick documents at the same time: each new volume takes the ticks of its own
    // operator, and documents that other volumes hold stay where they are, whatever their flag.
    void combineKeepsOtherTicksAndVolumes()
    {
        const int old = insertVolume(QStringLiteral("旧卷"));
        for (const char *t : {"甲", "乙", "丙", "丁", "戊"})
            insertDocument(QString::fromUtf8(t), 0, 0);
        // Entered inside the old volume by an earlier version, which flagged them 1.
        insertDocument(QStringLiteral("旧卷文件一"), old, 1);
        insertDocument(QStringLiteral("旧卷文件二"), old, 1);
        insertDocument(QStringLiteral("已组卷文件"), old, -1);

        TfrRecordList *a = openList(3);
        QVERIFY(a);
        a->ListBox1Click(1);
        QVERIFY(formWidget<folioman::kit::TPNGButton>(a, "btCombine")->isVisibleTo(a));
        auto *btCombine = formWidget<folioman::kit::TPNGButton>(a, "btCombine");
        clickAt(btCombine, btCombine->rect().center());
        QVERIFY(a->CombineLayerShown());
        QCOMPARE(formWidget<TDBGridEh>(a, "DBGrid1")->Columns().front()->FieldName(), QStringLiteral("combine"));
        QCOMPARE(formWidget<TDBGridEh>(a, "DBGrid1")->Columns().front()->Title(), QStringLiteral("选择"));
        QCOMPARE(formWidget<QLabel>(a, "Label1")->text(), QStringLiteral("在这里你可直接修改“档号”"));
        QCOMPARE(a->CDS->recordCount(), 7);             // the combined one is not listed
        QCOMPARE(rowOf(*a, QStringLiteral("已组卷文件")), -1);
        // The layer's close button at its top right corner covers none of its other widgets.
        auto *layer = formWidget<QWidget>(a, "Box4");
        auto *close = formWidget<folioman::kit::TPNGButton>(a, "btCloselayer1");
        for (QWidget *w : layer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != close && w->isVisible())
                QVERIFY2(!w->geometry().intersects(close->geometry()),
                         qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()));

        // The other operator ticks 戊 and its client has stored the tick: it is about to make
        // its own volume.
        auto b = otherList(1);
        b->ListBox1Click(1);
        b->btCombineClick();
        QVERIFY(QTest::qWaitForWindowExposed(b.get()));
        clickTick(*b, QStringLiteral("戊"));
        QCOMPARE(cDM->ApplyDelta(documents(), b->CDS->delta(), QStringLiteral("row_id")), 0);
        b->CDS->mergeChangeLog();
        QCOMPARE(placeOf(QStringLiteral("戊")), QStringLiteral("0/1"));

        // This operator ticks 甲 by a click, 乙 to 丁 by dragging, and takes 丁 back.
        clickTick(*a, QStringLiteral("甲"));
        pressAt(formWidget<TDBGridEh>(a, "DBGrid1")->viewport(), tickCell(*a, QStringLiteral("乙")));
        dragTo(formWidget<TDBGridEh>(a, "DBGrid1")->viewport(), tickCell(*a, QStringLiteral("丙")));
        dragTo(formWidget<TDBGridEh>(a, "DBGrid1")->viewport(), tickCell(*a, QStringLiteral("丁")));
        releaseAt(formWidget<TDBGridEh>(a, "DBGrid1")->viewport(), tickCell(*a, QStringLiteral("丁")));
        clickTick(*a, QStringLiteral("丁"));
        QCOMPARE(a->CombineTicks().TickedRowIds().size(), 3);
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            m_main->grab().save(QDir(shots).filePath(QStringLiteral("combine-layer.png")));

        makeVolume(*a, QStringLiteral("VOL-A"));
        const int mine = number("SELECT row_id FROM " + volumes() + " WHERE MainTitle='VOL-A'");
        QVERIFY2(mine > 0, qPrintable(text("SELECT GROUP_CONCAT(CONCAT(row_id,':',MainTitle)) FROM " + volumes()) + m_fx.toasts.last().first));
        QCOMPARE(m_fx.toasts.last(), (QPair<QString, int>{QStringLiteral("已组卷，共!3行"), 2500}));
        const QString m = QString::number(mine);
        QCOMPARE(placeOf(QStringLiteral("甲")), m + "/-1");
        QCOMPARE(placeOf(QStringLiteral("乙")), m + "/-1");
        QCOMPARE(placeOf(QStringLiteral("丙")), m + "/-1");
        QCOMPARE(placeOf(QStringLiteral("丁")), QStringLiteral("0/0"));
        QCOMPARE(placeOf(QStringLiteral("戊")), QStringLiteral("0/1")); // the other operator's tick
        const QString o = QString::number(old);
        QCOMPARE(placeOf(QStringLiteral("旧卷文件一")), o + "/1");
        QCOMPARE(placeOf(QStringLiteral("旧卷文件二")), o + "/1");
        QCOMPARE(placeOf(QStringLiteral("已组卷文件")), o + "/-1");
        QCOMPARE(text("SELECT CONCAT(archiving,'/',EntityStatus,'/',oper) FROM " + volumes() + " WHERE row_id=" + m),
                 "-1/-1/" + m_admin.user_oper);
        // The layer lists what is left to combine.
        QVERIFY(a->CombineLayerShown());
        QCOMPARE(a->CDS->recordCount(), 4);

        // The other operator's volume takes its own tick only.
        makeVolume(*b, QStringLiteral("VOL-B"));
        const int theirs = number("SELECT row_id FROM " + volumes() + " WHERE MainTitle='VOL-B'");
        QCOMPARE(placeOf(QStringLiteral("戊")), QString::number(theirs) + "/-1");
        QCOMPARE(placeOf(QStringLiteral("旧卷文件一")), o + "/1");
        QCOMPARE(number("SELECT COUNT(*) FROM " + documents() + " WHERE pid=" + m), 3);

        auto *btCloselayer1 = formWidget<folioman::kit::TPNGButton>(a, "btCloselayer1");
        clickAt(btCloselayer1, btCloselayer1->rect().center());
        QVERIFY(!a->CombineLayerShown());
        QVERIFY(formWidget<TDBGridEh>(a, "DBGrid1")->Columns().front()->FieldName() != QStringLiteral("combine"));
    }

    // The ticks on their own: 0 and 1 alternate, fixed values stay, and only what this account
    // ticked counts, not a 1 that was loaded with the records.
    void tickColumnOnItsOwn()
    {
        folioman::data::DataPacket p;
        folioman::data::FieldDef id, flag;
        id.name = QStringLiteral("row_id");
        id.type = folioman::data::FieldType::Integer;
        flag.name = QStringLiteral("combine");
        flag.type = folioman::data::FieldType::Integer;
        p.fields = {id, flag};
        p.rows = {{1, 0}, {2, 1}, {3, -1}, {4, 0}};
        folioman::data::TClientDataSet data;
        data.setData(p);
        TickColumn ticks(&data, QStringLiteral("combine"));
        auto at = [&](int recNo) {
            data.setRecNo(recNo);
            return data.fieldByName(QStringLiteral("combine"))->asInteger();
        };
        data.setRecNo(1);
        QVERIFY(ticks.ToggleCurrent());
        QCOMPARE(ticks.TickedRowIds(), (QList<int>{1}));
        QVERIFY(!ticks.TickedRowIds().contains(2)); // loaded ticked: another client's
        data.setRecNo(2);
        QVERIFY(ticks.ToggleCurrent());
        QCOMPARE(at(2), 0);
        QVERIFY(ticks.ToggleCurrent());
        QCOMPARE(ticks.TickedRowIds(), (QList<int>{1, 2}));
        data.setRecNo(3);
        QVERIFY(!ticks.ToggleCurrent());
        QCOMPARE(at(3), -1);
        data.setRecNo(4);
        ticks.SetAll(true);
        QCOMPARE(data.recNo(), 4); // the cursor stays
        QCOMPARE(ticks.TickedRowIds(), (QList<int>{1, 2, 4}));
        QCOMPARE(at(3), -1);
        ticks.SetAll(false);
        QVERIFY(!ticks.HasTicks());
        QCOMPARE(at(1), 0);
        ticks.SetAll(true);
        ticks.Begin();
        QVERIFY(!ticks.HasTicks()); // a new layer starts without ticks
        QCOMPARE(ticks.Picture(0).size(), QSize(16, 16));
        QVERIFY(ticks.Picture(0).toImage() != ticks.Picture(1).toImage());
        QVERIFY(ticks.Picture(-1).toImage() == ticks.Picture(7).toImage());
    }

    void failedLinkLeavesNoVolume_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what another client does after the tick
        QTest::addColumn<QString>("toast");
        QTest::newRow("document combined elsewhere") << "UPDATE %1 SET combine=-1, pid=999 WHERE MainTitle='甲'"
                                                     << "组卷失败!";
        QTest::newRow("document deleted") << "DELETE FROM %1 WHERE MainTitle='甲'" << "组卷失败!";
        QTest::newRow("document moved to the pre-archive library") << "UPDATE %1 SET archiving=0 WHERE MainTitle='甲'"
                                                                   << "组卷失败!";
        QTest::newRow("nothing ticked") << "" << "请先勾选要组成新卷的文件";
    }

    // When the documents cannot be linked, the volume just made is removed again.
    void failedLinkLeavesNoVolume()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, toast);
        insertDocument(QStringLiteral("甲"), 0, 0);
        insertDocument(QStringLiteral("乙"), 0, 0);
        TfrRecordList *a = openList(3);
        a->ListBox1Click(1);
        a->btCombineClick();
        if (!meanwhile.isEmpty()) {
            clickTick(*a, QStringLiteral("甲"));
            exec(meanwhile.arg(documents()));
        }
        makeVolume(*a, QStringLiteral("NOPE"), !meanwhile.isEmpty());
        QCOMPARE(m_fx.toasts.last().first, toast);
        QCOMPARE(number("SELECT COUNT(*) FROM " + volumes()), 0);
        QCOMPARE(placeOf(QStringLiteral("乙")), QStringLiteral("0/0"));
        a->btCloselayer1Click();
    }

    // 全选 ticks every listed document and unticks them again; without records or on the first
    // level 填写案卷 opens nothing.
    void selectAllAndFirstLevel()
    {
        for (const char *t : {"甲", "乙", "丙"})
            insertDocument(QString::fromUtf8(t), 0, 0);
        insertDocument(QStringLiteral("已组卷"), 0, -1);
        TfrRecordList *a = openList(3);
        a->ListBox1Click(1);
        a->btCombineClick();
        a->btCombineClick(); // once more: the layer stays as it is, with one tick column
        QCOMPARE(formWidget<TDBGridEh>(a, "DBGrid1")->Columns().at(1)->FieldName().compare("combine", Qt::CaseInsensitive) == 0
                     && formWidget<TDBGridEh>(a, "DBGrid1")->Columns().at(1)->Title() == QStringLiteral("选择"),
                 false);
        // A double click on a tick ticks and unticks it, and opens no record form.
        QTest::mouseDClick(formWidget<TDBGridEh>(a, "DBGrid1")->viewport(), Qt::LeftButton, {}, tickCell(*a, QStringLiteral("乙")));
        QVERIFY(a->CombineTicks().TickedRowIds().isEmpty());
        QVERIFY(!a->RecordForm());
        formWidget<QCheckBox>(a, "CheckBox1")->click();
        QCOMPARE(a->CombineTicks().TickedRowIds().size(), 3);
        formWidget<QCheckBox>(a, "CheckBox1")->click();
        QVERIFY(a->CombineTicks().TickedRowIds().isEmpty());
        QCOMPARE(a->CDS->changeCount(), 6); // nothing sent yet
        a->btCloselayer1Click();
        QCOMPARE(a->CDS->changeCount(), 0);

        a->ListBox1Click(0);
        a->btCombineClick();
        a->PNGButton8Click();
        QVERIFY(!a->CombineForm()); // the first level has no level above
        a->btCloselayer1Click();

        exec("DELETE FROM " + documents());
        a->ListBox1Click(1);
        a->btCombineClick();
        m_fx.toasts.clear();
        a->PNGButton8Click();
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"你还没有查询档案", 500}}));
        QVERIFY(!a->CombineForm());
        a->btCloselayer1Click();
    }

    // In the pre-archive library the layer lists only what the account's roles may see, and
    // 全选 links nothing beyond it; the new volume belongs to the pre-archive library.
    void prepareLayerKeepsToTheRoles()
    {
        insertDocument(QStringLiteral("公开"), 0, 0, 0, 0);
        insertDocument(QStringLiteral("本角色"), 0, 0, 0, 1);
        insertDocument(QStringLiteral("他角色"), 0, 0, 0, 2);
        insertDocument(QStringLiteral("正式库"), 0, 0, -1, 0);
        Globals().CurrentUser.user_able3 = 1;
        TfrRecordList *p = openList(2);
        QVERIFY(qobject_cast<TfrPrepareEdit *>(p));
        p->ListBox1Click(1);
        p->btCombineClick();
        QCOMPARE(p->CDS->recordCount(), 2 + 0 + 0 + 0); // 公开 and 本角色
        QVERIFY(rowOf(*p, QStringLiteral("公开")) >= 0 && rowOf(*p, QStringLiteral("本角色")) >= 0);
        // The other role's document carries a tick stored by its own operator.
        exec("UPDATE " + documents() + " SET combine=1 WHERE MainTitle='他角色'");
        formWidget<QCheckBox>(p, "CheckBox1")->click();
        makeVolume(*p, QStringLiteral("PREVOL"));
        const QString v = text("SELECT row_id FROM " + volumes() + " WHERE MainTitle='PREVOL'");
        QCOMPARE(placeOf(QStringLiteral("公开")), v + "/-1");
        QCOMPARE(placeOf(QStringLiteral("本角色")), v + "/-1");
        QCOMPARE(placeOf(QStringLiteral("他角色")), QStringLiteral("0/1"));
        QCOMPARE(placeOf(QStringLiteral("正式库")), QStringLiteral("0/0"));
        QCOMPARE(text("SELECT archiving FROM " + volumes() + " WHERE row_id=" + v), QStringLiteral("0"));
        p->btCloselayer1Click();
    }

    void importWorkbooks_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("module");
        QTest::newRow("xlsx formal") << "xlsx" << 3;
        QTest::newRow("xls formal") << "xls" << 3;
        QTest::newRow("xlsx pre-archive") << "xlsx" << 2;
    }

    // A two-sheet workbook: the second sheet is chosen; columns named like grid captions fill
    // their fields, the others are left out; a cell its field cannot take is passed over.
    void importWorkbooks()
    {
        QFETCH(QString, ext);
        QFETCH(int, module);
        Globals().CurrentUser.user_able3 = 5;
        TfrRecordList *list = openList(module);
        QVERIFY(list);
        list->ListBox1Click(0);
        const QString title = captionOf(*list, QStringLiteral("MainTitle"));
        const QString number_ = captionOf(*list, QStringLiteral("ArchiveNo"));
        const QString pages = captionOf(*list, QStringLiteral("PageNum"));
        QVERIFY(!title.isEmpty() && !number_.isEmpty() && !pages.isEmpty());
        const QString path = m_dir.filePath("import." + ext);
        const QList<TestSheet> sheets = {
            {QStringLiteral("说明"), {{QStringLiteral("这一页不导入")}}},
            {QStringLiteral("案卷目录"),
             {{number_, title, pages, QStringLiteral("不是栏目")},
              {QStringLiteral("A-01"), QStringLiteral("第一卷"), 12, QStringLiteral("x")},
              {QStringLiteral("A-02"), QStringLiteral("第二卷"), QStringLiteral("十二"), QStringLiteral("y")},
              {},
              {2019, QStringLiteral("第三卷"), 7.0}}}};
        if (ext == "xlsx")
            folioman::test::WriteXlsx(path, sheets);
        else
            folioman::test::WriteXls(path, sheets);
        folioman::win::dialogs::setNextFileName(path);
        QStringList offered;
        folioman::win::dialogs::setNextDialogAction([&offered](QDialog &d) {
            auto *names = d.findChild<QListWidget *>(QStringLiteral("ListBox1"));
            for (int i = 0; i < names->count(); ++i)
                offered << names->item(i)->text();
            names->setCurrentRow(1);
            return int(QDialog::Accepted);
        });
        auto *PNGButton2 = formWidget<folioman::kit::TPNGButton>(list, "PNGButton2");
        clickAt(PNGButton2, PNGButton2->rect().center());
        QCOMPARE(offered, (QStringList{"说明", "案卷目录"}));
        QCOMPARE(m_fx.toasts.last(), (QPair<QString, int>{QStringLiteral("3行导入成功!"), 700}));
        QCOMPARE(number("SELECT COUNT(*) FROM " + volumes()), 3);
        QCOMPARE(text("SELECT GROUP_CONCAT(CONCAT_WS('|',ArchiveNo,MainTitle,IFNULL(PageNum,'-')) ORDER BY row_id) FROM " + volumes()),
                 QStringLiteral("A-01|第一卷|12,A-02|第二卷|-,2019|第三卷|7"));
        const QString fixed = text("SELECT GROUP_CONCAT(DISTINCT CONCAT(archiving,'/',permits,'/',EntityStatus)) FROM " + volumes());
        QCOMPARE(fixed, module == 3 ? QStringLiteral("-1/0/-1") : QStringLiteral("0/5/-1"));
        // The list shows the imported records with their row_ids, nothing waits to be sent.
        QCOMPARE(list->CDS->recordCount(), 3);
        QCOMPARE(list->CDS->changeCount(), 0);
        list->CDS->last();
        QCOMPARE(list->CDS->fieldByName(QStringLiteral("MainTitle"))->asString(), QStringLiteral("第三卷"));
        QCOMPARE(list->CDS->fieldByName(QStringLiteral("row_id"))->asInteger(), number("SELECT MAX(row_id) FROM " + volumes()));
        QVERIFY(formWidget<TDBGridEh>(list, "DBGrid1")->isVisibleTo(list));
        QVERIFY(!formWidget<QProgressBar>(list, "ProgressBar1")->isVisibleTo(list));
    }

    void importRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString good = m_dir.filePath("good.xlsx");
        folioman::test::WriteXlsx(good, {{QStringLiteral("S"), {{QStringLiteral("题名")}, {QStringLiteral("甲")}}}});
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QTest::newRow("cut xlsx") << "damaged.xlsx" << bytes.left(bytes.size() - 40);
        QTest::newRow("text as xls") << "damaged.xls" << QByteArray("题名\t档号\n甲\t1\n").repeated(50);
    }

    // A damaged workbook is refused with a message that says so, and nothing is stored.
    void importRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TfrRecordList *list = openList(3);
        list->ListBox1Click(0);
        folioman::win::dialogs::setNextFileName(path);
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        list->PNGButton2Click();
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 2); // the file dialog, the message
        QCOMPARE(shown.at(1).kind, folioman::win::dialogs::Shown::MessageBox);
        QCOMPARE(shown.at(1).text, folioman::data::DamagedSheetText(path));
        QCOMPARE(number("SELECT COUNT(*) FROM " + volumes()), 0);
    }

    // A record the server refuses sends the whole import back: none is stored, the message says
    // how many failed.
    void importAllOrNothing()
    {
        TfrRecordList *list = openList(3);
        list->ListBox1Click(0);
        const QString path = m_dir.filePath("partly.xlsx");
        const QString tooLong(600, QChar(u'长')); // the column holds 500 characters
        folioman::test::WriteXlsx(path, {{QStringLiteral("S"),
                                          {{captionOf(*list, QStringLiteral("MainTitle"))},
                                           {QStringLiteral("好")},
                                           {tooLong},
                                           {QStringLiteral("也好")},
                                           {tooLong}}}});
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        list->ImportFile(path);
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("导入失败：4行中有2行无法保存，没有导入任何记录。"));
        QCOMPARE(number("SELECT COUNT(*) FROM " + volumes()), 0);
        QCOMPARE(list->CDS->recordCount(), 0);
    }

    // Cancelling between records stores nothing: from the list's cancel button, and through the
    // progress callback at a given record.
    void importCancelled()
    {
        TfrRecordList *list = openList(3);
        list->ListBox1Click(0);
        QList<QVariantList> rows = {{captionOf(*list, QStringLiteral("MainTitle"))}};
        for (int i = 0; i < 300; ++i)
            rows << QVariantList{QStringLiteral("第%1件").arg(i)};
        const QString path = m_dir.filePath("long.xlsx");
        folioman::test::WriteXlsx(path, {{QStringLiteral("S"), rows}});
        QTimer::singleShot(0, formWidget<folioman::kit::TPNGButton>(list, "btCancelImport"), [list] {
            QVERIFY(formWidget<folioman::kit::TPNGButton>(list, "btCancelImport")->isVisible());
            auto *btCancelImport = formWidget<folioman::kit::TPNGButton>(list, "btCancelImport");
            clickAt(btCancelImport, btCancelImport->rect().center());
        });
        list->ImportFile(path);
        QCOMPARE(m_fx.toasts.last().first, QStringLiteral("导入已取消，没有导入任何记录"));
        QCOMPARE(number("SELECT COUNT(*) FROM " + volumes()), 0);
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(list, "btCancelImport")->isVisible());

        SheetImportPlan plan;
        plan.table = volumes();
        plan.captions = list->CaptionMap();
        folioman::data::TClientDataSet data;
        int seen = -1;
        const SheetImportResult r = ImportWorksheetFile(path, data, plan, [&seen](int done, int) {
            seen = done;
            return done < 120;
        });
        QCOMPARE(r.outcome, SheetImportResult::Cancelled);
        QCOMPARE(seen, 120);
        QCOMPARE(data.recordCount(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM " + volumes()), 0);
    }

    // For the other lists: a document import inside a volume gets its volume and combine -1,
    // and a cell its field cannot take stops the import before anything is sent.
    void importForInVolumeLists()
    {
        const int v = insertVolume(QStringLiteral("卷"));
        TfrRecordList *list = openList(3);
        list->ListBox1Click(1);
        SheetImportPlan plan;
        plan.table = documents();
        plan.captions = list->CaptionMap();
        plan.skipBadCells = false;
        plan.fixedValues = {{QStringLiteral("pid"), v}, {QStringLiteral("combine"), -1}, {QStringLiteral("archiving"), -1}};
        const QString path = m_dir.filePath("docs.xlsx");
        const QString title = captionOf(*list, QStringLiteral("MainTitle"));
        const QString pages = captionOf(*list, QStringLiteral("PageNum"));
        folioman::test::WriteXlsx(path, {{QStringLiteral("S"), {{title, pages}, {QStringLiteral("一"), 3}, {QStringLiteral("二"), 4}}}});
        folioman::data::TClientDataSet data;
        SheetImportResult r = ImportWorksheetFile(path, data, plan);
        QCOMPARE(r.outcome, SheetImportResult::Stored);
        QCOMPARE(placeOf(QStringLiteral("一")), QString::number(v) + "/-1");
        QCOMPARE(placeOf(QStringLiteral("二")), QString::number(v) + "/-1");

        folioman::test::WriteXlsx(path, {{QStringLiteral("S"), {{title, pages}, {QStringLiteral("三"), 3}, {QStringLiteral("四"), QStringLiteral("几页")}}}});
        r = ImportWorksheetFile(path, data, plan);
        QCOMPARE(r.outcome, SheetImportResult::Refused);
        QVERIFY2(r.message.startsWith(QStringLiteral("第3行“") + pages + QStringLiteral("”：")), qPrintable(r.message));
        QCOMPARE(placeOf(QStringLiteral("三")), QString());
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    QApplication app(argc, argv);
    TestCombine tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_combine.moc"
