#pragma once

#include "ChildProcess.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>
#include <vector>

// A program to start as the user this process runs as (root too), checked and then held by
// descriptor: a regular executable file named by absolute path that no other user may change,
// nor any folder or link on the way to it (OwnerRule), every part of the way looked at; for a
// script likewise the interpreter the kernel would start for it, and that one's own when it is a
// script too. image() starts the very files checked, whatever their paths name by then: the
// interpreter is started itself and reads the script through the descriptor held (/dev/fd/<n>),
// as the kernel hands a script started from a descriptor to its interpreter. Any thread; one
// object belongs to one thread at a time.
class TrustedProgram
{
public:
    // The interpreter that a script's first line names.
    struct Interpreter
    {
        QByteArray path;
        std::optional<QByteArray> argument;
    };

    // Checks `path` and holds what it names. Nothing, with the reason in `why`, when it must not
    // be started.
    static std::optional<TrustedProgram> open(const QString& path, QString* why);

    // The interpreter that `head`, the first bytes of a file, names, read as the kernel reads it
    // (its first 256 bytes); none when the kernel starts none for it: no "#!", no name, or a name
    // that these bytes may cut short.
    static std::optional<Interpreter> interpreterOf(const QByteArray& head);

    // What ChildProcess starts: the last file checked, with the arguments that lead to the
    // program. Its descriptors are this object's.
    ChildProcess::Image image() const;

private:
    TrustedProgram() = default;

    UniqueFd m_executable;
    std::vector<UniqueFd> m_scripts; // each read by the interpreter after it
    QByteArrayList m_leading;
};
