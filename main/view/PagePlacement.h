#pragma once

#include "WinTypes.h"

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

// Where the pages and the output window go when a page is placed, added or resized: the page
// pushes the pages it now overlaps out of its way (right, then down), each pushed page pushes
// its own neighbours, and the output window grows to hold every page moved. Worked out on a
// copy of the page rectangles first, so that a placement that would carry a page, or the output
// window around it, beyond what a program file holds is refused before anything changes.
// Pure; any thread.
class PagePlacement
{
public:
    // `pages`: the program's page rectangles in output-window coordinates; `client` the output
    // window's client size and `origin` its top-left corner on the screen.
    PagePlacement(std::vector<RECT> pages, QSize client, QPoint origin);

    // A page appended at `rect`, then placed.
    void add(const RECT& rect);
    // Page `page` at its rectangle now: the output window grows to hold it and the pages it
    // overlaps move aside.
    void place(int page);
    // Page `page` takes `width` and `height`, keeping its top-left corner; the output window
    // takes exactly its size (it may shrink), and the pages it now overlaps move aside along
    // the axes it grew on.
    void resize(int page, int width, int height);

    const std::vector<RECT>& pages() const { return m_pages; }
    QSize clientSize() const { return m_client; }

    // What a program file could not hold after the placement: a page placed or moved beyond
    // the largest output, or the output window that grew to hold one (`page` is then the page
    // it grew for, `rect` the window's rectangle on the screen).
    struct Refusal
    {
        int page = 0;
        RECT rect{};
        bool outputWindow = false;
    };
    std::optional<Refusal> refusal() const;

private:
    void moveAside(int page);
    void push(int page, const RECT& r, bool horizontal);
    // Grows the output window to hold `r`'s right edge (`width`) and bottom edge (`height`).
    void grow(const RECT& r, bool width, bool height);
    // The output window's rectangle on the screen at `client`.
    RECT screenRect(QSize client) const;

    std::vector<RECT> m_before;
    QSize m_clientBefore;
    QPoint m_origin;
    std::vector<RECT> m_pages;
    QSize m_client;
    std::vector<int> m_placed; // the pages placed, whether or not they moved
    int m_depth = 0;
};
