// Shows the report preview or the designer over the record-list fixture for a few seconds,
// for screenshots on a virtual display (scripts/screenshots/report-windows.sh).
//   report_showcase preview|designer [seconds]
#include "RecordListFixture.h"

#include "ClientDataSet.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportPreview.h"

#include <QApplication>
#include <QTimer>

using namespace folioman;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preview");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    data::TClientDataSet ds;
    test::fillArchiveDataSet(ds, 1000);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    if (what == QLatin1String("designer")) {
        report::ReportDesigner designer(test::recordListTemplate(), &ds, QStringLiteral("案卷目录"));
        designer.move(0, 0);
        designer.select(2, 1);
        designer.show();
        return app.exec();
    }
    report::ReportEngine engine;
    engine.setReport(test::recordListTemplate());
    engine.setDataSet(&ds);
    engine.prepare();
    report::ReportPreview preview;
    preview.setWindowTitle(QStringLiteral("案卷目录"));
    preview.resize(900, 760);
    preview.move(0, 0);
    preview.setPages(engine.pages());
    preview.show();
    QTimer::singleShot(500, &preview, [&preview] { preview.showPage(2); });
    return app.exec();
}
