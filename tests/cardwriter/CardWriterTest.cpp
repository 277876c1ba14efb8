#include "CardWriter.h"
#include "CardLayout.h"
#include "CardVolume.h"
#include "Crc32c.h"
#include "GoldenBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr std::uint64_t CardSectors = 400000; // about 200 MB

// A recording card laid out like a real one, volume at `start`.
RecordingBlockDevice cardWithVolumeAt(std::uint32_t start, TestCardImage image = {})
{
    RecordingBlockDevice device(CardSectors * 512);
    image.volumeStart = start;
    if (start != 0)
        device.put(0, image.masterBootRecord(CardSectors));
    device.put(std::uint64_t(start) * 512, image.bootSector(CardSectors));
    return device;
}

} // namespace

TEST(CardVolume, AcceptsCardLayouts)
{
    const struct
    {
        const char* what;
        std::uint32_t start;
    } cases[] = {
        {"partition at 8192", 8192},
        {"partition right below the zero sector", 19988},
        {"no partition table", 0},
    };
    for (const auto& c : cases) {
        RecordingBlockDevice device = cardWithVolumeAt(c.start);
        const CardVolume volume = CardVolume::inspect(device);
        EXPECT_TRUE(volume.ok()) << c.what;
        EXPECT_EQ(volume.offset, c.start) << c.what;
        EXPECT_EQ(volume.sectorCount, CardSectors - c.start) << c.what;
        EXPECT_TRUE(device.writes.empty()) << c.what;
    }
}

TEST(CardVolume, RefusesOtherLayouts)
{
    auto image = [](auto change) {
        TestCardImage i;
        change(i);
        return i;
    };
    const struct
    {
        const char* what;
        TestCardImage image;
        std::uint32_t start;
        CardVolume::Status status;
    } cases[] = {
        {"not a FAT partition", image([](TestCardImage& i) { i.partitionType = 0x07; }), 8192,
         CardVolume::Status::NoPartition},
        {"FAT16 volume", image([](TestCardImage& i) { i.fat32 = false; }), 8192,
         CardVolume::Status::NotFat32},
        {"hidden sectors disagree with the table", image([](TestCardImage& i) { i.hiddenSectors = 63; }),
         8192, CardVolume::Status::OffsetMismatch},
        {"volume starts at the zero sector", {}, 19989, CardVolume::Status::VolumeTooLate},
        {"partition runs past the card", image([](TestCardImage& i) { i.volumeSectors = CardSectors; }), 8192,
         CardVolume::Status::NoPartition},
        {"volume ends before the header", image([](TestCardImage& i) { i.volumeSectors = 10000; }), 8192,
         CardVolume::Status::VolumeTooSmall},
    };
    for (const auto& c : cases) {
        RecordingBlockDevice device = cardWithVolumeAt(c.start, c.image);
        EXPECT_EQ(CardVolume::inspect(device).status, c.status) << c.what;
    }
    RecordingBlockDevice blank(CardSectors * 512);
    EXPECT_EQ(CardVolume::inspect(blank).status, CardVolume::Status::NoPartition) << "blank card";
}

TEST(CardWriter, SectorsAreRelativeToTheVolume)
{
    RecordingBlockDevice device = cardWithVolumeAt(8192);
    CardWriter writer(device, CardVolume::inspect(device));
    EXPECT_EQ(writer.toVolumeSector(CardLayout::HeaderSector), 11808u);
    EXPECT_EQ(writer.toVolumeSector(CardLayout::FirstDataSector), 11825u);
    EXPECT_EQ(writer.toVolumeSector(CardLayout::ZeroSector), 11797u);
    const QByteArray data(512, '\x42');
    ASSERT_TRUE(writer.writeSectors(11808, 1, data.constData()));
    ASSERT_EQ(device.writes.size(), 2u);
    EXPECT_EQ(device.writes[0].offset, 20000u * 512); // physical sector 20000
    EXPECT_EQ(device.writes[1].offset, 19989u * 512); // then the zero sector
    EXPECT_EQ(device.writes[1].length, 512u);
    EXPECT_EQ(device.flushes, 1);
}

TEST(CardWriter, ChunksOfFiftyMebibytes)
{
    const struct
    {
        std::uint64_t sectors;
        std::vector<std::size_t> dataCalls;
    } cases[] = {
        {0, {}},
        {1, {512}},
        {102400, {102400u * 512}},
        {102401, {102400u * 512, 512}},
    };
    // Never read: the card records the calls only, and the writer keeps nothing of them.
    const std::unique_ptr<char[]> data(new char[102401u * 512]);
    for (const auto& c : cases) {
        RecordingBlockDevice device = cardWithVolumeAt(8192);
        device.storeData = false;
        CardWriter writer(device, CardVolume::inspect(device));
        EXPECT_TRUE(writer.writeSectors(11825, c.sectors, data.get())) << c.sectors;
        ASSERT_EQ(device.writes.size(), c.dataCalls.size() + 1) << c.sectors;
        std::uint64_t at = 20017u * 512;
        for (std::size_t i = 0; i < c.dataCalls.size(); ++i) {
            EXPECT_EQ(device.writes[i].offset, at);
            EXPECT_EQ(device.writes[i].length, c.dataCalls[i]);
            at += c.dataCalls[i];
        }
        EXPECT_EQ(device.writes.back().offset, 19989u * 512) << "zero sector last";
    }
}

TEST(CardWriter, AnyFailedStepFailsTheWrite)
{
    // Never read, as above.
    const std::unique_ptr<char[]> data(new char[102401u * 512]);
    const struct
    {
        const char* what;
        std::set<int> failWrites;
        bool failFlush;
        std::uint64_t sector;
        std::vector<std::uint64_t> offsets; // the write calls made
    } cases[] = {
        {"first chunk fails: no further chunk, the zero sector still cleared",
         {0},
         false,
         11825,
         {20017u * 512, 19989u * 512}},
        {"last chunk fails", {1}, false, 11825, {20017u * 512, (20017u + 102400) * 512, 19989u * 512}},
        {"zero sector fails", {2}, false, 11825, {20017u * 512, (20017u + 102400) * 512, 19989u * 512}},
        {"flush fails", {}, true, 11825, {20017u * 512, (20017u + 102400) * 512, 19989u * 512}},
        {"past the end of the volume: nothing written", {}, false, CardSectors - 8192 - 102400, {}},
    };
    for (const auto& c : cases) {
        RecordingBlockDevice device = cardWithVolumeAt(8192);
        device.storeData = false;
        device.failWrites = c.failWrites;
        device.failFlush = c.failFlush;
        CardWriter writer(device, CardVolume::inspect(device));
        EXPECT_FALSE(writer.writeSectors(c.sector, 102401, data.get())) << c.what;
        std::vector<std::uint64_t> offsets;
        for (const auto& w : device.writes)
            offsets.push_back(w.offset);
        EXPECT_EQ(offsets, c.offsets) << c.what;
    }
}

namespace {

// The bytes of volume sector `sector` as the tests below make them: every sector of a
// chunk differs, and so do the sectors at the same place of two chunks (the sector number's
// higher bits count), so that a chunk written from the wrong buffer shows.
void fillSectors(char* out, std::uint64_t sector, std::uint64_t count)
{
    // Byte i of a sector is its first byte plus i: 512 bytes of a ramp of byte values, copied
    // from where the ramp holds that first byte.
    static const std::array<char, 256 + 512> ramp = [] {
        std::array<char, 256 + 512> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i);
        return bytes;
    }();
    for (std::uint64_t s = 0; s < count; ++s) {
        const std::uint64_t number = sector + s;
        const auto first = std::uint8_t(number * 7 + (number >> 8) * 13);
        std::memcpy(out + s * 512, ramp.data() + first, 512);
    }
}

constexpr std::uint64_t Chunk = CardWriter::ProducedChunkSectors;

} // namespace

// While one chunk is written, the next is made: the device's first data write waits until
// the second chunk is being made (or, were the two done one after the other, until its
// deadline).
TEST(CardWriter, MakesTheNextChunkWhileOneIsWritten)
{
    RecordingBlockDevice device = cardWithVolumeAt(8192);
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t chunksStarted = 0;
    bool overlapped = false;
    device.onWrite = [&](int index, std::uint64_t, std::size_t) {
        if (index != 0)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        overlapped = changed.wait_for(lock, std::chrono::seconds(10), [&] { return chunksStarted >= 2; });
    };
    const std::uint64_t count = 3 * Chunk + 100;
    CardWriter writer(device, CardVolume::inspect(device));
    const auto produce = [&](char* out, std::uint64_t first, std::uint64_t sectors) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++chunksStarted;
        }
        changed.notify_all();
        fillSectors(out, first, sectors);
        return true;
    };
    EXPECT_EQ(writer.writeProduced(11825, count, produce), CardWriter::Result::Written);
    EXPECT_TRUE(overlapped) << "the second chunk was made only after the first was written";

    // In order, each chunk once, then the zero sector; the bytes are those of one buffer.
    ASSERT_EQ(device.writes.size(), 5u);
    std::uint64_t at = 20017u * 512;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(device.writes[i].offset, at) << i;
        EXPECT_EQ(device.writes[i].length, std::min(Chunk, count - i * Chunk) * 512) << i;
        at += device.writes[i].length;
    }
    EXPECT_EQ(device.writes.back().offset, 19989u * 512);
    EXPECT_EQ(device.flushes, 1);
    ASSERT_EQ(device.startedFlushes.size(), 4u) << "each chunk goes on to the medium once written";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(device.startedFlushes[i].offset, device.writes[i].offset) << i;
    QByteArray whole(int(count * 512), Qt::Uninitialized);
    fillSectors(whole.data(), 0, count);
    EXPECT_TRUE(device.holds(20017u * 512, whole));
}

// A failed chunk, a chunk that cannot be made, or a cancel ends the writing: no later chunk is
// written, at most one more is made, the zero sector is still cleared and the device flushed.
TEST(CardWriter, AFailedChunkOrACancelEndsTheWriting)
{
    const struct
    {
        const char* what;
        int failWrite;  // index of the data write that fails, -1: none
        int cancelAt;   // the cancel flag is set during this data write, -1: never
        int failMake;   // the chunk that cannot be made, -1: none
        int dataWrites; // data writes made
        CardWriter::Result result;
    } cases[] = {
        {"first chunk fails", 0, -1, -1, 1, CardWriter::Result::Failed},
        {"a chunk in the middle fails", 2, -1, -1, 3, CardWriter::Result::Failed},
        {"last chunk fails", 5, -1, -1, 6, CardWriter::Result::Failed},
        {"cancelled while the first chunk is written", -1, 0, -1, 1, CardWriter::Result::Cancelled},
        {"cancelled in the middle", -1, 3, -1, 4, CardWriter::Result::Cancelled},
        {"cancelled during the last chunk: all was written", -1, 5, -1, 6, CardWriter::Result::Written},
        {"the first chunk cannot be made", -1, -1, 0, 0, CardWriter::Result::Failed},
        {"a chunk in the middle cannot be made: those before are written", -1, -1, 3, 3,
         CardWriter::Result::Failed},
        {"the last chunk cannot be made", -1, -1, 5, 5, CardWriter::Result::Failed},
    };
    for (const auto& c : cases) {
        RecordingBlockDevice device = cardWithVolumeAt(8192);
        device.storeData = false;
        if (c.failWrite >= 0)
            device.failWrites = {c.failWrite};
        std::atomic<bool> cancel{false};
        device.onWrite = [&](int index, std::uint64_t, std::size_t) {
            if (index == c.cancelAt)
                cancel = true;
        };
        std::atomic<std::uint64_t> made{0};
        const auto produce = [&](char*, std::uint64_t first, std::uint64_t) { // nothing is stored
            ++made;
            return std::int64_t(first / Chunk) != c.failMake;
        };
        CardWriter writer(device, CardVolume::inspect(device));
        EXPECT_EQ(writer.writeProduced(11825, 6 * Chunk, produce, CardWriter::Sync::Now, &cancel), c.result)
            << c.what;
        ASSERT_EQ(device.writes.size(), std::size_t(c.dataWrites) + 1) << c.what;
        for (int i = 0; i < c.dataWrites; ++i)
            EXPECT_EQ(device.writes[std::size_t(i)].offset, (20017u + std::uint64_t(i) * Chunk) * 512)
                << c.what;
        EXPECT_EQ(device.writes.back().offset, 19989u * 512) << c.what << ": zero sector last";
        EXPECT_EQ(device.flushes, 1) << c.what;
        EXPECT_LE(made.load(), std::uint64_t(c.dataWrites) + 1) << c.what;
    }
}

// What the writer wrote is read back from the medium (its cached copy dropped first) and
// compared with what was written: a stretch the card did not keep, or does not give back, is
// named by where it lies. A later write over part of a stretch takes its place.
TEST(CardWriter, ReadsBackWhatItWroteFromTheMedium)
{
    const QByteArray cleared(17 * 512, '\xFF');
    const QByteArray header(512, '\x42');
    const std::uint64_t dataSectors = 2 * Chunk + 100;
    const auto produce = [](char* out, std::uint64_t first, std::uint64_t count) {
        fillSectors(out, first, count);
        return true;
    };
    using Check = WrittenSectors::Check;
    const struct
    {
        const char* what;
        std::function<void(RecordingBlockDevice&, std::atomic<bool>&)> after;
        Check header;
        Check data;
        std::uint64_t dataSector; // where the data's check failed
        std::uint64_t dataCount;
    } cases[] = {
        {"kept as written", [](RecordingBlockDevice&, std::atomic<bool>&) {}, Check::Same, Check::Same, 0, 0},
        {"the second chunk not kept",
         [](RecordingBlockDevice& card, std::atomic<bool>&) {
             card.put((20017 + Chunk + 7) * 512 + 3, QByteArray(1, '\x5A'));
         },
         Check::Same, Check::Differs, 11825 + Chunk, Chunk},
        {"the last, short chunk not kept",
         [](RecordingBlockDevice& card, std::atomic<bool>&) {
             card.put((20017 + 2 * Chunk + 99) * 512, QByteArray(512, '\0'));
         },
         Check::Same, Check::Differs, 11825 + 2 * Chunk, 100},
        {"nothing can be read", [](RecordingBlockDevice& card, std::atomic<bool>&) { card.failReads = true; },
         Check::Unreadable, Check::Unreadable, 11825, Chunk},
        {"cancelled", [](RecordingBlockDevice&, std::atomic<bool>& cancel) { cancel = true; },
         Check::Cancelled, Check::Cancelled, 11825, Chunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBlockDevice card = cardWithVolumeAt(8192);
        CardWriter writer(card, CardVolume::inspect(card), CardWriter::Keep::Checksums);
        ASSERT_TRUE(writer.writeSectors(11808, 17, cleared.constData(), CardWriter::Sync::Later));
        ASSERT_TRUE(writer.writeSectors(11816, 1, header.constData(), CardWriter::Sync::Later));
        ASSERT_EQ(writer.writeProduced(11825, dataSectors, produce), CardWriter::Result::Written);
        std::atomic<bool> cancel{false};
        c.after(card, cancel);

        EXPECT_EQ(writer.verify(11808, 17, &cancel).check, c.header)
            << "the sector written over the cleared ones";
        const CardWriter::Check data = writer.verify(11825, dataSectors, &cancel);
        EXPECT_EQ(data.check, c.data);
        if (c.data != Check::Same) {
            EXPECT_EQ(data.volumeSector, c.dataSector);
            EXPECT_EQ(data.count, c.dataCount);
        }
    }

    RecordingBlockDevice card = cardWithVolumeAt(8192);
    CardWriter writer(card, CardVolume::inspect(card), CardWriter::Keep::Checksums);
    ASSERT_EQ(writer.writeProduced(11825, dataSectors, produce), CardWriter::Result::Written);
    ASSERT_EQ(writer.verify(11825, dataSectors).check, Check::Same);
    ASSERT_EQ(card.dropped.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(card.dropped[i].offset, card.writes[i].offset) << "each chunk is read from the medium";
        EXPECT_EQ(card.dropped[i].length, card.writes[i].length);
    }
}

// The CRC-32C of what is written and read back: the standard check value, and the same value
// whatever the pieces (carried on from one to the next, joined, or taken as three stretches at
// once by the processor's instruction) and whatever the alignment, as the table gives it.
TEST(Crc32c, GivesTheSameValueHoweverTheBytesComeInPieces)
{
    EXPECT_EQ(Crc32c::of(0, "123456789", 9), 0xE3069283u);
    EXPECT_EQ(Crc32c::ofTable(0, "123456789", 9), 0xE3069283u);
    EXPECT_EQ(Crc32c::of(0, nullptr, 0), 0u);

    QByteArray bytes(3 * 64 * 1024 * 3 + 29, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    for (const int length :
         {1, 7, 8, 9, 100, 3 * 64 * 1024 - 1, 3 * 64 * 1024, 3 * 64 * 1024 + 13, int(bytes.size()) - 3}) {
        for (const int start : {0, 3}) {
            SCOPED_TRACE(std::to_string(length) + " from " + std::to_string(start));
            const char* at = bytes.constData() + start;
            const std::uint32_t whole = Crc32c::ofTable(0, at, std::size_t(length));
            EXPECT_EQ(Crc32c::of(0, at, std::size_t(length)), whole);
            const int split = length / 3;
            const std::uint32_t first = Crc32c::of(0, at, std::size_t(split));
            EXPECT_EQ(Crc32c::of(first, at + split, std::size_t(length - split)), whole) << "carried on";
            EXPECT_EQ(Crc32c::joined(first, Crc32c::of(0, at + split, std::size_t(length - split)),
                                     std::uint64_t(length - split)),
                      whole)
                << "joined";
        }
    }
    const std::uint32_t before = Crc32c::of(0, bytes.constData(), std::size_t(bytes.size()));
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
    EXPECT_NE(Crc32c::of(0, bytes.constData(), std::size_t(bytes.size())), before) << "one bit changed";
}
