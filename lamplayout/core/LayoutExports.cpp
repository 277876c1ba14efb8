/*
 * Serialises a layout into the binary .dot form and the CSV lamp table. writeDot checks every
 * 16-bit count before writing anything. It then puts down header, per-port counts, lamp offsets, a
 * lamp-type name for each port and the lamp types, all through LeWriter, which appends
 * little-endian fields to the result's bytes. writeCsv writes one CR LF row per lamp, giving each
 * port its own run of universes. Both measure the layout once and place lamps with
 * LampLayout::cellOffset.
 */
#include "LayoutExports.h"

#include <cstdint>
#include <limits>

namespace LayoutExports {

namespace {

// Little-endian fields of the .dot file.
class LeWriter
{
public:
    explicit LeWriter(QByteArray& out) : m_out(out) {}
    void i32(std::int32_t v)
    {
        // Through unsigned, so -2 is written as fe ff ff ff.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            m_out.append(static_cast<char>((u >> shift) & 0xff));
    }
    // The low 16 bits of the value.
    void i16(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        // 70000 (0x11170) is written as 70 11; the higher bits are lost.
        m_out.append(static_cast<char>(u & 0xff));
        m_out.append(static_cast<char>((u >> 8) & 0xff));
    }
    void u8(std::int32_t v) { m_out.append(static_cast<char>(v & 0xff)); }
    // A name: its byte count (16 bits), then the UTF-8 bytes; longer names are cut.
    void name(const QString& text)
    {
        QByteArray utf8 = text.toUtf8();
        if (utf8.size() > std::numeric_limits<std::uint16_t>::max())
            utf8.truncate(std::numeric_limits<std::uint16_t>::max());
        i16(utf8.size());
        m_out.append(utf8);
    }

private:
    QByteArray& m_out;
};

void writeLampType(LeWriter& w, const LampTypeRecord& t)
{
    w.name(t.name);
    w.i16(t.icNum);
    // The pin count goes here, ahead of the pins that close the record. The field order is the
    // file's own: the four reverse flags follow as OE, latch, data, clock.
    w.i16(t.pins.size());
    w.i16(t.useWhite ? 1 : 0);
    w.i16(t.whiteRate);
    w.i16(t.adjustRed);
    w.i16(t.adjustGreen);
    w.i16(t.adjustBlue);
    w.i16(t.adjustWhite);
    w.i16(t.isOeReverse ? 1 : 0);
    w.i16(t.isLatchReverse ? 1 : 0);
    w.i16(t.isDataReverse ? 1 : 0);
    w.i16(t.isClkReverse ? 1 : 0);
    w.i16(t.rgbwModeFlag);
    w.i16(t.adjustAddBright);
    w.i16(t.grayBit);
    // Truncated toward zero; a value beyond 32 bits is not a gamma and is written as 0.
    const float g = t.gamma;
    // A gamma of 2.2 is stored as 2.
    w.i16(g > -2.0e9f && g < 2.0e9f ? static_cast<std::int32_t>(g) : 0);
    w.u8(t.sup1);
    w.u8(t.sup2);
    w.u8(t.sup3);
    w.u8(t.sup4);
    for (char pin : t.pins)
        w.i16(static_cast<std::int8_t>(pin)); // the stored 8-bit value, sign-extended
}

} // namespace

DotResult writeDot(const LayoutPorts& ports, int spacing, const QString& lampTypeName,
                   const std::vector<LampTypeRecord>& lampTypes)
{
    DotResult r;
    constexpr std::size_t kMax16 = std::numeric_limits<std::uint16_t>::max();
    // Every count is checked before writing, so a failure returns empty bytes with `ok` false.
    if (ports.size() > kMax16) {
        r.error = QStringLiteral("%1 ports do not fit the file's 16-bit port count").arg(ports.size());
        return r;
    }
    for (std::size_t p = 0; p < ports.size(); ++p) {
        if (ports[p].size() > kMax16) {
            r.error = QStringLiteral("port %1 holds %2 lamps, more than the file's 16-bit count allows")
                          .arg(p + 1)
                          .arg(ports[p].size());
            return r;
        }
    }
    const LayoutExtent e = LampLayout::measure(ports);
    LeWriter w(r.bytes);
    w.i32(e.lampCount);
    // Lamps in columns 0 and 3 give a width of 4, written as 8 with spacing 2.
    w.i32(e.width() * spacing);
    w.i32(e.height() * spacing);
    w.i16(static_cast<std::int32_t>(ports.size()));
    for (const std::vector<LayoutDot>& port : ports)
        w.i16(static_cast<std::int32_t>(port.size()));
    for (const std::vector<LayoutDot>& port : ports) {
        for (const LayoutDot& dot : port) {
            // With minX 0 and spacing 2, a lamp at x 30 (column 3) is written at 6.
            w.i32(LampLayout::cellOffset(dot.x, e.minX, spacing));
            w.i32(LampLayout::cellOffset(dot.y, e.minY, spacing));
        }
    }
    for (std::size_t p = 0; p < ports.size(); ++p)
        w.name(lampTypeName);
    // Only the first 65535 lamp types are written; the count and the records agree.
    w.i16(static_cast<std::int32_t>(std::min(lampTypes.size(), kMax16)));
    for (std::size_t i = 0; i < lampTypes.size() && i < kMax16; ++i)
        writeLampType(w, lampTypes[i]);
    r.ok = true;
    return r;
}

CsvChannels csvChannels(bool rgbw)
{
    // 170 x 3 = 510 and 128 x 4 = 512 channels: what one universe carries for RGB and for RGBW
    // lamps.
    return rgbw ? CsvChannels{128, 4} : CsvChannels{170, 3};
}

QByteArray writeCsv(const LayoutPorts& ports, int universesPerPort, bool rgbw)
{
    // Rows of lamps that do not fit their port's universes are left out; an empty port
    // still takes five rows.
    constexpr int kEmptyPortRows = 5;
    constexpr int kLastStartChannel = 510;
    const CsvChannels ch = csvChannels(rgbw);
    const LayoutExtent e = LampLayout::measure(ports);
    QByteArray out;
    // `n` numbers the rows over all ports, and `base` is the first universe of the current port.
    int n = 1;
    int base = 1;
    const auto row = [&](int x, int y, int universe, int channel) {
        out.append('#');
        // Zero-padded to four digits. Row 10000 and beyond keep all their digits.
        out.append(QByteArray::number(n).rightJustified(4, '0'));
        out.append(",LED,");
        out.append(QByteArray::number(n));
        out.append(',').append(QByteArray::number(x));
        out.append(',').append(QByteArray::number(y));
        out.append(",0,0,0");
        // The universe follows ",0,0,0" without a separator, so universe 1 gives "...,0,0,01".
        out.append(QByteArray::number(universe));
        out.append(',').append(QByteArray::number(channel));
        out.append("\r\n", 2);
        ++n;
    };
    for (const std::vector<LayoutDot>& port : ports) {
        int c = 1;
        if (port.empty()) {
            for (int i = 0; i < kEmptyPortRows; ++i) {
                // For RGB an empty port yields rows at (0,0) with channels 1, 4, 7, 10 and 13 in
                // its first universe.
                row(0, 0, base, c);
                c += ch.channelsPerLamp;
            }
        }
        for (std::size_t k = 0; k < port.size(); ++k) {
            const int u = static_cast<int>(k / static_cast<std::size_t>(ch.lampsPerUniverse));
            // With 2 universes per port and RGB lamps, lamps from index 340 on are left out of the
            // table.
            if (u >= universesPerPort)
                break;
            // The reset falls on the lamp that opens a new universe: for RGB the 170th lamp starts
            // at 508 and the next would be 511; for RGBW 509 is followed by 513.
            if (c > kLastStartChannel)
                c = 1;
            row(LampLayout::cellOffset(port[k].x, e.minX), LampLayout::cellOffset(port[k].y, e.minY),
                base + u, c);
            c += ch.channelsPerLamp;
        }
        // Each port uses `universesPerPort` universes, even when it fills fewer or none.
        base += universesPerPort;
    }
    return out;
}

} // namespace LayoutExports
