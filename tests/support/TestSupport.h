#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QStringList>
#include <QString>
#include <QTest>

#include <functional>

namespace folioman::test {

// Makes sure FOLIOMAN_HOME names an existing, private folder and the offscreen platform is
// used, also when a test executable is started by hand instead of through CTest.
void prepareEnvironment();

// The state folder of this test run.
QString stateDir();

// Writes bytes to a file below the state folder (folders are created) and answers its path.
QString writeStateFile(const QString &relativePath, const QByteArray &bytes);

QByteArray readFile(const QString &path);

// Runs work(0) .. work(n-1) on n threads at once and waits for all of them. Answers, per thread,
// the text of the folioman::Error it ended with ("" when it finished).
QStringList runOnThreads(int n, const std::function<void(int)> &work);

} // namespace folioman::test

// QTEST_MAIN with the environment prepared first. Use FOLIOMAN_TEST_GUI_MAIN for tests that
// create widgets, FOLIOMAN_TEST_MAIN for the others.
#define FOLIOMAN_TEST_MAIN_IMPL(TestObject, AppClass)                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        folioman::test::prepareEnvironment();                                                      \
        AppClass app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define FOLIOMAN_TEST_MAIN(TestObject) FOLIOMAN_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define FOLIOMAN_TEST_GUI_MAIN(TestObject) FOLIOMAN_TEST_MAIN_IMPL(TestObject, QApplication)
