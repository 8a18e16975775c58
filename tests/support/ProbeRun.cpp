#include "ProbeRun.h"

#include "Paths.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

namespace folioman::test {

namespace {

int indentOf(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == u' ')
        ++n;
    return n;
}

} // namespace

ProbeRun runWithProbe(const QString &program, const QStringList &arguments, const QStringList &steps,
                      int timeoutMs)
{
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString script = writeStateFile(QStringLiteral("probe/") + tag + QStringLiteral(".txt"),
                                          steps.join(u'\n').toUtf8() + '\n');
    const QString outPath = stateDir() + QStringLiteral("/probe/") + tag + QStringLiteral(".out");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLIOMAN_PROBE"), script);
    env.insert(QStringLiteral("FOLIOMAN_PROBE_OUT"), outPath);
    process.setProcessEnvironment(env);
    process.start(folioman::win::programPath(program), arguments);
    ProbeRun run;
    if (!process.waitForStarted()) {
        run.errorOutput = process.errorString();
        return run;
    }
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        // SIGTERM first: the server program then stops its database the clean way.
        process.terminate();
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    run.exitCode = process.exitCode();
    run.errorOutput = QString::fromUtf8(process.readAllStandardError());

    QString label;
    for (const QString &line : QString::fromUtf8(readFile(outPath)).split(u'\n')) {
        if (line.startsWith(QLatin1String("== ")))
            label = line.mid(3);
        else if (line.startsWith(QLatin1String("!! ")))
            run.failures << line.mid(3);
        else if (!line.isEmpty() && !label.isEmpty())
            run.dumps[label] << line;
    }
    return run;
}

QStringList childLines(const QStringList &dump, const QString &parentName)
{
    // Frames reuse names (a module's page panel is also called Panel1): the outermost widget of
    // the name is the one meant.
    int parentLine = -1;
    for (int i = 0; i < dump.size(); ++i)
        if (dump.at(i).trimmed().section(u' ', 1, 1) == parentName
            && (parentLine < 0 || indentOf(dump.at(i)) < indentOf(dump.at(parentLine))))
            parentLine = i;
    QStringList children;
    if (parentLine < 0)
        return children;
    const int parentIndent = indentOf(dump.at(parentLine));
    for (int i = parentLine + 1; i < dump.size(); ++i) {
        const QString &line = dump.at(i);
        const int indent = indentOf(line);
        if (indent <= parentIndent)
            break;
        if (indent == parentIndent + 2)
            children << line.trimmed();
    }
    return children;
}

} // namespace folioman::test
