#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

// Compares bytes and reports the first differing offset, so a golden-byte failure
// names the field at fault.
inline ::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    for (int i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at offset " << i << ": 0x" << std::hex
                   << int(static_cast<unsigned char>(actual[i])) << ", expected 0x"
                   << int(static_cast<unsigned char>(expected[i]));
        }
    }
    return ::testing::AssertionSuccess();
}

// Bytes from a list of values, for golden tables.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}
