// The text rules of the settings pages: typed system values, fixed fields and the statements
// that rebuild a table's field lists.
#include "Error.h"
#include "SettingsText.h"

#include <QTest>

using namespace folioman::client;

class TestSettingsText : public QObject
{
    Q_OBJECT
private slots:
    void normalisesTypedValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("full-width comma and a line break") << QString("甲，乙\r丙") << QString("甲,乙;丙");
        QTest::newRow("semicolon before a break is kept once") << QString("是;\r否") << QString("是;否");
        QTest::newRow("CR LF counts as one break") << QString("是\r\n否") << QString("是;否");
        QTest::newRow("LF from the grid's editor") << QString("a\nb\nc") << QString("a;b;c");
        QTest::newRow("semicolon and CR LF") << QString("a;\r\nb") << QString("a;b");
        QTest::newRow("plain text unchanged") << QString("档案室") << QString("档案室");
        QTest::newRow("two breaks give two separators") << QString("a\r\rb") << QString("a;;b");
    }
    void normalisesTypedValues()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(NormaliseSysValue(typed), stored);
        QCOMPARE(NormaliseSysValue(stored), stored);
    }

    void fixedFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("searchFixed");
        QTest::addColumn<bool>("navigationFixed");
        QTest::newRow("MainTitle") << "MainTitle" << true << true;
        QTest::newRow("Responser") << "Responser" << false << false;
        QTest::newRow("title is part of maintitle") << "title" << true << true;
        QTest::newRow("YearFolderNo only in the tree") << "YearFolderNo" << false << true;
        QTest::newRow("Note only in the tree") << "Note" << false << true;
        QTest::newRow("Retention") << "Retention" << false << false;
        QTest::newRow("empty name") << "" << false << false;
    }
    void fixedFields()
    {
        QFETCH(QString, field);
        QFETCH(bool, searchFixed);
        QFETCH(bool, navigationFixed);
        QCOMPARE(IsFixedField(field, ConfigGridFixed), searchFixed);
        QCOMPARE(IsFixedField(field, NavigateFieldFixed), navigationFixed);
    }

    void flaggedFieldsFollowTheLayoutOrder()
    {
        const QString sql = CollectFlaggedFieldsSql("ut'x", "allowgroup");
        QVERIFY(sql.contains("group_concat( gfield ORDER BY dorder separator \",\")"));
        QVERIFY(sql.contains("group_concat( gdescription ORDER BY dorder separator \",\")"));
        QVERIFY(sql.contains("tablename = 'ut\\'x' and allowgroup = 1"));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, CollectFlaggedFieldsSql("utwsjh", "1=1 or allowquery"));
    }

    void dictionaryStatementQuotesItsTexts()
    {
        QCOMPARE(DictionaryLayoutSql("永久;长期'", 3, "Retention"),
                 QString(" UPDATE dbugridinterface  SET picklist= '永久;长期\\'' ,dfstyle=3 WHERE gfield='Retention'"));
        QCOMPARE(TableInfoUpdateSql("copyfield", "a,b", "utwsjh"),
                 QString(" UPDATE dbtableinfo  SET  copyfield='a,b' WHERE tablename='utwsjh'"));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, TableInfoUpdateSql("copyfield=1,x", "", "utwsjh"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsText)
#include "tst_settingstext.moc"
