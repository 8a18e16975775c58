// The quoting that programs without a database connection use: the same literal as the
// server's own escaping, and values that come back unchanged through the real server.
#include "TestSupport.h"

#include "Connection.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"
#include "SqlText.h"

using namespace folioman::kit;

using namespace folioman;

class TestSqlText : public QObject
{
    Q_OBJECT
    std::unique_ptr<mysql::Connection> c;

private slots:
    void initTestCase()
    {
        QVERIFY(mysql::EmbeddedServer::start(win::programDir(), test::stateDir() + "/data"));
        c = mysql::openConnection(QString());
    }

    void cleanupTestCase()
    {
        c.reset();
        mysql::EmbeddedServer::stop();
    }

    void quotesAsTheServerDoes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("档案");
        QTest::newRow("single quote") << QStringLiteral("it's");
        QTest::newRow("injection") << QStringLiteral("x' OR '1'='1");
        QTest::newRow("backslash before quote") << QStringLiteral("a\\' OR 1=1 -- ");
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
        QTest::newRow("controls") << QString::fromUtf16(u"a\nb\rc\u001Ad") + QChar(0) + QStringLiteral("e");
        QTest::newRow("empty") << QString();
        QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x93\x81 卷");
    }

    void quotesAsTheServerDoes()
    {
        QFETCH(QString, value);
        QCOMPARE(QuotedSql(value), c->quote(value));
        const data::DataPacket p = c->query(QStringLiteral("SELECT ") + QuotedSql(value));
        QCOMPARE(p.rows.value(0).value(0).toString(), value);
    }

    void identifiersAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("table") << "dbugridinterface" << true;
        QTest::newRow("underscore and digits") << "_t2" << true;
        QTest::newRow("leading digit") << "2t" << false;
        QTest::newRow("quote") << "a`b" << false;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too long") << QString(65, QLatin1Char('a')) << false;
        QTest::newRow("chinese") << "档案" << false;
    }

    void identifiersAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(IsSqlIdentifier(name), valid);
        QCOMPARE(IsSqlIdentifier(name), mysql::Connection::isValidIdentifier(name));
        if (valid)
            QCOMPARE(SqlIdentifier(name), QLatin1Char('`') + name + QLatin1Char('`'));
        else
            QVERIFY_THROWS_EXCEPTION(Error, SqlIdentifier(name));
    }
};

FOLIOMAN_TEST_MAIN(TestSqlText)
#include "tst_sqltext.moc"
