// The grid actions in a window: captions, hints and shortcuts, following the focused grid,
// and each action's effect on a real grid over a client dataset, driven by key sequences.
#include "TestSupport.h"

#include "ActnDBGrids.h"
#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "GridDialogs.h"
#include "GridFind.h"
#include "GridModel.h"
#include "GridPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

using namespace folioman::kit;

using namespace folioman::data;

using folioman::data::DataPacket;
using folioman::data::FieldDef;
using folioman::data::FieldType;
namespace dialogs = folioman::win::dialogs;

namespace {

DataPacket packet(int rows)
{
    DataPacket p;
    FieldDef id;
    id.name = QStringLiteral("row_id");
    id.type = FieldType::Integer;
    FieldDef title;
    title.name = QStringLiteral("title");
    title.size = 20;
    p.fields = {id, title};
    for (int i = 0; i < rows; ++i)
        p.rows.append({i + 1, QStringLiteral("题名%1").arg(i + 1)});
    return p;
}

struct Window
{
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    TDBGridEh *grid = new TDBGridEh(&window);
    TClientDataSet ds;
    TGridActions actions;

    explicit Window(int rows = 3)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(grid);
        ds.setData(packet(rows));
        grid->setMultiSelect(true);
        grid->setDataSet(&ds);
        grid->AddColumn(QStringLiteral("row_id"), QStringLiteral("序号"));
        grid->AddColumn(QStringLiteral("title"), QStringLiteral("题名"));
        grid->setHint(QStringLiteral("借阅"));
        actions.addTo(&window);
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }

    void focusGrid()
    {
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
    }
    void keys(const QKeySequence &seq) { QTest::keySequence(QApplication::focusWidget(), seq); }
};

} // namespace

class TestGridActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dialogs::clear();
        QGuiApplication::clipboard()->clear();
    }

    void captionsHintsShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("clear") << "GridSelectClear1" << "放弃选择  " << "放弃选择" << "Ctrl+Q";
        QTest::newRow("all") << "GridSelectAll1" << "全部选择" << "全部选择" << "Ctrl+A";
        QTest::newRow("cut") << "GridSelectCut1" << "剪切选区" << "剪切选区" << "Ctrl+X";
        QTest::newRow("copy") << "GridSelectCopy1" << "复制选区" << "复制选区" << "Ctrl+C";
        QTest::newRow("paste") << "GridSelectPaste1" << "粘贴到光标处" << "粘贴到光标开始处" << "Ctrl+V";
        QTest::newRow("delete") << "GridSelectDelete1" << "删除选区" << "删除选区" << "Ctrl+Del";
        QTest::newRow("find") << "GridFindDlg1" << "查找搜索" << "显示查找搜索对话盒" << "Ctrl+F";
        QTest::newRow("save") << "GridSelectSave1" << "把选区另存为EXCELL文件" << "把选区另存为文件" << "Ctrl+S";
        QTest::newRow("preview") << "GridPrnView1" << "打印预览选区" << "打印预览选区" << "Ctrl+P";
        QTest::newRow("row delete") << "GridRowDelete1" << "删除一行" << "删除一行" << "Ctrl+D";
        QTest::newRow("fit") << "GridOptimizeWidth1" << "自动调栅格宽度" << "自动调栅格宽度" << "";
    }

    void captionsHintsShortcuts()
    {
        QFETCH(QString, name);
        TGridActions actions;
        TGridAction *a = actions.action(name);
        QVERIFY(a);
        QTEST(a->text(), "caption");
        QTEST(a->toolTip(), "hint");
        QTEST(a->shortcut().toString(QKeySequence::PortableText), "shortcut");
        QCOMPARE(a->property("category").toString(), QStringLiteral("DBGrid"));
        QCOMPARE(a->shortcutContext(), Qt::ApplicationShortcut);
    }

    void gridMenuOrder()
    {
        TGridActions actions;
        QMenu menu;
        QAction deleteRecords(QStringLiteral("删除选中记录"));
        actions.FillGridMenu(&menu, &deleteRecords);
        QStringList items;
        for (QAction *a : menu.actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"删除选中记录", "-", "剪切选区", "复制选区", "删除选区", "全部选择", "粘贴到光标处",
                                      "-", "查找搜索", "-", "自动调栅格宽度", "-", "打印预览选区", "把选区另存为EXCELL文件"}));
    }

    void focusOutsideGridsLeavesShortcutsToTheControl()
    {
        Window w;
        w.edit->setFocus();
        QTRY_VERIFY(w.edit->hasFocus());
        for (TGridAction *a : w.actions.actions()) {
            QVERIFY2(!a->HandlesTarget(nullptr), qPrintable(a->objectName()));
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            QVERIFY(!a->Control());
        }
        QTest::keyClicks(w.edit, QStringLiteral("abc"));
        w.keys(QKeySequence(QStringLiteral("Ctrl+A")));
        w.keys(QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
        QCOMPARE(w.grid->SelectionType(), TGridSelectionType::None);

        // The grid takes the focus: the actions follow it.
        w.focusGrid();
        QVERIFY(w.actions.GridSelectAll1->isEnabled());
        QCOMPARE(w.actions.GridSelectAll1->Control(), w.grid);
        QVERIFY(!w.actions.GridSelectClear1->isEnabled()); // nothing selected yet
        // A grid without an open data set is not handled.
        w.ds.close();
        QVERIFY(!w.actions.GridFindDlg1->isEnabled());
    }

    void selectAllCopyClearByShortcut()
    {
        Window w;
        w.focusGrid();
        w.keys(QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(w.grid->SelectionType(), TGridSelectionType::All);
        QVERIFY(!w.actions.GridSelectAll1->isEnabled()); // already everything
        QVERIFY(w.actions.GridSelectClear1->isEnabled());
        w.keys(QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t题名1\r\n2\t题名2\r\n3\t题名3"));
        w.keys(QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(w.grid->SelectionType(), TGridSelectionType::None);
        // Without multiple selection there is no select-all.
        w.grid->setMultiSelect(false);
        w.actions.refresh();
        QVERIFY(!w.actions.GridSelectAll1->isEnabled());
    }

    void cutAndPasteRespectReadOnly()
    {
        Window w;
        w.focusGrid();
        w.grid->setCurrentCell(0, 1);
        w.keys(QKeySequence(QStringLiteral("Ctrl+X")));
        w.ds.checkBrowseMode();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("题名1"));
        QVERIFY(!w.ds.valueAt(0, 1).isValid());
        w.grid->setCurrentCell(2, 1);
        w.keys(QKeySequence(QStringLiteral("Ctrl+V")));
        w.ds.checkBrowseMode();
        QCOMPARE(w.ds.valueAt(2, 1).toString(), QStringLiteral("题名1"));
        // A read-only column: no cut, no delete; a read-only grid as well.
        w.grid->Columns().at(1)->setReadOnly(true);
        w.actions.refresh();
        QVERIFY(!w.actions.GridSelectCut1->isEnabled());
        QVERIFY(!w.actions.GridSelectDelete1->isEnabled());
        QVERIFY(w.actions.GridSelectCopy1->isEnabled());
        w.grid->Columns().at(1)->setReadOnly(false);
        w.grid->setReadOnly(true);
        w.actions.refresh();
        QVERIFY(!w.actions.GridSelectCut1->isEnabled());
        QVERIFY(!w.actions.GridRowDelete1->isEnabled());
    }

    void rowDeleteAsksFirst()
    {
        Window w;
        w.focusGrid();
        w.grid->setCurrentCell(1, 0);
        dialogs::setNextAnswer(QMessageBox::Cancel);
        w.keys(QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(w.ds.recordCount(), 3);
        QCOMPARE(dialogs::shown().size(), 1);
        QCOMPARE(dialogs::shown().at(0).text, QStringLiteral("删除记录吗"));
        QCOMPARE(dialogs::shown().at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
        dialogs::setNextAnswer(QMessageBox::Ok);
        w.keys(QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(w.ds.recordCount(), 2);
        QCOMPARE(w.ds.valueAt(1, 1).toString(), QStringLiteral("题名3"));
        QVERIFY(w.grid->findChildren<QMessageBox *>().isEmpty());
    }

    void deleteSelectionAsksOnceForAllRecords()
    {
        Window w(5);
        w.focusGrid();
        w.grid->selectionModel()->select(w.grid->columnModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.grid->selectionModel()->select(w.grid->columnModel()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.grid->selectionModel()->select(w.grid->columnModel()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(w.actions.GridSelectDelete1->isEnabled());
        dialogs::setNextAnswer(QMessageBox::Ok);
        w.keys(QKeySequence(QStringLiteral("Ctrl+Del")));
        QCOMPARE(dialogs::shown().size(), 1);
        QCOMPARE(w.ds.recordCount(), 2);
        QCOMPARE(w.ds.valueAt(0, 1).toString(), QStringLiteral("题名1"));
        QCOMPARE(w.ds.valueAt(1, 1).toString(), QStringLiteral("题名3"));
    }

    void exportAddsTheExtensionOfTheChosenFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("spreadsheet") << "report" << 4 << "report.xlsx";
        QTest::newRow("kept") << "report.XLSX" << 4 << "report.XLSX";
        QTest::newRow("csv") << "report" << 1 << "report.csv";
        QTest::newRow("wrong suffix") << "report.xls" << 0 << "report.xls.txt";
    }

    void exportAddsTheExtensionOfTheChosenFormat()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        Window w;
        QTemporaryDir dir;
        w.focusGrid();
        QVERIFY(!w.actions.GridSelectSave1->isEnabled()); // nothing selected
        w.keys(QKeySequence(QStringLiteral("Ctrl+A")));
        QVERIFY(w.actions.GridSelectSave1->isEnabled());
        folioman::grid::testing::clearAsked();
        folioman::grid::testing::queueSaveFile(dir.filePath(typed), filter);
        w.keys(QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(folioman::grid::testing::pendingAnswers(), 0);
        QCOMPARE(folioman::grid::testing::askedTexts(),
                 QStringList{QStringLiteral("导出数据 借阅") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))});
        QVERIFY(QFileInfo::exists(dir.filePath(written)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void exportFailureIsShownNotThrown()
    {
        Window w;
        QTemporaryDir dir;
        w.focusGrid();
        w.keys(QKeySequence(QStringLiteral("Ctrl+A")));
        folioman::grid::testing::queueSaveFile(dir.filePath(QStringLiteral("missing/report")), 1);
        dialogs::setNextAnswer(QMessageBox::Ok);
        w.keys(QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(dialogs::shown().size(), 1);
        QCOMPARE(dialogs::shown().at(0).icon, QMessageBox::Warning);
        QVERIFY(dialogs::shown().at(0).text.contains(QStringLiteral("report.csv")));
    }

    void findPreviewAndFit()
    {
        Window w;
        w.focusGrid();
        QGuiApplication::clipboard()->setText(QStringLiteral("题名3"));
        w.keys(QKeySequence(QStringLiteral("Ctrl+F")));
        auto *dlg = w.grid->findChild<TDBGridEhFindDlg *>();
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->findChild<QLineEdit *>(QStringLiteral("edtText"))->text(), QStringLiteral("题名3"));
        QVERIFY(dlg->findNext());
        QCOMPARE(w.ds.recNo(), 3);
        dlg->hide();

        w.focusGrid();
        QString header;
        folioman::grid::testing::setPreviewHook([&](const folioman::grid::GridPrintJob &job) { header = job.headerCentre; });
        w.keys(QKeySequence(QStringLiteral("Ctrl+P")));
        folioman::grid::testing::setPreviewHook({});
        QCOMPARE(header, QStringLiteral("借阅"));

        w.grid->Columns().at(1)->setWidth(5);
        w.actions.GridOptimizeWidth1->trigger();
        QVERIFY(w.grid->Columns().at(1)->Width() > 5);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestGridActions)
#include "tst_gridactions.moc"
