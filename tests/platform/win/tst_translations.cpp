#include "Translations.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace folioman::win;

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void standardButtonsSpeakChinese()
    {
        {
            QDialogButtonBox before(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            QCOMPARE(before.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        }
        QVERIFY2(InstallQtTranslations(), qPrintable(qtTranslationsDir()));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

        QMessageBox message(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("删除吗?"),
                            QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(message.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(message.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestTranslations)
#include "tst_translations.moc"
