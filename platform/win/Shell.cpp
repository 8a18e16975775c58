#include "Shell.h"

#include "Error.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <QFile>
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

namespace {

// The association of file as a program and its arguments, the document placed wherever "%1"
// stands (appended when it stands nowhere); false when file has none.
bool associatedCommand(const QString &file, const QString &document, QString &program, QStringList &arguments)
{
    QStringList args = QProcess::splitCommand(associatedOpenCommand(file));
    if (args.isEmpty())
        return false;
    program = args.takeFirst().replace(QLatin1String("%1"), document);
    bool placed = false;
    for (QString &arg : args) {
        if (arg.contains(QLatin1String("%1"))) {
            arg.replace(QLatin1String("%1"), document);
            placed = true;
        }
    }
    if (!placed)
        args << document;
    arguments = args;
    return true;
}

} // namespace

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
    if (associatedCommand(file, document, out.program, out.arguments)) {
        out.arguments += params;
        return true;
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

bool isProgramFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!") || head.startsWith("MZ");
}

void OpenDocument(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || looksLikeUrl(path) || !info.isFile())
        throw Error(QStringLiteral("找不到要打开的文件: %1").arg(path));
    if (isProgramFile(path))
        throw Error(QStringLiteral("该文件是可执行程序, 不能打开: %1").arg(path));
    ShellCommand command;
    command.verb = QStringLiteral("open");
    command.file = path;
    const QString document = info.absoluteFilePath();
    if (!associatedCommand(path, document, command.program, command.arguments)) {
        // Unlike ShellExecute, an executable file is not started: the desktop's viewer for its
        // type opens it.
        command.program = QStringLiteral("xdg-open");
        command.arguments = {document};
    }
    // An association of "%1" alone names the document as the program.
    const QFileInfo program(command.program);
    if (program.absoluteFilePath() == document || program.canonicalFilePath() == info.canonicalFilePath())
        throw Error(QStringLiteral("该文件是可执行程序, 不能打开: %1").arg(path));
    if (!g_runner->run(command))
        throw Error(QStringLiteral("无法打开文件: %1").arg(path));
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
