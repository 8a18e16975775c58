#include "Dialogs.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

using namespace folioman::win;

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init() { dialogs::clear(); }

    void fileDialogsStartInDocumentsThenTheLastFolder()
    {
        QTemporaryDir home, elsewhere, started;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString oldCwd = QDir::currentPath();
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        QDir::setCurrent(started.path());
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldConfig);
            QDir::setCurrent(oldCwd);
        });
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));

        dialogs::setNextFileName(QString());
        GetOpenFileName(nullptr, "导入");
        QCOMPARE(dialogs::shown().last().text, home.path()); // no documents folder yet

        QVERIFY(QDir().mkpath(documents));
        dialogs::setNextFileName(QString()); // cancelled: remembers nothing
        GetSaveFileName(nullptr, "导出", "report.csv");
        QCOMPARE(dialogs::shown().last().text, QDir(documents).filePath("report.csv"));

        const QString picked = QDir(elsewhere.path()).filePath("in.xls");
        dialogs::setNextFileName(picked);
        GetOpenFileName(nullptr, "导入");
        dialogs::setNextFileName(QString());
        GetSaveFileName(nullptr, "导出", "out.xls");
        QCOMPARE(dialogs::shown().last().text, QDir(elsewhere.path()).filePath("out.xls"));
        dialogs::setNextFileName(QString());
        GetExistingDirectory(nullptr, "目录", "/tmp");
        QCOMPARE(dialogs::shown().last().text, QStringLiteral("/tmp")); // a given folder holds
        for (const auto &shown : dialogs::shown())
            QVERIFY(!shown.text.startsWith(started.path()));
    }

    void queuedAnswersAreUsedInOrderAndRecorded()
    {
        QWidget owner;
        dialogs::setNextAnswer(QMessageBox::Yes);
        dialogs::setNextAnswer(QMessageBox::No);
        QCOMPARE(ShowMessageBox(&owner, QMessageBox::Question, "确认", "删除吗?",
                                QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::Yes);
        QCOMPARE(ShowMessageBox(nullptr, QMessageBox::Warning, "警告", "b"), QMessageBox::No);
        const auto shown = dialogs::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, dialogs::Shown::MessageBox);
        QCOMPARE(shown[0].owner, &owner);
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        QCOMPARE(shown[0].caption, QStringLiteral("确认"));
        QCOMPARE(shown[0].text, QStringLiteral("删除吗?"));
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown[1].icon, QMessageBox::Warning);
    }

    void queuedFileNamesAnswerFileDialogs()
    {
        dialogs::setNextFileName("/tmp/in.xls");
        dialogs::setNextFileName(QString()); // cancelled
        dialogs::setNextFileName("/tmp/dir");
        QCOMPARE(GetOpenFileName(nullptr, "导入", "/tmp", "Excel (*.xls)"), QStringLiteral("/tmp/in.xls"));
        QCOMPARE(GetSaveFileName(nullptr, "导出"), QString());
        QCOMPARE(GetExistingDirectory(nullptr, "目录"), QStringLiteral("/tmp/dir"));
        const auto shown = dialogs::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, dialogs::Shown::OpenFile);
        QCOMPARE(shown[0].filter, QStringLiteral("Excel (*.xls)"));
        QCOMPARE(shown[0].text, QStringLiteral("/tmp"));
        QCOMPARE(shown[1].kind, dialogs::Shown::SaveFile);
        QCOMPARE(shown[2].kind, dialogs::Shown::Directory);
    }

    // A queued action stands in for the user of the suite's own dialogs, one dialog each;
    // without one the dialog really runs.
    void queuedActionsRunOwnDialogs()
    {
        dialogs::clear();
        QDialog first, second;
        first.setWindowTitle(QStringLiteral("页面设置"));
        QString seenTitle;
        dialogs::setNextDialogAction([&](QDialog &d) {
            seenTitle = d.windowTitle();
            return 7;
        });
        QCOMPARE(ExecDialog(first), 7);
        QCOMPARE(seenTitle, QStringLiteral("页面设置"));
        QTimer::singleShot(0, &second, [&second] { second.reject(); });
        QCOMPARE(ExecDialog(second), int(QDialog::Rejected));
        const auto shown = dialogs::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, dialogs::Shown::Dialog);
        QCOMPARE(shown[0].caption, QStringLiteral("页面设置"));
    }

    // With nothing queued the real box appears; pressing its button answers it.
    void withoutAnAnswerTheRealBoxRuns()
    {
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("真的"));
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QCOMPARE(ShowMessageBox(nullptr, QMessageBox::Question, "确认", "真的",
                                QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestDialogs)
#include "tst_dialogs.moc"
