#include "DxfRead.h"

#include "DxfCircleIndex.h"
#include "RegularFile.h"

#include <dxflib/dl_codes.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
#include <limits>
#include <streambuf>
#include <unordered_map>

namespace {

// What placeholders of missing ports stand on: no line ends there.
constexpr int kPlaceholderPos = -10000;

unsigned long long key(int x, int y)
{
    return (static_cast<unsigned long long>(static_cast<unsigned int>(x)) << 32) |
           static_cast<unsigned int>(y);
}

// A label's number: a decimal number in 1..65535, else 0.
long long labelNumber(const QString& text)
{
    bool ok = false;
    const long long n = text.toLongLong(&ok, 10);
    return ok && n >= 1 && n <= 65535 ? n : 0;
}

struct ParsedLabel
{
    DxfRead::Scheme scheme = DxfRead::NoScheme;
    long long control = 0;
    long long port = 0; // 0 when the number is not valid
};

// What a text would be as a label: its scheme by its first character, and its numbers.
ParsedLabel parseLabel(const QString& text)
{
    ParsedLabel l;
    if (text.size() < 2)
        return l;
    const QChar first = text.at(0);
    if (first == QLatin1Char('#')) {
        l.scheme = DxfRead::Number;
        l.port = labelNumber(text.mid(1));
    } else if (first == QLatin1Char('P') || first == QLatin1Char('p')) {
        l.scheme = DxfRead::Port;
        l.port = labelNumber(text.mid(1));
    } else if (first == QLatin1Char('C') || first == QLatin1Char('c')) {
        const int p = text.indexOf(QLatin1Char('P'), 1, Qt::CaseInsensitive);
        if (p > 0) {
            l.control = labelNumber(text.mid(1, p - 1));
            l.port = labelNumber(text.mid(p + 1));
            l.scheme = DxfRead::ControlPort;
            if (l.control == 0)
                l.port = 0;
        }
    }
    return l;
}

// The longest line dxflib reads: a longer one leaves its stream failed but not at its end,
// and its reading loop goes round for ever.
constexpr long long kMaxLineBytes = DL_DXF_MAXLINE - 1;

// Counts that dxflib makes room for as soon as it reads them, before any of the elements
// they count: each entity may claim no more than it holds.
struct CountedElements
{
    const char* entity;
    int countCode;
    int elementCode;
    const char* elements;
};
constexpr CountedElements kCountedElements[] = {
    {"LWPOLYLINE", 90, 10, "vertices"}, {"SPLINE", 72, 40, "knots"},    {"SPLINE", 73, 10, "control points"},
    {"SPLINE", 74, 11, "fit points"},   {"LEADER", 76, 10, "vertices"},
};
constexpr std::size_t kCountedKinds = sizeof kCountedElements / sizeof kCountedElements[0];

// A value line as dxflib takes it: up to its first NUL byte.
QByteArray dxflibText(const char* from, const char* to)
{
    const void* nul = std::memchr(from, '\0', static_cast<std::size_t>(to - from));
    return QByteArray(from, static_cast<int>((nul ? static_cast<const char*>(nul) : to) - from));
}

// What one entity claims and holds of the counted elements. Its name is compared as dxflib
// compares it: exactly, but for a line end's carriage return; its counts are read as dxflib
// reads them (strtol, then cut to an int).
class EntityCounts
{
public:
    void start(const char* from, const char* to, long long line)
    {
        QByteArray name = dxflibText(from, to);
        while (name.endsWith('\r'))
            name.chop(1);
        m_line = line;
        for (std::size_t k = 0; k < kCountedKinds; ++k) {
            m_counts[k] = Count();
            m_counts[k].counted = name == kCountedElements[k].entity;
        }
    }
    void group(int code, const char* from, const char* to)
    {
        for (std::size_t k = 0; k < kCountedKinds; ++k) {
            Count& c = m_counts[k];
            if (!c.counted)
                continue;
            if (code == kCountedElements[k].elementCode)
                ++c.held;
            if (code == kCountedElements[k].countCode)
                c.claimed = std::max(c.claimed, static_cast<long long>(static_cast<int>(std::strtol(
                                                    dxflibText(from, to).constData(), nullptr, 10))));
        }
    }
    // False, and why in `error`, when the entity claims more of an element than it holds.
    bool check(QString* error) const
    {
        for (std::size_t k = 0; k < kCountedKinds; ++k) {
            const Count& c = m_counts[k];
            if (c.counted && c.claimed > c.held) {
                if (error)
                    *error = QStringLiteral("the %1 at line %2 claims %3 %4 (group %5) but holds %6")
                                 .arg(QLatin1String(kCountedElements[k].entity))
                                 .arg(m_line)
                                 .arg(c.claimed)
                                 .arg(QLatin1String(kCountedElements[k].elements))
                                 .arg(kCountedElements[k].countCode)
                                 .arg(c.held);
                return false;
            }
        }
        return true;
    }

private:
    struct Count
    {
        bool counted = false;
        long long claimed = 0;
        long long held = 0;
    };
    Count m_counts[kCountedKinds];
    long long m_line = 0;
};

// The part of a text DXF file that dxflib is handed: group code and value lines in pairs up
// to the EOF group, every code a number, every line within dxflib's line buffer, and no
// entity claiming more elements than it holds. dxflib reads on past damage, and past the EOF
// group; this tells damage apart first. The length of that part, through the EOF group, or
// -1 and why in `error`.
qsizetype drawingText(const QByteArray& bytes, QString* error)
{
    const char* const begin = bytes.constData();
    const char* p = begin;
    const char* const end = p + bytes.size();
    long long lineNo = 0;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    // The next line, whole in [from, to) and without white space around it in [a, b).
    const auto nextLine = [&](const char*& from, const char*& to, const char*& a, const char*& b) {
        if (p >= end)
            return false;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        from = p;
        to = nl ? nl : end;
        p = nl ? nl + 1 : end;
        ++lineNo;
        a = from;
        b = to;
        while (a < b && std::isspace(static_cast<unsigned char>(*a)))
            ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(b[-1])))
            --b;
        return true;
    };
    const auto tooLong = [&](const char* from, const char* to) { return to - from > kMaxLineBytes; };
    EntityCounts entity;
    const char *from = nullptr, *to = nullptr, *a = nullptr, *b = nullptr;
    while (nextLine(from, to, a, b)) {
        if (tooLong(from, to))
            return fail(QStringLiteral("line %1 is longer than %2 bytes").arg(lineNo).arg(kMaxLineBytes));
        bool ok = false;
        const int code = QByteArray::fromRawData(a, static_cast<int>(b - a)).toInt(&ok);
        if (!ok || code < 0 || code > 1071)
            return fail(QStringLiteral("line %1 is not a group code").arg(lineNo));
        const long long codeLine = lineNo;
        const char *vFrom = nullptr, *vTo = nullptr, *v = nullptr, *w = nullptr;
        if (!nextLine(vFrom, vTo, v, w))
            return fail(QStringLiteral("the file ends inside a group"));
        if (tooLong(vFrom, vTo))
            return fail(QStringLiteral("line %1 is longer than %2 bytes").arg(lineNo).arg(kMaxLineBytes));
        // Code 9 (a header variable) ends an entity in dxflib as code 0 does.
        if (code == 0 || code == 9) {
            if (!entity.check(error))
                return -1;
            if (code == 0 && w - v == 3 && std::memcmp(v, "EOF", 3) == 0)
                return p - begin;
            entity.start(vFrom, vTo, codeLine);
        } else {
            entity.group(code, vFrom, vTo);
        }
    }
    return fail(QStringLiteral("the file ends before its EOF group (cut short?)"));
}

// A drawing's text as a stream, read where it lies.
class TextBuffer : public std::streambuf
{
public:
    TextBuffer(const char* text, qsizetype length)
    {
        char* const first = const_cast<char*>(text); // only read
        setg(first, first, first + length);
    }
};

// Whether the point (tenths) lies inside or on the circle.
bool inside(double px, double py, const DxfRead::Circle& c)
{
    const double dx = px - c.cx;
    const double dy = py - c.cy;
    return dx * dx + dy * dy <= c.r * c.r;
}

// Whether the segment S->E ends in circle c: it comes from outside.
bool segmentEndsIn(const DxfRead::Line& s, const DxfRead::Circle& c)
{
    return !inside(s.x1, s.y1, c) && inside(s.x2, s.y2, c);
}

// Whether the segment S->E meets circle c as the chains take lamps: it leaves the circle, or
// ends in it, or passes through it between its ends. A circle that some segment of the
// wiring ends in (`endedIn`) is that segment's lamp and is not taken by one passing it: where
// lamps touch, a line passes within the radius of lamps that lines of their own lead to.
bool segmentTakes(const DxfRead::Line& s, const DxfRead::Circle& c, bool endedIn)
{
    const bool sIn = inside(s.x1, s.y1, c);
    const bool eIn = inside(s.x2, s.y2, c);
    if (sIn)
        return !eIn;
    if (eIn)
        return true;
    if (endedIn)
        return false;
    const double ex = s.x2 - s.x1;
    const double ey = s.y2 - s.y1;
    const double length = std::sqrt(ex * ex + ey * ey);
    if (length == 0)
        return false;
    const double distance = std::fabs(ex * (c.cy - s.y1) - ey * (c.cx - s.x1)) / length;
    const double fromS = (c.cx - s.x1) * ex + (c.cy - s.y1) * ey;
    const double fromE = (c.cx - s.x2) * -ex + (c.cy - s.y2) * -ey;
    return distance <= c.r && fromS > 0 && fromE > 0;
}

// The lines still unused, found by their end points.
class LineIndex
{
public:
    explicit LineIndex(const std::vector<DxfRead::Line>& lines) : m_used(lines.size())
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const DxfRead::Line& l = lines[i];
            m_at[key(l.x1, l.y1)].ids.push_back(static_cast<int>(i));
            if (l.x2 != l.x1 || l.y2 != l.y1)
                m_at[key(l.x2, l.y2)].ids.push_back(static_cast<int>(i));
        }
    }
    void use(int i) { m_used[static_cast<std::size_t>(i)] = true; }
    // The unused line of the lowest (first) or highest (last) number with an end at (x, y);
    // -1 when there is none.
    int first(int x, int y) { return find(x, y, false); }
    int last(int x, int y) { return find(x, y, true); }

private:
    struct Ends
    {
        std::vector<int> ids; // ascending
        std::size_t front = 0;
    };
    int find(int x, int y, bool fromLast)
    {
        const auto it = m_at.find(key(x, y));
        if (it == m_at.end())
            return -1;
        Ends& e = it->second;
        while (e.front < e.ids.size() && m_used[static_cast<std::size_t>(e.ids[e.front])])
            ++e.front;
        while (e.ids.size() > e.front && m_used[static_cast<std::size_t>(e.ids.back())])
            e.ids.pop_back();
        if (e.front >= e.ids.size())
            return -1;
        return fromLast ? e.ids.back() : e.ids[e.front];
    }

    std::vector<bool> m_used;
    std::unordered_map<unsigned long long, Ends> m_at;
};

DxfRead::Line oriented(const DxfRead::Line& l, int fromX, int fromY)
{
    if (l.x1 == fromX && l.y1 == fromY)
        return l;
    return DxfRead::Line{l.x2, l.y2, l.x1, l.y1};
}

} // namespace

int DxfRead::tenths(double v)
{
    const double t = v * 10.0;
    if (!std::isfinite(t) || std::fabs(t) >= 2.0e9) {
        m_outOfRange = true;
        return 0;
    }
    return static_cast<int>(t);
}

bool DxfRead::read(const QByteArray& bytes, QString* error)
{
    const qsizetype length = drawingText(bytes, error);
    if (length < 0)
        return false;
    TextBuffer text(bytes.constData(), length);
    std::istream stream(&text);
    DL_Dxf dxf;
    try {
        dxf.in(stream, this);
    } catch (const std::exception& e) {
        if (error)
            *error =
                QStringLiteral("the drawing could not be read: %1").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (m_outOfRange) {
        if (error)
            *error =
                QStringLiteral("coordinates lie beyond %1 drawing units (drawn in other units?)").arg(2.0e8);
        return false;
    }
    return true;
}

bool DxfRead::readFile(const QString& path, QString* error)
{
    // Only a regular file is opened, without blocking: a FIFO in a drawing's place is refused.
    const RegularFile::Result file = RegularFile::read(path, kMaxFileBytes);
    if (!file.ok()) {
        if (error)
            *error = file.error;
        return false;
    }
    return read(file.bytes, error);
}

void DxfRead::addLine(const DL_LineData& d)
{
    m_lines.push_back(Line{tenths(d.x1), tenths(d.y1), tenths(d.x2), tenths(d.y2)});
}

void DxfRead::addCircle(const DL_CircleData& d)
{
    tenths(d.cx);
    tenths(d.cy);
    m_circles.push_back(Circle{d.cx * 10.0, d.cy * 10.0, d.cz * 10.0, d.radius * 10.0});
}

void DxfRead::addEllipse(const DL_EllipseData& d)
{
    tenths(d.cx);
    tenths(d.cy);
    m_circles.push_back(Circle{d.cx * 10.0, d.cy * 10.0, d.cz * 10.0, std::max(d.mx, d.my) * 10.0});
}

void DxfRead::addText(const DL_TextData& d)
{
    m_texts.push_back(Text{QString::fromStdString(d.text), tenths(d.ipx), tenths(d.ipy), 0});
}

DxfRead::Scheme DxfRead::classifyLabels(int& maxPort) const
{
    Scheme result = NoScheme;
    maxPort = 0;
    for (const Text& t : m_texts) {
        const ParsedLabel l = parseLabel(t.text);
        switch (l.scheme) {
        case Number:
            if (result == ControlPort || result == Port)
                return Mixed;
            if (l.port)
                result = Number;
            break;
        case Port:
            if (result == ControlPort || result == Number)
                return Mixed;
            if (l.port)
                result = Port;
            break;
        case ControlPort:
            if (!l.port)
                break;
            if (result == Port || result == Number)
                return Mixed;
            maxPort = std::max(maxPort, static_cast<int>(l.port));
            result = ControlPort;
            break;
        default:
            break;
        }
    }
    return result;
}

bool DxfRead::collectLabels(Scheme scheme, int maxPort)
{
    m_labels.clear();
    std::vector<Text> kept;
    for (const Text& t : m_texts) {
        const ParsedLabel l = parseLabel(t.text);
        if (l.scheme != scheme || !l.port)
            continue;
        Text label = t;
        label.index =
            scheme == ControlPort ? l.port + static_cast<long long>(maxPort) * (l.control - 1) : l.port;
        if (label.index > kMaxPorts)
            return false;
        kept.push_back(label);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Text& a, const Text& b) { return a.index < b.index; });
    long long k = 1;
    for (const Text& label : kept) {
        while (k < label.index) {
            m_labels.push_back(Text{QString(), kPlaceholderPos, kPlaceholderPos, k});
            ++k;
        }
        m_labels.push_back(label);
        ++k;
    }
    return true;
}

void DxfRead::buildChains(const std::function<void(int)>& progress)
{
    m_chains.clear();
    if (m_labels.empty())
        return;
    LineIndex index(m_lines);
    int nonEmpty = 0;
    for (const Text& label : m_labels) {
        Chain chain;
        const bool placeholder =
            label.text.isEmpty() && label.x == kPlaceholderPos && label.y == kPlaceholderPos;
        int at = placeholder ? -1 : index.first(label.x, label.y);
        int x = label.x;
        int y = label.y;
        while (at >= 0) {
            index.use(at);
            chain.push_back(oriented(m_lines[static_cast<std::size_t>(at)], x, y));
            x = chain.back().x2;
            y = chain.back().y2;
            at = index.last(x, y);
        }
        if (!chain.empty()) {
            ++nonEmpty;
            if (progress)
                progress(static_cast<int>(static_cast<double>(nonEmpty) / m_labels.size() * 30 + 20));
        }
        m_chains.push_back(std::move(chain));
    }
    placeLamps();
}

void DxfRead::placeLamps()
{
    m_portPoints.clear();
    DxfCircleIndex index(m_circles, m_chains);
    std::vector<bool> endedIn(m_circles.size());
    std::size_t segment = 0;
    for (const Chain& chain : m_chains) {
        for (const Line& s : chain) {
            for (int i : index.nearRim(segment++)) {
                if (segmentEndsIn(s, m_circles[static_cast<std::size_t>(i)]))
                    endedIn[static_cast<std::size_t>(i)] = true;
            }
        }
    }
    segment = 0;
    for (const Chain& chain : m_chains) {
        std::vector<QPoint> points;
        bool firstPending = true;
        for (const Line& s : chain) {
            const std::size_t id = segment++;
            if (firstPending) {
                const int found = index.lastSquareHolding(id);
                if (found >= 0) {
                    index.take(found);
                    points.push_back(QPoint(s.x2 / 10, s.y2 / 10));
                    firstPending = false;
                }
                continue;
            }
            std::vector<int> taken;
            for (int i : index.nearRim(id)) {
                if (segmentTakes(s, m_circles[static_cast<std::size_t>(i)],
                                 endedIn[static_cast<std::size_t>(i)]))
                    taken.push_back(i);
            }
            const bool yDown = s.y1 > s.y2;
            const bool xDown = s.x1 > s.x2;
            std::sort(taken.begin(), taken.end(), [&](int a, int b) {
                const Circle& ca = m_circles[static_cast<std::size_t>(a)];
                const Circle& cb = m_circles[static_cast<std::size_t>(b)];
                if (ca.cy != cb.cy)
                    return yDown ? ca.cy > cb.cy : ca.cy < cb.cy;
                if (ca.cx != cb.cx)
                    return xDown ? ca.cx > cb.cx : ca.cx < cb.cx;
                return a > b;
            });
            for (int i : taken) {
                index.take(i);
                const Circle& c = m_circles[static_cast<std::size_t>(i)];
                points.push_back(QPoint(static_cast<int>(c.cx / 10), static_cast<int>(c.cy / 10)));
            }
        }
        m_portPoints.push_back(std::move(points));
    }
}

namespace {

template <typename Pick> int extreme(const std::vector<std::vector<QPoint>>& ports, int start, Pick pick)
{
    int v = start;
    for (const std::vector<QPoint>& port : ports)
        for (const QPoint& p : port)
            v = pick(v, p);
    return v;
}

} // namespace

int DxfRead::minX() const
{
    return extreme(m_portPoints, std::numeric_limits<int>::max(),
                   [](int v, const QPoint& p) { return std::min(v, p.x()); });
}

int DxfRead::maxX() const
{
    return extreme(m_portPoints, std::numeric_limits<int>::min(),
                   [](int v, const QPoint& p) { return std::max(v, p.x()); });
}

int DxfRead::minY() const
{
    return extreme(m_portPoints, std::numeric_limits<int>::max(),
                   [](int v, const QPoint& p) { return std::min(v, p.y()); });
}

int DxfRead::maxY() const
{
    return extreme(m_portPoints, std::numeric_limits<int>::min(),
                   [](int v, const QPoint& p) { return std::max(v, p.y()); });
}
