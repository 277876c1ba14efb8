#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class QFile;

// Reading a file the programs are given by path (start-up files, settings, data files,
// libraries): only a regular file is opened, and only up to a bound that fits its format.
// The open never blocks: a FIFO, a device or a socket in a file's place is refused with
// a reason instead of holding the program in open() or read(). A link, at the file's name or
// as one of its folders, is followed only while the user the program runs as, or root, made
// it (TrustedLinks), as the atomic writer does; another user's link is refused (Failed) with
// its name. Any thread.
namespace RegularFile {

enum class Status
{
    Read,       // the whole file is in `bytes`
    Missing,    // there is no file by that name
    NotRegular, // a FIFO, device, socket or folder stands in its place
    TooLarge,   // larger than the bound given
    Failed,     // cannot be opened or read (permissions, I/O error, another user's link)
};

struct Result
{
    Status status = Status::Missing;
    QByteArray bytes;
    // Why the file was not read, naming it; empty when it was read.
    QString error;
    // The permission bits (st_mode & 07777) of the file read; a file written with its
    // content grants no more than these (writeFileAtomically's `sourcePermissions`).
    mode_t permissions = 0;

    bool ok() const { return status == Status::Read; }
};

// Common bounds.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// Reads `path` whole when it is a regular file of at most `maxBytes` bytes.
Result read(const QString& path, qint64 maxBytes);

// Checks without reading that `path` is a regular file of at most `maxBytes` bytes
// (for files that another loader opens, such as shared libraries). Status Read when it is.
Result check(const QString& path, qint64 maxBytes);

// Opens `path` into `file` for reading when it is a regular file of at most `maxBytes`
// bytes, for readers that take only a part of it or read it piece by piece (a picture's
// decoder, a text's first line, a copy). Status Read when `file` is open; `file` is left
// closed otherwise. What was checked is what is read: the file is not opened again by name.
Result open(const QString& path, qint64 maxBytes, QFile& file);

} // namespace RegularFile
