// The page-settings dialog: what it shows of a template and what OK writes back.
#include "TestSupport.h"

#include "Dialogs.h"
#include "Error.h"
#include "PageSettingsDialog.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

using namespace folioman;
using namespace folioman::report;

namespace {

Report twoPageTemplate()
{
    Report r = Report::blank();
    r.name = QStringLiteral("调卷单");
    r.pages[0].marginLeft = 37;
    Page dialogPage;
    dialogPage.type = 1;
    dialogPage.columns = 1;
    dialogPage.paperSource = 0;
    r.pages << dialogPage << Page{};
    return r;
}

template <typename W>
W *child(QDialog &d, const char *name)
{
    W *w = d.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Runs the dialog on the bytes with `edit` in place of the user; answers what the call did.
bool runDialog(QByteArray &bytes, std::function<int(QDialog &)> edit)
{
    win::dialogs::clear();
    win::dialogs::setNextDialogAction(std::move(edit));
    return editPageSettings(nullptr, bytes);
}

} // namespace

class TestPageSettings : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFirstPageInMillimetres()
    {
        QByteArray bytes = toXml(twoPageTemplate());
        QString left, top, columns;
        bool overlay = true;
        runDialog(bytes, [&](QDialog &d) {
            left = child<QLineEdit>(d, "E3")->text();
            top = child<QLineEdit>(d, "E4")->text();
            columns = child<QLineEdit>(d, "Edit1")->text();
            overlay = child<QCheckBox>(d, "PPCB4")->isChecked();
            return int(QDialog::Rejected);
        });
        QCOMPARE(left, QStringLiteral("10.28")); // 37 units
        QCOMPARE(top, QStringLiteral("10"));     // 36 units
        QCOMPARE(columns, QStringLiteral("1"));
        QVERIFY(!overlay);
        QCOMPARE(win::dialogs::shown().first().caption, QStringLiteral("页面设置"));
    }

    void cancelLeavesTheBytes()
    {
        const QByteArray original = toXml(twoPageTemplate());
        QByteArray bytes = original;
        QVERIFY(!runDialog(bytes, [](QDialog &d) {
            child<QLineEdit>(d, "E3")->setText(QStringLiteral("20"));
            return int(QDialog::Rejected);
        }));
        QCOMPARE(bytes, original);
    }

    void okWritesTheSettings_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("tenthsWide");
        QTest::addColumn<int>("leftUnits");
        QTest::newRow("custom with point") << "210.5" << "10" << kPaperCustom << 2105 << 36;
        QTest::newRow("custom with comma") << " 210,5 " << "10,0" << kPaperCustom << 2105 << 36;
        QTest::newRow("width not a number") << "abc" << "10" << kPaperA4 << 2100 << 36;
        // a typing slip keeps the page's margins (37 and 36 units) as they were
        QTest::newRow("margin not a number") << "210.5" << "x" << kPaperCustom << 2105 << -37;
    }
    void okWritesTheSettings()
    {
        QFETCH(QString, width);
        QFETCH(QString, margin);
        QFETCH(int, paper);
        QFETCH(int, tenthsWide);
        QFETCH(int, leftUnits);
        QByteArray bytes = toXml(twoPageTemplate());
        QVERIFY(runDialog(bytes, [&](QDialog &d) {
            auto *size = child<QComboBox>(d, "ComB1");
            size->setCurrentIndex(size->findData(kPaperCustom));
            child<QLineEdit>(d, "E1")->setText(width);
            child<QLineEdit>(d, "E2")->setText(QStringLiteral("297"));
            child<QLineEdit>(d, "E3")->setText(margin);
            child<QLineEdit>(d, "E4")->setText(QStringLiteral("5"));
            child<QToolButton>(d, "SB1")->click(); // 1 -> 2 columns
            child<QRadioButton>(d, "RB2")->setChecked(true);
            child<QListWidget>(d, "BinList")->setCurrentRow(2);
            child<QCheckBox>(d, "PPCB2")->setChecked(true);
            child<QLineEdit>(d, "PPE1")->setText(QStringLiteral("新名称"));
            return int(QDialog::Accepted);
        }));
        const Report r = fromXml(bytes);
        QCOMPARE(bytes, toXml(r)); // exactly the saved template, nothing of the old one
        const Page &p = r.pages[0];
        QCOMPARE(p.paperSize, paper);
        QCOMPARE(p.width, tenthsWide);
        QCOMPARE(p.height, 2970);
        QCOMPARE(p.marginLeft, std::abs(leftUnits));
        QCOMPARE(p.marginTop, leftUnits > 0 ? 18 : 36);
        QVERIFY(p.landscape);
        QVERIFY(r.twoPass);
        QCOMPARE(r.name, QStringLiteral("新名称"));
        const int bin = standardPaperSources()[2].first;
        for (int i : {0, 2}) {
            QCOMPARE(r.pages[i].columns, 2);
            QCOMPARE(r.pages[i].paperSource, bin);
            QCOMPARE(r.pages[i].paperSize, paper);
            QVERIFY(r.pages[i].landscape);
        }
        QCOMPARE(r.pages[1].columns, 1); // the dialog page is left alone
        QCOMPARE(r.pages[1].paperSource, 0);
        QVERIFY(!r.pages[1].landscape);
        QCOMPARE(r.pages[2].marginLeft, 36); // margins are the first page's only
    }

    void overlaySwitchNeedsDirectPrint_data()
    {
        QTest::addColumn<bool>("directPrint");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("stored");
        // unchecking a shown switch stores the empty value; an untouched one keeps the template's
        QTest::newRow("both, yes") << true << " 是 " << true << "";
        QTest::newRow("no direct print") << false << "是" << false << "是";
        QTest::newRow("both, other value") << true << "否" << false << "否";
    }
    void overlaySwitchNeedsDirectPrint()
    {
        QFETCH(bool, directPrint);
        QFETCH(QString, overlay);
        QFETCH(bool, shown);
        QFETCH(QString, stored);
        Report r = twoPageTemplate();
        if (directPrint)
            r.setVariable(QStringLiteral("直接打印"), QString());
        r.setVariable(QStringLiteral("不打印表线"), overlay);
        QByteArray bytes = toXml(r);
        bool checked = !shown;
        QVERIFY(runDialog(bytes, [&](QDialog &d) {
            checked = child<QCheckBox>(d, "PPCB4")->isChecked();
            child<QCheckBox>(d, "PPCB4")->setChecked(false);
            return int(QDialog::Accepted);
        }));
        QCOMPARE(checked, shown);
        const Report back = fromXml(bytes);
        QVERIFY(back.hasVariable(QStringLiteral("不打印表线")));
        QCOMPARE(back.variable(QStringLiteral("不打印表线")), stored);
    }

    void overlayCheckedIsStoredAsYes()
    {
        QByteArray bytes = toXml(twoPageTemplate());
        QVERIFY(runDialog(bytes, [](QDialog &d) {
            child<QCheckBox>(d, "PPCB4")->setChecked(true);
            child<QCheckBox>(d, "CB2")->setChecked(true);
            return int(QDialog::Accepted);
        }));
        QCOMPARE(fromXml(bytes).variable(QStringLiteral("不打印表线")), QStringLiteral("是"));
        QVERIFY(PageSettingsDialog::unlimitedHeight);
        bool shownAgain = false;
        runDialog(bytes, [&](QDialog &d) {
            shownAgain = child<QCheckBox>(d, "CB2")->isChecked();
            return int(QDialog::Rejected);
        });
        QVERIFY(shownAgain);
    }

    void unreadableTemplateRaisesBeforeTheDialog()
    {
        QByteArray bytes("<folioman-report version=\"1\"><page");
        const QByteArray before = bytes;
        win::dialogs::clear();
        QVERIFY_THROWS_EXCEPTION(Error, editPageSettings(nullptr, bytes));
        QVERIFY(win::dialogs::shown().isEmpty());
        QCOMPARE(bytes, before);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestPageSettings)
#include "tst_pagesettings.moc"
