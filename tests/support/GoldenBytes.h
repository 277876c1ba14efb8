#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Names the field that holds byte `offset` of a layout; empty when it has no name.
using FieldAtOffset = std::function<std::string(int offset)>;

// Success when `actual` equals `expected`; otherwise the first differing offset, the field
// that holds it when `fieldAt` names one, and both bytes; or the sizes when one is a prefix
// of the other.
inline ::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected,
                                            const FieldAtOffset& fieldAt = {})
{
    const auto field = [&](int offset) {
        const std::string name = fieldAt ? fieldAt(offset) : std::string();
        return name.empty() ? std::string() : " (" + name + ")";
    };
    const int common = std::min(actual.size(), expected.size());
    for (int i = 0; i < common; ++i) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "first difference at offset " << i << field(i) << ": got 0x" << std::hex
                   << int(static_cast<unsigned char>(actual[i])) << ", expected 0x"
                   << int(static_cast<unsigned char>(expected[i]));
    }
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "size " << actual.size() << ", expected " << expected.size() << field(common);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameBytes(const std::vector<std::uint8_t>& actual,
                                            const std::vector<std::uint8_t>& expected,
                                            const FieldAtOffset& fieldAt = {})
{
    const auto array = [](const std::vector<std::uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size()));
    };
    return sameBytes(array(actual), array(expected), fieldAt);
}

// Bytes from a list of values, for short golden tables.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Expected file bytes written field by field from the format's tables, little-endian.
// Each field may be named, so that a mismatch reports the field at the first differing
// offset. Strings are written in their archive forms by hand.
class GoldenBytes
{
public:
    GoldenBytes& u8(std::uint8_t value, const char* field = nullptr)
    {
        return add(field, {static_cast<char>(value)});
    }
    GoldenBytes& u8(std::initializer_list<std::uint8_t> values, const char* field = nullptr)
    {
        mark(field);
        for (std::uint8_t b : values)
            m_bytes.append(static_cast<char>(b));
        return *this;
    }
    GoldenBytes& u16(std::uint16_t value, const char* field = nullptr)
    {
        return add(field, {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)});
    }
    GoldenBytes& i32(std::int64_t value, const char* field = nullptr)
    {
        const auto v = static_cast<std::uint32_t>(value);
        return add(field, {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)});
    }
    GoldenBytes& f32(float value, const char* field = nullptr)
    {
        std::uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value, "float is 32 bits");
        std::memcpy(&bits, &value, sizeof bits);
        return i32(bits, field);
    }
    // The UTF-16 archive string: tag 0xFF, marker 0xFFFE, the length form for `text`'s
    // UTF-16 units, the units.
    GoldenBytes& str(const QString& text, const char* field = nullptr)
    {
        mark(field);
        const auto n = static_cast<std::uint32_t>(text.size());
        u8(0xFF).u16(0xFFFE);
        if (n < 0xFF) {
            u8(static_cast<std::uint8_t>(n));
        } else if (n < 0xFFFE) {
            u8(0xFF).u16(static_cast<std::uint16_t>(n));
        } else {
            u8(0xFF).u16(0xFFFF).i32(n);
        }
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // ASCII text as bare UTF-16LE units.
    GoldenBytes& utf16(const char* ascii, const char* field = nullptr)
    {
        mark(field);
        for (const char* p = ascii; *p; ++p)
            u16(static_cast<std::uint16_t>(*p));
        return *this;
    }
    GoldenBytes& raw(const QByteArray& bytes, const char* field = nullptr)
    {
        mark(field);
        m_bytes.append(bytes);
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }

    // Success when `actual` equals the expected bytes; else the first differing offset and
    // the named field that holds it.
    ::testing::AssertionResult matches(const QByteArray& actual) const
    {
        return sameBytes(actual, m_bytes, [this](int offset) { return fieldAt(offset); });
    }

private:
    // A named field starts here; unnamed bytes belong to the field before them.
    void mark(const char* field)
    {
        if (field)
            m_fields.emplace_back(m_bytes.size(), field);
    }
    GoldenBytes& add(const char* field, std::initializer_list<char> values)
    {
        mark(field);
        for (char b : values)
            m_bytes.append(b);
        return *this;
    }
    std::string fieldAt(int offset) const
    {
        if (offset >= m_bytes.size())
            return m_fields.empty() ? std::string() : "past the end";
        std::string name;
        for (const auto& field : m_fields) {
            if (field.first <= offset)
                name = field.second;
        }
        return name;
    }

    QByteArray m_bytes;
    std::vector<std::pair<int, const char*>> m_fields;
};
