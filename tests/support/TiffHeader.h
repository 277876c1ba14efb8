#pragma once

#include <QByteArray>
#include <QtEndian>

// A little-endian TIFF file whose one directory claims a `width` x `height` grey picture of
// 8 bits in one uncompressed strip, without the strip: a header alone that would ask a
// decoder for the whole picture.
inline QByteArray tiffHeaderOnly(quint32 width, quint32 height)
{
    enum Type : quint16
    {
        Short = 3,
        Long = 4,
    };
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 value;
    };
    const quint32 stripAt = 8 + 2 + 9 * 12 + 4; // just past the directory
    const Entry entries[] = {
        {256, Long, width},          // ImageWidth
        {257, Long, height},         // ImageLength
        {258, Short, 8},             // BitsPerSample
        {259, Short, 1},             // Compression: none
        {262, Short, 1},             // PhotometricInterpretation: black is zero
        {273, Long, stripAt},        // StripOffsets
        {277, Short, 1},             // SamplesPerPixel
        {278, Long, height},         // RowsPerStrip
        {279, Long, width * height}, // StripByteCounts
    };
    QByteArray bytes("II\x2A\x00\x08\x00\x00\x00", 8); // byte order, 42, first directory at 8
    const auto put16 = [&bytes](quint16 value) {
        char word[2];
        qToLittleEndian(value, word);
        bytes.append(word, 2);
    };
    const auto put32 = [&bytes](quint32 value) {
        char word[4];
        qToLittleEndian(value, word);
        bytes.append(word, 4);
    };
    put16(quint16(sizeof entries / sizeof entries[0]));
    for (const Entry& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(1); // one value, held in the entry (a short in its first two bytes)
        if (entry.type == Short) {
            put16(quint16(entry.value));
            put16(0);
        } else {
            put32(entry.value);
        }
    }
    put32(0); // no further directory
    return bytes;
}
