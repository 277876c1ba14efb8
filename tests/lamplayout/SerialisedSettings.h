#pragma once

// Settings files holding values in Qt's serialised forms ("@Variant(...)"), which QSettings
// decodes with QDataStream as it reads the file, written byte by byte as such a file has them.
#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QtEndian>

#include <atomic>

// A type whose every decoding from a QDataStream is counted: a settings value of this type
// shows whether a reader decoded the file's values.
struct DecodeCounted
{
};
Q_DECLARE_METATYPE(DecodeCounted)

inline std::atomic<int>& decodedCount()
{
    static std::atomic<int> count{0};
    return count;
}

inline QDataStream& operator<<(QDataStream& stream, const DecodeCounted&)
{
    return stream << qint32(0);
}

inline QDataStream& operator>>(QDataStream& stream, DecodeCounted&)
{
    ++decodedCount();
    qint32 value = 0;
    return stream >> value;
}

// Makes DecodeCounted known to QVariant's stream operators by its name, as a program that
// stores such values would.
inline void registerDecodeCounted()
{
    qRegisterMetaTypeStreamOperators<DecodeCounted>("DecodeCounted");
}

// `bytes` as the value of an INI line: the escapes QSettings reads ("\xHH"; a hex digit right
// after one is escaped as well, as it would extend the escape).
inline QByteArray iniEscaped(const QByteArray& bytes)
{
    QByteArray out;
    bool escaped = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        escaped = byte < 0x20 || byte >= 0x7f || c == '\\' || c == '"' || c == ',' || c == ';' ||
                  (escaped && hexDigit);
        if (escaped)
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// "@Variant(...)" of a QVariant saved by QDataStream (version 4.0, as QSettings writes it):
// the type's number, then its value.
inline QByteArray variantValue(quint32 type, const QByteArray& value)
{
    return "@Variant(" + iniEscaped(bigEndian32(type) + value) + ")";
}

// A list that claims 2^31 - 1 elements and holds none: QDataStream makes room for them all
// (16 GiB for QVariantList, type 9; 8 GiB for QStringList, type 11).
inline QByteArray claimedHugeList(quint32 type)
{
    return variantValue(type, bigEndian32(0x7fffffff));
}

// A value of DecodeCounted: QVariant's user type 127, the type's name (a 32-bit length with
// the closing NUL), then the value.
inline QByteArray decodeCountedValue()
{
    return variantValue(127, bigEndian32(14) + QByteArray("DecodeCounted", 14) + bigEndian32(0));
}
