// Shows the logon window, the main window or one of the record screens of the client for the
// screenshots taken by scripts/screenshots/client-windows.sh. "main" logs on to the registered server first, so
// the home page shows the system values of the real database. Quits after the given seconds.
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Error.h"
#include "cDM.h"
#include "fmLogon.h"
#include "fmMain.h"
#include "Startup.h"
#include "fmShowTop.h"
#include "frDataEdit.h"
#include "frEditCode.h"
#include "frSearch.h"
#include "frSearchMenu.h"
#include "AttachStore.h"
#include "frAttachUpload.h"
#include "frDataItem.h"
#include "frDataSubdoc.h"
#include "frShowDetail.h"
#include "ClientDataSet.h"
#include "TableDesc.h"
#include "DataPacket.h"
#include "SqlText.h"
#include "ClientDataSet.h"
#include "Dialogs.h"
#include "SheetFiles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace folioman::kit;
using namespace folioman::client;

// The documents of one volume, entered once like the volumes.
static void enterDocuments(const QString &volumes, int volumeId, const QString &volumeNo)
{
    TTableDesc level;
    ReadTableDesc(volumes, level);
    const QString pid = QString::number(volumeId);
    folioman::data::DataPacket count;
    cDM->QueryData(QStringLiteral("SELECT count(*) FROM ") + SqlIdentifier(level.childtable) + QStringLiteral(" WHERE pid=") + pid, count);
    if (count.rows.value(0).value(0).toLongLong() > 0)
        return;
    const QStringList titles = {QStringLiteral("关于年度档案工作的通知"), QStringLiteral("档案室库房温湿度记录"),
                                QStringLiteral("会议纪要（第三次）"), QStringLiteral("档案借阅登记办法"),
                                QStringLiteral("年度工作总结")};
    QStringList values;
    for (int i = 0; i < titles.size(); ++i)
        values << QStringLiteral("(%1,'F1','ML','2016','永久','%2',%3,%4,-1,%5)")
                      .arg(pid)
                      .arg(i + 1)
                      .arg(QuotedSql(volumeNo + QStringLiteral("-%1").arg(i + 1, 3, 10, QLatin1Char('0'))))
                      .arg(QuotedSql(titles.at(i)))
                      .arg(i == 1 ? 1 : 0);
    int code = 0;
    cDM->ExecCommand(QStringLiteral("INSERT INTO ") + SqlIdentifier(level.childtable)
                         + QStringLiteral(" (pid,FondsNo,CatalogNo,FilingYear,Retention,PieceNo,ArchiveNo,MainTitle,combine,EntityStatus) VALUES ")
                         + values.join(QLatin1Char(',')),
                     code);
}

// The installed category's first table, with a dozen volumes entered (once per state folder).
static QString enterVolumes()
{
    folioman::data::DataPacket p;
    cDM->QueryData(QStringLiteral("SELECT tablename FROM dbclasslist WHERE class_desc='传统文书档案'"), p);
    const QString table = p.rows.value(0).value(0).toString();
    QStringList values;
    const QStringList kinds = {QStringLiteral("合同"), QStringLiteral("通知"), QStringLiteral("会议纪要"), QStringLiteral("请示")};
    for (int i = 1; i <= 12; ++i)
        values << QStringLiteral("('F1','ML','%1','永久','%2','F1-ML-%1-%3',%4,%5)")
                      .arg(2015 + i % 5)
                      .arg(i)
                      .arg(i, 4, 10, QLatin1Char('0'))
                      .arg(QuotedSql(QStringLiteral("%1年度%2第%3号").arg(2015 + i % 5).arg(kinds.at(i % 4)).arg(i)))
                      .arg(i % 3 - 1);
    // The screenshot script runs several modes on one state folder: enter the volumes once.
    folioman::data::DataPacket count;
    cDM->QueryData(QStringLiteral("SELECT count(*) FROM ") + SqlIdentifier(table), count);
    int code = 0;
    if (count.rows.value(0).value(0).toLongLong() == 0)
        cDM->ExecCommand(QStringLiteral("INSERT INTO ") + SqlIdentifier(table)
                         + QStringLiteral(" (FondsNo,CatalogNo,FilingYear,Retention,PieceNo,ArchiveNo,MainTitle,EntityStatus) VALUES ")
                         + values.join(QLatin1Char(',')),
                     code);
    return table;
}

// The formal list of the installed category with a dozen volumes searched, or over it: its
// numbering page with the fields of the number ticked ("numbering"), the record form of the first
// volume with files in its attachment frame ("attachments"), the batch mounting page with
// dropped files waiting ("attachupload"), the first volume's in-volume list ("involume"); or the
// detail view of the third volume ("detail").
static int showRecords(QApplication &app, const QString &what)
{
    const QString table = enterVolumes();
    TTableDesc desc;
    desc.tablename = table;
    QWidget window;
    window.resize(1100, 760);
    if (what == QLatin1String("detail")) {
        TableChain chain = WalkChain(table, true);
        folioman::data::TClientDataSet found;
        cDM->QueryData(QStringLiteral("SELECT * FROM ") + SqlIdentifier(table) + QStringLiteral(" ORDER BY ArchiveNo"), found);
        found.setRecNo(3);
        const QString folder = RecordFolder(table, found.fieldByName(QStringLiteral("row_id"))->asInteger());
        QDir().mkpath(folder);
        for (const QString &name : {QStringLiteral("卷皮.pdf"), QStringLiteral("备考表.doc")}) {
            QFile f(folder + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("showcase");
        }
        auto *detail = TfrShowDetail::CreateIn(&window, &window, chain.front().get(), &found, 2);
        detail->setGeometry(window.rect());
        window.show();
        return app.exec();
    }
    auto *list = TfrDataEdit::CreateIn(&window, desc, &window);
    list->setGeometry(window.rect());
    window.show();
    list->EditBoxButtonClick();
    if (what == QLatin1String("numbering")) {
        list->PNGButton7Click();
        list->EditCodePage()->DBGrid1CellClick(QStringLiteral("CatalogNo"));
    } else if (what == QLatin1String("attachments")) {
        list->CDS->first();
        list->OpenRecordForm();
        TfrDataItem *form = list->RecordForm();
        const QString folder = RecordFolder(table, form->RowId());
        QDir().mkpath(folder);
        for (const QString &name : {QStringLiteral("扫描件-001.jpg"), QStringLiteral("合同 正本.pdf"),
                                    QStringLiteral("说明.txt"), QStringLiteral("O'Neil, letter.doc")}) {
            QFile f(folder + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("showcase");
        }
        form->showAttch();
    } else if (what == QLatin1String("attachupload")) {
        Globals().LinkField = QStringLiteral("ArchiveNo");
        list->PNGButton3Click();
        if (auto *page = list->PageHost()->findChild<TfrAttachUpload *>())
            page->addPending({QStringLiteral("/tmp/scans/F1-ML-2016-0001.jpg"), QStringLiteral("/tmp/scans/F1-ML-2017-0002.pdf"),
                              QStringLiteral("/tmp/scans/other.txt")});
    } else if (what == QLatin1String("involume")) {
        list->CDS->first();
        enterDocuments(table, list->CDS->fieldByName(QStringLiteral("row_id"))->asInteger(),
                       list->CDS->fieldByName(QStringLiteral("ArchiveNo"))->asString());
        list->btSubClick();
    }
    return app.exec();
}

// The documents level of the installed category with the combine layer open, three documents
// ticked and the new-volume form filled in beside them.
static int showCombine(QApplication &app)
{
    folioman::data::DataPacket p;
    cDM->QueryData(QStringLiteral("SELECT a.tablename, b.childtable FROM dbclasslist a JOIN dbchildlist b ON a.tablename=b.tablename "
                                  "WHERE a.class_desc='传统文书档案'"),
                   p);
    const QString volumes = p.rows.value(0).value(0).toString();
    const QString documents = p.rows.value(0).value(1).toString();
    folioman::data::DataPacket count;
    // Other modes on the same state folder enter documents inside volumes: only documents not
    // yet combined count here.
    cDM->QueryData(QStringLiteral("SELECT count(*) FROM ") + SqlIdentifier(documents) + QStringLiteral(" WHERE combine>=0"),
                   count);
    int code = 0;
    if (count.rows.value(0).value(0).toLongLong() == 0) {
        QStringList values;
        for (int i = 1; i <= 9; ++i)
            values << QStringLiteral("('F1','ML','2020','%1','F1-ML-2020-%2',%3,%4)")
                          .arg(i)
                          .arg(i, 4, 10, QLatin1Char('0'))
                          .arg(QuotedSql(QStringLiteral("关于2020年度第%1批档案移交的通知").arg(i)))
                          .arg(i > 7 ? -1 : 0);
        cDM->ExecCommand(QStringLiteral("INSERT INTO ") + SqlIdentifier(documents)
                             + QStringLiteral(" (FondsNo,CatalogNo,FilingYear,PieceNo,ArchiveNo,MainTitle,combine) VALUES ")
                             + values.join(QLatin1Char(',')),
                         code);
    }
    TTableDesc desc;
    desc.tablename = volumes;
    QWidget window;
    window.resize(1100, 760);
    auto *list = TfrDataEdit::CreateIn(&window, desc, &window);
    list->setGeometry(window.rect());
    window.show();
    list->ListBox1Click(1);
    list->btCombineClick();
    for (int row : {1, 2, 4}) {
        list->CDS->setRecNo(row);
        list->CombineTicks().ToggleCurrent();
    }
    list->PNGButton8Click();
    return app.exec();
}

// The volume list importing a two-sheet workbook: the worksheet chooser over it ("import"), or
// the list after the second sheet was imported ("imported").
static int showImport(QApplication &app, bool done, int seconds)
{
    folioman::data::DataPacket p;
    cDM->QueryData(QStringLiteral("SELECT tablename FROM dbclasslist WHERE class_desc='传统文书档案'"), p);
    TTableDesc desc;
    desc.tablename = p.rows.value(0).value(0).toString();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("案卷目录.xlsx"));
    QList<QVariantList> rows = {{QStringLiteral("档号"), QStringLiteral("题名"), QStringLiteral("归档年度"), QStringLiteral("保管期限"),
                                 QStringLiteral("页数")}};
    for (int i = 1; i <= 8; ++i)
        rows << QVariantList{QStringLiteral("F2-ML-2021-%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("2021年度基建项目第%1卷").arg(i), 2021, QStringLiteral("长期"), 10 + i};
    folioman::test::WriteXlsx(path, {{QStringLiteral("填表说明"), {{QStringLiteral("第一行是栏目名")}}},
                                     {QStringLiteral("案卷目录"), rows}});
    QWidget window;
    window.resize(1100, 760);
    auto *list = TfrDataEdit::CreateIn(&window, desc, &window);
    list->setGeometry(window.rect());
    window.show();
    if (done)
        folioman::win::dialogs::setNextDialogAction([](QDialog &d) {
            d.findChild<QListWidget *>(QStringLiteral("ListBox1"))->setCurrentRow(1);
            return int(QDialog::Accepted);
        });
    QTimer::singleShot(500, list, [list, path] { list->ImportFile(path); });
    // The chooser's own event loop would outlive the quit: it is closed first.
    QTimer::singleShot(std::max(1, seconds * 1000 - 500), &app, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    return app.exec();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("logon");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    folioman::client::SetUpClientApplication();
    folioman::client::SetRunFormats();
    folioman::client::SetBuiltInSettings();
    folioman::client::LoadSettingsFile();
    folioman::client::DeriveSkinColors();
    TcDM dm;
    cDM = &dm;
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    if (what == QLatin1String("logon")) {
        TfmLogon form;
        form.show();
        return app.exec();
    }
    // The server this starts keeps off the virtual display, which ends with the photograph.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        dm.DCOMCon.setActivationTimeout(120000);
        dm.OpenConnection();
        dm.Login(QStringLiteral("showcase"), QStringLiteral("admin"), QStringLiteral("908172"));
        dm.LoadSysValues();
    } catch (const folioman::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (QStringList{"records", "numbering", "attachments", "attachupload", "involume", "detail"}.contains(what))
        return showRecords(app, what);
    if (what == QLatin1String("combine"))
        return showCombine(app);
    const bool search = what == QLatin1String("search") || what == QLatin1String("search-volume");
    if (search) {
        // The first volume the search lists, with its documents.
        const QString table = enterVolumes();
        folioman::data::DataPacket first;
        cDM->QueryData(QStringLiteral("SELECT row_id,ArchiveNo FROM ") + SqlIdentifier(table)
                           + QStringLiteral(" WHERE archiving=-1 ORDER BY ArchiveNo LIMIT 1"),
                       first);
        enterDocuments(table, first.rows.value(0).value(0).toInt(), first.rows.value(0).value(1).toString());
        RegisterSearchModule();
    }
    if (what == QLatin1String("import") || what == QLatin1String("imported"))
        return showImport(app, what == QLatin1String("imported"), seconds);
    TfmMain main;
    main.show();
    // "search" shows the search module with the installed category's volumes found, and
    // "search-volume" the documents of the first one over it.
    if (search)
        QTimer::singleShot(1000, &main, [&main, what] {
            main.SkinCommand(4, 0);
            auto *module = qobject_cast<TfrSearch *>(main.moduleFrame(4));
            for (int i = 0; i < module->Catelog()->count(); ++i)
                if (module->Catelog()->Desc(i).class_desc == QStringLiteral("传统文书档案")) {
                    module->Catelog()->OpenCategory(i);
                    if (auto *menu = module->findChild<TfrSearchMenu *>()) {
                        menu->EditBoxButtonClick();
                        if (what == QLatin1String("search-volume"))
                            menu->btSubClick();
                    }
                }
        });
    // "picker" and "toast" show the main window with the colour picker or a toast over it.
    if (what == QLatin1String("picker"))
        QTimer::singleShot(1000, &main, [&main] { main.ShowSkinColor(300, 160); });
    else if (what == QLatin1String("toast"))
        QTimer::singleShot(1000, &main, [] { ShowTips(QStringLiteral("记录已经保存到数据库中了"), 20000); });
    return app.exec();
}
