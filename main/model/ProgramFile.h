#pragma once

#include "AtomicFile.h"
#include "ProgramFileData.h"

#include <QString>

#include <optional>

// Reading and writing program files (.pro, auto.pro) on disk. A file is written whole to a
// temporary file and renamed over the old one; a file is read whole into a fresh program, so
// a file that cannot be read leaves the caller's program, timed-play list and form untouched.
// User-interface thread (it reads the current language and the option store).
class ProgramFile
{
public:
    enum class Status
    {
        Loaded,   // `data` holds the whole file
        NotFound, // the file does not exist or is empty: nothing read, nothing to report
        Failed,   // the file is there but could not be opened or read whole: `error` says why
    };

    struct Load
    {
        Status status = Status::NotFound;
        QString error;
        ProgramFileData data;
        // The file's permission bits: a file written with this program grants no more (Save).
        mode_t permissions = AnySource;
    };

    // The largest program file read, and written. An item takes about 400 bytes, so this holds
    // some 80,000 items, where an operator's program holds hundreds (a play list of a large
    // folder's pictures a few thousand); and it is read whole on the user-interface thread in
    // about a second. A larger file is refused before anything is read. ProgramFileLimits
    // bound its pages, windows and timed-play entries and the size of its rectangles.
    static constexpr qint64 MaxFileBytes = qint64(32) * 1024 * 1024;

    // The option that remembers the form of the last saved timed-play section.
    static constexpr const char* MarkIndexName = "markIndex";

    // Writes `data` with the timed-play section `section`; a program that the reader would
    // refuse (larger than MaxFileBytes, or beyond ProgramFileLimits) is not written, and the
    // file there stays as it was, with the reason in `error`. Saving the saved section also sets
    // `markIndex` (the application's copy) and the stored "markIndex" to the form of its last
    // entry, but only once the file is in place; a failed save changes neither. A program read
    // from a file (Load::permissions) is written into a file that grants the group and others
    // no more than that file did (writeFileAtomically's `sourcePermissions`).
    static bool Save(const QString& path, const ProgramFileData& data, TimerSection section, int& markIndex,
                     QString* error = nullptr, mode_t sourcePermissions = AnySource);

    // Reads `path` with the timed-play section `section`. Only a regular file is read; anything
    // else (a FIFO, a device, a folder), a file over MaxFileBytes and a program beyond
    // ProgramFileLimits (a screen, page or window larger than any output among them) fail with
    // a reason that names the file. The saved section's
    // entries are read preferably in the form the stored "markIndex" names, else in `markIndex`'s form; an
    // entry takes the other form where only that lets the file be read to its last byte (a file saved on
    // another machine, or entries of both forms). On success `markIndex` takes the form of the last entry
    // read.
    static Load Open(const QString& path, TimerSection section, int& markIndex);

    // The stored "markIndex" when it holds 0 or 1.
    static std::optional<int> StoredMarkIndex();
    // Writes "markIndex" into an existing Option key; false when the key is missing.
    static bool StoreMarkIndex(int form);
};
