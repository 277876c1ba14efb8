#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"
#include "StoredItemRecord.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

const QString kNoLimit = QStringLiteral(u"不限星期");

// Reading what the writer made of a file gives the same program back: once written, a
// program keeps its bytes through every later save and load.
void checkStable(const ProgramFileData& data, TimerSection section)
{
    ProgramFileWriter writer(kNoLimit);
    const QByteArray once = writer.encode(data, section);
    const ProgramFileDecoded again =
        ProgramFileReader(TimerFormWeekText, QStringLiteral("w")).decode(once, section);
    if (!again.ok || ProgramFileWriter(kNoLimit).encode(again.data, section) != once)
        __builtin_trap();
}

// Every item the reader keeps unbuilt builds, when first used, into the record that reading its
// bytes field by field gives, and writing that record writes those bytes again: a record that
// passes the reader's check but does not build, or builds into something else, stops here.
void checkItemsBuildAsStored(const CProgramData& program)
{
    for (int p = 0; p < program.GetPageCount(); ++p) {
        for (int w = 0; w < program.GetWindowCount(p); ++w) {
            for (int i = 0; i < program.GetItemCount(p, w); ++i) {
                PlayItemRef item;
                program.GetItem(item, p, w, i);
                const StoredItemRecord stored = item->snapshot().stored;
                if (!stored)
                    continue;
                const QByteArray bytes(stored.data(), stored.size());
                ArchiveReader in(bytes);
                PLAYITEMINFO fieldByField;
                try {
                    fieldByField = ProgramFileReader::readItem(in);
                } catch (const ArchiveError&) {
                    __builtin_trap();
                }
                ArchiveWriter built;
                ProgramFileWriter::writeItem(built, *item->load());
                ArchiveWriter read;
                ProgramFileWriter::writeItem(read, fieldByField);
                if (!in.atEnd() || item->snapshot().stored || built.data() != bytes || read.data() != bytes)
                    __builtin_trap();
            }
        }
    }
}

} // namespace

// The first byte picks the section and the saved form; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TimerSection sections[] = {TimerSection::None, TimerSection::Saved, TimerSection::Automatic};
    const TimerSection section = sections[data[0] % 3];
    const int savedForm = (data[0] >> 2) & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    const ProgramFileDecoded decoded =
        ProgramFileReader(savedForm, QStringLiteral("w")).decode(bytes, section);
    if (!decoded.ok) {
        if (decoded.error.isEmpty() || decoded.data.program.GetPageCount() != 0 ||
            !decoded.data.timers.empty())
            __builtin_trap();
        return 0;
    }
    // Written before any item is built, the program is written as built: the same bytes.
    const QByteArray unbuilt = ProgramFileWriter(kNoLimit).encode(decoded.data, section);
    checkItemsBuildAsStored(decoded.data.program);
    if (ProgramFileWriter(kNoLimit).encode(decoded.data, section) != unbuilt)
        __builtin_trap();
    // The saved section's form lives outside the file, so only the other two re-read alone.
    if (section != TimerSection::Saved) {
        ProgramFileWriter writer(kNoLimit);
        const ProgramFileDecoded normal = ProgramFileReader(TimerFormWeekText, QStringLiteral("w"))
                                              .decode(writer.encode(decoded.data, section), section);
        if (!normal.ok)
            __builtin_trap();
        checkStable(normal.data, section);
    }
    return 0;
}
