#include "RestartScript.h"

#include "Error.h"
#include "Paths.h"
#include "Shell.h"
#include "Versions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace folioman::updater {

QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString restartScriptText(const RestartPlan &plan)
{
    QStringList s;
    s << QStringLiteral("#!/bin/sh")
      << QStringLiteral("# Installs a downloaded update once the program has ended, then starts it again.")
      << QStringLiteral("pid=%1").arg(plan.waitForPid)
      << QStringLiteral("script=%1").arg(shellQuote(plan.scriptPath))
      << QStringLiteral("alive() {")
      << QStringLiteral("  [ -d \"/proc/$pid\" ] || return 1")
      << QStringLiteral("  state=$(sed -e 's/^.*) //' \"/proc/$pid/stat\" 2>/dev/null | cut -c1)")
      << QStringLiteral("  [ -n \"$state\" ] && [ \"$state\" != Z ]")
      << QStringLiteral("}")
      << QStringLiteral("n=0")
      << QStringLiteral("while alive; do")
      << QStringLiteral("  n=$((n + 1))")
      << QStringLiteral("  if [ \"$n\" -gt %1 ]; then rm -f -- \"$script\"; exit 1; fi").arg(plan.waitSeconds * 10)
      << QStringLiteral("  sleep 0.1")
      << QStringLiteral("done");

    // Puts every old file back (and takes away new ones that had no old one), then gives up.
    s << QStringLiteral("restore() {");
    for (int i = 0; i < plan.swaps.size(); ++i) {
        const QString t = plan.swaps[i].target;
        s << QStringLiteral("  if [ -e %1 ]; then mv -f -- %1 %2; elif [ \"$placed%3\" = 1 ]; then rm -f -- %2; fi")
                 .arg(shellQuote(t + QStringLiteral(".update-old")), shellQuote(t)).arg(i)
          << QStringLiteral("  rm -f -- %1").arg(shellQuote(t + QStringLiteral(".update-new")));
    }
    s << QStringLiteral("  rm -f -- \"$script\"") << QStringLiteral("  exit 1") << QStringLiteral("}");

    // Stage every new file next to its target first, so that the swap below is a rename.
    for (int i = 0; i < plan.swaps.size(); ++i) {
        const QString t = plan.swaps[i].target;
        const QString fresh = shellQuote(t + QStringLiteral(".update-new"));
        s << QStringLiteral("placed%1=0").arg(i)
          << QStringLiteral("mkdir -p -- %1 || restore").arg(shellQuote(QFileInfo(t).absolutePath()))
          << QStringLiteral("cp -- %1 %2 || restore").arg(shellQuote(plan.swaps[i].source), fresh)
          << QStringLiteral("if [ -e %1 ]; then chmod --reference=%1 %2 || restore; fi").arg(shellQuote(t), fresh);
    }
    for (int i = 0; i < plan.swaps.size(); ++i) {
        const QString t = plan.swaps[i].target;
        const QString old = shellQuote(t + QStringLiteral(".update-old"));
        s << QStringLiteral("if [ -e %1 ]; then ln -f -- %1 %2 2>/dev/null || cp -p -- %1 %2 || restore; fi")
                 .arg(shellQuote(t), old)
          << QStringLiteral("mv -f -- %1 %2 || restore").arg(shellQuote(t + QStringLiteral(".update-new")), shellQuote(t))
          << QStringLiteral("placed%1=1").arg(i);
    }
    for (const RestartPlan::Swap &swap : plan.swaps)
        s << QStringLiteral("rm -f -- %1").arg(shellQuote(swap.target + QStringLiteral(".update-old")));
    if (!plan.versionFile.isEmpty())
        s << QStringLiteral("printf '%s\\n' %1 > %2 && mv -f -- %2 %3")
                 .arg(shellQuote(plan.versionText), shellQuote(plan.versionFile + QStringLiteral(".new")),
                      shellQuote(plan.versionFile));
    if (!plan.removeFolder.isEmpty())
        s << QStringLiteral("rm -rf -- %1").arg(shellQuote(plan.removeFolder));
    s << QStringLiteral("rm -f -- \"$script\"");
    if (!plan.startProgram.isEmpty())
        s << QStringLiteral("exec %1").arg(shellQuote(plan.startProgram));
    return s.join(u'\n') + u'\n';
}

void startRestartScript(const RestartPlan &plan)
{
    const QString failure = QStringLiteral("当试图运行命令文件时出错");
    QSaveFile file(plan.scriptPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(restartScriptText(plan).toUtf8()) < 0 || !file.commit())
        throw Error(failure);
    QFile::setPermissions(plan.scriptPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    try {
        // RunHidden splits its command line into words: inside double quotes a literal quote is
        // written three times.
        QString quoted = plan.scriptPath;
        quoted.replace(u'"', QStringLiteral("\"\"\""));
        win::RunHidden(QStringLiteral("/bin/sh \"%1\"").arg(quoted), false);
    } catch (const Error &) {
        QFile::remove(plan.scriptPath);
        throw Error(failure);
    }
}

QString installedVersionFile(const QString &program)
{
    return win::statePath(QFileInfo(program).fileName() + QStringLiteral(".installed-version"));
}

double recordedInstalledVersion(const QString &program)
{
    QFile file(installedVersionFile(program));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return parseVersion(QString::fromUtf8(file.read(64))).value_or(0);
}

} // namespace folioman::updater
