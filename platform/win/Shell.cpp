#include "Shell.h"

#include "Error.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace folioman::win {

namespace {

DetachedShellRunner g_detached;
ShellRunner *g_runner = &g_detached;

bool looksLikeUrl(const QString &file)
{
    const qsizetype colon = file.indexOf(QLatin1String("://"));
    return colon > 1; // "c://x" is not expected; a scheme has at least two letters
}

// A local document as an absolute path, so that a name starting with "-" is never read as
// an option by the program that opens it.
QString documentArgument(const QString &file)
{
    if (looksLikeUrl(file))
        return file;
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

bool DetachedShellRunner::run(const ShellCommand &command)
{
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(command.directory);
    if (command.hidden) {
        // Idle priority through nice(1), which execs the program itself (no shell), and
        // nothing of ours on its standard streams.
        const QString nice = QStandardPaths::findExecutable(QStringLiteral("nice"));
        if (!nice.isEmpty()) {
            process.setProgram(nice);
            process.setArguments(QStringList{QStringLiteral("-n"), QStringLiteral("19"),
                                             QStringLiteral("--"), command.program} +
                                 command.arguments);
        }
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    return process.startDetached();
}

void setShellRunner(ShellRunner *runner)
{
    g_runner = runner ? runner : &g_detached;
}

QString associatedOpenCommand(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix();
    if (suffix.isEmpty() || looksLikeUrl(file))
        return {};
    TRegistry reg;
    reg.setRootKey(RootKey::ClassesRoot);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\.") + suffix))
        return {};
    const QString progId = reg.ReadString({}).trimmed();
    if (progId.isEmpty() || progId.contains(u'\\') ||
        !reg.OpenKeyReadOnly(u'\\' + progId + QStringLiteral("\\shell\\open\\command")))
        return {};
    return reg.ReadString({}).trimmed();
}

bool resolveShellCommand(const QString &verb, const QString &file, const QString &parameters,
                         const QString &directory, ShellCommand &out)
{
    if (file.isEmpty())
        return false;
    out = ShellCommand{verb, file, parameters, directory, {}, {}};
    const QStringList params = QProcess::splitCommand(parameters);

    if (verb.compare(QLatin1String("runas"), Qt::CaseInsensitive) == 0) {
        // pkexec wants an absolute program path: a bare name is looked up on PATH.
        QString program = file.contains(u'/') ? QFileInfo(file).absoluteFilePath()
                                              : QStandardPaths::findExecutable(file);
        if (program.isEmpty())
            return false;
        out.program = QStringLiteral("pkexec");
        out.arguments << program << params;
        return true;
    }
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return false;

    const QString document = documentArgument(file);
    const QString command = associatedOpenCommand(file);
    if (!command.isEmpty()) {
        QStringList args = QProcess::splitCommand(command);
        if (!args.isEmpty()) {
            out.program = args.takeFirst();
            bool placed = false;
            for (QString &arg : args) {
                if (arg.contains(QLatin1String("%1"))) {
                    arg.replace(QLatin1String("%1"), document);
                    placed = true;
                }
            }
            if (!placed)
                args << document;
            out.arguments = args + params;
            return true;
        }
    }
    const QFileInfo info(file);
    if (!looksLikeUrl(file) && info.isFile() && info.isExecutable()) {
        out.program = info.absoluteFilePath();
        out.arguments = params;
        return true;
    }
    out.program = QStringLiteral("xdg-open");
    out.arguments = {document};
    return true;
}

bool ShellExecute(const QString &verb, const QString &file, const QString &parameters,
                  const QString &directory)
{
    ShellCommand command;
    if (!resolveShellCommand(verb, file, parameters, directory, command))
        return false;
    return g_runner->run(command);
}

void RunHidden(const QString &commandLine, bool closeApp)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        throw Error(QStringLiteral("重启时出错"));
    // A program that is not there would only fail inside nice, after the start was reported.
    const QString program = args.first().contains(u'/')
                                ? args.first()
                                : QStandardPaths::findExecutable(args.first());
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        throw Error(QStringLiteral("重启时出错"));
    args.first() = program;
    ShellCommand command;
    command.verb = QStringLiteral("hidden");
    command.file = args.first();
    command.program = args.takeFirst();
    command.arguments = args;
    command.hidden = true;
    if (!g_runner->run(command))
        throw Error(QStringLiteral("重启时出错"));
    if (closeApp && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

void RunElevated(const QString &file, const QString &parameters)
{
    ShellCommand command;
    if (!resolveShellCommand(QStringLiteral("runas"), file, parameters, {}, command))
        throw Error(QStringLiteral("找不到要以管理员身份运行的程序: %1").arg(file));
    if (!g_runner->run(command))
        throw Error(QStringLiteral("无法以管理员身份运行: %1").arg(file));
}

} // namespace folioman::win
