#pragma once

// Runs a helper program with the fault injector (FaultInjector.c) preloaded, so that one kind
// of file call on paths containing `pathPart` fails with `error`, or so that it is killed
// before one of its calls that change files.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>

struct FaultRun
{
    int exitCode = -1; // -1 when the helper did not end normally within a minute
    QString errorOutput;
};

inline QProcessEnvironment faultEnvironment(const QString& fault, const QString& pathPart, int error = ENOSPC)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LED_FAULT_INJECTOR));
    env.insert(QStringLiteral("LED_FAULT"), fault);
    env.insert(QStringLiteral("LED_FAULT_PATH"), pathPart);
    env.insert(QStringLiteral("LED_FAULT_ERRNO"), QString::number(error));
    // The injector comes before the sanitizer runtime in sanitizer builds.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    return env;
}

inline FaultRun runWithFault(const QString& program, const QStringList& arguments, const QString& fault,
                             const QString& pathPart, int error = ENOSPC)
{
    QProcess helper;
    helper.setProcessEnvironment(faultEnvironment(fault, pathPart, error));
    helper.start(program, arguments);
    FaultRun run;
    if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit)
        return run;
    run.errorOutput = QString::fromLocal8Bit(helper.readAllStandardError());
    run.exitCode = helper.exitCode();
    return run;
}

struct KilledRun
{
    bool killed = false; // held before the call asked for and killed there with SIGKILL
    int exitCode = -1;   // when it was not: its exit code (-1: it did not end normally in a minute)
    QString output;      // standard output and error
};

// Runs a helper program until the `call`-th of its calls that change a file or a folder whose
// path contains `pathPart` (writes, syncs, renames, links, made and removed names), and kills
// it with SIGKILL just before that call. A program that makes fewer such calls runs to its end.
inline KilledRun runKilledBefore(const QString& program, const QStringList& arguments,
                                 const QString& pathPart, int call)
{
    QProcess helper;
    QProcessEnvironment env = faultEnvironment(QStringLiteral("stop"), pathPart);
    env.insert(QStringLiteral("LED_FAULT_STOP_AT"), QString::number(call));
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(program, arguments);
    KilledRun run;
    QByteArray output;
    const auto holding = [&] { return output.contains("led-fault: holding before"); };
    while (!holding() && helper.state() != QProcess::NotRunning && helper.waitForReadyRead(60000))
        output += helper.readAll();
    output += helper.readAll();
    if (holding()) {
        helper.kill();
        run.killed = helper.waitForFinished(60000);
    } else if ((helper.state() == QProcess::NotRunning || helper.waitForFinished(60000)) &&
               helper.exitStatus() == QProcess::NormalExit) {
        run.exitCode = helper.exitCode();
    }
    run.output = QString::fromLocal8Bit(output + helper.readAll());
    return run;
}
