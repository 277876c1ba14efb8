#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Conversions between the programs' UTF-16 text and the 8-bit text of the
// Windows code page the files were written in (GBK, code page 936).
// All functions are pure and may be called from any thread.
namespace TextCodec {

// 8-bit code-page text to UTF-16. Bytes that do not form a GBK character
// become U+FFFD, so nothing read from a file can fail the conversion.
QString fromCodePage(const QByteArray& bytes);
QString fromCodePage(const char* bytes, int length);

// UTF-16 to 8-bit code-page text; characters GBK cannot hold become '?'.
QByteArray toCodePage(const QString& text);
// True when GBK holds every character of `text`.
bool canEncodeInCodePage(const QString& text);

// UTF-16LE bytes (no byte-order mark) to text and back; an odd trailing byte is dropped.
QString fromUtf16Le(const QByteArray& bytes);
QByteArray toUtf16Le(const QString& text);

// Fixed character arrays of records (char16_t[N], zero-terminated when shorter):
// the text up to the first zero, never reading past `capacity`.
QString fromFixed(const char16_t* chars, std::size_t capacity);
// Copies at most capacity - 1 code units and zero-fills the rest, so the array
// always ends in a zero. A surrogate pair that does not fit whole is left out.
void toFixed(const QString& text, char16_t* chars, std::size_t capacity);

template <std::size_t N> QString fromFixed(const char16_t (&chars)[N])
{
    return fromFixed(chars, N);
}

template <std::size_t N> void toFixed(const QString& text, char16_t (&chars)[N])
{
    toFixed(text, chars, N);
}

} // namespace TextCodec
