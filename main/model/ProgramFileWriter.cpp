#include "ProgramFileWriter.h"

#include "ArchiveWriter.h"
#include "ProgramFieldWriter.h"
#include "ProgramFileFields.h"
#include "WinTypes.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <utility>

namespace {

void writeRect(ArchiveWriter& out, const RECT& rect)
{
    out.writeInt32(rect.left);
    out.writeInt32(rect.top);
    out.writeInt32(rect.right);
    out.writeInt32(rect.bottom);
}

void writePage(ArchiveWriter& out, const PAGEINFO& page)
{
    out.writeInt32(page.nReserved);
    out.writeString(page.strName);
    writeRect(out, page.rcPage);
    out.writeUInt32(page.crBack);
    out.writeString(page.strPicture);
    out.writeInt32(page.nPictureMode);
}

void writeWindow(ArchiveWriter& out, const PLAYWINDOWINFO& window)
{
    out.writeInt32(window.nKind);
    out.writeString(window.strName);
    writeRect(out, window.rcWindow);
    out.writeInt32(window.bLocked);
    out.writeInt32(window.nReserved);
    out.writeUInt32(window.crBorder);
    out.writeInt32(window.nBorderStyle);
}

// Asks for `bytes` bytes from `at` to be brought into the cache, without waiting for them.
void prefetchBytes(const void* at, std::size_t bytes)
{
    const char* from = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(from + offset);
}

// An item's record is stored as one run: its size is summed first (fixed widths, and each
// text's form), room for all of it taken at once, and its fields stored at a cursor of their
// own. Written field by field, each store went through the archive's cursor in memory, which
// every store of a byte might change, so every field waited for the one before it.
// A record larger than this (a long text of its own) is written field by field.
constexpr int kLargestRun = 64 * 1024;

// The text of a font's face array, up to its first zero (ProgramFieldWriter::face).
int faceLength(const LOGFONTW& font)
{
    return int(std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE - 1, u'\0') - font.lfFaceName);
}

// Sums the bytes of the fields visited.
class RecordSize
{
public:
    template <typename Number> void field(Number) { m_bytes += qint64(sizeof(Number)); }
    void field(const QString& text) { m_bytes += ArchiveWriter::stringBytes(text.size()); }
    void face(const LOGFONTW& font) { m_bytes += ArchiveWriter::stringBytes(faceLength(font)); }
    qint64 bytes() const { return m_bytes; }

private:
    qint64 m_bytes = 0;
};

// Stores the fields visited from `at` on, as ProgramFieldWriter writes them.
class RecordRun
{
public:
    explicit RecordRun(char* at) : m_at(at) {}
    template <typename Number> void field(Number value)
    {
        qToLittleEndian<Number>(value, m_at);
        m_at += sizeof(Number);
    }
    void field(const QString& text)
    {
        m_at =
            ArchiveWriter::putString(m_at, reinterpret_cast<const char16_t*>(text.constData()), text.size());
    }
    void face(const LOGFONTW& font)
    {
        m_at = ArchiveWriter::putString(m_at, font.lfFaceName, faceLength(font));
    }
    const char* end() const { return m_at; }

private:
    char* m_at;
};

// An empty slot has no record to store; it is left out so the count stays true.
int storedItemCount(const PLAYWINDOWINFO& window)
{
    int count = 0;
    for (const PlayItemRef& item : window.vecItems)
        count += item ? 1 : 0;
    return count;
}

} // namespace

ProgramFileWriter::ProgramFileWriter(QString noWeekLimitText) : m_noWeekLimitText(std::move(noWeekLimitText))
{
}

QByteArray ProgramFileWriter::encode(const ProgramFileData& data, TimerSection section)
{
    ArchiveWriter out;
    encodeInto(out, data, section);
    return out.data();
}

bool ProgramFileWriter::encode(const ProgramFileData& data, TimerSection section,
                               const std::function<bool(const char* bytes, qint64 length)>& sink)
{
    ArchiveWriter out(sink);
    encodeInto(out, data, section);
    return out.finish();
}

void ProgramFileWriter::encodeInto(ArchiveWriter& out, const ProgramFileData& data, TimerSection section)
{
    m_lastForm.reset();
    writeRect(out, data.rcScreen);
    out.writeUInt32(data.crScreenBack);
    out.writeUInt32(data.crTrackerFrame);

    const CProgramData& program = data.program;
    out.writeInt32(program.GetPageCount());
    for (int p = 0; p < program.GetPageCount(); ++p) {
        const PAGEINFO& page = *program.pageRecord(p);
        writePage(out, page);
        out.writeInt32(static_cast<std::int32_t>(page.vecWindows.size()));
        for (const PLAYWINDOWINFO& window : page.vecWindows) {
            writeWindow(out, window);
            out.writeInt32(storedItemCount(window));
            writeItems(out, window.vecItems);
        }
    }

    if (section != TimerSection::None) {
        out.writeInt32(static_cast<std::int32_t>(data.timers.size()));
        for (const auto& timer : data.timers)
            writeTimer(out, timer ? *timer : LedTimer(), section);
    }
}

int ProgramFileWriter::compareWeekText(const QString& weekText, const QString& noWeekLimitText)
{
    const int common = std::min(weekText.size(), noWeekLimitText.size());
    for (int i = 0; i < common; ++i) {
        const ushort a = weekText.at(i).unicode();
        const ushort b = noWeekLimitText.at(i).unicode();
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (weekText.size() == noWeekLimitText.size())
        return 0;
    return weekText.size() < noWeekLimitText.size() ? -1 : 1;
}

void ProgramFileWriter::writeTimer(ArchiveWriter& out, const LedTimer& timer, TimerSection section)
{
    out.writeInt32(timer.nCommand);
    out.writeInt32(timer.nMode);
    out.writeString(timer.strFile);
    out.writeString(timer.strFile2);
    out.writeString(timer.strDateFrom);
    out.writeString(timer.strDateTo);
    out.writeString(timer.strTimeFrom);
    out.writeString(timer.strTimeTo);

    const int marker = compareWeekText(timer.strWeekText, m_noWeekLimitText);
    if (section == TimerSection::Automatic) {
        out.writeInt32(timer.bDone);
        out.writeInt32(marker);
    } else {
        m_lastForm = marker == 0 ? TimerFormWeekText : TimerFormWeekdays;
    }
    if (marker == 0) {
        out.writeString(timer.strWeekText);
    } else {
        for (BOOL flag : timer.bWeekday)
            out.writeInt32(flag);
    }
}

void ProgramFileWriter::writeItems(ArchiveWriter& out, const std::vector<PlayItemRef>& items)
{
    // A large program's records lie apart in memory, and written one by one each would wait
    // for its own bytes: a record is taken and fetched into the cache two items before it is
    // written, and the item that holds it six items before. An item never built since it was
    // read is written as its stored bytes, which are the bytes its record writes.
    constexpr std::size_t kRecordsAhead = 2;
    constexpr std::size_t kItemsAhead = 6;
    std::array<SharedPlayItem::Snapshot, kRecordsAhead + 1> taken;
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count + kRecordsAhead; ++i) {
        if (i + kItemsAhead < count && items[i + kItemsAhead])
            prefetchBytes(items[i + kItemsAhead].get(), sizeof(SharedPlayItem));
        if (i < count && items[i]) {
            SharedPlayItem::Snapshot& item = taken[i % taken.size()];
            item = items[i]->snapshot();
            if (item.record)
                prefetchBytes(item.record.get(), sizeof(PLAYITEMINFO));
        }
        if (i >= kRecordsAhead) {
            SharedPlayItem::Snapshot& item = taken[(i - kRecordsAhead) % taken.size()];
            if (item.stored)
                out.writeBytes(item.stored.data(), item.stored.size());
            else if (item.record)
                writeItem(out, *item.record);
            item = SharedPlayItem::Snapshot();
        }
    }
}

void ProgramFileWriter::writeItem(ArchiveWriter& out, const PLAYITEMINFO& item)
{
    RecordSize size;
    visitItemFields(size, item);
    if (size.bytes() <= kLargestRun) {
        char* const at = out.room(int(size.bytes()));
        RecordRun run(at);
        visitItemFields(run, item);
        Q_ASSERT(run.end() == at + size.bytes());
        return;
    }
    ProgramFieldWriter fields(out);
    visitItemFields(fields, item);
}
