#pragma once

// Fixtures for the card tool's tests: .rgb program files, card images laid out like a
// card, and a block device that records every call.

#include "BlockDevice.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// One 80-byte lamp record of a program file, by field.
struct TestLamp
{
    std::uint8_t icNum = 20;
    std::uint8_t useWhite = 0;
    std::uint8_t adjustAddBright = 100;
    std::uint8_t adjustBlue = 100;
    std::uint8_t adjustGreen = 100;
    std::uint8_t adjustRed = 100;
    std::uint8_t adjustWhite = 100;
    std::uint8_t rgbwModeFlag = 0;
    std::uint8_t whiteRate = 100;
    std::uint8_t grayBit = 8;
    std::uint8_t gamma = 0x10; // 1.0
    std::vector<std::uint8_t> pins;
};

// Builds a .rgb program file's bytes as the file format lays them out (little-endian).
struct TestProgram
{
    QByteArray magic = "RGB0";
    std::uint32_t dots = 0;
    std::vector<std::uint16_t> portDots;
    std::vector<std::uint16_t> portTypes;
    std::vector<TestLamp> lamps;
    QByteArray frames;

    // A program of one port of four dots and one lamp, with `frames` frames of 12 bytes.
    static TestProgram oneLamp(int frames);

    QByteArray bytes() const;
    // What comes before the frames.
    QByteArray header() const;
    // Writes the program to `path`; returns the path.
    QString save(const QString& path) const;
};

// A card image: a partition table whose first entry is a FAT32 partition at
// `volumeStart`, and that partition's FAT32 boot sector.
struct TestCardImage
{
    std::uint32_t volumeStart = 8192;
    std::uint32_t volumeSectors = 0;          // 0: up to the end of the image
    std::uint32_t hiddenSectors = 0xFFFFFFFF; // written into the boot sector; default volumeStart
    std::uint8_t partitionType = 0x0C;
    bool fat32 = true;

    // Sector 0 and the boot sector of an image of `totalSectors` sectors.
    QByteArray masterBootRecord(std::uint64_t totalSectors) const;
    QByteArray bootSector(std::uint64_t totalSectors) const;
    // Creates a sparse image file of `totalSectors` sectors with both sectors written.
    bool create(const QString& path, std::uint64_t totalSectors) const;
};

// A card that hands every call on to the device it owns: what a test or a benchmark watches
// or changes of the calls is what its class overrides. Calls may come from any one thread at
// a time.
class ForwardingBlockDevice : public BlockDevice
{
public:
    explicit ForwardingBlockDevice(std::unique_ptr<BlockDevice> device) : m_device(std::move(device)) {}

    std::uint64_t size() const override { return m_device->size(); }
    bool read(std::uint64_t offset, char* data, std::size_t length) override
    {
        return m_device->read(offset, data, length);
    }
    bool write(std::uint64_t offset, const char* data, std::size_t length) override
    {
        return m_device->write(offset, data, length);
    }
    bool flush() override { return m_device->flush(); }
    void startFlush(std::uint64_t offset, std::size_t length) override
    {
        m_device->startFlush(offset, length);
    }
    void dropCached(std::uint64_t offset, std::size_t length) override
    {
        m_device->dropCached(offset, length);
    }
    QString errorString() const override { return m_device->errorString(); }

private:
    std::unique_ptr<BlockDevice> m_device;
};

// A memory card that records every call. Chosen write calls can be made to fail. Calls
// may come from any one thread at a time.
class RecordingBlockDevice final : public BlockDevice
{
public:
    struct Write
    {
        std::uint64_t offset;
        std::size_t length;
    };

    explicit RecordingBlockDevice(std::uint64_t size) : m_size(size) {}

    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, char* data, std::size_t length) override;
    bool write(std::uint64_t offset, const char* data, std::size_t length) override;
    bool flush() override
    {
        ++flushes;
        writesAtLastFlush = writes.size();
        return !failFlush;
    }
    void startFlush(std::uint64_t offset, std::size_t length) override
    {
        startedFlushes.push_back({offset, length});
    }
    void dropCached(std::uint64_t offset, std::size_t length) override
    {
        dropped.push_back({offset, length});
    }
    QString errorString() const override { return {}; }

    // Places bytes without recording a write (the card's existing content).
    void put(std::uint64_t offset, const QByteArray& bytes);
    // The bytes at `offset`, zeros where nothing was stored.
    QByteArray bytesAt(std::uint64_t offset, std::size_t length) const;
    // Whether the card holds `bytes` at `offset` (zeros where nothing was stored): bytesAt()
    // compared where it lies, without a copy of the card's bytes.
    bool holds(std::uint64_t offset, const QByteArray& bytes) const;

    std::vector<Write> writes;
    std::vector<Write> startedFlushes;
    std::vector<Write> dropped; // cached copies dropped, in order
    std::set<int> failWrites;   // indexes of write calls that fail
    std::set<int> loseWrites;   // indexes of write calls that report success and keep nothing
    // Called at the start of every write call, with its index, on the caller's thread.
    std::function<void(int index, std::uint64_t offset, std::size_t length)> onWrite;
    bool failFlush = false;
    bool failReads = false;
    bool storeData = true; // false: record calls only (large writes)
    int flushes = 0;
    std::size_t writesAtLastFlush = 0; // how many write calls came before the last flush

private:
    static constexpr std::uint64_t BlockSize = 65536;

    // Gives a block of a card that goes to the next cards (TestSupport.cpp).
    struct KeepBlock
    {
        void operator()(char* block) const;
    };
    using Block = std::unique_ptr<char[], KeepBlock>;
    // A block that an earlier card gave, else a new one; its bytes are left as they are.
    static Block takeBlock();

    // Calls `visit(bytes, done, part)` for each piece of [offset, offset + length) that lies in
    // one block, `done` bytes from `offset`: `bytes` are the card's `part` bytes there, null
    // where nothing was stored.
    template <typename Visit> void forEachPiece(std::uint64_t offset, std::size_t length, Visit visit) const;

    std::uint64_t m_size;
    // Sparse: only blocks written, by number. Cleared only where a write does not fill a block whole.
    std::map<std::uint64_t, Block> m_blocks;
};
