#pragma once

#include <QString>
#include <QStringList>

// Shutting down and restarting the computer at once, forced, as the time-of-day actions
// ask. The system's power program is started by absolute path and argument list, never
// through a shell. Tests install a recorder instead. GUI thread.
class PowerCommands
{
public:
    struct Command
    {
        QString program; // absolute path
        QStringList arguments;
    };

    virtual ~PowerCommands() = default;
    // False, with the reason in `error`, when the command could not be started.
    virtual bool shutdown(QString* error = nullptr);
    virtual bool restart(QString* error = nullptr);

    // The command for a power-off (`restart` false) or a reboot: systemctl where the machine
    // has it, else the classic shutdown program.
    static Command command(bool restart);

private:
    static bool run(const Command& command, QString* error);
};
