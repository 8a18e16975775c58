#include "TestSupport.h"

#include "Error.h"
#include "TimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

namespace folioman::test {

void prepareEnvironment()
{
    folioman::win::pinLocalTimeZone(); // what each program is to do first thing in main
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString home = qEnvironmentVariable("FOLIOMAN_HOME");
    if (home.isEmpty() || !QFileInfo(home).isDir()) {
        // Started by hand: a private folder that lives as long as the process.
        static QTemporaryDir dir(QDir::tempPath() + "/folioman-test.XXXXXX");
        qputenv("FOLIOMAN_HOME", QFile::encodeName(dir.path()));
    }
}

QString stateDir()
{
    return qEnvironmentVariable("FOLIOMAN_HOME");
}

QString writeStateFile(const QString &relativePath, const QByteArray &bytes)
{
    const QString path = QDir(stateDir()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList runOnThreads(int n, const std::function<void(int)> &work)
{
    QStringList failures(n);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            try {
                work(i);
            } catch (const Error &e) {
                failures[i] = e.text();
            }
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait(); // a thread that hangs is the test's time-out to catch
    return failures;
}

} // namespace folioman::test
