/*
 * Reads the head of a .rgb program (magic, dot count, port table, port lamp types, lamp records)
 * into an RgbProgramLayout, and turns its source frames into the bytes the ports output. A frame
 * holds 3 bytes per dot. The ports take their dots from it back to back, 3 * portDots bytes each,
 * and their output is appended in port order. Each conversion call builds one PortConverter per
 * port, whose look-up tables do the percentage arithmetic once, so convertFrames shares them over
 * a whole batch. The layout also yields the card's program head, port-table block and gamma table.
 */
#include "RgbProgram.h"

#include "CardLayout.h"
#include "RegularFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The lamp types' percentages are applied with the single-precision value nearest
// 0.01, in extended precision, as the controllers' other tools do; rounding must match.
const long double Percent = static_cast<long double>(0.01f);

// Reads 16 bits little-endian at offset with no bounds check: the caller compares offset + 2 with
// the data's size first.
std::uint16_t dataLe16(const QByteArray& data, std::uint64_t offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

// As dataLe16 for 32 bits: offset + 4 must lie within the data.
std::uint32_t dataLe32(const QByteArray& data, std::uint64_t offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// trunc(a * b * 0.01 * c * 0.01 + 0.5), low 8 bits.
std::uint8_t scaled(int a, int b, int c)
{
    // The int product a * b is exact before it is widened, and the result is truncated and then
    // masked, so a value above 255 wraps. Example: scaled(200, 100, 100) is just under 200.5 and
    // gives 200, while scaled(255, 150, 100) is just under 383, truncates to 382 and keeps 126.
    const long double value = static_cast<long double>(a * b) * Percent * c * Percent + 0.5L;
    return static_cast<std::uint8_t>(static_cast<long long>(value) & 0xFF);
}

// Highest pin number the lamp uses. It is 0 when the lamp lists no pins or only pin 0, which
// portGeometry treats as a lamp type that drives nothing.
int maxPin(const RgbLampRecord& lamp)
{
    int result = 0;
    for (std::uint16_t pin : lamp.pins)
        result = std::max<int>(result, pin);
    return result;
}

// Per-port conversion tables: the output byte for every input level and colour,
// so the frame loop does no arithmetic of its own.
struct PortConverter
{
    // Rows of table: R, G and B follow the order of pins within a dot, White serves white pins,
    // and Unused is the all-zero row that pin 0 looks up.
    enum Colour
    {
        Red,
        Green,
        Blue,
        White,
        Unused
    };

    // Where a plain lamp's pin reads its byte, and which table converts it.
    struct PinStep
    {
        // Index of the pin's byte within one lamp's source bytes (pin - 1). The colour is (pin -
        // 1) % 3, so pin 5 reads byte 4 through the Green row.
        std::uint32_t offset = 0;
        int colour = Unused;
    };

    // Points into the layout's lamps, so a converter must not outlive the layout it was built
    // from.
    const RgbLampRecord* lamp = nullptr;
    PortGeometry geometry;
    // Lamps on the port, each with one output byte per listed pin; 0 for a port that drives
    // nothing.
    std::uint32_t lamps = 0;
    std::array<std::array<std::uint8_t, 256>, 5> table{}; // the Unused row stays 0
    std::vector<PinStep> steps;
    bool copiesSource = false; // plain lamp, pins 1..k in order, every percentage neutral

    PortConverter(const RgbLampRecord& l, std::uint32_t dots)
        : lamp(&l), geometry(RgbProgram::portGeometry(l, dots))
    {
        // outputBytes is lamps * pins.size() (see portGeometry), so the division gives the lamp
        // count back exactly. A non-zero sourceBytesPerLamp implies at least one pin.
        if (geometry.sourceBytesPerLamp != 0)
            lamps = geometry.outputBytes / static_cast<std::uint32_t>(l.pins.size());
        const int balance[4] = {l.adjustRed, l.adjustGreen, l.adjustBlue, l.adjustWhite};
        // Pin 0 gets the default step: it reads the lamp's first byte through the Unused row,
        // which yields 0.
        for (std::uint16_t v : l.pins)
            steps.push_back(v == 0 ? PinStep{} : PinStep{std::uint32_t(v - 1), (v - 1) % 3});
        for (int c = 0; c < 4; ++c) {
            // White and plain lamp types multiply the same three factors in a different order. In
            // extended precision that order is part of the rounding that must match.
            for (int v = 0; v < 256; ++v) {
                table[c][v] =
                    l.useWhite ? scaled(v, l.whiteRate, balance[c]) : scaled(v, balance[c], l.whiteRate);
            }
        }
        // Copying needs a plain type whose pins are exactly 1..k, with k the lamp's source bytes,
        // and identity R, G and B rows. Example: pins {1,2,3} at 100% copy, but pins {1,2,3,4}
        // span 6 source bytes and output only 4, so they do not.
        copiesSource = !l.useWhite && l.pins.size() == geometry.sourceBytesPerLamp;
        for (std::size_t i = 0; copiesSource && i < l.pins.size(); ++i)
            copiesSource = l.pins[i] == i + 1;
        for (int c = 0; copiesSource && c < 3; ++c) {
            for (int v = 0; copiesSource && v < 256; ++v)
                copiesSource = table[c][v] == v;
        }
    }

    // Output of a white value that may exceed one byte (a brighten coefficient above 100).
    std::uint8_t whiteOutput(long long value) const
    {
        // Values 0..255 come from the White row, which holds the same product. Larger values are
        // computed with that formula directly, the low-8-bit mask included.
        if (value >= 0 && value < 256)
            return table[White][value];
        const long double v =
            static_cast<long double>(value * lamp->whiteRate) * Percent * lamp->adjustWhite * Percent + 0.5L;
        return static_cast<std::uint8_t>(static_cast<long long>(v) & 0xFF);
    }

    // Converts the port's lamps from `frame` (frameBytes long); bytes past it count as 0.
    std::uint8_t* convert(const std::uint8_t* frame, std::uint64_t frameBytes, std::uint64_t portStart,
                          std::uint8_t* out) const
    {
        // A port that drives nothing writes no bytes and leaves out where it was.
        if (geometry.sourceBytesPerLamp == 0)
            return out;
        // Bounds-checked read, so a partial lamp at the frame's end sees zeros past it.
        auto source = [frame, frameBytes](std::uint64_t at) -> std::uint8_t {
            return at < frameBytes ? frame[at] : 0;
        };
        std::uint32_t j = 0;
        if (copiesSource) {
            // Output equals the source: copy the lamps that lie wholly inside the frame.
            const std::uint64_t inside =
                portStart < frameBytes ? (frameBytes - portStart) / geometry.sourceBytesPerLamp : 0;
            // Lamps from j on go through the loop below. Example: frameBytes 30, portStart 24 and
            // 3 bytes per lamp give 2 lamps inside; a third lamp, at 30, is converted from zeros.
            j = static_cast<std::uint32_t>(std::min<std::uint64_t>(lamps, inside));
            const std::size_t bytes = std::size_t(j) * geometry.sourceBytesPerLamp;
            if (bytes != 0) // an output of no bytes may have no buffer at all
                std::memcpy(out, frame + portStart, bytes);
            out += bytes;
        }
        for (; j < lamps; ++j) {
            const std::uint64_t base = portStart + std::uint64_t(j) * geometry.sourceBytesPerLamp;
            // Only a plain lamp wholly inside the frame takes the fast path. A partial lamp, or
            // any white lamp type, goes through pinOutput with bounds-checked reads. A lamp near a
            // port's end reads on into the next port's bytes, since only the frame's end is
            // checked.
            if (!lamp->useWhite && base + geometry.sourceBytesPerLamp <= frameBytes) {
                // A whole lamp of a plain lamp type: one table look-up per pin.
                const std::uint8_t* lampSource = frame + base;
                for (const PinStep& step : steps)
                    *out++ = table[step.colour][lampSource[step.offset]];
                continue;
            }
            for (std::uint16_t v : lamp->pins)
                *out++ = pinOutput(source, base, v);
        }
        return out;
    }

    template <typename Source>
    std::uint8_t pinOutput(Source source, std::uint64_t base, std::uint16_t v) const
    {
        // Pin 0 outputs 0. A plain pin v reads byte v - 1 of its lamp.
        if (v == 0)
            return 0;
        if (!lamp->useWhite) {
            const int colour = (v - 1) % 3;
            return table[colour][source(base + v - 1)];
        }
        // White lamp types give each dot four pins: v % 4 of 1, 2 or 3 selects red, green or blue
        // of dot (v - 1) / 4, and 0 selects that dot's white. Example: v = 6 is green of dot 1
        // (byte base + 4), and v = 8 is white of dot 1.
        const int code = v % 4;
        const std::uint64_t dot = code == 0 ? v / 4 - 1 : v / 4;
        const std::uint8_t r = source(base + dot * 3);
        const std::uint8_t g = source(base + dot * 3 + 1);
        const std::uint8_t b = source(base + dot * 3 + 2);
        const std::uint8_t mn = std::min({r, g, b});
        // With rgbwModeFlag 0 the shared part moves to white: r, g, b = 200, 150, 100 give colours
        // 100, 50, 0 and white 100 before the tables. Otherwise the colours stay and white is the
        // minimum brightened by adjustAddBright, which may exceed one byte.
        const bool saving = lamp->rgbwModeFlag == 0;
        switch (code) {
        case 1:
            return table[Red][saving ? r - mn : r];
        case 2:
            return table[Green][saving ? g - mn : g];
        case 3:
            return table[Blue][saving ? b - mn : b];
        default:
            return saving ? table[White][mn] : whiteOutput(brightenedWhite(mn));
        }
    }

    // White of a lamp in brighten mode, before its own percentages.
    long long brightenedWhite(std::uint8_t mn) const
    {
        // Rounded to nearest by the + 0.5 and the truncation: mn = 100 with adjustAddBright 150
        // gives 150. At 255 and 255 percent it reaches about 650, hence whiteOutput.
        const long double w = static_cast<long double>(mn * lamp->adjustAddBright) * Percent + 0.5L;
        return static_cast<long long>(w);
    }
};

} // namespace

// Fields sit at fixed byte offsets 0..14, the pin count at 15 and the pins one byte each from 16.
// MaxPins keeps 16 + count within the 80-byte record, which must be present in full. On false, out
// keeps the fields already set.
bool RgbLampRecord::decode(const char* record, RgbLampRecord& out)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(record);
    out.icNum = b[0];
    out.useWhite = b[1];
    out.isClkReverse = b[2];
    out.isDataReverse = b[3];
    out.isLatchReverse = b[4];
    out.isOeReverse = b[5];
    out.adjustAddBright = b[6];
    out.adjustBlue = b[7];
    out.adjustGreen = b[8];
    out.adjustRed = b[9];
    out.adjustWhite = b[10];
    out.rgbwModeFlag = b[11];
    out.whiteRate = b[12];
    out.grayBit = b[13];
    out.gammaValue = gammaFromByte(b[14]);
    const int pinCount = b[15];
    if (pinCount > MaxPins)
        return false;
    out.pins.assign(b + 16, b + 16 + pinCount);
    return true;
}

// Low nibbles 10..15 are read as hundredths rather than tenths: 0x1C gives 1 + 12 / 100 = 1.12.
float RgbLampRecord::gammaFromByte(std::uint8_t value)
{
    const int whole = value >> 4;
    const int digits = value & 0x0F;
    const float fraction = digits < 10 ? digits / 10.0f : digits / 100.0f;
    return static_cast<float>(whole) + fraction;
}

namespace RgbProgram {

// Opens only through RegularFile::open, and why is set only when that fails. A file shorter than
// four bytes, or with other magic, is Missing with why left unchanged.
ProgramKind checkProgramKind(const QString& path, QString* why)
{
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, MaxFileBytes, file);
    if (!opened.ok()) {
        if (why)
            *why = opened.error;
        return ProgramKind::Missing;
    }
    const QByteArray magic = file.read(4);
    if (magic == "RGB0")
        return ProgramKind::Plain;
    if (magic == "RZIP")
        return ProgramKind::Compressed;
    return ProgramKind::Missing;
}

// Head layout: magic at 0, dots as 32 bits at 4, the port count at 16, then each port's dots, then
// each port's lamp-type index, a 16-bit lamp count and the 80-byte lamp records; frames follow.
// Unknown magic sets kind to Missing but does not fail the parse. On an error, out keeps what was
// parsed so far.
ProgramError parseLayout(const QByteArray& head, std::uint64_t fileSize, RgbProgramLayout& out)
{
    out = RgbProgramLayout();
    const auto available = static_cast<std::uint64_t>(head.size());
    if (available < RgbProgramLayout::FixedHeaderSize)
        return ProgramError::BadPortTable;
    const QByteArray magic = head.left(4);
    out.kind = magic == "RGB0"   ? ProgramKind::Plain
               : magic == "RZIP" ? ProgramKind::Compressed
                                 : ProgramKind::Missing;
    out.dots = dataLe32(head, 4);
    const std::uint32_t ports = dataLe16(head, 16);
    if (ports == 0 || ports > static_cast<std::uint32_t>(CardLayout::MaxPorts))
        return ProgramError::BadPortTable;
    const std::uint64_t dotsEnd = 18ull + 2ull * ports;
    if (dotsEnd > available)
        return ProgramError::BadPortTable;
    out.portDots.reserve(ports);
    std::uint64_t wiredDots = 0;
    for (std::uint32_t i = 0; i < ports; ++i) {
        out.portDots.push_back(dataLe16(head, 18 + 2ull * i));
        wiredDots += out.portDots.back();
    }
    // The ports take their dots from the frame one after the other: wiring more dots
    // than a frame holds would make the output of a small file many times its size.
    if (wiredDots > out.dots)
        return ProgramError::BadPortTable;

    // Example with 2 ports: dots at 18..21, lamp-type indexes at 22..25, the lamp count at 26 and
    // records from 28, so frames start at 28 + 80 * lampCount.
    const std::uint64_t lampCountAt = 18ull + 4ull * ports;
    if (lampCountAt + 2 > available)
        return ProgramError::BadLampTypes;
    for (std::uint32_t i = 0; i < ports; ++i)
        out.portTypes.push_back(dataLe16(head, dotsEnd + 2ull * i));
    const std::uint32_t lampCount = dataLe16(head, lampCountAt);
    const std::uint64_t lampsAt = lampCountAt + 2;
    const std::uint64_t framesAt = lampsAt + std::uint64_t(RgbLampRecord::Size) * lampCount;
    if (framesAt > available)
        return ProgramError::BadLampTypes;
    out.lamps.resize(lampCount);
    for (std::uint32_t i = 0; i < lampCount; ++i) {
        if (!RgbLampRecord::decode(head.constData() + lampsAt + std::uint64_t(RgbLampRecord::Size) * i,
                                   out.lamps[i]))
            return ProgramError::BadLampTypes;
    }
    // Each port's index must name a decoded record, so portLamp stays in range on a layout that
    // parsed.
    for (std::uint16_t type : out.portTypes) {
        if (type >= lampCount)
            return ProgramError::BadLampTypes;
    }
    out.frameOffset = framesAt;
    const std::uint64_t frameBytes = out.frameBytes();
    // Only whole frames count: with frameBytes 300 and 1000 bytes after framesAt, frameCount is 3
    // and the last 100 bytes are ignored. A zero dot count gives no frames.
    out.frameCount = (frameBytes == 0 || fileSize < framesAt) ? 0 : (fileSize - framesAt) / frameBytes;
    return ProgramError::None;
}

ProgramError readLayout(const QString& path, RgbProgramLayout& out, QString* why)
{
    out = RgbProgramLayout();
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, MaxFileBytes, file);
    if (!opened.ok()) {
        if (why)
            *why = opened.error;
        return ProgramError::CannotOpen;
    }
    // Read only as far as the counts reach: the fixed part, the port table with the
    // lamp record count, then the lamp records.
    QByteArray head = file.read(RgbProgramLayout::FixedHeaderSize);
    // A short read leaves head short, and parseLayout then reports the table it ran out in. Each
    // read is bounded by a 16-bit count.
    if (head.size() == RgbProgramLayout::FixedHeaderSize) {
        const qint64 ports = qFromLittleEndian<quint16>(head.constData() + 16);
        head += file.read(4 * ports + 2);
        // 20 + 4 * ports is the fixed 18 bytes plus both per-port tables and the 2-byte lamp
        // count.
        if (head.size() == 20 + 4 * ports) {
            const qint64 lamps = qFromLittleEndian<quint16>(head.constData() + 18 + 4 * ports);
            head += file.read(qint64(RgbLampRecord::Size) * lamps);
        }
    }
    // The whole file's size, not the bytes read, sets the frame count.
    return parseLayout(head, static_cast<std::uint64_t>(file.size()), out);
}

// The block is 6 + 2n bytes, and the frame size keeps only its low 32 bits. Example: 1000 dots on
// ports of 600 and 400 give 00 00 0B B8, 00 02, 02 58, 01 90.
QByteArray portTableBlock(const RgbProgramLayout& layout)
{
    QByteArray block(6 + 2 * int(layout.portDots.size()), '\0');
    qToBigEndian<quint32>(static_cast<quint32>(layout.frameBytes() & 0xFFFFFFFFu), block.data());
    qToBigEndian<quint16>(static_cast<quint16>(layout.portDots.size()), block.data() + 4);
    for (std::size_t i = 0; i < layout.portDots.size(); ++i)
        qToBigEndian<quint16>(layout.portDots[i], block.data() + 6 + 2 * i);
    return block;
}

PortGeometry portGeometry(const RgbLampRecord& lamp, std::uint32_t portDots)
{
    PortGeometry geometry;
    const int top = maxPin(lamp);
    // A lamp type without used pins drives nothing: the port gets no output bytes.
    if (top == 0)
        return geometry;
    // A lamp covers as many dots as its highest pin needs, 3 pins per dot for plain types and 4
    // for white ones, rounded up. Example: a plain type with highest pin 7 covers 3 dots, which is
    // 9 source bytes. A port of 10 dots (30 bytes) then has ceil(30 / 9) = 4 lamps, the last one
    // partial, and with 7 listed pins it outputs 28 bytes.
    const std::uint32_t perLamp = lamp.useWhite ? (top + 3) / 4 : (top + 2) / 3;
    geometry.sourceBytesPerLamp = 3 * perLamp;
    const std::uint64_t lamps =
        (3ull * portDots + geometry.sourceBytesPerLamp - 1) / geometry.sourceBytesPerLamp;
    // One output byte per listed pin, pin 0 and repeats included.
    geometry.outputBytes = static_cast<std::uint32_t>(lamps * lamp.pins.size());
    return geometry;
}

std::uint64_t outputBytesPerFrame(const RgbProgramLayout& layout)
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < layout.portDots.size(); ++i)
        total += portGeometry(layout.portLamp(i), layout.portDots[i]).outputBytes;
    return total;
}

std::uint64_t sourceBytesPerFrame(const RgbProgramLayout& layout)
{
    // end is the furthest byte any port's lamps reach, a last partial lamp included. Example: two
    // 10-dot ports of 9-byte lamps reach 36 and 66, and a 60-byte frame clamps this to 60, since
    // bytes past the frame read as 0.
    std::uint64_t end = 0;
    std::uint64_t portStart = 0;
    for (std::size_t i = 0; i < layout.portDots.size(); ++i) {
        const std::uint64_t portBytes = 3ull * layout.portDots[i];
        const std::uint32_t perLamp = portGeometry(layout.portLamp(i), layout.portDots[i]).sourceBytesPerLamp;
        if (perLamp != 0) {
            const std::uint64_t lamps = (portBytes + perLamp - 1) / perLamp;
            end = std::max(end, portStart + lamps * perLamp);
        }
        portStart += portBytes;
    }
    return std::min(end, layout.frameBytes());
}

std::uint64_t dataLength(const RgbProgramLayout& layout)
{
    return layout.frameCount * outputBytesPerFrame(layout);
}

namespace {

std::vector<PortConverter> convertersFor(const RgbProgramLayout& layout)
{
    // Tables are built per call. The converters point into layout.lamps, so the layout must stay
    // unchanged while they are used.
    std::vector<PortConverter> converters;
    converters.reserve(layout.portDots.size());
    for (std::size_t i = 0; i < layout.portDots.size(); ++i)
        converters.emplace_back(layout.portLamp(i), layout.portDots[i]);
    return converters;
}

std::uint8_t* convertOne(const RgbProgramLayout& layout, const std::vector<PortConverter>& converters,
                         const std::uint8_t* frame, std::uint8_t* out)
{
    // Each port starts 3 * portDots bytes after the previous one, whether or not the previous port
    // drove anything.
    std::uint64_t portStart = 0;
    for (std::size_t i = 0; i < converters.size(); ++i) {
        out = converters[i].convert(frame, layout.frameBytes(), portStart, out);
        portStart += 3ull * layout.portDots[i];
    }
    return out;
}

} // namespace

std::size_t convertFrame(const RgbProgramLayout& layout, const std::uint8_t* frame, std::uint8_t* out)
{
    const std::vector<PortConverter> converters = convertersFor(layout);
    // out's advance, which equals outputBytesPerFrame.
    return static_cast<std::size_t>(convertOne(layout, converters, frame, out) - out);
}

void convertFrames(const RgbProgramLayout& layout, const std::uint8_t* frames, std::uint64_t frameCount,
                   std::uint8_t* out, std::uint64_t stride)
{
    const std::vector<PortConverter> converters = convertersFor(layout);
    // A stride of 0 means whole frames packed back to back. A shorter stride, such as
    // RgbFrameReader returns, works because no converter reads past sourceBytesPerFrame. The
    // output frames are packed.
    const std::uint64_t step = stride == 0 ? layout.frameBytes() : stride;
    for (std::uint64_t f = 0; f < frameCount; ++f)
        out = convertOne(layout, converters, frames + f * step, out);
}

QByteArray buildProgramHead(const RgbProgramLayout& layout, bool lampTypesRead)
{
    // Bytes the code does not set stay 0xFF, and a port table too large for the head gives an
    // all-0xFF head. Without lamp types the head holds only the port table's first 6 bytes: the
    // frame size and the port count.
    QByteArray head(CardLayout::ProgramHeadSize, '\xFF');
    const QByteArray table = portTableBlock(layout);
    if (table.size() > CardLayout::ProgramHeadSize)
        return head;
    if (!lampTypesRead) {
        head.replace(0, 6, table.left(6));
        return head;
    }
    // With lamp types, bytes 0..3 hold the ports' summed output bytes instead of the frame size.
    // Each port record holds its index, its output bytes (low 16 bits), chip code, grey-scale bits
    // and a byte chosen by useWhite, while the record's bytes 4..7 stay 0xFF.
    const auto ports = static_cast<quint16>(layout.portDots.size());
    qToBigEndian<quint16>(ports, head.data() + 4);
    std::uint32_t total = 0;
    for (quint16 i = 0; i < ports; ++i) {
        const RgbLampRecord& lamp = layout.portLamp(i);
        const std::uint32_t bytes = portGeometry(lamp, layout.portDots[i]).outputBytes;
        total += bytes;
        char* record = head.data() + CardLayout::PortRecordOffset + CardLayout::PortRecordSize * i;
        qToBigEndian<quint16>(i, record);
        qToBigEndian<quint16>(static_cast<quint16>(bytes & 0xFFFF), record + 2);
        record[8] = static_cast<char>(chipCode(lamp.icNum));
        record[9] = static_cast<char>(lamp.grayBit);
        record[10] = 0;
        record[11] = lamp.useWhite ? 0x44 : 0x33;
        record[12] = 0;
    }
    // Written last, once every port's output bytes have been summed.
    qToBigEndian<quint32>(total, head.data());
    return head;
}

QByteArray buildGammaTable(const RgbProgramLayout& layout)
{
    if (layout.portTypes.empty() || layout.lamps.empty())
        return {};
    // Only the first port's lamp type sets the table.
    const RgbLampRecord& lamp = layout.portLamp(0);
    // Entries are 16 bits wide: a deeper grey scale has no table.
    if (lamp.grayBit < 0 || lamp.grayBit > 16)
        return {};
    // top is the largest grey-scale level: 255 for 8 bits, 65535 for 16. Each of the 256 entries
    // is 16 bits big-endian at 2 * i, and the rest of the table stays zero.
    const double top = double((1u << lamp.grayBit) - 1);
    QByteArray table(CardLayout::SectorSize, '\0');
    for (int i = 0; i < 256; ++i) {
        const double level =
            std::pow(i * 0.00392156862745098, static_cast<double>(lamp.gammaValue)) * top + 0.5;
        qToBigEndian<quint16>(static_cast<quint16>(static_cast<long long>(level) & 0xFFFF),
                              table.data() + 2 * i);
    }
    return table;
}

std::uint8_t chipCode(int icNum)
{
    struct Range
    {
        int first;
        int last;
        std::uint8_t code;
    };
    static const Range Codes[] = {
        {0, 0, 0},    {1, 2, 1},    {3, 4, 2},    {5, 5, 3},    {6, 9, 4},    {10, 12, 26}, {13, 16, 5},
        {17, 20, 6},  {21, 23, 7},  {24, 24, 8},  {25, 26, 27}, {27, 28, 9},  {29, 30, 10}, {31, 32, 11},
        {33, 34, 12}, {35, 35, 13}, {36, 36, 14}, {37, 37, 15}, {62, 62, 15}, {38, 41, 16}, {42, 45, 17},
        {46, 47, 18}, {63, 63, 18}, {48, 49, 19}, {50, 51, 20}, {52, 52, 21}, {53, 56, 22}, {66, 66, 22},
        {57, 59, 23}, {64, 64, 23}, {60, 60, 24}, {65, 65, 24}, {61, 61, 25}, {67, 67, 28},
    };
    // Ranges are inclusive and searched in order, so the first one holding icNum wins. A value in
    // no range gives 0.
    for (const Range& range : Codes) {
        if (icNum >= range.first && icNum <= range.last)
            return range.code;
    }
    return 0;
}

} // namespace RgbProgram
