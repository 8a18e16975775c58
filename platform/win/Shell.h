#pragma once
// Shell execute: open a document with the program associated with its extension, or start a
// program with raised rights. Resolution into a program and its arguments happens here; the
// start itself goes through a ShellRunner, so a test installs a recorder and sees what would
// have run without starting anything.
//
// "open": the association in the registry substitute (HKEY_CLASSES_ROOT\.ext default value ->
// ProgID -> ProgID\shell\open\command default value, "%1" standing for the document), else
// xdg-open. "runas": pkexec with the program and its parameters. The command line is split into
// arguments and the document is always passed as one argument; no shell ever sees it.
#include <QString>
#include <QStringList>

namespace folioman::win {

struct ShellCommand
{
    QString verb;       // as asked: "open", "runas"
    QString file;       // the document or program as asked
    QString parameters; // as asked
    QString directory;  // working folder, empty for the current one
    QString program;    // resolved program to start
    QStringList arguments;
    bool hidden = false; // started without a window of its own, at idle priority
};

class ShellRunner
{
public:
    virtual ~ShellRunner() = default;
    // Starts the resolved command detached; answers whether it started.
    virtual bool run(const ShellCommand &command) = 0;
};

// Starts the command detached with QProcess.
class DetachedShellRunner : public ShellRunner
{
public:
    bool run(const ShellCommand &command) override;
};

// Installs the runner used by ShellExecute (nullptr restores the detached one). The caller
// keeps ownership.
void setShellRunner(ShellRunner *runner);

// Resolves verb and file into a command; answers false for an unknown verb or an empty file.
bool resolveShellCommand(const QString &verb, const QString &file, const QString &parameters,
                         const QString &directory, ShellCommand &out);

// The "open" command line registered for the extension of file, or "" when none.
QString associatedOpenCommand(const QString &file);

// Resolves and starts; answers whether the program started.
bool ShellExecute(const QString &verb, const QString &file, const QString &parameters = {},
                  const QString &directory = {});

// Opens a document (an attachment, a downloaded file) with the viewer associated with its
// extension, else xdg-open, but never starts the file itself: a file that is a program (an ELF
// or PE executable, or a script with a "#!" line) is refused whatever its name and mode, and so
// is an association that would start the document as the program. Throws folioman::Error with
// the reason when it refuses, the file is missing, or the viewer cannot be started.
void OpenDocument(const QString &path);

// Whether the file at path is a program the system could start: it begins with an ELF or PE
// header or a "#!" line.
bool isProgramFile(const QString &path);

// Starts commandLine (a program and its arguments, split the way a shell would split words but
// never given to one) as a new process without a window of its own, at idle priority, in the
// caller's folder and environment. When closeApp is true the application is asked to quit once
// the process has started. Throws folioman::Error "重启时出错" when the process cannot be started.
void RunHidden(const QString &commandLine, bool closeApp);

// Starts file with raised rights (the "runas" verb, pkexec here) and does not wait for it.
// Throws folioman::Error with the reason when it cannot be started or the file is not found.
void RunElevated(const QString &file, const QString &parameters = {});

} // namespace folioman::win
