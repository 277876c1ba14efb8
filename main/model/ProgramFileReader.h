#pragma once

#include "ProgramFileData.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ArchiveReader;
class ProgramFieldRunReader;
class StoredItemBlock;

// What decoding a program file gave. On failure `data` is empty and `error` says what could
// not be read and where; nothing of the file is kept.
struct ProgramFileDecoded
{
    bool ok = false;
    QString error;
    ProgramFileData data;
    // The form of the last timed-play entry read; nothing when no entry was read.
    std::optional<int> lastForm;
};

// Decodes a program file into a fresh program. Every count is checked against the bytes left
// and every announced record must be readable: a reader never hands out a half-loaded program.
// Items whose records are stored in the writer's own forms keep those records (and so the
// file's bytes) until they are first used (StoredItemRecord).
// Bytes after the last entry are ignored; a window of a kind outside 2..12 is kept as stored. Pure: no file,
// option or language access. Any thread.
class ProgramFileReader
{
public:
    // `savedForm` (TimerFormWeekText or TimerFormWeekdays) is the form of every entry of a saved
    // section; `weatherItemPath` is the path of the item a new weather window starts with.
    ProgramFileReader(int savedForm, QString weatherItemPath);

    ProgramFileDecoded decode(const QByteArray& bytes, TimerSection section) const;

    // Reads one item record field by field.
    static PLAYITEMINFO readItem(ArchiveReader& in);

private:
    void readProgram(ArchiveReader& in, ProgramFileData& data) const;
    PLAYWINDOWINFO readWindow(ArchiveReader& in, ProgramFieldRunReader& items) const;
    // Adds the item of the record at `in` to `block` and moves past the record.
    static SharedPlayItem& readItemInto(ArchiveReader& in, ProgramFieldRunReader& items,
                                        StoredItemBlock& block);
    // `form` names the saved section's form on entry; the automatic section's marker sets it.
    std::unique_ptr<LedTimer> readTimer(ArchiveReader& in, TimerSection section, int& form) const;
    // Reads `count` saved entries starting at `offset`, each in whichever form lets the section
    // end at the file's last byte; false when no such reading is found.
    bool readSavedEntries(const QByteArray& bytes, qint64 offset, std::int32_t count,
                          std::vector<std::unique_ptr<LedTimer>>& timers, int& lastForm) const;

    // Reads `count` entries all in the stored form, wherever they end; false when one is cut.
    bool readEntriesInStoredForm(ArchiveReader& in, std::int32_t count,
                                 std::vector<std::unique_ptr<LedTimer>>& timers) const;

    int m_savedForm;
    QString m_weatherItemPath;
};
