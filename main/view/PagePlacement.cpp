/*
 * Works out page moves on a private copy of the page rectangles. Placing a page grows the client
 * to hold it, then pushes each page it overlaps right and then down. Each moved page in turn
 * pushes its own neighbours, recursively through moveAside and push, with m_depth bounding the
 * nesting. The rectangles and client size from construction are kept unchanged, so refusal() can
 * check only what the placement placed or moved against the program-file limits, and then the
 * grown output window on the screen.
 */
#include "PagePlacement.h"

#include "ProgramFileLimits.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Sums are computed in 64 bits and clamped into int32, so edges near the limit stop at the bound
// instead of wrapping. For example, 2147483000 + 1000 gives 2147483647.
std::int32_t saturated(qint64 value)
{
    return std::int32_t(std::clamp<qint64>(value, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// The pages and client size are copied twice: one copy to change and one as the starting point
// that refusal() compares against.
PagePlacement::PagePlacement(std::vector<RECT> pages, QSize client, QPoint origin)
    : m_before(pages), m_clientBefore(client), m_origin(origin), m_pages(std::move(pages)), m_client(client)
{
}

void PagePlacement::add(const RECT& rect)
{
    m_pages.push_back(rect);
    place(int(m_pages.size()) - 1);
}

void PagePlacement::place(int page)
{
    if (page < 0 || page >= int(m_pages.size()))
        return;
    // Pages are recorded even if nothing moves, so that refusal() still checks them.
    m_placed.push_back(page);
    moveAside(page);
}

void PagePlacement::resize(int page, int width, int height)
{
    if (page < 0 || page >= int(m_pages.size()))
        return;
    m_placed.push_back(page);
    RECT& r = m_pages[std::size_t(page)];
    const RECT old = r;
    r.right = saturated(qint64(r.left) + width);
    r.bottom = saturated(qint64(r.top) + height);
    // The client is set to exactly this page's far corner plus one, so it can shrink. For example,
    // left 10 and width 100 give right 110 and a client width of 111.
    m_client = QSize(saturated(qint64(r.right) + 1), saturated(qint64(r.bottom) + 1));
    const RECT grown = r;
    // Only the axes that grew push neighbours, and the push uses the new rectangle; shrinking
    // moves nobody.
    if (width > old.right - old.left)
        push(page, grown, true);
    if (height > old.bottom - old.top)
        push(page, grown, false);
}

void PagePlacement::moveAside(int page)
{
    // Pages only ever move right or down, so the pushes end; the bound guards a program whose
    // pages could still push each other round.
    if (m_depth > 4 * int(m_pages.size()) + 8)
        return;
    // m_depth counts the nesting of moveAside through push, so the bound above applies to the
    // whole chain.
    ++m_depth;
    const RECT r = m_pages[std::size_t(page)];
    grow(r, true, true);
    // Horizontal pushes come first; the vertical push still tests against the page's original
    // rectangle.
    push(page, r, true);
    push(page, r, false);
    --m_depth;
}

void PagePlacement::push(int page, const RECT& r, bool horizontal)
{
    // The edges along the push and across it: a page whose leading edge lies inside `r` and
    // which overlaps it across moves to just past `r`'s trailing edge.
    std::int32_t RECT::*const lead = horizontal ? &RECT::left : &RECT::top;
    std::int32_t RECT::*const trail = horizontal ? &RECT::right : &RECT::bottom;
    std::int32_t RECT::*const crossLead = horizontal ? &RECT::top : &RECT::left;
    std::int32_t RECT::*const crossTrail = horizontal ? &RECT::bottom : &RECT::right;
    for (int q = 0; q < int(m_pages.size()); ++q) {
        if (q == page)
            continue;
        RECT qr = m_pages[std::size_t(q)];
        // For example, with r = {0,0,100,50} and q = {40,10,90,30}, a horizontal push applies: 40
        // lies strictly between 0 and 100, and 10..30 overlaps 0..50. q becomes {101,10,151,30},
        // keeping its length of 50.
        if (qr.*lead > r.*lead && qr.*lead < r.*trail && qr.*crossLead < r.*crossTrail &&
            qr.*crossTrail > r.*crossLead) {
            const qint64 length = qint64(qr.*trail) - qr.*lead;
            qr.*lead = saturated(qint64(r.*trail) + 1);
            qr.*trail = saturated(qr.*lead + length);
            // The client grows only along the axis of the push.
            grow(qr, horizontal, !horizontal);
            m_pages[std::size_t(q)] = qr;
            // The stored rectangle is updated before recursing, so the pushed page pushes others
            // from its new place.
            moveAside(q);
        }
    }
}

void PagePlacement::grow(const RECT& r, bool width, bool height)
{
    // The client must extend one pixel past the right and bottom edges: right 110 needs width 111.
    if (width && r.right >= m_client.width())
        m_client.setWidth(saturated(qint64(r.right) + 1));
    if (height && r.bottom >= m_client.height())
        m_client.setHeight(saturated(qint64(r.bottom) + 1));
}

RECT PagePlacement::screenRect(QSize client) const
{
    return RECT{m_origin.x(), m_origin.y(), saturated(qint64(m_origin.x()) + client.width()),
                saturated(qint64(m_origin.y()) + client.height())};
}

std::optional<PagePlacement::Refusal> PagePlacement::refusal() const
{
    // Only what this placement changed: a page it left where it was is no refusal of its.
    std::vector<int> checked = m_placed;
    // Besides the placed pages, every page that was appended or differs from its starting
    // rectangle is checked.
    for (std::size_t q = 0; q < m_pages.size(); ++q)
        if (q >= m_before.size() || !(m_pages[q] == m_before[q]))
            checked.push_back(int(q));
    // Sorting and removing duplicates drop a page that was placed twice, or both placed and moved.
    std::sort(checked.begin(), checked.end());
    checked.erase(std::unique(checked.begin(), checked.end()), checked.end());
    for (const int q : checked) {
        // The first offending page in index order is refused, with its own rectangle.
        if (!ProgramFileLimits::fitsOutput(m_pages[std::size_t(q)]))
            return Refusal{q, m_pages[std::size_t(q)], false};
    }
    // The window is checked only if its size changed and some page changed.
    if (m_client == m_clientBefore || checked.empty())
        return std::nullopt;
    const RECT screen = screenRect(m_client);
    if (ProgramFileLimits::fitsOutput(screen))
        return std::nullopt;
    // The page the output window grew for: the first that alone takes it beyond.
    for (const int q : checked) {
        const RECT& r = m_pages[std::size_t(q)];
        // The client size that this page alone would need, never negative.
        const QSize holding(std::max(saturated(qint64(r.right) + 1), 0),
                            std::max(saturated(qint64(r.bottom) + 1), 0));
        if (!ProgramFileLimits::fitsOutput(screenRect(holding)))
            return Refusal{q, screen, true};
    }
    // If no single page is beyond the limit on its own, the first placed page is blamed, or else
    // the lowest changed index.
    return Refusal{m_placed.empty() ? checked.front() : m_placed.front(), screen, true};
}
