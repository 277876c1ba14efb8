#include "LightDatCodec.h"

#include <QTextCodec>

#include <optional>

namespace LightDatCodec {
namespace {

constexpr int kValueCount = 13;

void appendU8(QByteArray& out, uint8_t v)
{
    out.append(static_cast<char>(v));
}

void appendU16(QByteArray& out, uint16_t v)
{
    appendU8(out, static_cast<uint8_t>(v & 0xFF));
    appendU8(out, static_cast<uint8_t>(v >> 8));
}

void appendU32(QByteArray& out, uint32_t v)
{
    appendU16(out, static_cast<uint16_t>(v & 0xFFFF));
    appendU16(out, static_cast<uint16_t>(v >> 16));
}

void appendI32(QByteArray& out, int32_t v)
{
    appendU32(out, static_cast<uint32_t>(v));
}

// Bounded little-endian reader: every read checks the bytes left and fails instead of
// running past the end.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    int position() const { return m_pos; }
    int left() const { return m_bytes.size() - m_pos; }

    std::optional<uint8_t> u8()
    {
        if (left() < 1)
            return std::nullopt;
        return static_cast<uint8_t>(m_bytes[m_pos++]);
    }
    std::optional<uint16_t> u16()
    {
        if (left() < 2)
            return std::nullopt;
        const auto lo = static_cast<uint8_t>(m_bytes[m_pos]);
        const auto hi = static_cast<uint8_t>(m_bytes[m_pos + 1]);
        m_pos += 2;
        return static_cast<uint16_t>(lo | (hi << 8));
    }
    std::optional<uint32_t> u32()
    {
        if (left() < 4)
            return std::nullopt;
        const auto lo = *u16();
        const auto hi = *u16();
        return static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
    }
    std::optional<int32_t> i32()
    {
        const auto v = u32();
        if (!v)
            return std::nullopt;
        return static_cast<int32_t>(*v);
    }
    // `count` bytes, or nothing when fewer are left.
    std::optional<QByteArray> block(uint64_t count)
    {
        if (count > static_cast<uint64_t>(left()))
            return std::nullopt;
        QByteArray out = m_bytes.mid(m_pos, static_cast<int>(count));
        m_pos += static_cast<int>(count);
        return out;
    }

private:
    const QByteArray& m_bytes;
    int m_pos = 0;
};

struct StringHeader
{
    bool utf16 = false;
    uint32_t length = 0;
};

std::optional<uint32_t> readLengthAfterMarker(Reader& in, uint16_t word)
{
    if (word != 0xFFFF)
        return word;
    return in.u32();
}

std::optional<StringHeader> readStringHeader(Reader& in)
{
    StringHeader header;
    auto first = in.u8();
    if (!first)
        return std::nullopt;
    if (*first != 0xFF) {
        header.length = *first;
        return header;
    }
    auto word = in.u16();
    if (!word)
        return std::nullopt;
    if (*word == 0xFFFE) {
        // UTF-16 tag; the length prefix follows in its usual forms.
        header.utf16 = true;
        first = in.u8();
        if (!first)
            return std::nullopt;
        if (*first != 0xFF) {
            header.length = *first;
            return header;
        }
        word = in.u16();
        if (!word || *word == 0xFFFE)
            return std::nullopt;
    }
    const auto length = readLengthAfterMarker(in, *word);
    if (!length)
        return std::nullopt;
    header.length = *length;
    return header;
}

std::optional<QString> readName(Reader& in, QString& why)
{
    const auto header = readStringHeader(in);
    if (!header) {
        why = QStringLiteral("name length runs past the end of the file");
        return std::nullopt;
    }
    const uint64_t byteCount = header->utf16 ? uint64_t(header->length) * 2 : header->length;
    const auto text = in.block(byteCount);
    if (!text) {
        why = QStringLiteral("name of %1 characters runs past the end of the file").arg(header->length);
        return std::nullopt;
    }
    if (!header->utf16) {
        // The single-byte form is in the Windows code page of Chinese systems.
        static QTextCodec* const codec = QTextCodec::codecForName("GBK");
        return codec ? codec->toUnicode(*text) : QString::fromLatin1(*text);
    }
    QString name;
    name.reserve(static_cast<int>(header->length));
    for (uint32_t i = 0; i < header->length; ++i) {
        const auto lo = static_cast<uint8_t>((*text)[int(2 * i)]);
        const auto hi = static_cast<uint8_t>((*text)[int(2 * i + 1)]);
        name.append(QChar(static_cast<char16_t>(lo | (hi << 8))));
    }
    return name;
}

// One record; nothing when it is incomplete (`why` then says what was missing).
std::optional<LightInfo> readRecord(Reader& in, Layout layout, QString& why)
{
    LightInfo light;
    auto name = readName(in, why);
    if (!name)
        return std::nullopt;
    light.name = *name;

    // File order differs from the record's: blue before red, polarities OE to CLK.
    int32_t* const fileOrder[kValueCount] = {
        &light.icNum,           &light.useWhite,      &light.whiteRate,    &light.adjustBlue,
        &light.adjustGreen,     &light.adjustRed,     &light.adjustWhite,  &light.isOeReverse,
        &light.isLatchReverse,  &light.isDataReverse, &light.isClkReverse, &light.rgbwModeFlag,
        &light.adjustAddBright,
    };
    for (int32_t* field : fileOrder) {
        const auto v = in.i32();
        if (!v) {
            why = QStringLiteral("values run past the end of the file");
            return std::nullopt;
        }
        *field = *v;
    }

    if (layout == Layout::WithSpareBytes) {
        const auto spare = in.block(4);
        if (!spare) {
            why = QStringLiteral("spare bytes run past the end of the file");
            return std::nullopt;
        }
        light.sup1 = static_cast<int8_t>((*spare)[0]);
        light.sup2 = static_cast<int8_t>((*spare)[1]);
        light.sup3 = static_cast<int8_t>((*spare)[2]);
        light.sup4 = static_cast<int8_t>((*spare)[3]);
    }

    const auto pinCount = in.i32();
    if (!pinCount) {
        why = QStringLiteral("pin count runs past the end of the file");
        return std::nullopt;
    }
    if (*pinCount > 0) {
        if (uint64_t(*pinCount) * 2 > uint64_t(in.left())) {
            why = QStringLiteral("%1 pins run past the end of the file").arg(*pinCount);
            return std::nullopt;
        }
        light.pins.reserve(static_cast<size_t>(*pinCount));
        for (int32_t i = 0; i < *pinCount; ++i)
            light.pins.push_back(*in.u16());
    }
    // Not stored in the file.
    light.grayBit = 8;
    light.gammaValue = 1.0f;
    return light;
}

DecodeResult readAll(const QByteArray& bytes, int32_t count, Layout layout)
{
    DecodeResult result;
    result.layout = layout;
    Reader in(bytes);
    in.i32(); // the count, already read by the caller
    for (int32_t i = 0; i < count; ++i) {
        QString why;
        auto light = readRecord(in, layout, why);
        if (!light) {
            result.error = QStringLiteral("record %1 of %2: %3").arg(i + 1).arg(count).arg(why);
            return result;
        }
        result.lights.push_back(std::move(*light));
    }
    if (in.left() > 0)
        result.error = QStringLiteral("%1 bytes follow the last record").arg(in.left());
    return result;
}

} // namespace

DecodeResult decode(const QByteArray& bytes)
{
    Reader in(bytes);
    const auto count = in.i32();
    if (!count) {
        DecodeResult result;
        result.error = QStringLiteral("file of %1 bytes holds no record count").arg(bytes.size());
        return result;
    }
    if (*count <= 0)
        return {};

    // Only one of the two layouts can normally use up the file exactly.
    DecodeResult withSpare = readAll(bytes, *count, Layout::WithSpareBytes);
    if (withSpare.ok())
        return withSpare;
    DecodeResult withoutSpare = readAll(bytes, *count, Layout::WithoutSpareBytes);
    if (withoutSpare.ok())
        return withoutSpare;
    // Damaged either way: keep whichever layout read more complete records.
    return withoutSpare.lights.size() > withSpare.lights.size() ? withoutSpare : withSpare;
}

void appendStringLength(QByteArray& out, uint32_t length)
{
    if (length < 0xFF) {
        appendU8(out, static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        appendU8(out, 0xFF);
        appendU16(out, static_cast<uint16_t>(length));
    } else {
        appendU8(out, 0xFF);
        appendU16(out, 0xFFFF);
        appendU32(out, length);
    }
}

QByteArray encode(const std::vector<LightInfo>& lights)
{
    QByteArray out;
    appendI32(out, static_cast<int32_t>(lights.size()));
    for (const LightInfo& light : lights) {
        // UTF-16 tag, length, UTF-16LE text without terminator.
        appendU8(out, 0xFF);
        appendU16(out, 0xFFFE);
        appendStringLength(out, static_cast<uint32_t>(light.name.size()));
        for (const QChar c : light.name)
            appendU16(out, c.unicode());

        const int32_t fileOrder[kValueCount] = {
            light.icNum,           light.useWhite,      light.whiteRate,    light.adjustBlue,
            light.adjustGreen,     light.adjustRed,     light.adjustWhite,  light.isOeReverse,
            light.isLatchReverse,  light.isDataReverse, light.isClkReverse, light.rgbwModeFlag,
            light.adjustAddBright,
        };
        for (int32_t v : fileOrder)
            appendI32(out, v);

        appendU8(out, static_cast<uint8_t>(light.sup1));
        appendU8(out, static_cast<uint8_t>(light.sup2));
        appendU8(out, static_cast<uint8_t>(light.sup3));
        appendU8(out, static_cast<uint8_t>(light.sup4));

        appendI32(out, static_cast<int32_t>(light.pins.size()));
        for (uint16_t pin : light.pins)
            appendU16(out, pin);
    }
    return out;
}

} // namespace LightDatCodec
