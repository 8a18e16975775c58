#include "Password.h"
#include "Error.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::kit;

Q_DECLARE_METATYPE(folioman::kit::PasswordCheck)

// "908172" hashed by the system's crypt with the setting "$6$saltsalt$" (SHA-512).
static const char Sha512Of908172[] =
    "$6$saltsalt$KDzeAk3pnBDpDqWw8p2W.7Iib/aux8i9Sl3CNtLIpdu8z7aZEDrg.76Bw3C4D1UIOOISTL7GNcZvpCW795u7z/";

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void hashes()
    {
        const QString a = hashPassword("908172");
        const QString b = hashPassword("908172");
        QVERIFY2(a.startsWith("$y$"), qPrintable(a));
        QVERIFY(a != b); // salted
        QVERIFY(!a.contains("908172"));
        QVERIFY(isPasswordHash(a));
        QVERIFY(a.size() <= 128); // fits the account table's column
        QCOMPARE(checkPassword("908172", a), PasswordCheck::Match);
        QCOMPARE(checkPassword("908172", b), PasswordCheck::Match);
        QCOMPARE(checkPassword("908173", a), PasswordCheck::Mismatch);
        QCOMPARE(checkPassword("", a), PasswordCheck::Mismatch);
        QCOMPARE(checkPassword(a, a), PasswordCheck::Mismatch);
        const QString chinese = hashPassword("密码𠀀");
        QCOMPARE(checkPassword("密码𠀀", chinese), PasswordCheck::Match);
        QCOMPARE(checkPassword("密码", chinese), PasswordCheck::Mismatch);
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<PasswordCheck>("expected");
        QTest::newRow("old plain text") << "secret" << "secret" << PasswordCheck::MatchRehash;
        QTest::newRow("old plain text, wrong") << "secreT" << "secret" << PasswordCheck::Mismatch;
        QTest::newRow("old plain text, prefix") << "secret" << "secret1" << PasswordCheck::Mismatch;
        QTest::newRow("dollar text that is no hash") << "$abc$" << "$abc$" << PasswordCheck::MatchRehash;
        QTest::newRow("empty both") << "" << "" << PasswordCheck::MatchRehash;
        QTest::newRow("empty stored") << "x" << "" << PasswordCheck::Mismatch;
        // A weaker scheme still checks, and is to be replaced by the current one.
        QTest::newRow("sha512 hash")
            << "908172" << QString(Sha512Of908172) << PasswordCheck::MatchRehash;
        QTest::newRow("sha512 hash, wrong")
            << "90817" << QString(Sha512Of908172) << PasswordCheck::Mismatch;
    }
    void storedValues()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(PasswordCheck, expected);
        QCOMPARE(checkPassword(typed, stored), expected);
    }

    // The C layer below stops at a NUL: the whole typed value must count, never its head.
    void nulNeverMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString hash = hashPassword("908172");
        QTest::newRow("hash, junk after a nul") << QString("908172") + QChar(0) + "junk" << hash;
        QTest::newRow("hash, nul at the end") << QString("908172") + QChar(0) << hash;
        QTest::newRow("hash, nul only") << QString(QChar(0)) << hash;
        QTest::newRow("sha512, junk after a nul") << QString("908172") + QChar(0) + "x" << QString(Sha512Of908172);
        QTest::newRow("plain, both with the nul") << QString("ab") + QChar(0) + "c" << QString("ab") + QChar(0) + "c";
    }
    void nulNeverMatches()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(checkPassword(typed, stored), PasswordCheck::Mismatch);
        QVERIFY(containsNul(typed));
    }

    void nulIsNeverHashed()
    {
        QVERIFY_THROWS_EXCEPTION(folioman::Error, hashPassword(QString("abc") + QChar(0) + "def"));
        QVERIFY(!containsNul("908172"));
    }
};

FOLIOMAN_TEST_MAIN(TestPassword)
#include "tst_password.moc"
