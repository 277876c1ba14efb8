/*
 * Builds the power-off or reboot command for this machine and starts it as a hidden child process.
 */
#include "PowerCommands.h"

#include "ChildProcess.h"

#include <QFileInfo>

PowerCommands::Command PowerCommands::command(bool restart)
{
    // /usr/bin is checked before /bin: a reboot with only /bin/systemctl present gives
    // {"/bin/systemctl", {"reboot"}}.
    for (const char* systemctl : {"/usr/bin/systemctl", "/bin/systemctl"}) {
        if (QFileInfo(QLatin1String(systemctl)).isExecutable())
            return {QLatin1String(systemctl),
                    {restart ? QStringLiteral("reboot") : QStringLiteral("poweroff")}};
    }
    return {QStringLiteral("/sbin/shutdown"),
            {restart ? QStringLiteral("-r") : QStringLiteral("-h"), QStringLiteral("now")}};
}

bool PowerCommands::shutdown(QString* error)
{
    return run(command(false), error);
}

bool PowerCommands::restart(QString* error)
{
    return run(command(true), error);
}

bool PowerCommands::run(const Command& command, QString* error)
{
    ChildProcess::Options options;
    options.hidden = true;
    // The started program is left to run; the computer goes down under it.
    return ChildProcess::start(command.program, command.arguments, options, error) != nullptr;
}
