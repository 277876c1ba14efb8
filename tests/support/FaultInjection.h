#pragma once

// Runs a helper program with the fault injector (FaultInjector.c) preloaded, so that one kind
// of file call on paths containing `pathPart` fails with `error`.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>

struct FaultRun
{
    int exitCode = -1; // -1 when the helper did not end normally within a minute
    QString errorOutput;
};

inline FaultRun runWithFault(const QString& program, const QStringList& arguments, const QString& fault,
                             const QString& pathPart, int error = ENOSPC)
{
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LED_FAULT_INJECTOR));
    env.insert(QStringLiteral("LED_FAULT"), fault);
    env.insert(QStringLiteral("LED_FAULT_PATH"), pathPart);
    env.insert(QStringLiteral("LED_FAULT_ERRNO"), QString::number(error));
    // The injector comes before the sanitizer runtime in sanitizer builds.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    helper.setProcessEnvironment(env);
    helper.start(program, arguments);
    FaultRun run;
    if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit)
        return run;
    run.errorOutput = QString::fromLocal8Bit(helper.readAllStandardError());
    run.exitCode = helper.exitCode();
    return run;
}
