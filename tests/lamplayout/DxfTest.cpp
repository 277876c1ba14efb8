// The DXF import's reading, labels, chains and lamps on drawings written here as text, and
// the export read back by the import.
#include "DxfCircleIndex.h"
#include "DxfExport.h"
#include "DxfRead.h"
#include "StandInFiles.h"

#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Points as gtest prints them in a failure.
void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

// A DXF drawing as text: the entities section and its end.
class Drawing
{
public:
    Drawing& line(double x1, double y1, double x2, double y2)
    {
        m_text += "0\nLINE\n8\n0\n10\n" + n(x1) + "20\n" + n(y1) + "30\n0\n11\n" + n(x2) + "21\n" + n(y2) +
                  "31\n0\n";
        return *this;
    }
    Drawing& circle(double cx, double cy, double r = 0.5)
    {
        m_text += "0\nCIRCLE\n8\n0\n10\n" + n(cx) + "20\n" + n(cy) + "30\n0\n40\n" + n(r);
        return *this;
    }
    Drawing& ellipse(double cx, double cy, double mx, double my)
    {
        m_text += "0\nELLIPSE\n8\n0\n10\n" + n(cx) + "20\n" + n(cy) + "30\n0\n11\n" + n(mx) + "21\n" + n(my) +
                  "31\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n";
        return *this;
    }
    Drawing& text(const char* t, double x, double y)
    {
        m_text += "0\nTEXT\n8\n0\n10\n" + n(x) + "20\n" + n(y) + "30\n0\n40\n1\n1\n" + QByteArray(t) + "\n";
        return *this;
    }
    // A port: the label, a lead-in line to the first lamp and lines from lamp to lamp, a
    // circle on each lamp.
    Drawing& port(const char* label, const std::vector<QPoint>& lamps)
    {
        text(label, lamps[0].x() - 2, lamps[0].y() + 1);
        line(lamps[0].x() - 2, lamps[0].y() + 1, lamps[0].x(), lamps[0].y());
        circle(lamps[0].x(), lamps[0].y());
        for (std::size_t k = 1; k < lamps.size(); ++k) {
            circle(lamps[k].x(), lamps[k].y());
            line(lamps[k - 1].x(), lamps[k - 1].y(), lamps[k].x(), lamps[k].y());
        }
        return *this;
    }
    QByteArray bytes() const { return "0\nSECTION\n2\nENTITIES\n" + m_text + "0\nENDSEC\n0\nEOF\n"; }

private:
    static QByteArray n(double v) { return QByteArray::number(v, 'g', 12) + "\n"; }
    QByteArray m_text;
};

using Ports = std::vector<std::vector<QPoint>>;

// Runs the import's steps on the drawing as the main window does.
struct Imported
{
    DxfRead::Scheme scheme = DxfRead::NoScheme;
    int maxPort = 0;
    Ports ports;
};

Imported import(const QByteArray& bytes)
{
    Imported r;
    DxfRead dxf;
    QString error;
    EXPECT_TRUE(dxf.read(bytes, &error)) << error.toStdString();
    r.scheme = dxf.classifyLabels(r.maxPort);
    if (r.scheme == DxfRead::Mixed)
        return r;
    EXPECT_TRUE(dxf.collectLabels(r.scheme, r.maxPort));
    dxf.buildChains();
    r.ports = dxf.portPoints();
    return r;
}

} // namespace

TEST(DxfReadTest, LabelSchemesAndPortNumbers)
{
    const struct
    {
        const char* name;
        std::vector<const char*> labels;
        DxfRead::Scheme scheme;
        int maxPort;
        int ports; // labels, gaps filled
    } cases[] = {
        {"P1 and P3", {"P1", "P3"}, DxfRead::Port, 0, 3},
        {"controls and ports", {"C1P1", "c2p1", "C1P2"}, DxfRead::ControlPort, 2, 3},
        {"numbers", {"#2", "#1"}, DxfRead::Number, 0, 2},
        {"# and P", {"#1", "P2"}, DxfRead::Mixed, 0, 0},
        {"Power among P labels", {"P1", "Power", "P2"}, DxfRead::Port, 0, 2},
        {"Power among # labels", {"#1", "Power"}, DxfRead::Mixed, 0, 0},
        {"a single P", {"P", "P1"}, DxfRead::Port, 0, 1},
        {"port 0 and 65536 are no labels", {"P0", "P65536", "P2"}, DxfRead::Port, 0, 2},
        {"no label", {"lamp", "x"}, DxfRead::NoScheme, 0, 0},
    };
    for (const auto& c : cases) {
        Drawing d;
        double y = 0;
        for (const char* label : c.labels)
            d.text(label, 0, y += 10);
        DxfRead dxf;
        ASSERT_TRUE(dxf.read(d.bytes())) << c.name;
        int maxPort = -1;
        EXPECT_EQ(dxf.classifyLabels(maxPort), c.scheme) << c.name;
        EXPECT_EQ(maxPort, c.maxPort) << c.name;
        if (c.scheme == DxfRead::Mixed)
            continue;
        ASSERT_TRUE(dxf.collectLabels(c.scheme, maxPort)) << c.name;
        ASSERT_EQ(static_cast<int>(dxf.labels().size()), c.ports) << c.name;
        for (int i = 0; i < c.ports; ++i)
            EXPECT_EQ(dxf.labels()[static_cast<std::size_t>(i)].index, i + 1) << c.name;
    }
    // C2P1 with two ports per control is port 3; the gap between is a placeholder.
    DxfRead dxf;
    ASSERT_TRUE(dxf.read(Drawing().text("C2P1", 0, 0).text("C1P2", 5, 5).bytes()));
    int maxPort = 0;
    ASSERT_EQ(dxf.classifyLabels(maxPort), DxfRead::ControlPort);
    ASSERT_TRUE(dxf.collectLabels(DxfRead::ControlPort, maxPort));
    ASSERT_EQ(dxf.labels().size(), 3u);
    EXPECT_TRUE(dxf.labels()[0].text.isEmpty());
    EXPECT_EQ(dxf.labels()[2].text, QStringLiteral("C2P1"));
    // A control number that folds past the largest port a layout can hold.
    ASSERT_TRUE(dxf.read(Drawing().text("C65535P2", 0, 0).bytes()));
    ASSERT_EQ(dxf.classifyLabels(maxPort), DxfRead::ControlPort);
    EXPECT_FALSE(dxf.collectLabels(DxfRead::ControlPort, maxPort));
}

TEST(DxfReadTest, ChainsPlaceLampsInWiringOrder)
{
    // Two ports, the second drawn backwards (its lines end where the wiring starts), P2's
    // lamps reached through an ellipse.
    Drawing d;
    d.port("P1", {{0, 0}, {1, 0}, {2, 0}, {2, 1}});
    d.text("P2", 8, 6).line(10, 5, 8, 6).ellipse(10, 5, 0.5, 0).line(11, 5, 10, 5).circle(11, 5);
    const Imported r = import(d.bytes());
    EXPECT_EQ(r.scheme, DxfRead::Port);
    EXPECT_EQ(r.ports, (Ports{{{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {{10, 5}, {11, 5}}}));

    // The first line ends inside a lamp circle: the lamp is at the line's end.
    EXPECT_EQ(import(Drawing().text("P1", 0, 0).line(0, 0, 3.2, 0).circle(3, 0, 0.5).bytes()).ports,
              (Ports{{{3, 0}}}));
    // One line from the label through five circles, ending in the last: one lamp, at its end.
    Drawing one;
    one.text("P1", 0, 0).line(0, 0, 5, 0);
    for (int i = 1; i <= 5; ++i)
        one.circle(i, 0);
    EXPECT_EQ(import(one.bytes()).ports, (Ports{{{5, 0}}}));
    // Two lines, the second through three circles into a fourth: the first line's end, then
    // the four centres in travel order (downward here).
    Drawing two;
    two.text("P1", 0, 10).line(0, 10, 1, 10).circle(1, 10).line(1, 10, 1, 2);
    for (int y : {3, 7, 5, 2})
        two.circle(1, y);
    two.circle(4, 4); // touched by nothing
    EXPECT_EQ(import(two.bytes()).ports, (Ports{{{1, 10}, {1, 7}, {1, 5}, {1, 3}, {1, 2}}}));
    // A line passing a lamp that a later line ends in leaves it to that line: the return line
    // from (3, 0) to (0, -1) passes within the radius of (1, -1).
    EXPECT_EQ(import(Drawing().port("P1", {{0, 0}, {3, 0}, {0, -1}, {1, -1}}).bytes()).ports,
              (Ports{{{0, 0}, {3, 0}, {0, -1}, {1, -1}}}));
    // A label without a line makes an empty port; ports keep their numbers.
    EXPECT_EQ(import(Drawing().text("P2", 0, 0).port("P1", {{5, 5}}).bytes()).ports, (Ports{{{5, 5}}, {}}));
}

TEST(DxfReadTest, RefusesDamagedDrawingsAndForeignUnits)
{
    const QByteArray good = Drawing().port("P1", {{0, 0}, {1, 0}}).bytes();
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() / 2)},
        {"no EOF", QByteArray(good).replace("0\nEOF\n", "")},
        {"a group code that is no number", QByteArray(good).replace("\n10\n", "\nten\n")},
        {"binary", QByteArray("AutoCAD Binary DXF\r\n\x1a\x00", 22)},
        {"coordinates beyond the canvas", Drawing().port("P1", {{0, 0}}).line(0, 0, 3e8, 0).bytes()},
        {"a circle beyond the canvas", Drawing().port("P1", {{0, 0}}).circle(-1e300, 0).bytes()},
    };
    for (const auto& c : cases) {
        DxfRead dxf;
        QString error;
        EXPECT_FALSE(dxf.read(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// dxflib makes room for the count an LWPOLYLINE, SPLINE or LEADER claims before any element
// comes: an entity claiming more than it holds is refused, saying what it claims, before
// dxflib sees it. Counts are read as dxflib reads them, and only where it reads them.
TEST(DxfReadTest, ACountBeyondTheElementsAnEntityHoldsIsRefused)
{
    const QByteArray port =
        "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n1\nP1\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
        "0\nCIRCLE\n10\n1\n20\n0\n40\n0.5\n";
    const QByteArray end = "0\nENDSEC\n0\nEOF\n";
    const auto drawing = [&](const QByteArray& entity) { return port + entity + end; };
    // 130 bytes claiming 100,000,000 vertices: 3.2 GB in dxflib.
    const QByteArray vertices = drawing("0\nLWPOLYLINE\n90\n100000000\n");
    ASSERT_LE(vertices.size(), 140);
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } refused[] = {
        {"vertices", vertices, "the LWPOLYLINE at line 31 claims 100000000 vertices (group 90) but holds 0"},
        {"knots", drawing("0\nSPLINE\n72\n100000000\n40\n0\n"),
         "the SPLINE at line 31 claims 100000000 knots (group 72) but holds 1"},
        {"control points", drawing("0\nSPLINE\n73\n100000000\n10\n0\n20\n0\n"),
         "the SPLINE at line 31 claims 100000000 control points (group 73) but holds 1"},
        {"fit points", drawing("0\nSPLINE\n74\n3\n11\n0\n11\n1\n"),
         "the SPLINE at line 31 claims 3 fit points (group 74) but holds 2"},
        {"a leader's vertices", drawing("0\nLEADER\n76\n100000000\n"),
         "the LEADER at line 31 claims 100000000 vertices (group 76) but holds 0"},
        {"one entity's count beside another's elements",
         drawing("0\nLWPOLYLINE\n90\n2\n10\n0\n0\nLWPOLYLINE\n90\n0\n10\n0\n10\n1\n"),
         "the LWPOLYLINE at line 31 claims 2 vertices (group 90) but holds 1"},
        {"a count beyond an int, cut to one", drawing("0\nLWPOLYLINE\n90\n4394967296\n"),
         "claims 100000000 vertices (group 90) but holds 0"},
        {"a count whose room overflows dxflib's arithmetic", drawing("0\nLWPOLYLINE\n90\n1073741825\n"),
         "claims 1073741825 vertices (group 90) but holds 0"},
        {"a count with text after it", drawing("0\nLWPOLYLINE\n90\n 100000000 vertices\r\n"),
         "claims 100000000 vertices (group 90) but holds 0"},
        {"an entity name ending in a carriage return", drawing("0\nLWPOLYLINE\r\n90\n100000000\n"),
         "the LWPOLYLINE at line 31 claims 100000000 vertices"},
        {"a header variable's code ending the entity", drawing("0\nLWPOLYLINE\n90\n1\n9\n$X\n10\n0\n"),
         "claims 1 vertices (group 90) but holds 0"},
        // Past its line buffer dxflib's stream fails without ending: it reads for ever.
        {"a line longer than dxflib reads", drawing("0\nTEXT\n1\n" + QByteArray(1024, 'a') + "\n"),
         "line 34 is longer than 1023 bytes"},
    };
    for (const auto& c : refused) {
        DxfRead dxf;
        QString error;
        EXPECT_FALSE(dxf.read(c.bytes, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(dxf.texts().empty() && dxf.lines().empty() && dxf.circles().empty()) << c.name;
    }

    const struct
    {
        const char* name;
        QByteArray bytes;
    } read[] = {
        {"counts that the entities hold", drawing("0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n1\n20\n0\n0\nSPLIN"
                                                  "E\n72\n1\n73\n1\n74\n0\n40\n0\n10\n0\n"
                                                  "0\nLEADER\n76\n1\n10\n0\n")},
        {"a count below the elements", drawing("0\nLWPOLYLINE\n90\n1\n10\n0\n10\n1\n")},
        {"no count", drawing("0\nLWPOLYLINE\n10\n0\n")},
        {"group 90 of an entity dxflib keeps no elements for", drawing("0\nVIEWPORT\n90\n32864\n")},
        {"an entity name dxflib does not know", drawing("0\nLWPOLYLINE \n90\n100000000\n")},
        {"a line of the longest length", drawing("0\nTEXT\n1\n" + QByteArray(1023, 'a') + "\n")},
        {"a long line after the EOF group", drawing("") + "999\n" + QByteArray(5000, 'a') + "\n"},
    };
    for (const auto& c : read) {
        const Imported r = import(c.bytes);
        EXPECT_EQ(r.ports, (Ports{{{1, 0}}})) << c.name;
    }
}

namespace {

// Numbers drawn from a fixed seed: the same drawings in every run.
class Dice
{
public:
    explicit Dice(unsigned seed) : m_random(seed) {}
    double real(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }
    int whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    std::mt19937 m_random;
};

// The import's tests of a circle against a segment S->E, in tenths, as its rules state them.
bool inside(double x, double y, const DxfRead::Circle& c)
{
    return (x - c.cx) * (x - c.cx) + (y - c.cy) * (y - c.cy) <= c.r * c.r;
}

// The first lamp: the square around the circle holds the segment's end.
bool squareHoldsEnd(const DxfRead::Line& s, const DxfRead::Circle& c)
{
    return s.x2 >= c.cx - c.r && s.x2 <= c.cx + c.r && s.y2 >= c.cy - c.r && s.y2 <= c.cy + c.r;
}

bool endsIn(const DxfRead::Line& s, const DxfRead::Circle& c)
{
    return !inside(s.x1, s.y1, c) && inside(s.x2, s.y2, c);
}

// The segment leaves the circle, ends in it, or passes through it (unless some segment of the
// wiring ends in it).
bool takes(const DxfRead::Line& s, const DxfRead::Circle& c, bool endedIn)
{
    const bool sIn = inside(s.x1, s.y1, c);
    const bool eIn = inside(s.x2, s.y2, c);
    const double ex = s.x2 - s.x1;
    const double ey = s.y2 - s.y1;
    const double length = std::sqrt(ex * ex + ey * ey);
    const bool passes = !sIn && !eIn && !endedIn && length > 0 &&
                        std::fabs(ex * (c.cy - s.y1) - ey * (c.cx - s.x1)) / length <= c.r &&
                        (c.cx - s.x1) * ex + (c.cy - s.y1) * ey > 0 &&
                        (c.cx - s.x2) * -ex + (c.cy - s.y2) * -ey > 0;
    return (sIn && !eIn) || (!sIn && eIn) || passes;
}

// The lamps as the import's rules place them, every segment looking at every circle: the
// drawing's reading without an index.
Ports placedLookingAtEveryCircle(const std::vector<DxfRead::Chain>& chains,
                                 const std::vector<DxfRead::Circle>& circles)
{
    const int n = static_cast<int>(circles.size());
    std::vector<bool> endedIn(circles.size());
    std::vector<bool> taken(circles.size());
    for (const DxfRead::Chain& chain : chains)
        for (const DxfRead::Line& s : chain)
            for (int i = 0; i < n; ++i)
                if (endsIn(s, circles[i]))
                    endedIn[i] = true;
    Ports ports;
    for (const DxfRead::Chain& chain : chains) {
        std::vector<QPoint> points;
        for (const DxfRead::Line& s : chain) {
            if (points.empty()) {
                for (int i = n - 1; i >= 0; --i) {
                    if (!taken[i] && squareHoldsEnd(s, circles[i])) {
                        taken[i] = true;
                        points.push_back({s.x2 / 10, s.y2 / 10});
                        break;
                    }
                }
                continue;
            }
            std::vector<int> hits; // from the last circle to the first
            for (int i = n - 1; i >= 0; --i) {
                if (!taken[i] && takes(s, circles[i], endedIn[i]))
                    hits.push_back(i);
            }
            std::stable_sort(hits.begin(), hits.end(), [&](int a, int b) {
                const DxfRead::Circle& ca = circles[a];
                const DxfRead::Circle& cb = circles[b];
                if (ca.cy != cb.cy)
                    return s.y1 > s.y2 ? ca.cy > cb.cy : ca.cy < cb.cy;
                return ca.cx != cb.cx && (s.x1 > s.x2 ? ca.cx > cb.cx : ca.cx < cb.cx);
            });
            for (int i : hits) {
                taken[i] = true;
                points.push_back(
                    {static_cast<int>(circles[i].cx / 10), static_cast<int>(circles[i].cy / 10)});
            }
        }
        ports.push_back(points);
    }
    return ports;
}

} // namespace

// Lamps are placed as if every segment looked at every circle, whatever the circles' sizes:
// lamps of the common size on and beside the wiring, circles of every size from a tenth of
// a unit to far beyond the drawing, negative and zero radii, the same drawings every run.
TEST(DxfReadTest, LampsAreThoseOfLookingAtEveryCircle)
{
    Dice dice(20240611);
    const auto uniform = [&](double low, double high) { return dice.real(low, high); };
    const auto whole = [&](int low, int high) { return dice.whole(low, high); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Drawing d;
        const int ports = whole(1, 3);
        std::vector<QPointF> ends;
        for (int p = 0; p < ports; ++p) {
            QPointF at(whole(-50, 50), whole(-50, 50));
            d.text(("P" + std::to_string(p + 1)).c_str(), at.x(), at.y());
            for (int k = whole(1, 40); k > 0; --k) {
                // Mostly steps from lamp to lamp, now and then a long run back.
                const double reach = whole(0, 9) ? 2 : 40;
                const QPointF next(at.x() + whole(-1, 1) * whole(0, 2) * reach / 2 + whole(0, 1) * 0.5,
                                   at.y() + whole(-1, 1) * whole(0, 2) * reach / 2);
                d.line(at.x(), at.y(), next.x(), next.y());
                ends.push_back(next);
                at = next;
            }
        }
        for (int k = whole(0, 120); k > 0; --k) {
            const QPointF end = ends[static_cast<std::size_t>(whole(0, static_cast<int>(ends.size()) - 1))];
            switch (whole(0, 9)) {
            case 0:
                d.circle(uniform(-60, 60), uniform(-60, 60), uniform(1, 30));
                break;
            case 1:
                d.circle(uniform(-60, 60), uniform(-60, 60), std::pow(10.0, uniform(2, 12)));
                break;
            case 2:
                d.circle(end.x() + uniform(-3, 3), end.y() + uniform(-3, 3), -uniform(0, 40));
                break;
            case 3:
                d.circle(end.x(), end.y(), whole(0, 1) ? 0 : 0.1);
                break;
            default:
                d.circle(end.x() + whole(-1, 1) * 0.5, end.y() + whole(-1, 1) * 0.5, 0.5);
                break;
            }
        }
        DxfRead dxf;
        ASSERT_TRUE(dxf.read(d.bytes()));
        int maxPort = 0;
        ASSERT_EQ(dxf.classifyLabels(maxPort), DxfRead::Port);
        ASSERT_TRUE(dxf.collectLabels(DxfRead::Port, maxPort));
        dxf.buildChains();
        EXPECT_EQ(dxf.portPoints(), placedLookingAtEveryCircle(dxf.chains(), dxf.circles()));
    }
}

// The index's look-ups against looking at every circle, also with room for as little as one
// box a circle, which keeps large circles high in the tree: a segment's look-up holds every
// untaken circle it ends in, leaves or passes through, and the square look-up finds the same
// circle as looking at every one, while circles are taken.
TEST(DxfCircleIndexTest, LooksUpWhatLookingAtEveryCircleFinds)
{
    Dice dice(7);
    const auto uniform = [&](double low, double high) { return dice.real(low, high); };
    const auto whole = [&](int low, int high) { return dice.whole(low, high); };
    for (std::size_t boxes : {1, 2, 5, 64}) {
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(testing::Message() << boxes << " boxes, round " << round);
            std::vector<DxfRead::Chain> chains(static_cast<std::size_t>(whole(1, 3)));
            std::vector<QPoint> ends;
            for (DxfRead::Chain& chain : chains) {
                QPoint at(whole(-300, 300), whole(-300, 300));
                for (int k = whole(1, 150); k > 0; --k) {
                    const int reach = whole(0, 9) ? 20 : 400;
                    const QPoint next(at.x() + whole(-reach, reach),
                                      at.y() + whole(-reach, reach) * whole(0, 1));
                    chain.push_back(DxfRead::Line{at.x(), at.y(), next.x(), next.y()});
                    ends.push_back(next);
                    at = next;
                }
            }
            std::vector<DxfRead::Circle> circles;
            for (int k = whole(0, 150); k > 0; --k) {
                const QPoint end =
                    ends[static_cast<std::size_t>(whole(0, static_cast<int>(ends.size()) - 1))];
                const double x = uniform(-700, 700);
                const double y = uniform(-700, 700);
                switch (whole(0, 7)) {
                case 0:
                    circles.push_back({x, y, 0, uniform(10, 300)});
                    break;
                case 1:
                    circles.push_back({x, y, 0, std::pow(10.0, uniform(3, 13))});
                    break;
                case 2:
                    circles.push_back(
                        {end.x() + uniform(-20, 20), end.y() + uniform(-20, 20), 0, -uniform(0, 200)});
                    break;
                case 3:
                    circles.push_back({x, y, 0,
                                       whole(0, 1) ? std::numeric_limits<double>::infinity()
                                                   : std::numeric_limits<double>::quiet_NaN()});
                    break;
                default:
                    circles.push_back(
                        {end.x() + uniform(-5, 5), end.y() + uniform(-5, 5), 0, whole(0, 3) ? 5.0 : 0.0});
                    break;
                }
            }
            DxfCircleIndex index(circles, chains, boxes);
            std::size_t id = 0;
            for (const DxfRead::Chain& chain : chains) {
                for (const DxfRead::Line& s : chain) {
                    const std::vector<int> near = index.nearRim(id);
                    int square = -1;
                    for (int i = 0; i < static_cast<int>(circles.size()); ++i) {
                        const DxfRead::Circle& c = circles[static_cast<std::size_t>(i)];
                        if (index.taken(i))
                            continue;
                        if (endsIn(s, c) || takes(s, c, false)) {
                            EXPECT_NE(std::find(near.begin(), near.end(), i), near.end()) << "circle " << i;
                        }
                        if (squareHoldsEnd(s, c))
                            square = i;
                    }
                    EXPECT_EQ(index.lastSquareHolding(id), square) << "segment " << id;
                    if (square >= 0 && whole(0, 2) == 0)
                        index.take(square);
                    for (int i : near) {
                        if (!index.taken(i) && whole(0, 3) == 0)
                            index.take(i);
                    }
                    ++id;
                }
            }
        }
    }
}

// 40,000 circles far larger than the drawing over a chain of 40,000 lines: every segment lies
// inside every circle, so only the first line's end is a lamp (its square holds it). No
// segment looks at the circles that hold it whole (looking at every circle for every segment
// took 16 s).
TEST(DxfReadTest, CirclesHoldingTheWholeChainGiveItsFirstLampOnly)
{
    constexpr int kCount = 40000;
    Drawing d;
    d.text("P1", 0, 0);
    for (int k = 0; k < kCount; ++k) {
        d.line(k % 200, k / 200, (k + 1) % 200, (k + 1) / 200);
        d.circle(k % 200, k / 200 + 0.5, 1e12);
    }
    EXPECT_EQ(import(d.bytes()).ports, (Ports{{{1, 0}}}));
}

// A drawing is read only from a regular file within the bound, at once, and said by name.
TEST(DxfReadTest, AFifoAnOversizedOrAMissingDrawingIsRefusedAtOnceByName)
{
    using namespace std::chrono_literals;
    for (const RefusedStandIn& c : refusedOrMissingStandIns(DxfRead::kMaxFileBytes)) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.dxf"));
        ASSERT_TRUE(c.make(path));
        DxfRead dxf;
        QString error;
        bool read = true;
        ASSERT_TRUE(returnsWithin(10s, [&] { read = dxf.readFile(path, &error); })) << "blocked";
        EXPECT_FALSE(read);
        EXPECT_TRUE(error.contains(path) && error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(dxf.lines().empty() && dxf.circles().empty());
    }
}

// The export writes nothing the import would refuse.
TEST(DxfExportTest, ADrawingBeyondTheBoundIsNotWritten)
{
    const LayoutPorts layout = {{{30, 20, 0}, {40, 20, 0}, {40, 40, 0}}};
    QString error;
    const QByteArray whole = DxfExport::write(layout, &error);
    ASSERT_FALSE(whole.isEmpty()) << error.toStdString();
    // Two exports of one layout may differ in length by a few bytes: the bounds stay well
    // clear of it.
    EXPECT_FALSE(DxfExport::write(layout, &error, whole.size() + 64).isEmpty()) << error.toStdString();
    const qint64 bound = whole.size() / 2;
    EXPECT_TRUE(DxfExport::write(layout, &error, bound).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("more than the %1").arg(bound))) << error.toStdString();
}

// What the export writes, the import reads back: "P" labels on each non-empty port, lamps in
// wiring order, the drawing's rows flipped so that lamps lower on the screen lie lower.
TEST(DxfExportTest, TheImportReadsTheExportBack)
{
    // Scene positions: cells (3,2) (4,2) (4,4) on port 1, none on port 2, (-1,6) on port 3.
    const LayoutPorts layout = {{{30, 20, 0}, {40, 20, 0}, {40, 40, 0}}, {}, {{-10, 60, 0}}};
    QString error;
    const QByteArray drawing = DxfExport::write(layout, &error);
    ASSERT_FALSE(drawing.isEmpty()) << error.toStdString();
    EXPECT_TRUE(drawing.contains("AC1015"));
    EXPECT_TRUE(drawing.contains("\nmainlayer\n"));
    EXPECT_EQ(drawing.count("\nTEXT\n"), 2);
    EXPECT_EQ(drawing.count("\nCIRCLE\n"), 4);
    EXPECT_EQ(drawing.count("\nLINE\n"), 2 + 2);

    const Imported r = import(drawing);
    EXPECT_EQ(r.scheme, DxfRead::Port);
    // x = column - (-1); y = 6 - row.
    EXPECT_EQ(r.ports, (Ports{{{4, 4}, {5, 4}, {5, 2}}, {}, {{0, 0}}}));
}

// Lamps in neighbouring cells touch in the drawing (radius 0.5, one unit apart), so the
// export's lines pass within a lamp's radius of lamps that other lines end at: a long return
// line across a row, a lead-in whose label stands on another port's lamp. The import reads
// the program's own drawing back as it was all the same: the same lamps in the same order on
// the same ports.
TEST(DxfExportTest, TouchingLampsComeBackInTheirOrderAndPorts)
{
    std::vector<std::vector<QPoint>> cells(5); // by port, in wiring order
    for (int row = 0; row < 4; ++row)          // port 1: four rows, each wired left to right
        for (int col = 0; col < 8; ++col)
            cells[0].push_back({col, row});
    for (int col = 7; col >= 0; --col) // port 2: from the right, then back; its label stands
        cells[1].push_back({col, 4});  // on port 1's lamp (5, 3)
    for (int col = 0; col < 8; ++col)
        cells[1].push_back({col, 5});
    // Port 3 stays empty; port 4 runs down beside port 1's row ends, port 5 zigzags beside it.
    for (int row = 0; row < 6; ++row)
        cells[3].push_back({8, row});
    for (int row = 0; row < 6; ++row)
        cells[4].push_back({9 + row % 2, row});

    LayoutPorts layout(cells.size());
    int maxRow = 0;
    for (std::size_t p = 0; p < cells.size(); ++p) {
        for (const QPoint& c : cells[p]) {
            layout[p].push_back(LayoutDot{10.0 * c.x(), 10.0 * c.y(), 0});
            maxRow = std::max(maxRow, c.y());
        }
    }
    QString error;
    const Imported r = import(DxfExport::write(layout, &error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(r.scheme, DxfRead::Port);
    // Drawing units: x = column (the smallest is 0), y = largest row - row.
    Ports expected(cells.size());
    for (std::size_t p = 0; p < cells.size(); ++p)
        for (const QPoint& c : cells[p])
            expected[p].push_back({c.x(), maxRow - c.y()});
    ASSERT_EQ(r.ports.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p)
        EXPECT_EQ(r.ports[p], expected[p]) << "port " << p + 1;
}
