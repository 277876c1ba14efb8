#pragma once

#include "Colour.h"

// What lines and outlines are drawn with. Width in pixels; a null pen draws no outline.
struct Pen
{
    enum class Style
    {
        Solid,
        Null,
    };

    Style style = Style::Solid;
    int width = 1;
    COLORREF colour = 0;

    static Pen solid(COLORREF colour, int width = 1) { return Pen{Style::Solid, width, colour}; }
    static Pen none() { return Pen{Style::Null, 0, 0}; }
};

// What shapes are filled with; a hollow brush fills nothing.
struct Brush
{
    bool hollow = false;
    COLORREF colour = 0xFFFFFF;

    static Brush solid(COLORREF colour) { return Brush{false, colour}; }
    static Brush none() { return Brush{true, 0}; }
};
