// The in-volume document lists against the real vaultkeeper, opened from the volume lists in
// the main window: the documents of a volume, new documents entered inside it, taking it
// apart, the refusals while it is lent or in use, and the nesting to a third level.
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBEdit.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "GridColumn.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "SheetFiles.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "VolumeUse.h"
#include "cDM.h"
#include "FormWidgets.h"
#include "fmMain.h"
#include "frConfirm.h"
#include "frDataEdit.h"
#include "frDataItem.h"
#include "frAttachUpload.h"
#include "frDataSubdoc.h"
#include "frPrintItem.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::test::RecordCategory;
using folioman::test::formWidget;

class TestSubdoc : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    RecordCategory m_two;
    RecordCategory m_three;
    TUserRec m_admin;
    std::unique_ptr<TfmMain> m_main;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }
    int count(const QString &sql)
    {
        folioman::data::DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.value(0).value(0).toInt();
    }
    QString volumes() const { return m_two.tables.at(0); }
    QString documents() const { return m_two.tables.at(1); }
    int rowIdOf(const QString &table, const QString &archiveNo)
    {
        return count("SELECT row_id FROM " + table + " WHERE ArchiveNo=" + QuotedSql(archiveNo));
    }

    // A volume list of the category in the main window, with the volume archiveNo found and
    // current, and that volume's in-volume list opened by 卷内.
    std::unique_ptr<TfrRecordList> openVolume(int library, const QString &first, const QString &archiveNo)
    {
        std::unique_ptr<TfrRecordList> list;
        if (library == 1)
            list = std::make_unique<TfrDataEdit>(first, formWidget<QWidget>(m_main, "Panel1"));
        else
            list = std::make_unique<TfrPrepareEdit>(first, formWidget<QWidget>(m_main, "Panel1"));
        list->setGeometry(formWidget<QWidget>(m_main, "Panel1")->rect());
        list->show();
        formWidget<folioman::kit::TButtonEdit>(list, "EditBox")->setText(archiveNo);
        list->EditBoxButtonClick();
        if (list->CDS->recordCount() != 1)
            return nullptr;
        list->btSubClick();
        return list;
    }
    static TDBEdit *editorOf(QWidget *form, const QString &field)
    {
        for (TDBEdit *e : form->findChildren<TDBEdit *>())
            if (e->DataField().compare(field, Qt::CaseInsensitive) == 0)
                return e;
        return nullptr;
    }
    // A click on the button as the user makes it.
    static void press(TPNGButton *b) { clickAt(b, b->rect().center()); }
    static void type(TDBEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(folioman::win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}), 0);
        m_fx.start();
        cDM->DCOMCon.setActivationTimeout(120000);
        cDM->OpenConnection();
        QCOMPARE(cDM->Login(QStringLiteral("tst-subdoc"), QStringLiteral("admin"), QStringLiteral("908172")), 1);
        m_admin = Globals().CurrentUser;
        m_two = folioman::test::CreateRecordCategory(2, QStringLiteral("测试卷内目录"), 16);
        m_three = folioman::test::CreateRecordCategory(3, QStringLiteral("测试三层目录"), 6);
        // The volumes are found by their archive numbers.
        QStringList tables;
        for (const QString &t : m_two.tables + m_three.tables)
            tables << QuotedSql(t);
        exec("UPDATE dbtableinfo SET keywordfield='ArchiveNo' WHERE tablename IN (" + tables.join(',') + ")");
        // The documents' grid shows the entity state, as the settings module would lay it out.
        exec("INSERT INTO dbugridinterface (tablename,gfield,gdescription,gwidth,gorder,dorder,dleft,dtop,dwidth,dfstyle,picklist)"
             " VALUES (" + QuotedSql(documents()) + ",'EntityStatus','实体状态',60,17,17,0,5,300,0,'')");
        m_main = folioman::test::ShowMainWindow(1200, 800);
        QVERIFY(m_main);
        // The formal volume A-0003 holds, besides its own document A-0003, a second formal
        // document and a pre-archive one that only the pre-archive list would show; the
        // pre-archive volume A-0004 holds a pre-archive document (its own) and a formal one.
        const QString v3 = QString::number(rowIdOf(volumes(), "A-0003"));
        const QString v4 = QString::number(rowIdOf(volumes(), "A-0004"));
        exec("INSERT INTO " + documents() + " (pid,FondsNo,ArchiveNo,MainTitle,archiving,combine) VALUES ("
             + v3 + ",'F9','A-0003-2','卷内第二件',-1,-1),(" + v3 + ",'F1','A-0003-3','预归档件',0,-1),("
             + v4 + ",'F1','A-0004-2','正式件',-1,-1)");
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_fx.stop();
    }

    void init()
    {
        Globals().CurrentUser = m_admin;
        Globals().DefaultInStore = false;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
        setConfirmAnswerer({});
    }

    void documentsOfOneVolume_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QStringList>("shown"); // archive numbers, in ArchiveNo order
        QTest::addColumn<bool>("statusColumn");
        QTest::newRow("formal: formal documents only")
            << 1 << "A-0003" << "A-0003,2018年度合同第3号" << QStringList{"A-0003", "A-0003-2"} << true;
        QTest::newRow("pre-archive: every document")
            << 0 << "A-0004" << "A-0004,2019年度通知第4号" << QStringList{"A-0004", "A-0004-2"} << false;
    }

    void documentsOfOneVolume()
    {
        QFETCH(int, library);
        QFETCH(QString, volume);
        QFETCH(QString, named);
        QFETCH(QStringList, shown);
        QFETCH(bool, statusColumn);
        auto list = openVolume(library, volumes(), volume);
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        QCOMPARE(library == 1, qobject_cast<TfrPrepareSubdoc *>(sub) == nullptr);
        QVERIFY(sub->isVisibleTo(list.get()));
        QVERIFY(list->PageHost()->isVisibleTo(list.get()));
        QCOMPARE(sub->VolumeId(), rowIdOf(volumes(), volume));
        QCOMPARE(formWidget<QLabel>(sub, "Label0")->text(), QStringLiteral("卷内文件"));
        // the way back names the volume by its typical fields
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(sub, "btNav")->caption(), named);
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(sub, "btNav")->toolTip(), QStringLiteral("返回上一层"));
        QVERIFY(formWidget<folioman::kit::TPNGButton>(sub, "btUnknit")->isVisibleTo(sub)); // the volume level may be taken apart
        QStringList numbers;
        for (sub->CDS->first(); !sub->CDS->eof(); sub->CDS->next()) {
            numbers << sub->CDS->fieldByName("ArchiveNo")->asString();
            QCOMPARE(sub->CDS->fieldByName("pid")->asInteger(), sub->VolumeId());
        }
        QCOMPARE(numbers, shown);
        // the last level: no level column, no 卷内
        QVERIFY(!sub->HasChildLevel());
        QVERIFY(formWidget<TDBGridEh>(sub, "DBGrid1")->Columns().front()->FieldName() != QStringLiteral("btn"));
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(sub, "btSub2")->isVisibleTo(sub));
        TColumnEh *status = formWidget<TDBGridEh>(sub, "DBGrid1")->ColumnByField("EntityStatus");
        QVERIFY(status);
        QCOMPARE(status->PickList(), (QStringList{"未入库", "未借", "借出"}));
        QCOMPARE(status->Visible(), statusColumn);
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty() && library == 1)
            m_main->grab().save(QDir(shots).filePath(QStringLiteral("in-volume-list.png")));

        // a double click on a document opens its entry form; the list's 返回 is under it then
        sub->CDS->first();
        const int firstDoc = sub->CDS->fieldByName("row_id")->asInteger();
        QTest::mouseDClick(formWidget<TDBGridEh>(sub, "DBGrid1")->viewport(), Qt::LeftButton, {}, QPoint(60, 10));
        TfrDataItem2 *form = sub->RecordForm();
        QVERIFY(form);
        QCOMPARE(form->RowId(), firstDoc);
        QCOMPARE(editorOf(form, "ArchiveNo")->text(), shown.first());
        QVERIFY(formWidget(form, "Box1")->isVisibleTo(form)); // two documents or more: prior and next
        // 角色 in the pre-archive form only, on the bar before 返回
        auto *back = formWidget<TPNGButton>(form, "btBack");
        QCOMPARE(formWidget<TPNGButton>(form, "btPermit")->isVisibleTo(form), library == 0);
        QCOMPARE(back->x() - formWidget<TPNGButton>(form, "btNew")->x(), (library == 0 ? 5 : 4) * 79);
        QPointer<TfrDataItem2> formAlive(form);
        form->btCloseClick();
        QTRY_VERIFY(formAlive.isNull());
        QVERIFY(sub->PageHost()->isHidden());

        // 附件 mounts files on the documents this list shows
        press(formWidget<folioman::kit::TPNGButton>(sub, "PNGButton3"));
        auto *upload = sub->PageHost()->findChild<TfrAttachUpload *>();
        QVERIFY(upload);
        QVERIFY(sub->PageHost()->isVisibleTo(sub));
        QCOMPARE(upload->TableName(), documents());
        QCOMPARE(upload->Scope(), "pid=" + QString::number(sub->VolumeId()) + (library == 1 ? " AND archiving=-1" : ""));
        QPointer<TfrAttachUpload> uploadAlive(upload);
        sub->killFrame(upload);
        QVERIFY(uploadAlive.isNull());

        // 返回 hands the list back to the volume list, which frees it
        QPointer<TfrDataSubdoc> alive(sub);
        press(formWidget<folioman::kit::TPNGButton>(sub, "btBack"));
        QTRY_VERIFY(alive.isNull());
        QVERIFY(!list->PageHost()->isVisibleTo(list.get()));
    }

    // 新增 inside a volume: the document belongs to the volume and is combined into it (-1), so
    // a later 组卷 cannot move it; a second 新增 in the form carries the first one's fields over.
    void newDocumentInsideVolume_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<bool>("inStore");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("archiving");
        QTest::addColumn<int>("permits");
        QTest::addColumn<QString>("carried"); // FondsNo the first new document starts with
        QTest::newRow("formal") << 1 << false << "A-0005" << -1 << 0 << "F1";
        QTest::newRow("formal, stored by default") << 1 << true << "A-0006" << -1 << 0 << "F1";
        QTest::newRow("pre-archive") << 0 << false << "A-0004" << 0 << 6 << "F1";
        QTest::newRow("empty volume") << 1 << false << "B-0001" << -1 << 0 << "";
    }

    void newDocumentInsideVolume()
    {
        QFETCH(int, library);
        QFETCH(bool, inStore);
        QFETCH(QString, volume);
        QFETCH(int, archiving);
        QFETCH(int, permits);
        QFETCH(QString, carried);
        Globals().DefaultInStore = inStore;
        Globals().CurrentUser.user_able3 = 6;
        Globals().CurrentUser.user_oper = QStringLiteral("录入员甲");
        auto list = openVolume(library, volumes(), volume);
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        const int v = sub->VolumeId();
        const int before = count("SELECT COUNT(*) FROM " + documents() + " WHERE pid=" + QString::number(v));
        QCOMPARE(sub->CDS->isEmpty(), before == 0);

        press(formWidget<folioman::kit::TPNGButton>(sub, "PNGButton1"));
        TfrDataItem2 *form = sub->RecordForm();
        QVERIFY(form);
        QVERIFY(sub->PageHost()->isVisibleTo(sub));
        QCOMPARE(form->VolumeId(), v);
        QCOMPARE(form->RowId(), 0);
        QVERIFY(!formWidget<TPNGButton>(form, "btNew")->isEnabled());
        QVERIFY(!formWidget(form, "Box1")->isVisibleTo(form));
        QCOMPARE(formWidget<QLabel>(form, "Label0")->text(), QStringLiteral("卷内文件"));
        TDBEdit *title = editorOf(form, "MainTitle");
        QVERIFY2(title, "the stored layout binds an editor to MainTitle");
        QCOMPARE(editorOf(form, "FondsNo")->text(), carried);
        type(title, QStringLiteral("New document"));
        formWidget<TPNGButton>(form, "btSubmit")->setFocus();
        form->btSubmitClick();
        QCOMPARE(m_fx.toasts.value(0), qMakePair(QStringLiteral("新条目已保存！"), 500));
        const int id = form->RowId();
        QVERIFY(id > 0);
        const QString row = " FROM " + documents() + " WHERE row_id=" + QString::number(id);
        QCOMPARE(count("SELECT pid" + row), v);
        QCOMPARE(count("SELECT combine" + row), -1);
        QCOMPARE(count("SELECT archiving" + row), archiving);
        QCOMPARE(count("SELECT EntityStatus" + row), inStore ? 0 : -1);
        QCOMPARE(count("SELECT permits" + row), permits);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE oper='录入员甲' AND row_id=" + QString::number(id)), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE MainTitle='New document' AND row_id=" + QString::number(id)), 1);
        // the list's view followed the stored document
        QVERIFY(formWidget<TDBGridEh>(sub, "DBGrid1")->isVisibleTo(sub));
        QCOMPARE(formWidget<QWidget>(sub, "Panel1")->height(), 65);
        QCOMPARE(formWidget<QWidget>(sub, "Panel4")->height(), 100);

        // a second document from the form starts with the first one's carried fields
        type(editorOf(form, "FondsNo"), QStringLiteral("F7"));
        form->btSubmitClick();
        form->btNewClick();
        QCOMPARE(form->RowId(), 0);
        QCOMPARE(editorOf(form, "FondsNo")->text(), QStringLiteral("F7"));
        QCOMPARE(sub->CDS->fieldByName("pid")->asInteger(), v);
        QCOMPARE(sub->CDS->fieldByName("combine")->asInteger(), -1);
        type(title, QStringLiteral("Another one"));
        form->btSubmitClick();
        QVERIFY(form->RowId() > id);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE pid=" + QString::number(v)), before + 2);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE pid=" + QString::number(v) + " AND combine=1"), 0);

        QPointer<TfrDataItem2> alive(form);
        form->btCloseClick();
        QTRY_VERIFY(alive.isNull());
        QVERIFY(sub->PageHost()->isHidden());
        QCOMPARE(sub->CDS->recordCount(), before + 2); // the list keeps what the form stored
    }

    void importInsideVolume_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("archiving");
        QTest::addColumn<int>("permits");
        QTest::newRow("formal") << 1 << "A-0005" << -1 << 0;
        QTest::newRow("pre-archive") << 0 << "A-0004" << 0 << 6;
    }

    // 导入 inside a volume: the sheet's rows become documents of that volume, combined into it,
    // with the library's archiving and the pre-archive author's roles; a cell its field cannot
    // take stores nothing.
    void importInsideVolume()
    {
        QFETCH(int, library);
        QFETCH(QString, volume);
        QFETCH(int, archiving);
        QFETCH(int, permits);
        Globals().CurrentUser.user_able3 = 6;
        auto list = openVolume(library, volumes(), volume);
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        const int v = sub->VolumeId();
        const QString scope = " FROM " + documents() + " WHERE pid=" + QString::number(v);
        const int before = count("SELECT COUNT(*)" + scope);
        QString title, pages;
        for (const auto &[caption, field] : sub->CaptionMap()) {
            if (field.compare("MainTitle", Qt::CaseInsensitive) == 0)
                title = caption;
            if (field.compare("PageNum", Qt::CaseInsensitive) == 0)
                pages = caption;
        }
        QVERIFY(!title.isEmpty() && !pages.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath("docs.xlsx");
        folioman::test::WriteXlsx(path, {{QStringLiteral("S"), {{title, pages}, {QStringLiteral("导入一"), 3}, {QStringLiteral("导入二"), 4}}}});
        sub->ImportFile(path);
        QCOMPARE(m_fx.toasts.last(), qMakePair(QStringLiteral("已保存"), 500));
        QCOMPARE(count("SELECT COUNT(*)" + scope), before + 2);
        QCOMPARE(count("SELECT COUNT(*)" + scope + " AND MainTitle LIKE '导入%' AND combine=-1 AND archiving="
                       + QString::number(archiving) + " AND permits=" + QString::number(permits)), 2);
        QCOMPARE(sub->CDS->recordCount(), before + 2); // the list shows the volume again

        folioman::test::WriteXlsx(path, {{QStringLiteral("S"), {{title, pages}, {QStringLiteral("导入三"), 3}, {QStringLiteral("导入四"), QStringLiteral("几页")}}}});
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        sub->ImportFile(path);
        QCOMPARE(count("SELECT COUNT(*)" + scope), before + 2);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE MainTitle='导入三'"), 0);
        exec("DELETE" + scope + " AND MainTitle LIKE '导入%'");
    }

    // A new volume started in the volume list carries its fields; an in-volume list with the
    // same carry-over fields takes them over, so the first document of an empty volume starts
    // with them.
    void carriesTheHostsValuesIntoAnEmptyVolume()
    {
        exec("UPDATE " + volumes() + " SET FondsNo='F5', CatalogNo='M5' WHERE ArchiveNo='B-0002'");
        auto list = openVolume(1, volumes(), "B-0002");
        QVERIFY(list);
        QVERIFY(list->SubdocList());
        list->killFrame(list->SubdocList());
        list->PNGButton1Click(); // the new volume carries B-0002's fields
        QCOMPARE(list->CarryValue().value(0).toString(), QStringLiteral("F5"));
        list->CDS->cancel();
        list->CDS->locate(QStringLiteral("ArchiveNo"), QVariantList{QStringLiteral("B-0002")});
        list->btSubClick();
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        QCOMPARE(sub->CopyField(), QStringLiteral("FondsNo;CatalogNo;FilingYear;Retention;Security"));
        QCOMPARE(sub->CarryValue, list->CarryValue());
        QVERIFY(sub->CDS->isEmpty());
        sub->PNGButton1Click();
        QCOMPARE(sub->CDS->fieldByName("FondsNo")->asString(), QStringLiteral("F5"));
        QCOMPARE(sub->CDS->fieldByName("CatalogNo")->asString(), QStringLiteral("M5"));
        QCOMPARE(sub->CDS->fieldByName("pid")->asInteger(), rowIdOf(volumes(), "B-0002"));
        sub->RecordForm()->btCloseClick(); // nothing stored
        QTRY_VERIFY(!sub->RecordForm());
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE FondsNo='F5'"), 0);
    }

    void printingAnEmptyList()
    {
        auto list = openVolume(1, volumes(), "B-0002");
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        QVERIFY(sub->CDS->isEmpty());
        sub->PNGButton4Click();
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"没有可打印档案", 500}}));
    }

    // 打印 over the documents: the chosen template's preview in the list's overlay, with the
    // grid's captions as variables.
    void printingTheDocuments()
    {
        exec("INSERT INTO dbfrtemplate (tablename,name,description,frfcontent,forder) SELECT " + QuotedSql(documents())
             + ",'卷内目录',description,frfcontent,forder FROM dbfrtemplate WHERE tablename='utwsjh' AND name='文书档案目录'");
        auto list = openVolume(1, volumes(), "A-0003");
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        press(formWidget<folioman::kit::TPNGButton>(sub, "PNGButton4"));
        // the table's one template is taken without asking
        QVERIFY(!m_main->overlayShown());
        auto *page = sub->PageHost()->findChild<TfrPrintItem *>();
        QVERIFY(page);
        QCOMPARE(page->TemplateName(), QStringLiteral("卷内目录"));
        QVERIFY(sub->PageHost()->isVisibleTo(sub));
        const QStringList vars = page->variables();
        QVERIFY2(vars.contains(QStringLiteral("ReportName='卷内目录'")), qPrintable(vars.join('|')));
        QVERIFY2(vars.contains(QStringLiteral("MainTitle='题名'")), qPrintable(vars.join('|')));
        QPointer<TfrPrintItem> alive(page);
        sub->killFrame(page);
        QVERIFY(alive.isNull());
        QVERIFY(sub->PageHost()->isHidden());
    }

    // 拆卷: the volume row goes, its documents return to "not combined", the list closes and the
    // volume list no longer offers the volume. 取消 changes nothing.
    void unknit()
    {
        const int v = rowIdOf(volumes(), "A-0009");
        exec("INSERT INTO " + documents() + " (pid,ArchiveNo,MainTitle,combine) VALUES (" + QString::number(v)
             + ",'A-0009-2','第二件',-1),(" + QString::number(v) + ",'A-0009-3','第三件',-1)");
        auto list = openVolume(1, volumes(), "A-0009");
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        QCOMPARE(sub->CDS->recordCount(), 3);

        QStringList asked;
        setConfirmAnswerer([&asked](const QString &q) {
            asked << q;
            return 2;
        });
        press(formWidget<folioman::kit::TPNGButton>(sub, "btUnknit"));
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), QStringLiteral("拆卷后直接删除案卷条目，卷内目录设置为未组卷\r现在就要拆卷吗?"));
        QTest::qWait(50);
        QCOMPARE(count("SELECT COUNT(*) FROM " + volumes() + " WHERE row_id=" + QString::number(v)), 1);
        QVERIFY(list->SubdocList());

        setConfirmAnswerer([](const QString &) { return 1; });
        QPointer<TfrDataSubdoc> alive(sub);
        press(formWidget<folioman::kit::TPNGButton>(sub, "btUnknit"));
        // one volume deleted and three documents updated
        QTRY_COMPARE(m_fx.toasts.value(0), qMakePair(QStringLiteral("共4行已拆卷!"), 2500));
        QCOMPARE(count("SELECT COUNT(*) FROM " + volumes() + " WHERE row_id=" + QString::number(v)), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE pid=" + QString::number(v)), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE ArchiveNo LIKE 'A-0009%' AND combine=0 AND pid=0"), 3);
        QTRY_VERIFY(alive.isNull());
        QVERIFY(list->CDS->isEmpty()); // the volume is gone from the list too
        // "in no volume" is 0: the column takes no NULL, which would undo the whole text
        int code = 0;
        cDM->ExecCommand("UPDATE " + documents() + " SET pid=null WHERE ArchiveNo='A-0016'", code);
        QCOMPARE(code, 1048);
    }

    // A volume that is lent, lies in a basket or belongs to a registration being prepared is
    // neither taken apart nor deleted; a registration that was closed holds nothing.
    void refusedWhileInUse_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("hold"); // statements; {V} stands for the volume's row_id, {T} for its name, {table} for the table
        QTest::addColumn<bool>("refused");
        QTest::newRow("lent") << "A-0010" << "UPDATE {table} SET EntityStatus=1 WHERE row_id={V}" << true;
        QTest::newRow("in a basket")
            << "A-0011" << "INSERT INTO dbusingdetail (tablename,srowid,accid) VALUES ({T},{V},'someone')" << true;
        QTest::newRow("in a return basket")
            << "A-0013" << "INSERT INTO dbusingdetail (tablename,srowid,accid,status) VALUES ({T},{V},'someone',1)" << true;
        QTest::newRow("in a registration being prepared")
            << "A-0014"
            << "INSERT INTO dbusingregist (LendUser,oper,accid,status) VALUES ('借阅人','x','x',-1);"
               "INSERT INTO dbusingdetail (tablename,srowid,accid,regrowid,status) VALUES ({T},{V},'x',LAST_INSERT_ID(),0)"
            << true;
        QTest::newRow("in a closed registration")
            << "A-0015"
            << "INSERT INTO dbusingregist (LendUser,oper,accid,status) VALUES ('借阅人','x','x',0);"
               "INSERT INTO dbusingdetail (tablename,srowid,accid,regrowid,status) VALUES ({T},{V},'x',LAST_INSERT_ID(),0)"
            << false;
    }

    void refusedWhileInUse()
    {
        QFETCH(QString, volume);
        QFETCH(QString, hold);
        QFETCH(bool, refused);
        const int v = rowIdOf(volumes(), volume);
        QVERIFY(v > 0);
        exec(QString(hold)
                 .replace("{V}", QString::number(v))
                 .replace("{T}", QuotedSql(volumes()))
                 .replace("{table}", volumes()));
        QCOMPARE(VolumeInUse(*cDM, volumes(), v), refused);
        if (!refused)
            return; // taking such a volume apart is the unknit case
        auto list = openVolume(1, volumes(), volume);
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        setConfirmAnswerer([](const QString &) { return 1; });
        press(formWidget<folioman::kit::TPNGButton>(sub, "btUnknit"));
        QTRY_COMPARE(m_fx.toasts.value(0), qMakePair(QStringLiteral("该案卷已借出，或在收藏、借阅登记中，不能拆卷！"), 2500));
        QCOMPARE(count("SELECT COUNT(*) FROM " + volumes() + " WHERE row_id=" + QString::number(v)), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM " + documents() + " WHERE pid=" + QString::number(v)), 1);
        QVERIFY(list->SubdocList()); // the list stays open
        sub->btCloseClick();
        QTRY_VERIFY(!list->SubdocList());

        // the volume's record form refuses to delete it as well
        m_fx.toasts.clear();
        list->OpenRecordForm();
        TfrDataItem *form = list->RecordForm();
        QVERIFY(form);
        QCOMPARE(form->RowId(), v);
        form->DeleteConfirmed(1);
        QCOMPARE(m_fx.toasts.value(0), qMakePair(QStringLiteral("该案卷已借出，或在收藏、借阅登记中，不能删除！"), 2500));
        QCOMPARE(count("SELECT COUNT(*) FROM " + volumes() + " WHERE row_id=" + QString::number(v)), 1);
        QCOMPARE(list->CDS->recordCount(), 1);
    }

    // A category of three levels: the documents' 卷内 opens a nested list of the third level
    // named by the document's typical values; new entries there belong to that document.
    void nestsToThirdLevel_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("named"); // the second-level document's typical values
        QTest::addColumn<int>("archiving"); // of a new third-level document
        QTest::newRow("formal") << 1 << "A-0002" << "A-0002,2017年度通知第2号" << -1;
        QTest::newRow("pre-archive") << 0 << "A-0004" << "A-0004,2019年度通知第4号" << 0;
    }

    void nestsToThirdLevel()
    {
        QFETCH(int, library);
        QFETCH(QString, project);
        QFETCH(QString, named);
        QFETCH(int, archiving);
        const QString second = m_three.tables.at(1);
        const QString third = m_three.tables.at(2);
        auto list = openVolume(library, m_three.tables.at(0), project);
        QVERIFY(list);
        TfrDataSubdoc *sub = list->SubdocList();
        QVERIFY(sub);
        QVERIFY(sub->HasChildLevel());
        auto *grid = formWidget<TDBGridEh>(sub, "DBGrid1");
        auto *floating = formWidget<folioman::kit::TPNGButton>(sub, "btSub");
        QCOMPARE(sub->TableDesc()->childtable, third);
        QCOMPARE(grid->Columns().front()->FieldName(), QStringLiteral("btn"));
        QCOMPARE(grid->Columns().front()->Title(), QStringLiteral("层次"));
        QCOMPARE(grid->FrozenCols(), 1);
        QVERIFY(formWidget<folioman::kit::TPNGButton>(sub, "btSub2")->isVisibleTo(sub));
        QCOMPARE(floating->caption(), sub->TableDesc()->entity_unit);
        QCOMPARE(floating->toolTip(), "查看" + sub->TableDesc()->entity_unit + "目录");
        QCOMPARE(sub->CDS->recordCount(), 1);
        const int doc = sub->CDS->fieldByName("row_id")->asInteger();
        QCOMPARE(doc, rowIdOf(second, project));

        // the floating 卷内 stands in the level column of the current row
        QTRY_VERIFY(floating->isVisibleTo(grid));
        QCOMPARE(floating->width(), 42);
        const QRect cell = grid->CellRect(0, grid->currentRow());
        QVERIFY2(floating->geometry().intersects(grid->viewport()->geometry()), "on the grid");
        QCOMPARE(floating->height(), cell.height() + 2);
        press(floating);
        TfrDataSubdoc *nested = sub->SubdocList();
        QVERIFY(nested);
        QCOMPARE(library == 1, qobject_cast<TfrPrepareSubdoc *>(nested) == nullptr);
        QVERIFY(nested->isVisibleTo(sub));
        QCOMPARE(nested->TableDesc()->tablename, third);
        QCOMPARE(nested->VolumeId(), doc);
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(nested, "btNav")->caption(), named);
        QVERIFY(!nested->HasChildLevel());
        QCOMPARE(nested->CDS->recordCount(), 1);
        QCOMPARE(nested->CDS->fieldByName("ArchiveNo")->asString(), project);
        QCOMPARE(nested->CDS->fieldByName("pid")->asInteger(), doc);
        // the projects of the first level are not taken apart, the volumes of the second are
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(sub, "btUnknit")->isVisibleTo(sub));
        QVERIFY(formWidget<folioman::kit::TPNGButton>(nested, "btUnknit")->isVisibleTo(nested));

        nested->PNGButton1Click();
        TfrDataItem2 *form = nested->RecordForm();
        QVERIFY(form);
        type(editorOf(form, "MainTitle"), QStringLiteral("Third level"));
        form->btSubmitClick();
        QVERIFY(form->RowId() > 0);
        QCOMPARE(count("SELECT pid FROM " + third + " WHERE row_id=" + QString::number(form->RowId())), doc);
        QCOMPARE(count("SELECT archiving FROM " + third + " WHERE row_id=" + QString::number(form->RowId())), archiving);
        QCOMPARE(count("SELECT combine FROM " + third + " WHERE row_id=" + QString::number(form->RowId())), -1);

        // closing the nested list leaves the second level open
        QPointer<TfrDataSubdoc> alive(nested);
        press(formWidget<folioman::kit::TPNGButton>(nested, "btNav"));
        QTRY_VERIFY(alive.isNull());
        QVERIFY(list->SubdocList() == sub);
        QVERIFY(sub->PageHost()->isHidden());
    }

    // A child level without its registration gives no list, and says why.
    void unregisteredChildLevel()
    {
        TTableDesc volume;
        volume.tablename = volumes();
        volume.childtable = QStringLiteral("nosuch_docs");
        QWidget host;
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        QCOMPARE(TfrDataSubdoc::CreateIn(&host, &host, &volume, nullptr), nullptr);
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("nosuch_docs未在dbtableinfo中注册信息"));
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    QApplication app(argc, argv);
    TestSubdoc tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_subdoc.moc"
