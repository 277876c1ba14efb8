/*
 * Finds a FAT formatter and runs it on a volume path as a child process, waiting until it exits.
 * The path from findProgram is meant for format, which reports an empty program as not found and
 * reads the formatter's error output only when it failed.
 */
#include "CardFormatter.h"

#include <QProcess>
#include <QStandardPaths>

QString CardFormatter::findProgram()
{
    // The formatter lives in the administrator's folders, which a user's PATH often lacks.
    const QStringList folders{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                              QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
    // mkfs.vfat is preferred; each name is looked for in the administrator folders first, then on
    // PATH.
    for (const QString& name : {QStringLiteral("mkfs.vfat"), QStringLiteral("mkfs.fat")}) {
        QString found = QStandardPaths::findExecutable(name, folders);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList CardFormatter::arguments(const QString& volumePath)
{
    // FAT32, as the card's controller and the write run expect it.
    return {QStringLiteral("-F"), QStringLiteral("32"), volumePath};
}

CardFormatter::Result CardFormatter::format(const QString& program, const QString& volumePath)
{
    Result result;
    if (program.isEmpty()) {
        result.message = QStringLiteral("mkfs.vfat not found");
        return result;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(volumePath));
    // Standard input is the null device, so a formatter that asks a question reads end of input
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // No timeout: the call blocks until the formatter ends.
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        result.message = process.errorString();
        return result;
    }
    // A crash counts as failure, whatever exit code it leaves.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok)
        result.message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}
