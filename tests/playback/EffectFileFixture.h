#pragma once

#include "Colour.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <vector>

// Lamp-effect files for tests and benchmarks, laid out here field by field from the
// designer's table, never by the reader's own code.
namespace EffectFileFixture {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

// An effect file's fields in the designer's order and width, written byte by byte here
// (little-endian; strings in the archive's UTF-16 form).
struct EffFixture
{
    std::int32_t frameCount = 100;
    std::int32_t frameRate = 25;
    std::int32_t mode = 5001;
    std::int32_t bandWidth = 10;
    double angle = 0;
    QString text;     // the designer's text buffer (field 20)
    QString faceName; // the font's face name (field 30)
    std::int32_t subMode3 = 0;
    std::int32_t altShape4 = 0;
    std::int32_t shapeParam4 = 0;
    std::int32_t useList2 = 0;
    std::int32_t altShape5 = 0;
    std::int32_t subMode6 = 0;
    std::vector<COLORREF> list1 = {kRed, kGreen, kBlue};
    std::vector<COLORREF> list2;

    QByteArray bytes() const
    {
        QByteArray out;
        const auto i32 = [&out](std::int32_t v) {
            char b[4];
            qToLittleEndian(v, b);
            out.append(b, 4);
        };
        const auto f64 = [&out](double v) {
            quint64 bits;
            std::memcpy(&bits, &v, 8);
            char b[8];
            qToLittleEndian(bits, b);
            out.append(b, 8);
        };
        const auto byte = [&out](int v) { out.append(char(v)); };
        const auto string = [&out](const QString& s) {
            out.append("\xFF\xFE\xFF", 3); // the UTF-16 tag
            if (s.size() < 255) {
                out.append(char(s.size()));
            } else {
                out.append(char(0xFF));
                out.append(char(s.size() & 0xFF));
                out.append(char(s.size() >> 8));
            }
            for (const QChar c : s) {
                out.append(char(c.unicode() & 0xFF));
                out.append(char(c.unicode() >> 8));
            }
        };
        i32(frameCount);                   // 1 frame count
        i32(frameRate);                    // 2 frame rate
        i32(mode);                         // 3 effect mode
        string(QString());                 // 4 reserved string
        i32(bandWidth);                    // 5 band width
        i32(7), i32(8);                    // 6-7 reserved
        f64(angle);                        // 8 direction
        out.append("\x00\x00\x80\x3F", 4); // 9 reserved float 1.0
        for (int k = 0; k < 10; ++k)
            i32(100 + k);   // 10-19 reserved
        string(text);       // 20 text
        i32(subMode3);      // 21
        i32(altShape4);     // 22
        i32(shapeParam4);   // 23
        i32(useList2);      // 24
        f64(1.0);           // 25 reserved double
        string(QString());  // 26 reserved string
        byte(134), byte(0); // 27-28 character set, clip precision
        i32(0);             // 29 escapement
        string(faceName);   // 30 face name
        i32(-16);           // 31 height
        byte(0);            // 32 italic
        i32(0);             // 33 orientation
        for (int k = 0; k < 5; ++k)
            byte(0);                            // 34-38 precision, pitch, quality, strike-out, underline
        i32(400), i32(0), i32(0);               // 39-41 weight, width, reserved
        byte(0), byte(0);                       // 42-43 reserved bytes
        i32(0), i32(0), i32(0);                 // 44-46 reserved
        i32(altShape5);                         // 47
        i32(1), i32(1), i32(8), i32(0), i32(0); // 48-52 reserved, transition mode and value, reserved
        f64(0);                                 // 53 reserved double
        i32(0);                                 // 54 reserved
        i32(subMode6);                          // 55
        i32(std::int32_t(list1.size()));        // 56 first colour list
        for (COLORREF c : list1)
            i32(std::int32_t(c));
        i32(std::int32_t(list2.size())); // 57 second colour list
        for (COLORREF c : list2)
            i32(std::int32_t(c));
        return out;
    }
};

} // namespace EffectFileFixture
