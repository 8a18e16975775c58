// The report designer, driven through its widgets as a user would.
#include "TestSupport.h"

#include "MouseHelpers.h"
#include "RecordListFixture.h"

#include "ClientDataSet.h"
#include "Dialogs.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>

using namespace folioman;
using namespace folioman::report;

namespace {

template <typename W>
W *child(QWidget &d, const char *name)
{
    W *w = d.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

void click(QWidget &d, const char *button) { child<QToolButton>(d, button)->click(); }

void typeInto(QWidget &d, const char *name, const QString &text)
{
    auto *e = child<QLineEdit>(d, name);
    e->setText(text);
    emit e->editingFinished();
}

QWidget *canvas(ReportDesigner &d) { return d.findChild<QWidget *>(QStringLiteral("designCanvas")); }

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private slots:
    void init() { win::dialogs::clear(); }

    void addMoveSaveReloadGivesTheSameTemplate()
    {
        QByteArray saved;
        {
            ReportDesigner d(Report::blank(), nullptr, QStringLiteral("调卷单"));
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QCOMPARE(d.windowTitle(), QStringLiteral("调卷单"));
            QVERIFY(d.isModal());
            child<QComboBox>(d, "bandType")->setCurrentIndex(int(BandType::ReportSummary));
            click(d, "addBand");
            QCOMPARE(d.report().pages[0].bands.size(), 1);
            child<QDoubleSpinBox>(d, "propBandHeight")->setValue(100);
            click(d, "addText");
            QCOMPARE(d.selectedView(), 0);
            typeInto(d, "propText", QStringLiteral("经办人：[ReportName]"));

            // drag the text by 50 x 30 pixels: it lands on the grid
            const QPoint inside = d.canvasPoint(0, QPointF(20, 10));
            dragBy(canvas(d), inside, QPoint(50, 30));
            const View &v = d.report().pages[0].bands[0].views[0];
            QCOMPARE(v.rect.topLeft(), QPointF(40, 24));
            QCOMPARE(v.text, QStringLiteral("经办人：[ReportName]"));
            QCOMPARE(child<QDoubleSpinBox>(d, "propX")->value(), 40.0);

            // resize through the handle at the lower right corner
            const QPoint corner = d.canvasPoint(0, v.rect.bottomRight()) - QPoint(3, 3);
            dragBy(canvas(d), corner, QPoint(25, 10));
            QCOMPARE(d.report().pages[0].bands[0].views[0].rect.size(), QSizeF(116, 32));

            click(d, "save");
            QVERIFY(d.isSaved());
            saved = d.savedTemplate();
        }
        ReportDesigner again(fromXml(saved), nullptr, QStringLiteral("调卷单"));
        QCOMPARE(toXml(again.report()), saved);
        const View &v = again.report().pages[0].bands[0].views[0];
        QCOMPARE(v.rect, QRectF(40, 24, 116, 32));

        // and the moved text prints where it was put
        Report r = again.report();
        r.setVariable(QStringLiteral("ReportName"), QStringLiteral("'张三'"));
        ReportEngine engine;
        engine.setReport(r);
        QVERIFY(engine.prepare());
        const PreparedItem &it = engine.pages()[0].items[0];
        QCOMPARE(it.text, QStringLiteral("经办人：张三"));
        const QRectF area = r.pages[0].printableRect();
        QCOMPARE(it.rect.topLeft(), area.topLeft() + QPointF(40, 24));
    }

    void designReportHandsBackWhatTheUserLeft()
    {
        const QByteArray original = toXml(test::recordListTemplate());
        win::dialogs::setNextDialogAction([](QDialog &dlg) {
            auto &d = static_cast<ReportDesigner &>(dlg);
            d.select(0, 0); // the page header's title
            typeInto(d, "propText", QStringLiteral("[corpname]档案目录"));
            click(d, "deleteObject");
            return int(QDialog::Accepted);
        });
        const QByteArray back = designReport(nullptr, original, nullptr, QStringLiteral("案卷目录"));
        QCOMPARE(win::dialogs::shown().first().caption, QStringLiteral("案卷目录"));
        const Report r = fromXml(back);
        QCOMPARE(r.pages[0].bands[0].views.size(), 3); // the title is gone
        QCOMPARE(r.pages[0].bands[0].views[0].text, QStringLiteral("档号"));
        // unchanged otherwise
        Report expected = test::recordListTemplate();
        expected.pages[0].bands[0].views.removeFirst();
        expected.modified = r.modified;
        QVERIFY(r == expected);
    }

    void textEditorInsertsFieldsVariablesAndFunctions()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 3);
        ReportDesigner d(test::recordListTemplate(), &ds, QStringLiteral("目录"));
        d.select(2, 1); // the title memo of the data band
        QStringList functions;
        QString help;
        win::dialogs::setNextDialogAction([&](QDialog &editor) {
            auto *memo = child<QPlainTextEdit>(editor, "memo");
            memo->clear();
            auto *fields = child<QListWidget>(editor, "fields");
            emit fields->itemDoubleClicked(fields->findItems(QStringLiteral("Title"), Qt::MatchExactly).value(0));
            memo->insertPlainText(QStringLiteral(" / "));
            auto *vars = child<QListWidget>(editor, "variablesList");
            emit vars->itemDoubleClicked(vars->findItems(QStringLiteral("corpname"), Qt::MatchExactly).value(0));
            auto *funcs = child<QListWidget>(editor, "functions");
            for (int i = 0; i < funcs->count(); ++i)
                functions << funcs->item(i)->text();
            QListWidgetItem *copy = funcs->findItems(QStringLiteral("COPY"), Qt::MatchStartsWith).value(0);
            funcs->setCurrentItem(copy);
            help = child<QLabel>(editor, "functionHelp")->text();
            emit funcs->itemDoubleClicked(copy);
            return int(QDialog::Accepted);
        });
        click(d, "editText");
        QCOMPARE(d.report().pages[0].bands[2].views[1].text,
                 QStringLiteral("[Title] / [corpname][COPY(<String>,<From>,<Count>)]"));
        QVERIFY(functions.contains(QStringLiteral("IF  (其它)")));
        QVERIFY2(help.contains(QStringLiteral("取子字符串")), qPrintable(help));
    }

    void variablesEditorChangesTheDictionary()
    {
        ReportDesigner d(test::recordListTemplate(), nullptr, QStringLiteral("目录"));
        win::dialogs::setNextDialogAction([](QDialog &editor) {
            child<QPushButton>(editor, "addVariable")->click();
            auto *table = child<QTableWidget>(editor, "variablesTable");
            const int row = table->rowCount() - 1;
            table->item(row, 0)->setText(QStringLiteral("排序字段"));
            table->item(row, 1)->setText(QStringLiteral("'ArchiveNo'"));
            table->setCurrentCell(1, 0); // ReportName
            child<QPushButton>(editor, "removeVariable")->click();
            return int(QDialog::Accepted);
        });
        click(d, "variables");
        const Report &r = d.report();
        QCOMPARE(r.variable(QStringLiteral("排序字段")), QStringLiteral("'ArchiveNo'"));
        QVERIFY(!r.hasVariable(QStringLiteral("ReportName")));
        QVERIFY(r.variables.first().isCategory());
    }

    void pagesAndPicturesAreAdded()
    {
        ReportDesigner d(Report::blank(), nullptr, QStringLiteral("x"));
        click(d, "addPage");
        QCOMPARE(d.report().pages.size(), 2);
        QCOMPARE(d.pageIndex(), 1);
        QCOMPARE(child<QComboBox>(d, "pages")->count(), 2);

        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString png = test::stateDir() + QStringLiteral("/logo.png");
        QVERIFY(img.save(png));
        const QString junk = test::writeStateFile(QStringLiteral("junk.png"), "not a picture");
        win::dialogs::setNextFileName(png);
        win::dialogs::setNextFileName(junk);
        win::dialogs::setNextAnswer(QMessageBox::Ok);
        win::dialogs::setNextFileName(QString());
        click(d, "addPicture");
        click(d, "addPicture");
        click(d, "addPicture");
        const Page &p = d.report().pages[1];
        QCOMPARE(p.bands.size(), 1);
        QCOMPARE(p.bands[0].views.size(), 1); // the junk and the cancelled one add nothing
        QImage back;
        QVERIFY(back.loadFromData(p.bands[0].views[0].picture));
        QCOMPARE(back.size(), QSize(30, 20));
        QCOMPARE(win::dialogs::shown()[2].kind, win::dialogs::Shown::MessageBox);
    }

    void saveDoesNothingWhenNotAllowed()
    {
        ReportDesigner d(Report::blank(), nullptr, QStringLiteral("x"));
        d.setSaveAllowed(false);
        click(d, "save");
        QVERIFY(!d.isSaved());
        QVERIFY(d.savedTemplate().isEmpty());
    }

    void previewAndPageSettingsOpenFromTheDesigner()
    {
        data::TClientDataSet ds;
        test::fillArchiveDataSet(ds, 100);
        ReportDesigner d(test::recordListTemplate(), &ds, QStringLiteral("目录"));
        d.resize(1200, 900);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        int previewPages = 0;
        win::dialogs::setNextDialogAction([&](QDialog &preview) {
            previewPages = child<ReportPreview>(preview, "")->pageCount();
            return int(QDialog::Accepted);
        });
        click(d, "preview");
        QVERIFY(previewPages >= 3);
        win::dialogs::setNextDialogAction([](QDialog &settings) {
            child<QLineEdit>(settings, "E3")->setText(QStringLiteral("20"));
            return int(QDialog::Accepted);
        });
        click(d, "pageSettings");
        QCOMPARE(d.report().pages[0].marginLeft, 72);

        const QString keep = qEnvironmentVariable("FOLIOMAN_REPORT_KEEP");
        if (!keep.isEmpty()) {
            d.select(2, 1);
            d.grab().save(keep + QStringLiteral("-designer.png"));
        }
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestDesigner)
#include "tst_designer.moc"
