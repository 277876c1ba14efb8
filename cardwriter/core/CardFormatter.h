#pragma once

#include <QString>
#include <QStringList>

// Formats a card's volume with the system's FAT formatter (mkfs.vfat or mkfs.fat from
// dosfstools), started by absolute path and argument list, never through a shell.
// The caller asks the operator first. Blocks until the formatter ends: run it off the
// GUI thread.
class CardFormatter
{
public:
    struct Result
    {
        bool ok = false;
        QString message; // the formatter's own error output when it failed
    };

    // Absolute path of the formatter, empty when none is installed.
    static QString findProgram();
    static QStringList arguments(const QString& volumePath);
    static Result format(const QString& program, const QString& volumePath);
};
