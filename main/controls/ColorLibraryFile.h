#pragma once

#include "ColorSet.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The colour library file "TaviscoColorData.dat" in the program folder: a 32-bit set count,
// then per set its name (archive string), the three transition numbers, a 32-bit colour count
// and the COLORREF values, all little-endian, with no header. Reading is all or nothing: a
// file that ends early, holds a count its bytes cannot hold, or goes on after the last set is
// refused and nothing is returned. Only a regular file of at most MaxFileBytes is read (a
// FIFO in its place never blocks), and nothing larger is written. Writing goes through a
// temporary file and a rename, names in UTF-16. Pure functions; any thread.
namespace ColorLibraryFile {

// Far beyond any library: a thousand sets of a thousand colours take 4 MiB.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

enum class Status
{
    Loaded,  // the sets were read (possibly none, for a count of 0)
    Missing, // no such file
    Empty,   // a file of length 0
    Damaged, // not a colour library, cut short, too large, not a regular file or unreadable:
             // the file is left as it is
};

struct ReadResult
{
    Status status = Status::Missing;
    std::vector<COLORSET> sets;
    QString error; // what was wrong, for Damaged and Missing
};

// "TaviscoColorData.dat" in the program folder.
QString defaultPath();

// Decodes a whole file's bytes. On failure returns false, leaves `sets` untouched and says why.
bool decode(const QByteArray& bytes, std::vector<COLORSET>& sets, QString* error = nullptr);
QByteArray encode(const std::vector<COLORSET>& sets);

ReadResult read(const QString& path);
// False, with the reason, when the file cannot be replaced or would exceed MaxFileBytes (the
// old file then stays).
bool write(const QString& path, const std::vector<COLORSET>& sets, QString* error = nullptr);

} // namespace ColorLibraryFile
