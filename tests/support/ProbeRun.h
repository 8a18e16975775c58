#pragma once
// Runs a program of the build folder with a probe script (kit/skin/ProgramProbe.h) in this
// run's state folder and reads back what it wrote.
#include <QMap>
#include <QString>
#include <QStringList>

namespace folioman::test {

struct ProbeRun
{
    bool finished = false;      // ended on its own within the time given
    int exitCode = -1;
    QMap<QString, QStringList> dumps; // "dump LABEL" sections by label, one widget a line
    QStringList failures;       // the probe's "!! ..." lines
    QString errorOutput;        // the program's standard error, for the failure message
};

// Starts the program named (build/bin) with the steps and waits up to timeoutMs for it to end;
// a program still running then is asked to end (SIGTERM), and killed when it does not.
ProbeRun runWithProbe(const QString &program, const QStringList &arguments, const QStringList &steps,
                      int timeoutMs);

// The lines of a dump that stand directly below the outermost line naming parentName ("Panel1"),
// in the order the window keeps its children: the last one is in front.
QStringList childLines(const QStringList &dump, const QString &parentName);

} // namespace folioman::test
