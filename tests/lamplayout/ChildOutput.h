#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>

// Programs and helpers that tests start, and what they print.

// Lines of `text` that start with `tag` and a space, without the tag.
inline QStringList tagged(const QByteArray& text, const char* tag)
{
    QStringList out;
    const QString prefix = QString::fromLatin1(tag) + QLatin1Char(' ');
    for (const QString& line : QString::fromLatin1(text).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            out.append(line.mid(prefix.size()).trimmed());
    }
    return out;
}

// Reads the standard output of a started program until it holds `what`, the program ends or
// `ms` pass; true when it holds `what`.
inline bool waitForOutput(QProcess& program, QByteArray& output, const QByteArray& what, int ms)
{
    const QDeadlineTimer deadline(ms);
    program.waitForStarted(ms);
    while (!output.contains(what) && !deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += program.readAllStandardOutput();
    }
    return output.contains(what);
}

// Waits up to `ms` for `program` to end, reading meanwhile what `talker` prints into `talked`:
// a talker that prints more than a pipe holds is never held up by a full pipe. True when
// `program` ended.
inline bool waitForFinishedReading(QProcess& program, QProcess& talker, QByteArray& talked, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        talker.waitForReadyRead(10);
        talked += talker.readAllStandardOutput();
        program.waitForFinished(10);
    }
    return program.state() == QProcess::NotRunning;
}

// Stops a program still running when the test ends early, through its own handle.
struct ProcessGuard
{
    QProcess& process;
    ~ProcessGuard()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};
