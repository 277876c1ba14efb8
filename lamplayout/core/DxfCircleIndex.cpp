#include "DxfCircleIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a box must lie inside or outside a rim to be left out of a segment's look-up: far
// beyond the rounding of the tests that take circles (their coordinates stay below 2e9
// tenths), in part of the radius and in tenths.
constexpr double kRelativeSlack = 1e-9;
constexpr double kAbsoluteSlack = 1e-3;
// Segments in a leaf, at the most.
constexpr std::size_t kLeafSegments = 4;

double squared(double dx, double dy)
{
    return dx * dx + dy * dy;
}

// A rim widened by the slack, as squared distances from its centre.
struct Band
{
    explicit Band(double a)
    {
        const double outer = a * (1 + kRelativeSlack) + kAbsoluteSlack;
        const double inner = a * (1 - kRelativeSlack) - kAbsoluteSlack;
        outer2 = outer * outer;
        inner2 = inner > 0 ? inner * inner : -1;
    }
    // Whether no point within the distance reaches the rim, also as the tests round.
    bool outside(double nearest2) const { return nearest2 > outer2; }
    // Whether every point within the distance lies inside the rim, also as the tests round.
    bool inside(double farthest2) const { return farthest2 < inner2; }

    double outer2;
    double inner2;
};

// Whether the rim, widened as `band` says, may cross one of the segments.
template <typename Segments>
bool rimNearSegments(const DxfRead::Circle& c, const Band& band, Segments segments)
{
    return std::any_of(segments.first, segments.second, [&](const DxfRead::Line* line) {
        const DxfRead::Line& s = *line;
        const double ex = s.x2 - s.x1;
        const double ey = s.y2 - s.y1;
        const double length2 = ex * ex + ey * ey;
        const double t =
            length2 > 0 ? std::clamp(((c.cx - s.x1) * ex + (c.cy - s.y1) * ey) / length2, 0.0, 1.0) : 0.0;
        const double nearest2 = squared(s.x1 + t * ex - c.cx, s.y1 + t * ey - c.cy);
        const double farthest2 =
            std::max(squared(s.x1 - c.cx, s.y1 - c.cy), squared(s.x2 - c.cx, s.y2 - c.cy));
        return !band.outside(nearest2) && !band.inside(farthest2);
    });
}

// Passes a circle down the tree from the root: `meets` says whether a box is left (Away),
// looked into (Into: a leaf is kept), or holds the circle's part whole (Whole: kept, not
// looked into). Where the boxes kept and to look into would grow beyond `most`, the boxes
// being looked into are kept instead. `keep` gets each kept box and whether it was whole.
enum class Meeting
{
    Away,
    Into,
    Whole
};

template <typename Nodes, typename Meets, typename Keep>
void descend(const Nodes& nodes, std::size_t most, Meets meets, Keep keep)
{
    // Kept from one circle to the next: most circles meet a few boxes only.
    thread_local std::vector<std::pair<int, bool>> kept;
    thread_local std::vector<std::pair<int, bool>> found;
    thread_local std::vector<int> frontier;
    thread_local std::vector<int> next;
    kept.clear();
    found.clear();
    frontier.clear();
    next.clear();
    const auto sort = [&](int n, Meeting m) {
        if (m == Meeting::Whole)
            found.push_back({n, true});
        else if (m == Meeting::Into && nodes[static_cast<std::size_t>(n)].first < 0)
            found.push_back({n, false});
        else if (m == Meeting::Into)
            next.push_back(n);
    };
    sort(0, meets(0));
    while (!next.empty()) {
        kept.insert(kept.end(), found.begin(), found.end());
        found.clear();
        frontier.swap(next);
        next.clear();
        for (int n : frontier) {
            const auto& node = nodes[static_cast<std::size_t>(n)];
            sort(node.first, meets(node.first));
            sort(node.second, meets(node.second));
        }
        if (kept.size() + found.size() + next.size() > most) {
            found.clear();
            next.clear();
            for (int n : frontier)
                kept.push_back({n, false});
        }
    }
    kept.insert(kept.end(), found.begin(), found.end());
    for (const auto& [n, whole] : kept)
        keep(n, whole);
}

} // namespace

DxfCircleIndex::DxfCircleIndex(const std::vector<DxfRead::Circle>& circles,
                               const std::vector<DxfRead::Chain>& chains, std::size_t maxBoxesPerCircle)
    : m_circles(circles), m_maxBoxes(std::max<std::size_t>(maxBoxesPerCircle, 1)), m_taken(circles.size())
{
    std::vector<Segment> segments;
    for (const DxfRead::Chain& chain : chains) {
        for (const DxfRead::Line& s : chain) {
            segments.push_back(Segment{std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2),
                                       std::max(s.y1, s.y2), static_cast<int>(m_lines.size())});
            m_lines.push_back(&s);
        }
    }
    if (segments.empty())
        return; // nothing will look
    m_leafOf.assign(segments.size(), -1);
    build(segments, 0, segments.size(), -1);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        placeSquare(static_cast<int>(i));
        placeRim(static_cast<int>(i));
    }
}

int DxfCircleIndex::build(std::vector<Segment>& segments, std::size_t from, std::size_t to, int parent)
{
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    Node& node = m_nodes.back();
    node.parent = parent;
    long long x0 = segments[from].x0, y0 = segments[from].y0, x1 = segments[from].x1, y1 = segments[from].y1;
    for (std::size_t k = from + 1; k < to; ++k) {
        x0 = std::min(x0, segments[k].x0);
        y0 = std::min(y0, segments[k].y0);
        x1 = std::max(x1, segments[k].x1);
        y1 = std::max(y1, segments[k].y1);
    }
    node.x0 = static_cast<double>(x0);
    node.y0 = static_cast<double>(y0);
    node.x1 = static_cast<double>(x1);
    node.y1 = static_cast<double>(y1);
    if (to - from <= kLeafSegments) {
        node.segmentsBegin = static_cast<int>(m_leafLines.size());
        for (std::size_t k = from; k < to; ++k) {
            m_leafOf[static_cast<std::size_t>(segments[k].id)] = index;
            m_leafLines.push_back(m_lines[static_cast<std::size_t>(segments[k].id)]);
        }
        node.segmentsEnd = static_cast<int>(m_leafLines.size());
        return index;
    }
    // Halved at the middle segment along the box's longer side.
    const bool alongX = x1 - x0 >= y1 - y0;
    const std::size_t middle = from + (to - from) / 2;
    std::nth_element(segments.begin() + static_cast<long>(from), segments.begin() + static_cast<long>(middle),
                     segments.begin() + static_cast<long>(to), [alongX](const Segment& a, const Segment& b) {
                         return alongX ? a.x0 + a.x1 < b.x0 + b.x1 : a.y0 + a.y1 < b.y0 + b.y1;
                     });
    const int first = build(segments, from, middle, index);
    const int second = build(segments, middle, to, index);
    m_nodes[static_cast<std::size_t>(index)].first = first;
    m_nodes[static_cast<std::size_t>(index)].second = second;
    return index;
}

void DxfCircleIndex::placeSquare(int i)
{
    const DxfRead::Circle& c = m_circles[static_cast<std::size_t>(i)];
    // The square as the look-up tests it; a negative radius leaves it empty.
    const double lo = c.cx - c.r;
    const double hi = c.cx + c.r;
    const double loY = c.cy - c.r;
    const double hiY = c.cy + c.r;
    if (!(lo <= hi && loY <= hiY))
        return;
    const auto holdsEnd = [&](const DxfRead::Line* s) {
        return s->x2 >= lo && s->x2 <= hi && s->y2 >= loY && s->y2 <= hiY;
    };
    descend(
        m_nodes, m_maxBoxes,
        [&](int n) {
            const Node& node = m_nodes[static_cast<std::size_t>(n)];
            if (hi < node.x0 || lo > node.x1 || hiY < node.y0 || loY > node.y1)
                return Meeting::Away;
            if (lo <= node.x0 && node.x1 <= hi && loY <= node.y0 && node.y1 <= hiY)
                return Meeting::Whole;
            if (node.first >= 0)
                return Meeting::Into;
            // A leaf: only its segments' ends are looked up.
            const auto lines = m_leafLines.begin();
            return std::any_of(lines + node.segmentsBegin, lines + node.segmentsEnd, holdsEnd)
                       ? Meeting::Into
                       : Meeting::Away;
        },
        [&](int n, bool whole) {
            Node& node = m_nodes[static_cast<std::size_t>(n)];
            (whole ? node.covered : node.edge).push_back(i);
        });
}

void DxfCircleIndex::placeRim(int i)
{
    const DxfRead::Circle& c = m_circles[static_cast<std::size_t>(i)];
    // The rim tests square the radius, so a negative one counts by its size. An infinite
    // circle holds every point and takes none; one of no size (NaN) takes none either.
    const double a = std::fabs(c.r);
    if (!std::isfinite(a))
        return;
    const Band band(a);
    descend(
        m_nodes, m_maxBoxes,
        [&](int n) {
            const Node& node = m_nodes[static_cast<std::size_t>(n)];
            const double nearest2 = squared(std::max({node.x0 - c.cx, 0.0, c.cx - node.x1}),
                                            std::max({node.y0 - c.cy, 0.0, c.cy - node.y1}));
            const double farthest2 = squared(std::max(std::fabs(c.cx - node.x0), std::fabs(c.cx - node.x1)),
                                             std::max(std::fabs(c.cy - node.y0), std::fabs(c.cy - node.y1)));
            if (band.outside(nearest2) || band.inside(farthest2))
                return Meeting::Away;
            const auto lines = m_leafLines.begin();
            if (node.first < 0 &&
                !rimNearSegments(c, band,
                                 std::make_pair(lines + node.segmentsBegin, lines + node.segmentsEnd)))
                return Meeting::Away;
            return Meeting::Into;
        },
        [&](int n, bool) { m_nodes[static_cast<std::size_t>(n)].rim.push_back(i); });
}

int DxfCircleIndex::lastSquareHolding(std::size_t segment)
{
    const DxfRead::Line& s = *m_lines[segment];
    const auto holds = [&](int i) {
        const DxfRead::Circle& c = m_circles[static_cast<std::size_t>(i)];
        return s.x2 >= c.cx - c.r && s.x2 <= c.cx + c.r && s.y2 >= c.cy - c.r && s.y2 <= c.cy + c.r;
    };
    int best = -1;
    for (int n = m_leafOf[segment]; n >= 0; n = m_nodes[static_cast<std::size_t>(n)].parent) {
        Node& node = m_nodes[static_cast<std::size_t>(n)];
        while (!node.covered.empty() && taken(node.covered.back()))
            node.covered.pop_back();
        if (!node.covered.empty())
            best = std::max(best, node.covered.back());
        while (!node.edge.empty() && taken(node.edge.back()))
            node.edge.pop_back();
        for (auto e = node.edge.rbegin(); e != node.edge.rend() && *e > best; ++e) {
            if (!taken(*e) && holds(*e)) {
                best = *e;
                break;
            }
        }
    }
    return best;
}

const std::vector<int>& DxfCircleIndex::nearRim(std::size_t segment)
{
    std::vector<int>& found = m_near;
    found.clear();
    for (int n = m_leafOf[segment]; n >= 0; n = m_nodes[static_cast<std::size_t>(n)].parent) {
        std::vector<int>& rim = m_nodes[static_cast<std::size_t>(n)].rim;
        rim.erase(std::remove_if(rim.begin(), rim.end(), [this](int i) { return taken(i); }), rim.end());
        found.insert(found.end(), rim.begin(), rim.end());
    }
    return found;
}
