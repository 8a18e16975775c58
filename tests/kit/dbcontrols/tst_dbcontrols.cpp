// The data-aware controls on a client dataset: what they show for the current record, and
// that they write into it only what the user changed.
#include "TestSupport.h"

#include "ClientDataSet.h"
#include "DBDateTimePicker.h"
#include "DBcomboBoxEx.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "FieldDataLink.h"
#include "dblistBoxEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace folioman::kit;

using namespace folioman::data;

using folioman::data::DataPacket;
using folioman::data::FieldDef;
using folioman::data::FieldType;

namespace {

FieldDef fieldDef(const QString &name, FieldType type, bool readOnly = false)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = type == FieldType::String ? 20 : 0;
    d.readOnly = readOnly;
    return d;
}

struct Form
{
    TClientDataSet ds;
    TDataSource source;
    QWidget window;
    TdblistBoxEx *list = new TdblistBoxEx(&window);
    TDBcomboBoxEx *combo = new TDBcomboBoxEx(&window);
    TDBDateTimePicker *picker = new TDBDateTimePicker(&window);
    QLineEdit *other = new QLineEdit(&window);

    explicit Form(const QVariant &status = 1, const QVariant &date = QVariant(), const QString &useType = QStringLiteral("1"))
    {
        DataPacket p;
        p.fields = {fieldDef(QStringLiteral("status"), FieldType::Integer),
                    fieldDef(QStringLiteral("usetype"), FieldType::String),
                    fieldDef(QStringLiteral("lenddate"), FieldType::Date),
                    fieldDef(QStringLiteral("title"), FieldType::String),
                    fieldDef(QStringLiteral("locked"), FieldType::Integer, true)};
        p.rows = {{status, useType, date, QStringLiteral("甲"), 0},
                  {0, QStringLiteral("2"), QDate(2024, 5, 6), QStringLiteral("乙"), 0}};
        ds.setData(p);
        source.setDataSet(&ds);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(combo);
        layout->addWidget(picker);
        layout->addWidget(other);
        list->setItems({QStringLiteral("字符"), QStringLiteral("数值"), QStringLiteral("日期"), QStringLiteral("备注")});
        list->setDataSource(&source);
        list->setDataField(QStringLiteral("status"));
        combo->setItems({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        combo->setLines({QStringLiteral("未审"), QStringLiteral("归还"), QStringLiteral("借阅"), QStringLiteral("复印")});
        combo->setDataSource(&source);
        combo->setDataField(QStringLiteral("usetype"));
        picker->setDataSource(&source);
        picker->setDataField(QStringLiteral("lenddate"));
        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }

    QList<bool> checks() const
    {
        QList<bool> out;
        for (int i = 0; i < list->count(); ++i)
            out << list->Checked(i);
        return out;
    }
    void clickItem(int i)
    {
        const QRect r = list->ItemRect(i, false);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
};

} // namespace

class TestDbControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editShowsTypesAndWritesOnLeaving()
    {
        Form f;
        auto *edit = new TDBEdit(&f.window);
        f.window.layout()->addWidget(edit);
        edit->setDataSource(&f.source);
        edit->setDataField(QStringLiteral("title"));
        QCOMPARE(edit->text(), QStringLiteral("甲"));
        f.ds.next();
        QCOMPARE(edit->text(), QStringLiteral("乙"));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("No.3"));
        QVERIFY(f.ds.state() != DataSetState::Browse);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("title"))->asString(), QStringLiteral("乙"));
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QCOMPARE(f.ds.fieldByName(QStringLiteral("title"))->asString(), QStringLiteral("No.3"));
        QVERIFY(!edit->DataLink().IsModified());
    }

    // On an empty dataset the first keystroke inserts the record: it is kept with the rest.
    void firstKeystrokeOnAnEmptySetIsKept()
    {
        Form f;
        f.ds.emptyDataSet();
        auto *edit = new TDBEdit(&f.window);
        f.window.layout()->addWidget(edit);
        edit->setDataSource(&f.source);
        edit->setDataField(QStringLiteral("title"));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("Vol"));
        QCOMPARE(edit->text(), QStringLiteral("Vol"));
        QCOMPARE(f.ds.state(), DataSetState::Insert);
        f.ds.post();
        QCOMPARE(f.ds.recordCount(), 1);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("title"))->asString(), QStringLiteral("Vol"));
    }

    void readOnlyEditNeverEdits()
    {
        Form f;
        auto *edit = new TDBEdit(&f.window);
        f.window.layout()->addWidget(edit);
        edit->setDataSource(&f.source);
        edit->setDataField(QStringLiteral("title"));
        edit->setReadOnly(true);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("x"));
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("甲"));
        QCOMPARE(f.ds.state(), DataSetState::Browse);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("title"))->asString(), QStringLiteral("甲"));
    }

    void init() { folioman::win::dialogs::clear(); }

    void listShowsTheFieldsPosition_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("inside") << QVariant(2) << QList<bool>{false, false, true, false};
        QTest::newRow("beyond the last") << QVariant(7) << QList<bool>{false, false, false, true};
        QTest::newRow("negative") << QVariant(-3) << QList<bool>{true, false, false, false};
    }

    void listShowsTheFieldsPosition()
    {
        QFETCH(QVariant, value);
        Form f(value);
        QTEST(f.checks(), "checked");
        QCOMPARE(f.ds.state(), DataSetState::Browse);
    }

    void listNullClearsTheSelectionOnly()
    {
        Form f(1);
        f.list->setItemIndex(1);
        f.ds.setRecNo(2); // status 0
        QCOMPARE(f.checks(), (QList<bool>{true, false, false, false}));
        f.ds.edit();
        f.ds.fieldByName(QStringLiteral("status"))->clear();
        f.ds.post();
        QCOMPARE(f.list->ItemIndex(), -1);
        QCOMPARE(f.checks(), (QList<bool>{true, false, false, false}));
    }

    void listClickWritesOnlyAChange()
    {
        Form f(1);
        f.clickItem(1); // already the field's value
        QCOMPARE(f.ds.state(), DataSetState::Browse);
        f.clickItem(3);
        QCOMPARE(f.checks(), (QList<bool>{false, false, false, true}));
        QCOMPARE(f.ds.state(), DataSetState::Edit);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("status"))->asInteger(), 3);
        QCOMPARE(f.list->ItemIndex(), 3);
        // A press beside the item text does not count as a click on it.
        const QRect whole = f.list->ItemRect(0, true);
        QCOMPARE(f.list->ItemAtPos(QPoint(whole.right() - 2, whole.center().y()), false), -1);
        QCOMPARE(f.list->ItemAtPos(QPoint(whole.right() - 2, whole.center().y()), true), 0);
    }

    void listBoundToAReadOnlyFieldIgnoresTheMouse()
    {
        Form f(1);
        f.list->setDataField(QStringLiteral("locked"));
        QCOMPARE(f.checks(), (QList<bool>{true, false, false, false}));
        f.clickItem(2);
        QCOMPARE(f.checks(), (QList<bool>{true, false, false, false}));
        QCOMPARE(f.ds.state(), DataSetState::Browse);
    }

    void unboundListStillChecksTheClickedItem()
    {
        QWidget window;
        auto *list = new TdblistBoxEx(&window);
        list->setItems({QStringLiteral("不再使用"), QStringLiteral("换用其他"), QStringLiteral("其他原因")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy spy(list, &TdblistBoxEx::clickCheck);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(1, false).center());
        QVERIFY(list->Checked(1));
        QVERIFY(!list->Checked(0));
        QCOMPARE(spy.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(2, false).center(),
                          QApplication::doubleClickInterval() + 20);
        QVERIFY(list->Checked(2));
        QVERIFY(!list->Checked(1));
        // The space key does not toggle behind the list's back.
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(list->Checked(2));
    }

    void itemRects()
    {
        QWidget window;
        auto *list = new TdblistBoxEx(&window);
        QVERIFY(list->ItemRect(0, true).isEmpty());
        list->setItems({QStringLiteral("一"), QStringLiteral("二")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect last = list->ItemRect(1, true);
        QCOMPARE(last.height(), 25);
        QCOMPARE(list->ItemRect(2, true), last.translated(0, last.height()));
        QVERIFY(list->ItemRect(3, true).isEmpty());
        QCOMPARE(list->ItemRect(0, false).width(), list->fontMetrics().horizontalAdvance(QStringLiteral("一")) + 4 + 1);
        QCOMPARE(list->ItemAtPos(QPoint(-5, 3), true), -1);
    }

    void comboShowsLinesAndWritesItems()
    {
        Form f;
        // Without PickLines: an editable box showing the stored value.
        QVERIFY(f.combo->isEditable());
        QCOMPARE(f.combo->currentText(), QStringLiteral("1"));
        f.combo->setPickLines(true);
        QVERIFY(!f.combo->isEditable());
        QCOMPARE(f.combo->currentText(), QStringLiteral("借阅"));
        QCOMPARE(f.ds.state(), DataSetState::Browse);
        f.ds.setRecNo(2);
        QCOMPARE(f.combo->currentText(), QStringLiteral("复印"));
        f.ds.setRecNo(1);
        QCOMPARE(f.combo->currentText(), QStringLiteral("借阅"));
        // The user picks "归还": the stored "0" goes into the record.
        f.combo->setFocus();
        f.combo->setCurrentIndex(1);
        Q_EMIT f.combo->activated(1);
        QCOMPARE(f.ds.state(), DataSetState::Edit);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("usetype"))->asString(), QStringLiteral("0"));
        f.ds.post();
        QCOMPARE(f.ds.valueAt(0, 1).toString(), QStringLiteral("0"));
    }

    void comboTypedTextIsWrittenWhenLeaving()
    {
        Form f;
        f.combo->setFocus();
        QTRY_VERIFY(f.combo->hasFocus());
        f.combo->lineEdit()->selectAll();
        QTest::keyClicks(f.combo->lineEdit(), QStringLiteral("2"));
        QCOMPARE(f.ds.fieldByName(QStringLiteral("usetype"))->asString(), QStringLiteral("1"));
        QVERIFY(f.combo->DataLink().IsModified());
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QCOMPARE(f.ds.fieldByName(QStringLiteral("usetype"))->asString(), QStringLiteral("2"));
        QVERIFY(!f.combo->DataLink().IsModified());
    }

    void refusedTextIsShownAndKeepsTheFocus()
    {
        Form f;
        f.combo->setDataField(QStringLiteral("status")); // an integer field
        f.combo->setFocus();
        QTRY_VERIFY(f.combo->hasFocus());
        f.combo->lineEdit()->selectAll();
        QTest::keyClicks(f.combo->lineEdit(), QStringLiteral("abc"));
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        f.other->setFocus();
        QTRY_COMPARE(folioman::win::dialogs::shown().size(), 1);
        QCOMPARE(folioman::win::dialogs::shown().at(0).icon, QMessageBox::Warning);
        QTRY_VERIFY(f.combo->hasFocus());
        QCOMPARE(f.ds.fieldByName(QStringLiteral("status"))->asInteger(), 1);
        f.combo->DataLink().Reset(); // the user gives up the edit
        QCOMPARE(f.combo->currentText(), QStringLiteral("1"));
    }

    void nullDateShowsEmptyAndIsNeverWrittenAsToday()
    {
        Form f(1, QVariant());
        QVERIFY(f.picker->IsEmpty());
        QCOMPARE(f.picker->Text(), QString());
        // Entering and leaving the picker, and posting another edit, keep the date empty.
        f.picker->setFocus();
        QTRY_VERIFY(f.picker->hasFocus());
        QVERIFY(f.picker->HasFocus());
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        f.ds.edit();
        f.ds.fieldByName(QStringLiteral("title"))->setAsString(QStringLiteral("丙"));
        f.ds.post();
        QVERIFY(f.ds.fieldByName(QStringLiteral("lenddate"))->isNull());
        QVERIFY(!f.picker->DataLink().IsModified());
        QCOMPARE(f.picker->Text(), QString());
        // A record with a date shows it in the short date format.
        f.ds.setRecNo(2);
        QVERIFY(!f.picker->IsEmpty());
        QCOMPARE(f.picker->Text(), QStringLiteral("2024-05-06"));
        f.picker->setDateFormat(TDBDateTimePicker::dfLong);
        QCOMPARE(f.picker->Text(), QStringLiteral("2024年5月6日"));
    }

    void pickedDateIsWrittenOnPostAndOnLeaving()
    {
        Form f(1, QVariant());
        f.picker->setFocus();
        QTRY_VERIFY(f.picker->hasFocus());
        f.picker->setDate(QDate(2025, 3, 9)); // as the calendar does
        QVERIFY(!f.picker->IsEmpty());
        QCOMPARE(f.picker->Text(), QStringLiteral("2025-03-09"));
        QCOMPARE(f.ds.state(), DataSetState::Edit);
        QVERIFY(f.ds.fieldByName(QStringLiteral("lenddate"))->isNull()); // not yet
        f.ds.post();
        QCOMPARE(f.ds.valueAt(0, 2).toDate(), QDate(2025, 3, 9));

        f.picker->setDate(QDate(2025, 4, 1));
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QCOMPARE(f.ds.fieldByName(QStringLiteral("lenddate"))->asDateTime().date(), QDate(2025, 4, 1));
        f.ds.cancel();
        QCOMPARE(f.picker->date(), QDate(2025, 3, 9)); // cancel shows the stored value again
    }

    void editsReachTheRecordEvenWithTheFramesOwnBeforePost()
    {
        Form f(1, QVariant());
        bool sawValue = false;
        // A frame's own handler, set after the controls were bound, sees the control's edit.
        f.ds.beforePost = [&](TClientDataSet &ds) {
            sawValue = ds.fieldByName(QStringLiteral("lenddate"))->asDateTime().date() == QDate(2025, 3, 9);
        };
        f.picker->setFocus();
        QTRY_VERIFY(f.picker->hasFocus());
        f.picker->setDate(QDate(2025, 3, 9));
        f.ds.post();
        QVERIFY(sawValue);
        QCOMPARE(f.ds.valueAt(0, 2).toDate(), QDate(2025, 3, 9));
    }

    void pickerWithoutFieldOnlyFormats()
    {
        TDBDateTimePicker picker;
        picker.setDate(QDate(2023, 1, 2));
        QCOMPARE(picker.Text(), QStringLiteral("2023-01-02"));
        picker.setDateFormat(TDBDateTimePicker::dfLong);
        QCOMPARE(picker.Text(), QStringLiteral("2023年1月2日"));
        QVERIFY(!picker.IsEmpty());
    }

    void fieldLinkStateAndModifiedFlag()
    {
        Form f;
        TFieldDataLink link;
        int writes = 0;
        link.onUpdateData = [&] { ++writes; link.Field()->setAsString(QStringLiteral("丁")); };
        link.setDataSource(&f.source);
        link.setFieldName(QStringLiteral("title"));
        QVERIFY(link.Active());
        QVERIFY(link.CanModify());
        QVERIFY(!link.Editing());
        link.UpdateRecord();
        QCOMPARE(writes, 0); // nothing changed, nothing written
        QVERIFY(link.Edit());
        QVERIFY(link.Editing());
        link.Modified();
        f.ds.post(); // the post asks the links for their edits first
        QCOMPARE(writes, 1);
        QCOMPARE(f.ds.valueAt(0, 3).toString(), QStringLiteral("丁"));
        QVERIFY(!link.IsModified());
        link.setFieldName(QStringLiteral("locked"));
        QVERIFY(!link.CanModify());
        QVERIFY(!link.Edit());
        link.setFieldName(QStringLiteral("nosuch"));
        QVERIFY(!link.Field());
        f.ds.close();
        QVERIFY(!link.Active());
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestDbControls)
#include "tst_dbcontrols.moc"
