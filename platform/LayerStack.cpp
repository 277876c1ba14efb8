#include "LayerStack.h"

#include "SeeThroughContent.h"
#include "Surface.h"

#include <algorithm>

namespace {

using Span = Region::Span;

// Appends the parts of the spans [begin, end) within [x0, x1) to `out`.
void clipSpans(const Span* begin, const Span* end, int x0, int x1, std::vector<Span>& out)
{
    for (const Span* s = begin; s != end; ++s) {
        const int a = std::max(s->x0, x0);
        const int b = std::min(s->x1, x1);
        if (a < b)
            out.push_back({a, b});
    }
}

// Appends to `out` where `spans` meet the runs [begin, end) moved right by `dx`, within
// [x0, x1). Both are sorted and disjoint.
void meetRuns(const std::vector<Span>& spans, const Span* begin, const Span* end, int dx, int x0, int x1,
              std::vector<Span>& out)
{
    auto s = spans.begin();
    const Span* r = begin;
    while (s != spans.end() && r != end) {
        const int a = std::max({s->x0, r->x0 + dx, x0});
        const int b = std::min({s->x1, r->x1 + dx, x1});
        if (a < b)
            out.push_back({a, b});
        if (s->x1 < r->x1 + dx)
            ++s;
        else
            ++r;
    }
}

// Takes the spans [taken, takenEnd), each within one of `spans`, out of `spans`.
void removeSpans(std::vector<Span>& spans, const Span* taken, const Span* takenEnd,
                 std::vector<Span>& scratch)
{
    scratch.clear();
    const Span* t = taken;
    for (const Span& s : spans) {
        int x = s.x0;
        for (; t != takenEnd && t->x0 < s.x1; ++t) {
            if (t->x0 > x)
                scratch.push_back({x, t->x0});
            x = t->x1;
        }
        if (x < s.x1)
            scratch.push_back({x, s.x1});
    }
    spans.swap(scratch);
}

// What `layer` shows on row y where `uncovered` is open, appended to `shown`, and how its
// pixels are copied there; nothing when the row of it is wholly see-through.
std::optional<Surface::SpanCopy> showOnRow(const LayerStack::Layer& layer, int y,
                                           const std::vector<Span>& uncovered, std::vector<Span>& shown)
{
    if (y < layer.to.top() || y > layer.to.bottom())
        return std::nullopt;
    const int dx = layer.to.left();
    const int x1 = layer.to.left() + layer.to.width();
    if (layer.mode == PresentMode::Opaque) {
        clipSpans(uncovered.data(), uncovered.data() + uncovered.size(), dx, x1, shown);
        return Surface::SpanCopy::Plain;
    }
    const Surface::SpanCopy how =
        layer.mode == PresentMode::ColourKey ? Surface::SpanCopy::Keyed : Surface::SpanCopy::PerPixelAlpha;
    const auto frameRow = std::size_t(y - layer.to.top());
    if (!layer.content || frameRow >= layer.content->rows.size()) {
        clipSpans(uncovered.data(), uncovered.data() + uncovered.size(), dx, x1, shown);
        return how;
    }
    const SeeThroughContent::Row& row = layer.content->rows[frameRow];
    if (row.first > row.last)
        return std::nullopt;
    const int first = dx + row.first;
    const int end = std::min(x1, dx + row.last + 1);
    if (how == Surface::SpanCopy::Keyed && row.runsKnown) {
        meetRuns(uncovered, layer.content->runsOf(row), layer.content->runsEndOf(row), dx, first, end, shown);
        return Surface::SpanCopy::KeyFree;
    }
    clipSpans(uncovered.data(), uncovered.data() + uncovered.size(), first, end, shown);
    return how;
}

// Whether pixels copied so hide what lies below them: an opaque frame's, and those of a
// keyed row's runs, known to hold no key; see-through ones let it show.
bool hides(Surface::SpanCopy how)
{
    return how == Surface::SpanCopy::Plain || how == Surface::SpanCopy::KeyFree;
}

// Rows composed together: what each layer shows in them is copied layer after layer, so
// a picture's rows are read one after another, and the target's stay in the cache.
constexpr int kChunkRows = 64;

// What one layer shows on one row: its spans in the list of shown spans.
struct Part
{
    std::uint32_t layer;
    Surface::SpanCopy how;
    int y;
    std::uint32_t begin;
    std::uint32_t end;
};

// The indices of `parts` layer after layer, each layer's in the order of its rows (as
// they come); `starts[i]` is where layer i's begin, for `layers` layers.
void orderByLayer(const std::vector<Part>& parts, std::size_t layers, std::vector<std::uint32_t>& order,
                  std::vector<std::uint32_t>& starts, std::vector<std::uint32_t>& next)
{
    starts.assign(layers + 1, 0);
    for (const Part& part : parts)
        ++starts[part.layer + 1];
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    next.assign(starts.begin(), starts.end() - 1);
    order.resize(parts.size());
    for (std::uint32_t i = 0; i < parts.size(); ++i)
        order[next[parts[i].layer]++] = i;
}

} // namespace

void LayerStack::addBelow(const Layer& layer)
{
    m_layers.push_back(layer);
}

// Scratch lists of one compose, kept from chunk to chunk.
struct LayerStack::Scratch
{
    std::vector<Span> uncovered; // of the row being looked at: what no layer above hides yet
    std::vector<Span> removed;
    std::vector<Span> shown; // the spans of the parts, one part after another
    std::vector<Part> parts;
    std::vector<Span> open; // what no layer hides, row after row
    std::vector<std::uint32_t> openRows;
    std::vector<std::uint32_t> order; // the parts layer after layer (orderByLayer)
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> next;
};

void LayerStack::compose(Surface& target, const Region& area, const Surface* below,
                         std::optional<COLORREF> background) const
{
    const QRect rows = area.bounds().intersected(target.rect());
    if (rows.isEmpty())
        return;
    Scratch scratch;
    for (int top = rows.top(); top <= rows.bottom(); top += kChunkRows) {
        const int bottom = std::min(top + kChunkRows - 1, rows.bottom());
        findParts(target.width(), area, top, bottom, scratch);
        drawParts(target, top, below, background, scratch);
    }
}

void LayerStack::findParts(int width, const Region& area, int top, int bottom, Scratch& scratch) const
{
    std::vector<Span>& uncovered = scratch.uncovered;
    std::vector<Span>& shown = scratch.shown;
    shown.clear();
    scratch.parts.clear();
    scratch.open.clear();
    scratch.openRows.assign(1, 0);
    for (int y = top; y <= bottom; ++y) {
        uncovered.clear();
        clipSpans(area.rowBegin(y), area.rowEnd(y), 0, width, uncovered);
        for (std::size_t i = 0; i < m_layers.size() && !uncovered.empty(); ++i) {
            const std::size_t begin = shown.size();
            const std::optional<Surface::SpanCopy> how = showOnRow(m_layers[i], y, uncovered, shown);
            if (!how || shown.size() == begin)
                continue;
            scratch.parts.push_back(
                {std::uint32_t(i), *how, y, std::uint32_t(begin), std::uint32_t(shown.size())});
            if (hides(*how))
                removeSpans(uncovered, shown.data() + begin, shown.data() + shown.size(), scratch.removed);
        }
        scratch.open.insert(scratch.open.end(), uncovered.begin(), uncovered.end());
        scratch.openRows.push_back(std::uint32_t(scratch.open.size()));
    }
}

void LayerStack::drawParts(Surface& target, int top, const Surface* below, std::optional<COLORREF> background,
                           Scratch& scratch) const
{
    const Span* const open = scratch.open.data();
    for (std::size_t r = 0; r + 1 < scratch.openRows.size(); ++r) {
        const int y = top + int(r);
        const Span* const begin = open + scratch.openRows[r];
        const Span* const end = open + scratch.openRows[r + 1];
        if (below)
            target.copySpans(Surface::SpanCopy::Plain, y, begin, end, *below, 0, y);
        else if (background)
            target.fillSpans(y, begin, end, *background);
    }
    // Bottom layer first, each layer's rows downwards: a picture is read, and the target
    // written, in the order the processor's prefetching expects.
    orderByLayer(scratch.parts, m_layers.size(), scratch.order, scratch.starts, scratch.next);
    const Span* const shown = scratch.shown.data();
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        const Layer& layer = m_layers[i];
        for (std::uint32_t at = scratch.starts[i]; at < scratch.starts[i + 1]; ++at) {
            const Part& part = scratch.parts[scratch.order[at]];
            target.copySpans(part.how, part.y, shown + part.begin, shown + part.end, *layer.picture,
                             layer.to.left(), part.y - layer.to.top(), layer.key);
        }
    }
}
