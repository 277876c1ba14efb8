#include "ProgramFileReader.h"

#include "ArchiveReader.h"
#include "ProgramFieldReader.h"
#include "ProgramFieldRunReader.h"
#include "ProgramFileFields.h"
#include "StoredItemBlock.h"
#include "WinTypes.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Smallest encodings, used to refuse a count that the bytes left cannot hold. The shortest
// string is ArchiveReader::kShortestString.
constexpr qint64 kMinPage =
    4 + ArchiveReader::kShortestString + 16 + 4 + ArchiveReader::kShortestString + 4 + 4;
constexpr qint64 kMinWindow = 4 + ArchiveReader::kShortestString + 16 + 4 * 4 + 4;
constexpr qint64 kMinFont = 28 + ArchiveReader::kShortestString;
constexpr qint64 kMinItem = 51 * 4 + 5 * ArchiveReader::kShortestString + 16 + 3 * kMinFont;
constexpr qint64 kMinTimer = 2 * 4 + 6 * ArchiveReader::kShortestString + ArchiveReader::kShortestString;

// A value the reader refuses although the archive itself is well formed.
class BadContent : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

RECT readRect(ArchiveReader& in)
{
    RECT rect;
    rect.left = in.readInt32();
    rect.top = in.readInt32();
    rect.right = in.readInt32();
    rect.bottom = in.readInt32();
    return rect;
}

} // namespace

ProgramFileReader::ProgramFileReader(int savedForm, QString weatherItemPath)
    : m_savedForm(savedForm), m_weatherItemPath(std::move(weatherItemPath))
{
}

ProgramFileDecoded ProgramFileReader::decode(const QByteArray& bytes, TimerSection section) const
{
    ProgramFileDecoded result;
    // Items keep the bytes they are built from: bytes in another's memory (QByteArray::fromRawData,
    // which has no room of its own) are copied first.
    ArchiveReader in(bytes.capacity() < bytes.size() ? QByteArray(bytes.constData(), bytes.size()) : bytes);
    try {
        readProgram(in, result.data);
        // A screen, page or window larger than any output is refused before anything is shown
        // or played: its pictures alone would take gigabytes.
        const QString beyond = ProgramFileLimits::beyondOutput(result.data.rcScreen, result.data.program);
        if (!beyond.isEmpty())
            throw BadContent(beyond.toStdString());
        if (section != TimerSection::None) {
            const std::int32_t count = in.readIntCount(kMinTimer);
            if (count > ProgramFileLimits::MaxTimers)
                throw BadContent(
                    QStringLiteral("it holds %1 timed-play entries, more than the %2 a program may have")
                        .arg(count)
                        .arg(ProgramFileLimits::MaxTimers)
                        .toStdString());
            if (section == TimerSection::Saved && count > 0) {
                // Read in a form it was not written in, a saved section misreads silently;
                // a reading that ends at the last byte is preferred. When there is none, the
                // entries are read in the stored form, and bytes after the last are ignored.
                int lastForm = m_savedForm;
                if (!readSavedEntries(bytes, in.position(), count, result.data.timers, lastForm) &&
                    !readEntriesInStoredForm(in, count, result.data.timers))
                    throw BadContent(
                        QStringLiteral("the %1 timed-play entries cannot be read: the file ends within them")
                            .arg(count)
                            .toStdString());
                result.lastForm = lastForm;
            } else {
                for (std::int32_t i = 0; i < count; ++i) {
                    int form = m_savedForm;
                    result.data.timers.push_back(readTimer(in, section, form));
                    result.lastForm = form;
                }
            }
        }
        result.ok = true;
    } catch (const ArchiveError& error) {
        result.error = QStringLiteral("the file is damaged at byte %1: %2")
                           .arg(error.offset())
                           .arg(QString::fromUtf8(error.what()));
    } catch (const BadContent& error) {
        result.error = QString::fromUtf8(error.what());
    }
    if (!result.ok) {
        result.data = ProgramFileData();
        result.lastForm.reset();
    }
    return result;
}

void ProgramFileReader::readProgram(ArchiveReader& in, ProgramFileData& data) const
{
    data.rcScreen = readRect(in);
    data.crScreenBack = in.readUInt32();
    data.crTrackerFrame = in.readUInt32();

    CProgramData& program = data.program;
    const std::int32_t pageCount = in.readIntCount(kMinPage);
    if (pageCount > ProgramFileLimits::MaxPages)
        throw BadContent(QStringLiteral("it holds %1 pages, more than the %2 a program may have")
                             .arg(pageCount)
                             .arg(ProgramFileLimits::MaxPages)
                             .toStdString());
    std::int32_t windows = 0;
    ProgramFieldRunReader items;
    for (std::int32_t p = 0; p < pageCount; ++p) {
        PAGEINFO page;
        page.nReserved = in.readInt32();
        page.strName = in.readString();
        page.rcPage = readRect(in);
        page.crBack = in.readUInt32();
        page.strPicture = in.readString();
        page.nPictureMode = in.readInt32();
        const std::int32_t windowCount = in.readIntCount(kMinWindow);
        windows += std::max(windowCount, 0);
        if (windows > ProgramFileLimits::MaxWindows)
            throw BadContent(QStringLiteral("it holds more than the %1 windows a program may have")
                                 .arg(ProgramFileLimits::MaxWindows)
                                 .toStdString());
        page.vecWindows.reserve(std::size_t(std::max(windowCount, 0)));
        for (std::int32_t w = 0; w < windowCount; ++w)
            page.vecWindows.push_back(readWindow(in, items));

        program.AddPage(0, page.rcPage, page.crBack);
        program.SetPage(std::move(page), program.GetPageCount() - 1);
    }
}

PLAYWINDOWINFO ProgramFileReader::readWindow(ArchiveReader& in, ProgramFieldRunReader& items) const
{
    // A kind this program does not know (a newer program's, or a damaged field) is kept with
    // every value as stored, so the window is written back unchanged; nothing plays or edits it.
    PLAYWINDOWINFO window;
    window.nKind = in.readInt32();
    window.strName = in.readString();
    window.rcWindow = readRect(in);
    window.bLocked = in.readInt32();
    window.nReserved = in.readInt32();
    window.crBorder = in.readUInt32();
    window.nBorderStyle = in.readInt32();

    const std::int32_t itemCount = in.readIntCount(kMinItem);
    if (itemCount > 0) {
        const std::size_t count = std::size_t(itemCount);
        const auto block = std::make_shared<StoredItemBlock>(count);
        window.vecItems.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            window.vecItems.emplace_back(block, &readItemInto(in, items, *block));
    }
    // A new weather window starts with one item, which the first stored item replaces.
    if (window.nKind == KindWeather && window.vecItems.empty())
        window.vecItems.push_back(
            std::make_shared<SharedPlayItem>(CProgramData::MakeItem(KindWeather, m_weatherItemPath)));
    return window;
}

std::unique_ptr<LedTimer> ProgramFileReader::readTimer(ArchiveReader& in, TimerSection section,
                                                       int& form) const
{
    auto timer = std::make_unique<LedTimer>();
    timer->nCommand = in.readInt32();
    timer->nMode = in.readInt32();
    timer->strFile = in.readString();
    timer->strFile2 = in.readString();
    timer->strDateFrom = in.readString();
    timer->strDateTo = in.readString();
    timer->strTimeFrom = in.readString();
    timer->strTimeTo = in.readString();
    if (section == TimerSection::Automatic) {
        timer->bDone = in.readInt32();
        form = in.readInt32() == 0 ? TimerFormWeekText : TimerFormWeekdays;
    }
    if (form == TimerFormWeekText) {
        timer->strWeekText = in.readString();
    } else {
        for (BOOL& flag : timer->bWeekday)
            flag = in.readInt32();
    }
    return timer;
}

bool ProgramFileReader::readEntriesInStoredForm(ArchiveReader& in, std::int32_t count,
                                                std::vector<std::unique_ptr<LedTimer>>& timers) const
{
    std::vector<std::unique_ptr<LedTimer>> read;
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            int form = m_savedForm;
            read.push_back(readTimer(in, TimerSection::Saved, form));
        }
    } catch (const ArchiveError&) {
        return false;
    }
    timers = std::move(read);
    return true;
}

bool ProgramFileReader::readSavedEntries(const QByteArray& bytes, qint64 offset, std::int32_t count,
                                         std::vector<std::unique_ptr<LedTimer>>& timers, int& lastForm) const
{
    // The saved section does not say each entry's form, and a program whose entries mix the
    // two forms is saved that way. Search for the forms with which the entries end exactly at
    // the last byte, trying the stored form first at every entry. A start that has failed
    // once is not tried again, and the search gives up after a bounded number of attempts.
    const int forms[2] = {m_savedForm,
                          m_savedForm == TimerFormWeekText ? TimerFormWeekdays : TimerFormWeekText};
    const std::size_t n = static_cast<std::size_t>(count);
    std::vector<qint64> start(n + 1, 0);
    std::vector<int> alternative(n + 1, 0);
    std::vector<std::unique_ptr<LedTimer>> read(n);
    std::set<std::pair<std::size_t, qint64>> deadEnds;
    qint64 attempts = 0;
    const qint64 maxAttempts = 4 * static_cast<qint64>(n) + 4096;

    std::size_t i = 0;
    start[0] = offset;
    while (true) {
        bool backtrack = false;
        if (i == n) {
            if (start[n] == bytes.size())
                break;
            backtrack = true;
        } else if (alternative[i] >= 2 || deadEnds.count({i, start[i]}) != 0) {
            deadEnds.insert({i, start[i]});
            backtrack = true;
        } else {
            if (++attempts > maxAttempts)
                return false;
            int form = forms[alternative[i]];
            ArchiveReader in(bytes);
            try {
                in.skip(start[i]);
                read[i] = readTimer(in, TimerSection::Saved, form);
                start[i + 1] = in.position();
                alternative[i + 1] = 0;
                ++i;
            } catch (const ArchiveError&) {
                ++alternative[i];
            }
        }
        if (backtrack) {
            if (i == 0)
                return false;
            --i;
            ++alternative[i];
        }
    }
    timers = std::move(read);
    lastForm = forms[alternative[n - 1]];
    return true;
}

SharedPlayItem& ProgramFileReader::readItemInto(ArchiveReader& in, ProgramFieldRunReader& items,
                                                StoredItemBlock& block)
{
    // A record in the forms the writer writes is only checked here, and built when the item is
    // first used: most items of a large program are not looked at before it is saved again or
    // closed, and its stored bytes are what a save writes for it. The record after it is
    // fetched into the cache meanwhile: the check hops from string to string, each header's
    // place known only once the one before is read.
    for (qint64 ahead = 512; ahead < 1024 && ahead < in.remaining(); ahead += 64)
        __builtin_prefetch(in.current() + ahead);
    const qint64 stored = ProgramFieldRunReader::storedLength(in.current(), in.remaining());
    if (stored >= 0) {
        SharedPlayItem& item = block.addStored(in.bytes(), int(in.position()), int(stored));
        in.skip(stored);
        return item;
    }
    // Any other record is built now, as it is read: written back, its strings take the
    // writer's forms. One cut short or malformed is refused at the field where it fails.
    const auto record = std::make_shared<PLAYITEMINFO>();
    items.readWhole(in, *record);
    return block.addBuilt(record);
}

PLAYITEMINFO ProgramFileReader::readItem(ArchiveReader& in)
{
    PLAYITEMINFO item;
    ProgramFieldReader fields(in);
    visitItemFields(fields, item);
    return item;
}
