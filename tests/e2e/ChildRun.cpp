#include "ChildRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString childRunProblems(QProcess::ExitStatus status, int exitCode, const QByteArray& output)
{
    QStringList problems;
    if (status != QProcess::NormalExit)
        problems << QStringLiteral("the program crashed");
    else if (exitCode != 0)
        problems << QStringLiteral("the program exited with status %1").arg(exitCode);
    // The sanitizers' own headings; their exit codes alone can be changed by options.
    static const char* const reports[] = {
        "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
        "ERROR: ThreadSanitizer",  "runtime error:",       "ERROR: UndefinedBehaviorSanitizer",
    };
    for (const char* report : reports) {
        if (output.contains(report))
            problems << QStringLiteral("its output holds \"%1\"").arg(QLatin1String(report));
    }
    return problems.join(QStringLiteral("; "));
}

bool copyProgramFolder(const QString& target)
{
    const QDir source(QStringLiteral(LED_PROGRAM_DIR));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = target + QLatin1Char('/') + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(file, copy))
            return false;
    }
    QFile::remove(target + QStringLiteral("/auto.pro"));
    return true;
}
