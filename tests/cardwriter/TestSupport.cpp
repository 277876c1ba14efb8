#include "TestSupport.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

void appendLe16(QByteArray& out, std::uint16_t v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray& out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void putLe16(QByteArray& s, int at, std::uint16_t v)
{
    qToLittleEndian<quint16>(v, s.data() + at);
}
void putLe32(QByteArray& s, int at, std::uint32_t v)
{
    qToLittleEndian<quint32>(v, s.data() + at);
}

} // namespace

QByteArray TestProgram::header() const
{
    QByteArray out;
    out.append(magic.left(4));                       // 0: magic
    appendLe32(out, dots);                           // 4: dots D
    out.append(QByteArray(8, '\x5A'));               // 8: not read
    appendLe16(out, std::uint16_t(portDots.size())); // 16: ports n
    for (std::uint16_t d : portDots)                 // 18: dots per port
        appendLe16(out, d);
    for (std::uint16_t t : portTypes) // 18 + 2n: lamp type per port
        appendLe16(out, t);
    appendLe16(out, std::uint16_t(lamps.size())); // 18 + 4n: lamp records m
    for (const TestLamp& l : lamps) {             // 20 + 4n: 80-byte records
        QByteArray r(80, '\0');
        r[0] = char(l.icNum);
        r[1] = char(l.useWhite);
        r[6] = char(l.adjustAddBright);
        r[7] = char(l.adjustBlue);
        r[8] = char(l.adjustGreen);
        r[9] = char(l.adjustRed);
        r[10] = char(l.adjustWhite);
        r[11] = char(l.rgbwModeFlag);
        r[12] = char(l.whiteRate);
        r[13] = char(l.grayBit);
        r[14] = char(l.gamma);
        r[15] = char(l.pins.size());
        for (std::size_t i = 0; i < l.pins.size() && 16 + i < 80; ++i)
            r[int(16 + i)] = char(l.pins[i]);
        out.append(r);
    }
    return out;
}

QByteArray TestProgram::bytes() const
{
    return header() + frames;
}

TestProgram TestProgram::oneLamp(int frames)
{
    TestProgram p;
    p.dots = 4;
    p.portDots = {4};
    p.portTypes = {0};
    TestLamp lamp;
    lamp.pins = {1, 2, 3};
    p.lamps = {lamp};
    p.frames = QByteArray(12 * frames, '\x21');
    return p;
}

QString TestProgram::save(const QString& path) const
{
    // The frames, often the most of it, are written from where they are, not copied behind
    // the header first.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(header());
        file.write(frames);
    }
    return path;
}

QByteArray TestCardImage::masterBootRecord(std::uint64_t totalSectors) const
{
    QByteArray s(512, '\0');
    const int entry = 446;
    s[entry + 4] = char(partitionType); // partition type
    putLe32(s, entry + 8, volumeStart); // first sector
    const std::uint32_t count = volumeSectors ? volumeSectors : std::uint32_t(totalSectors - volumeStart);
    putLe32(s, entry + 12, count); // sector count
    s[510] = '\x55';
    s[511] = '\xAA';
    return s;
}

QByteArray TestCardImage::bootSector(std::uint64_t totalSectors) const
{
    QByteArray s(512, '\0');
    s[0] = '\xEB';
    s[1] = '\x58';
    s[2] = '\x90';                   // jump
    s.replace(3, 8, "TESTCARD");     // OEM name
    putLe16(s, 11, 512);             // bytes per sector
    s[13] = 8;                       // sectors per cluster
    putLe16(s, 14, 32);              // reserved sectors
    s[16] = 2;                       // FAT count
    putLe16(s, 17, fat32 ? 0 : 512); // root entries (FAT12/16 only)
    s[21] = '\xF8';                  // media
    putLe16(s, 22, fat32 ? 0 : 200); // 16-bit FAT size (FAT12/16 only)
    putLe32(s, 28, hiddenSectors == 0xFFFFFFFF ? volumeStart : hiddenSectors); // hidden sectors
    const std::uint32_t count = volumeSectors ? volumeSectors : std::uint32_t(totalSectors - volumeStart);
    putLe32(s, 32, count);                             // total sectors
    putLe32(s, 36, 1000);                              // 32-bit FAT size
    putLe32(s, 44, 2);                                 // root cluster
    s.replace(82, 8, fat32 ? "FAT32   " : "FAT16   "); // file system type
    s[510] = '\x55';
    s[511] = '\xAA';
    return s;
}

bool TestCardImage::create(const QString& path, std::uint64_t totalSectors) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || !file.resize(qint64(totalSectors) * 512))
        return false;
    if (volumeStart != 0) {
        file.seek(0);
        file.write(masterBootRecord(totalSectors));
    }
    file.seek(qint64(volumeStart) * 512);
    return file.write(bootSector(totalSectors)) == 512;
}

namespace {

// The blocks of cards that have gone, kept for the cards after them: a test that runs card
// after card then copies into memory the process has touched before, where fresh pages would
// cost more than the copies (under the thread sanitizer each comes with fresh shadow pages).
// Any thread.
struct KeptBlocks
{
    static constexpr std::size_t Most = 2048; // 128 MiB

    std::mutex mutex;
    std::vector<std::unique_ptr<char[]>> blocks;

    static KeptBlocks& instance()
    {
        static KeptBlocks kept;
        return kept;
    }
};

} // namespace

void RecordingBlockDevice::KeepBlock::operator()(char* block) const
{
    std::unique_ptr<char[]> owned(block);
    KeptBlocks& kept = KeptBlocks::instance();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.blocks.size() < KeptBlocks::Most)
        kept.blocks.push_back(std::move(owned));
}

RecordingBlockDevice::Block RecordingBlockDevice::takeBlock()
{
    KeptBlocks& kept = KeptBlocks::instance();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (!kept.blocks.empty()) {
            Block block(kept.blocks.back().release());
            kept.blocks.pop_back();
            return block;
        }
    }
    return Block(new char[BlockSize]);
}

template <typename Visit>
void RecordingBlockDevice::forEachPiece(std::uint64_t offset, std::size_t length, Visit visit) const
{
    for (std::size_t done = 0; done < length;) {
        const std::uint64_t at = offset + done;
        const std::size_t part = std::min<std::size_t>(BlockSize - at % BlockSize, length - done);
        const auto it = m_blocks.find(at / BlockSize);
        visit(it == m_blocks.end() ? nullptr : it->second.get() + at % BlockSize, done, part);
        done += part;
    }
}

bool RecordingBlockDevice::read(std::uint64_t offset, char* data, std::size_t length)
{
    if (failReads || offset > m_size || length > m_size - offset)
        return false;
    // Straight into the caller's buffer: a copy between would be fresh memory at every read.
    forEachPiece(offset, length, [data](const char* block, std::size_t done, std::size_t part) {
        if (block)
            std::memcpy(data + done, block, part);
        else
            std::memset(data + done, 0, part);
    });
    return true;
}

bool RecordingBlockDevice::write(std::uint64_t offset, const char* data, std::size_t length)
{
    const int index = int(writes.size());
    if (onWrite)
        onWrite(index, offset, length);
    writes.push_back({offset, length});
    if (failWrites.count(index) || offset > m_size || length > m_size - offset)
        return false;
    if (storeData && !loseWrites.count(index))
        put(offset, QByteArray::fromRawData(data, int(length)));
    return true;
}

void RecordingBlockDevice::put(std::uint64_t offset, const QByteArray& bytes)
{
    // A block, or the part of one that the bytes cover, at a time. A block new to this card
    // is cleared only when the bytes do not cover it whole.
    for (std::size_t done = 0; done < std::size_t(bytes.size());) {
        const std::uint64_t at = offset + done;
        const std::size_t part =
            std::min<std::size_t>(BlockSize - at % BlockSize, std::size_t(bytes.size()) - done);
        Block& block = m_blocks[at / BlockSize];
        if (!block) {
            block = takeBlock();
            if (part != BlockSize)
                std::memset(block.get(), 0, BlockSize);
        }
        std::memcpy(block.get() + at % BlockSize, bytes.constData() + done, part);
        done += part;
    }
}

QByteArray RecordingBlockDevice::bytesAt(std::uint64_t offset, std::size_t length) const
{
    QByteArray out(int(length), '\0');
    forEachPiece(offset, length, [&out](const char* block, std::size_t done, std::size_t part) {
        if (block)
            std::memcpy(out.data() + done, block, part);
    });
    return out;
}

bool RecordingBlockDevice::holds(std::uint64_t offset, const QByteArray& bytes) const
{
    static const std::vector<char> zeros(BlockSize, '\0'); // where nothing was stored
    bool same = true;
    forEachPiece(
        offset, std::size_t(bytes.size()), [&](const char* block, std::size_t done, std::size_t part) {
            same = same && std::memcmp(block ? block : zeros.data(), bytes.constData() + done, part) == 0;
        });
    return same;
}
