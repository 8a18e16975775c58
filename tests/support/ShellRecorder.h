#pragma once
// A shell runner that starts nothing: it keeps every command it is given and answers as told,
// so a test sees what would have run.
#include "Shell.h"

#include <QList>

namespace folioman::test {

class ShellRecorder : public win::ShellRunner
{
public:
    QList<win::ShellCommand> commands;
    bool answer = true; // false: the start fails

    bool run(const win::ShellCommand &command) override
    {
        commands.append(command);
        return answer;
    }
};

} // namespace folioman::test
