#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The pictures an SVG document draws from: its <image> elements, each either a file it
// names (read by the SVG decoder from wherever the name points) or a picture held in the
// document itself (a base64 "data:" address). Read with a streaming reader, without
// building the document. Pure; any thread.
namespace SvgImages {

struct Found
{
    std::vector<QString> files;       // the names of the files the document draws from
    std::vector<QByteArray> embedded; // the bytes of the pictures it holds
};

Found find(const QByteArray& text);

} // namespace SvgImages
