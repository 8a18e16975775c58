#include "CommonRoutines.h"
#include "Dialogs.h"
#include "Error.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace folioman::kit;

using folioman::data::FieldType;

namespace {

class Computed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FondsNo READ fondsNo)
    Q_PROPERTY(int Total READ total)
public:
    QString fondsNo() const { return QStringLiteral("J001"); }
    int total() const { return 42; }
};

} // namespace

class TestCommonRoutines : public QObject
{
    Q_OBJECT
private slots:
    void splitQuoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separators");
        QTest::addColumn<QString>("skip");
        QTest::addColumn<bool>("keepQuotes");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("error number and message")
            << "1062,\"message\"" << "," << "#" << false << QStringList{"1062", "message"};
        QTest::newRow("skipped lead") << "#1062,\"Duplicate entry '5-7' for key 'u'\"" << "," << "#" << false
                                      << QStringList{"1062", "Duplicate entry '5-7' for key 'u'"};
        QTest::newRow("message ends in a quoted name")
            << "\"for key 'u'\"" << "," << "" << false << QStringList{"for key 'u'"};
        QTest::newRow("separator inside quotes") << "a,'b,c',d" << "," << "" << false
                                                 << QStringList{"a", "b,c", "d"};
        QTest::newRow("keep quotes") << "a,'b,c',d" << "," << "" << true
                                     << QStringList{"a", "'b,c'", "d"};
        QTest::newRow("keep quotes, inner quote") << "\"key 'u'\"" << "," << "" << true
                                                  << QStringList{"\"key 'u'\""};
        QTest::newRow("other quote inside") << "\"it's\",b" << "," << "" << false
                                            << QStringList{"it's", "b"};
        QTest::newRow("empty text") << "" << "," << "" << false << QStringList{};
        QTest::newRow("empty parts left out") << "a,,b," << "," << "" << false << QStringList{"a", "b"};
        QTest::newRow("line breaks end and are skipped") << "a\r\nb\nc" << "," << "" << false
                                                        << QStringList{"a", "b", "c"};
        QTest::newRow("skip only before a part") << "##1,#2#" << "," << "#" << false
                                                  << QStringList{"1", "2#"};
        QTest::newRow("several separators") << "a;b c" << "; " << "" << false
                                            << QStringList{"a", "b", "c"};
        QTest::newRow("quotes not at the start stay") << "x='y'" << "," << "" << false
                                                      << QStringList{"x='y'"};
        QTest::newRow("no matching closing quote") << "'a'b" << "," << "" << false
                                                   << QStringList{"'a'b"};
        QTest::newRow("unterminated quote runs to the end") << "'a,b" << "," << "" << false
                                                            << QStringList{"'a,b"};
        QTest::newRow("empty quoted part") << "a,'',b" << "," << "" << false
                                           << QStringList{"a", "", "b"};
    }
    void splitQuoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, separators);
        QFETCH(QString, skip);
        QFETCH(bool, keepQuotes);
        QFETCH(QStringList, parts);
        QStringList out{"left over"};
        SplitQuoted(text, separators, skip, out, keepQuotes);
        QCOMPARE(out, parts);
    }

    void pathNamePart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("several dots") << "C:\\data\\report.2016.pdf" << "report";
        QTest::newRow("drive only") << "C:report.pdf" << "report";
        QTest::newRow("plain") << "report" << "report";
        QTest::newRow("comma") << "d:\\a\\b,c.txt" << "b";
        QTest::newRow("url query") << "http://h/up/update.dll?x" << "update";
        QTest::newRow("unix path") << "/opt/folioman/parser.ini" << "parser";
        QTest::newRow("folder") << "C:\\dir\\" << "";
        QTest::newRow("empty") << "" << "";
    }
    void pathNamePart()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(PathNamePart(path), name);
    }

    void urlDirectory_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("dir");
        QTest::newRow("file") << "http://h/up/ravo.xml" << "http://h/up/";
        QTest::newRow("folder") << "http://h/up/" << "http://h/up/";
        QTest::newRow("no slash") << "ravo.xml" << "";
        QTest::newRow("empty") << "" << "";
    }
    void urlDirectory()
    {
        QFETCH(QString, url);
        QFETCH(QString, dir);
        QCOMPARE(UrlDirectory(url), dir);
    }

    void fieldToReportLiteral_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("literal");
        QTest::newRow("integer") << int(FieldType::Integer) << QVariant(42) << "42" << "42";
        QTest::newRow("negative") << int(FieldType::Integer) << QVariant(-7) << "-7" << "-7";
        QTest::newRow("float") << int(FieldType::Float) << QVariant(3.25) << "3.25" << "3.25";
        QTest::newRow("float shortest") << int(FieldType::Float) << QVariant(0.1) << "0.10" << "0.1";
        QTest::newRow("null number") << int(FieldType::Integer) << QVariant() << "" << "''";
        QTest::newRow("true") << int(FieldType::Boolean) << QVariant(true) << "True" << "是";
        QTest::newRow("false") << int(FieldType::Boolean) << QVariant(false) << "False" << "否";
        QTest::newRow("text with quote") << int(FieldType::String) << QVariant("O'Brien") << "O'Brien"
                                         << "'O''Brien'";
        QTest::newRow("date as display") << int(FieldType::Date) << QVariant(QDate(2016, 1, 2))
                                         << "2016-01-02" << "'2016-01-02'";
        QTest::newRow("largeint quoted") << int(FieldType::LargeInt) << QVariant(qint64(5)) << "5" << "'5'";
        QTest::newRow("empty memo") << int(FieldType::Memo) << QVariant() << "" << "''";
    }
    void fieldToReportLiteral()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, display);
        QFETCH(QString, literal);
        QCOMPARE(FieldToReportLiteral(FieldType(type), value, display), literal);
    }

    void getDispPropertyReadsWithoutCase()
    {
        Computed o;
        QVariant v;
        GetDispProperty(&o, QStringLiteral("fondsno"), v);
        QCOMPARE(v, QVariant(QStringLiteral("J001")));
        GetDispProperty(&o, QStringLiteral("TOTAL"), v);
        QCOMPARE(v, QVariant(42));
    }

    void getDispPropertyRejectsUnknownNames()
    {
        Computed o;
        o.setProperty("dynamic", 1); // only declared properties count
        for (const QString &name : {QStringLiteral("nope"), QStringLiteral("dynamic")}) {
            QVariant v(5);
            try {
                GetDispProperty(&o, name, v);
                QFAIL("no error");
            } catch (const folioman::Error &e) {
                QCOMPARE(e.text(), "(This object does not support this PROPERTY:)" + name);
            }
            QVERIFY(!v.isValid());
        }
    }

    void showWarningUsesTheInformationIconAndCaption()
    {
        using namespace folioman::win;
        QWidget window;
        window.show();
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        dialogs::clear();
        dialogs::setNextAnswer(QMessageBox::Ok);
        ShowWarning(QStringLiteral("缺少动态库文件，必须下载"));
        const auto shown = dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].owner, &window);
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QCOMPARE(shown[0].caption, QStringLiteral("警告"));
        QCOMPARE(shown[0].text, QStringLiteral("缺少动态库文件，必须下载"));
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestCommonRoutines)
#include "tst_commonroutines.moc"
