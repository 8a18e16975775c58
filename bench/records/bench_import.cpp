// bench_import [rows]: the worksheet import of a volume list against one multi-row INSERT of the
// same rows through the data module, both through vaultkeeper in a fresh state folder. The
// import is the list's own path: reading the .xlsx, the records appended to the list's dataset
// and the one delta sent. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_import [rows]
#include "BenchFigures.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Error.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "SheetFiles.h"
#include "SqlText.h"
#include "TimeZone.h"
#include "Workbook.h"
#include "cDM.h"
#include "fmShowTop.h"
#include "frDataEdit.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace folioman;
using namespace folioman::client;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int count(const QString &table)
{
    data::DataPacket p;
    cDM->QueryData(QStringLiteral("SELECT COUNT(*) FROM ") + table, p);
    return p.rows.value(0).value(0).toInt();
}

void exec(const QString &sql)
{
    int code = 0;
    cDM->ExecCommand(sql, code);
    if (code != 0)
        throw Error(cDM->LastError());
}

} // namespace

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone();
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    const int repeats = 5;
    try {
        if (QProcess::execute(win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}) != 0)
            throw Error(QStringLiteral("vaultkeeper /regserver failed"));
        SetBuiltInSettings();
        DeriveSkinColors();
        TcDM dm;
        cDM = &dm;
        dm.DCOMCon.setActivationTimeout(120000);
        dm.DCOMCon.setCallTimeout(900000);
        dm.OpenConnection();
        dm.Login(QStringLiteral("bench"), QStringLiteral("admin"), QStringLiteral("908172"));
        const QString table = test::CreateRecordCategory(2, QStringLiteral("导入基准"), 0).tables.first();

        // The sheet: six columns named like the level's grid captions.
        QList<QVariantList> sheet = {{QStringLiteral("档号"), QStringLiteral("题名"), QStringLiteral("归档年度"),
                                      QStringLiteral("件号"), QStringLiteral("保管期限"), QStringLiteral("页数")}};
        QStringList values;
        for (int i = 1; i <= rows; ++i) {
            const QString number = QStringLiteral("A-%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString title = QStringLiteral("%1年度关于档案工作的第%2号文件").arg(2015 + i % 5).arg(i);
            const QString retention = i % 2 ? QStringLiteral("永久") : QStringLiteral("长期");
            sheet << QVariantList{number, title, 2015 + i % 5, i, retention, 1 + i % 40};
            values << QStringLiteral("(%1,%2,'%3','%4',%5,%6,-1,-1)")
                          .arg(kit::QuotedSql(number), kit::QuotedSql(title))
                          .arg(2015 + i % 5)
                          .arg(i)
                          .arg(kit::QuotedSql(retention))
                          .arg(1 + i % 40);
        }
        const QString path = home.filePath(QStringLiteral("import.xlsx"));
        test::WriteXlsx(path, {{QStringLiteral("案卷"), sheet}});

        TTableDesc desc;
        desc.tablename = table;
        QWidget window;
        window.resize(1100, 760);
        TfrDataEdit *list = TfrDataEdit::CreateIn(&window, desc, &window);
        list->setGeometry(window.rect());
        window.show();
        QCoreApplication::processEvents();

        std::vector<double> import, insert;
        for (int r = 0; r < repeats; ++r) {
            exec(QStringLiteral("DELETE FROM ") + table);
            auto start = Clock::now();
            list->ImportFile(path);
            import.push_back(ms(start, Clock::now()));
            if (count(table) != rows)
                throw Error(QStringLiteral("the import stored %1 of %2 rows").arg(count(table)).arg(rows));
            kit::CloseTips();

            exec(QStringLiteral("DELETE FROM ") + table);
            start = Clock::now();
            int code = 0;
            cDM->ExecCommand(QStringLiteral("INSERT INTO ") + table
                                 + QStringLiteral(" (ArchiveNo,MainTitle,FilingYear,PieceNo,Retention,PageNum,EntityStatus,archiving) VALUES ")
                                 + values.join(QLatin1Char(',')),
                             code);
            insert.push_back(ms(start, Clock::now()));
            if (code != 0 || count(table) != rows)
                throw Error(QStringLiteral("the INSERT failed: %1").arg(cDM->LastError()));
        }
        // Where the import's time goes: reading the sheet, and sending the delta of a dataset
        // filled the same way.
        std::vector<double> read, send, opening;
        for (int r = 0; r < repeats; ++r) {
            auto start = Clock::now();
            auto book = data::Workbook::open(path);
            opening.push_back(ms(start, Clock::now()));
            const data::SheetRows cells = book->readSheet(0);
            read.push_back(ms(start, Clock::now()));
            exec(QStringLiteral("DELETE FROM ") + table);
            list->ImportFile(path); // leaves the stored records in the list; send them again as new
            data::TClientDataSet copy;
            cDM->QueryData(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"), copy);
            for (int i = 0; i < list->CDS->recordCount(); ++i) {
                copy.append();
                for (const char *f : {"ArchiveNo", "MainTitle", "FilingYear", "PieceNo", "Retention", "PageNum", "EntityStatus", "archiving"})
                    copy.fieldByName(QString::fromLatin1(f))->setValue(list->CDS->valueAt(i, list->CDS->fieldByName(QString::fromLatin1(f))->index()));
                copy.post();
            }
            exec(QStringLiteral("DELETE FROM ") + table);
            start = Clock::now();
            if (cDM->ApplyDelta(table, copy.delta(), QStringLiteral("row_id")) != 0)
                throw Error(QStringLiteral("the delta failed"));
            send.push_back(ms(start, Clock::now()));
            kit::CloseTips();
        }
        std::printf("  of the import: reading the sheet %8.1f ms (opening the workbook %.1f ms), sending the delta %8.1f ms\n",
                    bench::median(read), bench::median(opening), bench::median(send));
        const double a = bench::median(import);
        const double b = bench::median(insert);
        std::printf("%d rows, median of %d runs\n", rows, repeats);
        std::printf("  worksheet import (read, dataset, one delta): %8.1f ms\n", a);
        std::printf("  one multi-row INSERT through the data module: %8.1f ms\n", b);
        std::printf("  ratio %.2f (goal at most 2)\n", a / b);
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_import: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
