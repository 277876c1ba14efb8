#pragma once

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
    };

    // The largest program file read. A program's records are small (an item takes a few hundred
    // bytes), so this holds several hundred thousand items, and a file is read whole into memory:
    // a larger one is refused as too large before anything is read.
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;

    // The option that remembers the form of the last saved timed-play section.
    static constexpr const char* MarkIndexName = "markIndex";

    // Writes `data` with the timed-play section `section`. Saving the saved section also sets
    // `markIndex` (the application's copy) and the stored "markIndex" to the form of its last
    // entry, but only once the file is in place; a failed save changes neither.
    static bool Save(const QString& path, const ProgramFileData& data, TimerSection section, int& markIndex,
                     QString* error = nullptr);

    // Reads `path` with the timed-play section `section`. Only a regular file is read; anything
    // else (a FIFO, a device, a folder) and a file over MaxFileBytes fail with a reason. The saved section's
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
