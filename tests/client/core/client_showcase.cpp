// Shows the logon window or the main window of the client for the screenshots taken by
// scripts/screenshots/client-windows.sh. "main" logs on to the registered server first, so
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
#include "AttachStore.h"
#include "frAttachUpload.h"
#include "frDataItem.h"
#include "DataPacket.h"
#include "SqlText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace folioman::kit;
using namespace folioman::client;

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
    // A few documents in the first volume (by archive number), for the in-volume views.
    TTableDesc level;
    if (code == 0 && count.rows.value(0).value(0).toLongLong() == 0 && ReadChildTable(table, level)) {
        folioman::data::DataPacket first;
        cDM->QueryData(QStringLiteral("SELECT row_id FROM ") + SqlIdentifier(table) + QStringLiteral(" ORDER BY ArchiveNo LIMIT 1"),
                       first);
        const QString volume = first.rows.value(0).value(0).toString();
        QStringList docs;
        for (int i = 1; i <= 6; ++i)
            docs << QStringLiteral("(%1,'F1','ML','2015','永久','%2','F1-ML-2015-0005-%3',%4,-1,0)")
                        .arg(volume)
                        .arg(i)
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(QuotedSql(QStringLiteral("关于%1的通知").arg(kinds.at(i % 4))));
        cDM->ExecCommand(QStringLiteral("INSERT INTO ") + SqlIdentifier(level.childtable)
                             + QStringLiteral(" (pid,FondsNo,CatalogNo,FilingYear,Retention,PieceNo,ArchiveNo,MainTitle,"
                                              "archiving,EntityStatus) VALUES ")
                             + docs.join(QLatin1Char(',')),
                         code);
    }
    return table;
}

// The formal list of the installed category with a dozen volumes searched, or over it: its
// numbering page with the fields of the number ticked ("numbering"), the record form of the first
// volume with files in its attachment frame ("attachments"), or the batch mounting page with
// dropped files waiting ("attachupload").
static int showRecords(QApplication &app, const QString &what)
{
    const QString table = enterVolumes();
    TTableDesc desc;
    desc.tablename = table;
    QWidget window;
    window.resize(1100, 760);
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
        if (auto *page = list->Panel0->findChild<TfrAttachUpload *>())
            page->addPending({QStringLiteral("/tmp/scans/F1-ML-2016-0001.jpg"), QStringLiteral("/tmp/scans/F1-ML-2017-0002.pdf"),
                              QStringLiteral("/tmp/scans/other.txt")});
    }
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
    if (QStringList{"records", "numbering", "attachments", "attachupload"}.contains(what))
        return showRecords(app, what);
    const bool search = what == QLatin1String("search") || what == QLatin1String("search-volume");
    if (search) {
        enterVolumes();
        RegisterSearchModule();
    }
    TfmMain main;
    main.show();
    // "search" shows the search module with the installed category's volumes found, and
    // "search-volume" the documents of the first one over it.
    if (search)
        QTimer::singleShot(1000, &main, [&main, what] {
            main.SkinCommand(4, 0);
            auto *module = qobject_cast<TfrSearch *>(main.moduleFrame(4));
            const TableChain &classes = module->Catelog()->Classes();
            for (int i = 0; i < int(classes.size()); ++i)
                if (classes.at(i)->class_desc == QStringLiteral("传统文书档案"))
                    if (TfrSearchMenu *menu = module->Catelog()->ListBox1Change(i)) {
                        menu->EditBoxButtonClick();
                        if (what == QLatin1String("search-volume"))
                            menu->btSubClick();
                    }
        });
    // "picker" and "toast" show the main window with the colour picker or a toast over it.
    if (what == QLatin1String("picker"))
        QTimer::singleShot(1000, &main, [&main] { main.ShowSkinColor(300, 160); });
    else if (what == QLatin1String("toast"))
        QTimer::singleShot(1000, &main, [] { ShowTips(QStringLiteral("记录已经保存到数据库中了"), 20000); });
    return app.exec();
}
