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

} // namespace folioman::win
