// The editing arithmetic of a 100,000-lamp layout as the scene runs it (the canvas rules of
// pelmark_core on the scene's point lists): a whole selection moved through the floating group,
// a group turned by 90 degrees, and the renumbering and relinking after every tenth lamp was
// deleted. Each timed in one run against the same arithmetic written by hand on a plain
// array of points, in the thread's processor time (both only compute); the bounds stand
// next to the cases. Each case fails when its work did not happen: every call must give a
// point (or link) for every lamp, and the last call's points must be the plain arithmetic's.
#include "BenchTiming.h"
#include "CanvasGeometry.h"
#include "CellRules.h"

#include <benchmark/benchmark.h>

#include <QLineF>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr int kLamps = 100000;
constexpr int kColumns = 316;
const QPointF kCursor(1234.5, -876.25);

struct Pt
{
    double x;
    double y;
};

struct Line
{
    Pt a;
    Pt b;
};

QVector<QPointF> sceneLamps()
{
    QVector<QPointF> out;
    out.reserve(kLamps);
    for (int i = 0; i < kLamps; ++i)
        out.append(QPointF(10.0 * (i % kColumns) - 1580, 10.0 * (i / kColumns) - 1580));
    return out;
}

std::vector<Pt> plainLamps()
{
    std::vector<Pt> out(kLamps);
    for (int i = 0; i < kLamps; ++i)
        out[i] = {10.0 * (i % kColumns) - 1580, 10.0 * (i / kColumns) - 1580};
    return out;
}

// How many of `points` lie where the plain arithmetic put its points (within a millionth of a
// unit: the turn computes with sines and cosines).
int matching(const QVector<QPointF>& points, const std::vector<Pt>& plain)
{
    int same = 0;
    for (std::size_t i = 0; i < plain.size() && i < std::size_t(points.size()); ++i) {
        const QPointF& at = points.at(int(i));
        same += std::fabs(at.x() - plain[i].x) < 1e-6 && std::fabs(at.y() - plain[i].y) < 1e-6 ? 1 : 0;
    }
    return same;
}

int cellOf(double v)
{
    const int t = static_cast<int>(v);
    return (t / 10 - (t < 0 ? 1 : 0)) * 10;
}

constexpr benchmark::IterationCount kIterations = 200;

// Selected lamps into the group (normalised), then each point to where the click puts it.
// Measured 1.04 - 1.05; the bound is the editing goal.
constexpr BenchTiming::Goal kMoveGoal{"plain_array", 5.0};

void BM_MoveSelection(benchmark::State& state)
{
    const QVector<QPointF> lamps = sceneLamps();
    const std::vector<Pt> plain = plainLamps();
    QVector<QPointF> moved;
    std::vector<Pt> plainMoved;
    BenchTiming::timeAgainst(
        state, kMoveGoal,
        [&] {
            const QVector<QPointF> group = CanvasGeometry::normalisePoints(lamps);
            QVector<QPointF> placed;
            placed.reserve(group.size());
            for (const QPointF& q : group)
                placed.append(QPointF(CellRules::groupTarget(q.x(), kCursor.x()),
                                      CellRules::groupTarget(q.y(), kCursor.y())));
            benchmark::DoNotOptimize(placed.data());
            BenchTiming::checkCount(state, "lamps moved", placed.size(), kLamps);
            moved = std::move(placed);
        },
        [&] {
            int minX = INT_MAX;
            int minY = INT_MAX;
            for (const Pt& p : plain) {
                minX = std::min(minX, static_cast<int>(p.x));
                minY = std::min(minY, static_cast<int>(p.y));
            }
            std::vector<Pt> group(plain.size());
            for (std::size_t i = 0; i < plain.size(); ++i)
                group[i] = {plain[i].x - minX, plain[i].y - minY};
            const int cx = cellOf(kCursor.x()) / 10;
            const int cy = cellOf(kCursor.y()) / 10;
            std::vector<Pt> placed(group.size());
            for (std::size_t i = 0; i < group.size(); ++i)
                placed[i] = {double((static_cast<int>((group[i].x + 5) / 10) + cx) * 10),
                             double((static_cast<int>((group[i].y + 5) / 10) + cy) * 10)};
            benchmark::DoNotOptimize(placed.data());
            plainMoved = std::move(placed);
        },
        BenchTiming::threadCpuTiming());
    BenchTiming::checkCount(state, "lamps moved where the plain arithmetic moves them",
                            matching(moved, plainMoved), kLamps);
}

// The plain form of a group's turn by 90 degrees about its centre.
std::vector<Pt> turnedPlain(const std::vector<Pt>& group)
{
    constexpr double pi = 3.14159265359;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const Pt& p : group) {
        minX = std::min(minX, static_cast<int>(p.x));
        maxX = std::max(maxX, static_cast<int>(p.x));
        minY = std::min(minY, static_cast<int>(p.y));
        maxY = std::max(maxY, static_cast<int>(p.y));
    }
    const double cx = minX + (maxX - minX) / 2;
    const double cy = minY + (maxY - minY) / 2;
    const double rad = 90 / 180.0 * pi;
    std::vector<Pt> turned(group.size());
    int tMinX = INT_MAX, tMinY = INT_MAX;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const double dx = group[i].x - cx;
        const double dy = group[i].y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        double phi = std::atan2(dy, dx);
        if (phi < 0)
            phi += 2 * pi;
        double x = cx + r * std::cos(phi + rad);
        double y = cy + r * std::sin(phi + rad);
        x = std::fabs(x - std::round(x)) < 1e-6 ? std::round(x) : x;
        y = std::fabs(y - std::round(y)) < 1e-6 ? std::round(y) : y;
        turned[i] = {x, y};
        tMinX = std::min(tMinX, static_cast<int>(x));
        tMinY = std::min(tMinY, static_cast<int>(y));
    }
    for (Pt& p : turned)
        p = {p.x - tMinX, p.y - tMinY};
    return turned;
}

// A group turned by 90 degrees. Measured 2.0 - 2.4; the bound is the editing goal.
constexpr BenchTiming::Goal kRotateGoal{"plain_array", 5.0};

void BM_RotateGroup(benchmark::State& state)
{
    const QVector<QPointF> group = CanvasGeometry::normalisePoints(sceneLamps());
    std::vector<Pt> plain = plainLamps();
    for (Pt& p : plain)
        p = {p.x + 1580, p.y + 1580};
    QVector<QPointF> turned;
    std::vector<Pt> plainTurned;
    BenchTiming::timeAgainst(
        state, kRotateGoal,
        [&] {
            QVector<QPointF> points = CanvasGeometry::rotatePoints(group, 90);
            benchmark::DoNotOptimize(points.data());
            BenchTiming::checkCount(state, "lamps turned", points.size(), kLamps);
            turned = std::move(points);
        },
        [&] {
            std::vector<Pt> points = turnedPlain(plain);
            benchmark::DoNotOptimize(points.data());
            plainTurned = std::move(points);
        },
        BenchTiming::threadCpuTiming());
    BenchTiming::checkCount(state, "lamps turned where the plain arithmetic turns them",
                            matching(turned, plainTurned), kLamps);
}

// Every tenth lamp deleted: the rest keep their order, are numbered 1..n and linked again.
// Measured 3.2 - 3.25; the bound is the editing goal.
constexpr BenchTiming::Goal kRenumberGoal{"plain_array", 5.0};

void BM_Renumber(benchmark::State& state)
{
    const QVector<QPointF> lamps = sceneLamps();
    const std::vector<Pt> plain = plainLamps();
    constexpr int kKept = kLamps - kLamps / 10;
    QVector<QLineF> linked;
    std::vector<Line> plainLinked;
    BenchTiming::timeAgainst(
        state, kRenumberGoal,
        [&] {
            QVector<QPointF> kept;
            kept.reserve(lamps.size());
            for (int i = 0; i < lamps.size(); ++i) {
                if (i % 10 != 3)
                    kept.append(lamps.at(i));
            }
            std::vector<int> numbers(static_cast<std::size_t>(kept.size()));
            for (std::size_t i = 0; i < numbers.size(); ++i)
                numbers[i] = static_cast<int>(i) + 1;
            QVector<QLineF> links = CellRules::chainLinks(kept);
            benchmark::DoNotOptimize(links.data());
            benchmark::DoNotOptimize(numbers.data());
            BenchTiming::checkCount(state, "lamps numbered", double(numbers.size()), kKept);
            BenchTiming::checkCount(state, "lamps linked", links.size(), kKept);
            linked = std::move(links);
        },
        [&] {
            std::vector<Pt> kept;
            kept.reserve(plain.size());
            for (std::size_t i = 0; i < plain.size(); ++i) {
                if (i % 10 != 3)
                    kept.push_back(plain[i]);
            }
            std::vector<int> numbers(kept.size());
            for (std::size_t i = 0; i < numbers.size(); ++i)
                numbers[i] = static_cast<int>(i) + 1;
            std::vector<Line> links(kept.size());
            Pt previous{};
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const Pt at{double(static_cast<int>(kept[i].x)), double(static_cast<int>(kept[i].y))};
                const Pt centre{at.x + 5, at.y + 5};
                links[i] = i == 0 ? Line{{at.x - 5, at.y - 5}, centre} : Line{previous, centre};
                previous = centre;
            }
            benchmark::DoNotOptimize(links.data());
            benchmark::DoNotOptimize(numbers.data());
            plainLinked = std::move(links);
        },
        BenchTiming::threadCpuTiming());
    int same = 0;
    for (std::size_t i = 0; i < plainLinked.size() && i < std::size_t(linked.size()); ++i) {
        const Line& plainLink = plainLinked[i];
        same +=
            linked.at(int(i)) == QLineF(plainLink.a.x, plainLink.a.y, plainLink.b.x, plainLink.b.y) ? 1 : 0;
    }
    BenchTiming::checkCount(state, "lamps linked as the plain arithmetic links them", same, kKept);
}

BENCHMARK(BM_MoveSelection)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateGroup)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Renumber)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

} // namespace
