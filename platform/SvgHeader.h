#pragma once

#include <QByteArray>
#include <QSize>

// The size an SVG picture gives in its root element, read without parsing the rest of the
// document: its width and height where both are lengths (user units, px, or mm, cm, in,
// pt, pc at 90 pixels an inch), else its viewBox's width and height, a width or height in
// per cent taking that share of the viewBox's. Fractions are cut off, and a side longer
// than an int holds is taken as the longest it holds. Pure; any thread.
namespace SvgHeader {

struct Result
{
    bool svg = false; // the document's root element is <svg>
    QSize size;       // invalid when the root gives no size of at least 1 x 1
};

// Reads the root element of the SVG text `text`.
Result read(const QByteArray& text);

} // namespace SvgHeader
