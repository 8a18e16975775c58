#include "Error.h"
#include "PrinterForm.h"
#include "Registry.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QPrinterInfo>
#include <QTest>

using namespace folioman::kit;

namespace {
QString g_printer;
QString probe()
{
    return g_printer;
}
} // namespace

class TestPrinterForm : public QObject
{
    Q_OBJECT
private slots:
    void init() { folioman::kit::setDefaultPrinterProbe(&probe); }
    void cleanup() { folioman::kit::setDefaultPrinterProbe(nullptr); }

    void noPrinterRaisesTheConnectionError()
    {
        g_printer.clear();
        try {
            SetPrinterForm(QStringLiteral("档案盒"), 2200, 3100);
            QFAIL("no error");
        } catch (const folioman::Error &e) {
            QCOMPARE(e.text(), QStringLiteral("联接打印机失败!,没有打印机！"));
        }
        QVERIFY(!PrinterFormSize(QStringLiteral("档案盒")).isValid());
    }

    void formsAreAddedUpdatedAndKeptPerPrinter()
    {
        g_printer = QStringLiteral("HP\\Office");
        SetPrinterForm(QStringLiteral("档案盒"), 2200, 3100);
        SetPrinterForm(QStringLiteral("卷皮"), 2970, 2100);
        QCOMPARE(PrinterFormSize(QStringLiteral("档案盒")), QSize(2200, 3100));
        SetPrinterForm(QStringLiteral("档案盒"), 2210, 3050);
        QCOMPARE(PrinterFormSize(QStringLiteral("档案盒")), QSize(2210, 3050));
        QCOMPARE(PrinterFormSize(QStringLiteral("卷皮")), QSize(2970, 2100));
        QVERIFY(!PrinterFormSize(QStringLiteral("A3")).isValid());
        const QString text = QString::fromUtf8(folioman::test::readFile(folioman::win::TRegistry::fileName()));
        QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\folioman\\PaperForms\\HP_Office]\n"
                              "档案盒=2210,3050\n卷皮=2970,2100\n"));
        g_printer = QStringLiteral("Other");
        QVERIFY(!PrinterFormSize(QStringLiteral("档案盒")).isValid());
    }

    // The system's answer: on a machine without printers the error path is taken.
    void systemProbeWithoutPrinters()
    {
        folioman::kit::setDefaultPrinterProbe(nullptr);
        if (!QPrinterInfo::defaultPrinterName().isEmpty())
            QSKIP("this machine has a default printer");
        QVERIFY_THROWS_EXCEPTION(folioman::Error, SetPrinterForm(QStringLiteral("A"), 1, 1));
    }
};

FOLIOMAN_TEST_MAIN(TestPrinterForm)
#include "tst_printerform.moc"
