// Feeds arbitrary first sectors to the card tool's layout check.
#include "BlockDevice.h"
#include "CardLayout.h"
#include "CardVolume.h"

#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A card of any size, read only: sector 0 is the input's first sector, every other sector
// its second one (where a partition's boot sector is looked for). Bits of the input's size
// field make reads past sector 0 fail.
class SparseCard final : public BlockDevice
{
public:
    SparseCard(const char* first, const char* other, std::uint64_t size, bool laterReadsFail)
        : m_size(size), m_laterReadsFail(laterReadsFail)
    {
        std::memcpy(m_first, first, sizeof m_first);
        std::memcpy(m_other, other, sizeof m_other);
    }

    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, char* data, std::size_t length) override
    {
        if (offset > m_size || length > m_size - offset || (offset != 0 && m_laterReadsFail))
            return false;
        for (std::size_t done = 0; done < length;) {
            const std::uint64_t at = offset + done;
            const std::size_t inSector = std::size_t(at % CardLayout::SectorSize);
            const std::size_t part = std::min(length - done, std::size_t(CardLayout::SectorSize) - inSector);
            std::memcpy(data + done, (at < CardLayout::SectorSize ? m_first : m_other) + inSector, part);
            done += part;
        }
        return true;
    }
    // The check only reads.
    bool write(std::uint64_t, const char*, std::size_t) override { __builtin_trap(); }
    bool flush() override { __builtin_trap(); }
    QString errorString() const override { return {}; }

private:
    char m_first[CardLayout::SectorSize];
    char m_other[CardLayout::SectorSize];
    std::uint64_t m_size;
    bool m_laterReadsFail;
};

} // namespace

// Input: card size in bytes (8, little-endian; its top bit makes later reads fail), then the
// first sector and the sector read elsewhere, zero-padded. An accepted layout lies inside the
// card, starts below the zero sector and reaches the tool's sectors; any other is refused
// with a reason.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kSector = CardLayout::SectorSize;
    char input[8 + 2 * kSector] = {};
    std::memcpy(input, data, std::min(size, sizeof input));
    const std::uint64_t field = qFromLittleEndian<quint64>(input);
    const bool laterReadsFail = (field >> 63) != 0;
    SparseCard card(input + 8, input + 8 + kSector, field & ~(std::uint64_t(1) << 63), laterReadsFail);

    const CardVolume volume = CardVolume::inspect(card);
    if (!volume.ok()) {
        if (CardVolume::describe(volume.status).isEmpty())
            __builtin_trap();
        return 0;
    }
    const std::uint64_t cardSectors = card.size() / kSector;
    if (volume.offset >= CardLayout::ZeroSector || volume.sectorCount > cardSectors ||
        volume.offset + volume.sectorCount > cardSectors ||
        volume.offset + volume.sectorCount < CardLayout::FirstDataSector)
        __builtin_trap();
    return 0;
}
