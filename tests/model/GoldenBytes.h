#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Expected file bytes written field by field from the format's tables, each field named, so
// a mismatch reports the field at the first differing offset. Numbers are little-endian;
// strings are written in the UTF-16 archive form by hand.
class Golden
{
public:
    Golden& u8(std::uint8_t value, const char* field) { return add(field, {static_cast<char>(value)}); }
    Golden& u16(std::uint16_t value, const char* field)
    {
        return add(field, {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)});
    }
    Golden& i32(std::int64_t value, const char* field)
    {
        const auto v = static_cast<std::uint32_t>(value);
        return add(field, {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)});
    }
    Golden& f32(float value, const char* field)
    {
        std::uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value, "float is 32 bits");
        std::memcpy(&bits, &value, sizeof bits);
        return i32(bits, field);
    }
    // Tag 0xFF, marker 0xFFFE, the length form for `text`'s UTF-16 units, the units.
    Golden& str(const QString& text, const char* field)
    {
        const auto n = static_cast<std::uint32_t>(text.size());
        u8(0xFF, field).u16(0xFFFE, field);
        if (n < 0xFF) {
            u8(static_cast<std::uint8_t>(n), field);
        } else if (n < 0xFFFE) {
            u8(0xFF, field).u16(static_cast<std::uint16_t>(n), field);
        } else {
            u8(0xFF, field).u16(0xFFFF, field).i32(n, field);
        }
        for (QChar c : text)
            u16(c.unicode(), field);
        return *this;
    }
    Golden& raw(const QByteArray& bytes, const char* field)
    {
        m_fields.emplace_back(m_bytes.size(), field);
        m_bytes.append(bytes);
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }

    // Success when `actual` equals the expected bytes; else the first differing offset and its field.
    ::testing::AssertionResult matches(const QByteArray& actual) const
    {
        const int common = std::min(actual.size(), m_bytes.size());
        for (int i = 0; i < common; ++i) {
            if (actual[i] != m_bytes[i])
                return ::testing::AssertionFailure()
                       << "first difference at offset " << i << " (" << fieldAt(i) << "): 0x" << std::hex
                       << int(static_cast<unsigned char>(actual[i])) << ", expected 0x"
                       << int(static_cast<unsigned char>(m_bytes[i]));
        }
        if (actual.size() != m_bytes.size())
            return ::testing::AssertionFailure()
                   << "size " << actual.size() << ", expected " << m_bytes.size()
                   << " (next field: " << fieldAt(common) << ")";
        return ::testing::AssertionSuccess();
    }

private:
    Golden& add(const char* field, std::initializer_list<char> bytes)
    {
        m_fields.emplace_back(m_bytes.size(), field);
        for (char b : bytes)
            m_bytes.append(b);
        return *this;
    }
    const char* fieldAt(int offset) const
    {
        const char* name = "past the end";
        for (const auto& field : m_fields) {
            if (field.first <= offset)
                name = field.second;
        }
        return name;
    }

    QByteArray m_bytes;
    std::vector<std::pair<int, const char*>> m_fields;
};
