#pragma once

#include <QByteArray>
#include <QtEndian>

// The PNG signature, a header chunk claiming `width` x `height` (8-bit RGB), an empty data
// chunk and the end: 57 bytes whose header alone would ask a decoder for the whole picture.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // truecolour
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(data.size()), bytes.data());
        bytes += type + data;
        QByteArray crc(4, '\0');
        // The decoder checks the header's CRC-32 before it trusts the size.
        quint32 value = 0xFFFFFFFFu;
        for (const char c : type + data) {
            value ^= quint8(c);
            for (int bit = 0; bit < 8; ++bit)
                value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
        }
        qToBigEndian(value ^ 0xFFFFFFFFu, crc.data());
        return bytes + crc;
    };
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray()) +
           chunk("IEND", QByteArray());
}
