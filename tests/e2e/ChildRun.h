#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// What was wrong with a run of a program the end-to-end tests started: a crash, an exit
// status other than 0, or a report of the sanitizers (a leak, an address or thread
// error, undefined behaviour) in its output. Empty when the run was clean.
QString childRunProblems(QProcess::ExitStatus status, int exitCode, const QByteArray& output);

// The same for a finished process; `output` is everything it printed.
inline QString childRunProblems(const QProcess& process, const QByteArray& output)
{
    return childRunProblems(process.exitStatus(), process.exitCode(), output);
}

// Copies the program folder (build/bin) with its subfolders into `target`, without auto.pro,
// so that a run starts from an empty program; false when a file could not be copied.
bool copyProgramFolder(const QString& target);
