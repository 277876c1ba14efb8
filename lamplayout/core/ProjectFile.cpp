#include "ProjectFile.h"

#include "CanvasResize.h"
#include "ProjectJsonReader.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ProjectFile {

namespace {

// The lamp radius this program writes; a file's "lampRad" scales its positions to it.
constexpr int kLampRad = 5;
// Beyond this a scene coordinate means nothing on any canvas and would overflow the integers
// the canvas is kept in.
constexpr double kMaxSceneCoordinate = 1.0e9;

// The text is built here rather than by JsonCpp's styled writer, whose layout (arrays on a
// line of their own, a blank after the colon) is not the file's; the document has one fixed
// shape, and JsonCpp reads it back.
class Emitter
{
public:
    explicit Emitter(QByteArray& out) : m_out(out) {}

    void open(const char* key, char bracket)
    {
        indentKey(key);
        m_out.append(bracket);
        m_out.append('\n');
        ++m_level;
        m_first = true;
    }
    void close(char bracket)
    {
        if (!m_first) // an empty array closes on the line after its opening
            m_out.append('\n');
        --m_level;
        indent();
        m_out.append(bracket);
        m_first = false;
    }
    void integer(const char* key, long long value)
    {
        indentKey(key);
        m_out.append(QByteArray::number(value));
    }
    void number(const char* key, double value)
    {
        indentKey(key);
        if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
            m_out.append(QByteArray::number(static_cast<long long>(value)));
        else if (std::isfinite(value))
            m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
        else
            m_out.append('0'); // JSON has no infinity; positions never are one
    }
    void text(const char* key, const char* value)
    {
        indentKey(key);
        m_out.append('"').append(value).append('"');
    }

private:
    void indent()
    {
        for (int i = 0; i < m_level; ++i)
            m_out.append("    ", 4);
    }
    void indentKey(const char* key)
    {
        if (m_level > 0) {
            if (!m_first)
                m_out.append(",\n", 2);
            indent();
        }
        m_first = false;
        if (key)
            m_out.append('"').append(key).append("\": ", 3);
    }

    QByteArray& m_out;
    int m_level = 0;
    bool m_first = true;
};

bool fits(double coordinate)
{
    return std::isfinite(coordinate) && std::fabs(coordinate) <= kMaxSceneCoordinate;
}

// The offset of the first byte that is not part of well-formed UTF-8 (no overlong forms,
// no surrogates, nothing beyond U+10FFFF), or -1 when there is none.
qint64 firstInvalidUtf8(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        int continuation = 0;
        unsigned char low = 0x80; // the range the first continuation byte must lie in
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        for (int k = 1; k <= continuation; ++k) {
            if (i + k >= size)
                return i;
            const unsigned char byte = data[i + k];
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                return i;
        }
        i += 1 + continuation;
    }
    return -1;
}

ReadResult failure(const QString& why)
{
    ReadResult r;
    r.error = why;
    return r;
}

} // namespace

QByteArray write(const Project& project)
{
    QByteArray out;
    std::size_t lamps = 0;
    for (const std::vector<LayoutDot>& port : project.ports)
        lamps += port.size();
    out.reserve(static_cast<int>(std::min<std::size_t>(400 + project.ports.size() * 120 + lamps * 100,
                                                       std::numeric_limits<int>::max() / 2)));
    Emitter e(out);
    e.open(nullptr, '{');
    e.integer("canvasHDots", project.canvasHDots);
    e.integer("canvasStartX", project.canvasStartX);
    e.integer("canvasStartY", project.canvasStartY);
    e.integer("canvasVDots", project.canvasVDots);
    e.integer("controlType", project.portsPerControl);
    e.integer("lampRad", kLampRad);
    e.integer("portCount", static_cast<long long>(project.ports.size()));
    e.open("ports", '[');
    for (std::size_t p = 0; p < project.ports.size(); ++p) {
        const std::vector<LayoutDot>& dots = project.ports[p];
        e.open(nullptr, '{');
        e.integer("dotCount", static_cast<long long>(dots.size()));
        e.open("dots", '[');
        for (const LayoutDot& dot : dots) {
            e.open(nullptr, '{');
            e.integer("status", dot.status);
            e.number("x", dot.x);
            e.number("y", dot.y);
            e.close('}');
        }
        e.close(']');
        e.integer("portNum", static_cast<long long>(p));
        e.close('}');
    }
    e.close(']');
    e.text("version", "2.30");
    e.close('}');
    out.append('\n');
    return out;
}

ReadResult read(const QByteArray& bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return failure(QStringLiteral("the file is larger than any project (%1 bytes, at most %2)")
                           .arg(bytes.size())
                           .arg(kMaxFileBytes));
    // A project file is JSON and nothing else: no comments, no trailing commas, nothing after
    // the object, UTF-8 only. It is read without a tree of the whole document, which would take
    // tens of times the file.
    if (const qint64 at = firstInvalidUtf8(bytes); at >= 0)
        return failure(
            QStringLiteral("the file is not JSON: the byte at offset %1 is not UTF-8 text").arg(at));
    ProjectJsonReader::Document document;
    QString error;
    if (!ProjectJsonReader::read(bytes, kMaxPorts, kMaxLamps, document, error))
        return failure(error);

    Loaded loaded;
    Project& project = loaded.project;
    const float versionNumber =
        document.versionIsText ? QString::fromStdString(document.version).toFloat() : 0.0f;
    project.canvasHDots = document.canvasHDots;
    project.canvasVDots = document.canvasVDots;
    project.portsPerControl = document.controlType;
    const int portCount = document.portCount;

    if (portCount < 1)
        return failure(QStringLiteral("the file holds no port (\"portCount\" is %1)").arg(portCount));
    if (project.portsPerControl < 1 || project.portsPerControl > kMaxPorts)
        return failure(QStringLiteral("\"controlType\" (ports per controller) is %1, not 1 to %2")
                           .arg(project.portsPerControl)
                           .arg(kMaxPorts));
    const long long controls =
        (static_cast<long long>(portCount) + project.portsPerControl - 1) / project.portsPerControl;
    if (controls * project.portsPerControl > kMaxPorts)
        return failure(QStringLiteral("%1 ports of %2 per controller are more than %3")
                           .arg(portCount)
                           .arg(project.portsPerControl)
                           .arg(kMaxPorts));
    for (int cells : {project.canvasHDots, project.canvasVDots}) {
        if (cells < 0 || cells > CanvasResize::kMaxCells)
            return failure(QStringLiteral("the canvas size %1 x %2 cells is beyond 0 to %3")
                               .arg(project.canvasHDots)
                               .arg(project.canvasVDots)
                               .arg(CanvasResize::kMaxCells));
    }

    // A file drawn with another lamp radius is scaled to this program's; 0 stands for 10.
    const int lampRad = document.lampRad;
    const float scale = 5.0f / static_cast<float>(lampRad == 0 ? 10 : lampRad);
    const float scaledX = static_cast<float>(document.canvasStartX) * scale;
    const float scaledY = static_cast<float>(document.canvasStartY) * scale;
    if (!fits(scaledX) || !fits(scaledY))
        return failure(QStringLiteral("the canvas start lies outside any canvas"));
    project.canvasStartX = static_cast<int>(scaledX);
    project.canvasStartY = static_cast<int>(scaledY);
    loaded.sceneX = 2.0 * static_cast<double>(scaledX);
    loaded.sceneY = 2.0 * static_cast<double>(scaledY);
    loaded.sceneWidth = 40.0 * project.canvasHDots * static_cast<double>(scale);
    loaded.sceneHeight = 40.0 * project.canvasVDots * static_cast<double>(scale);
    loaded.statusKept = static_cast<double>(versionNumber) > 2.1;

    // Ports the file does not hold are empty; a port's lamps are the first "dotCount" of its
    // "dots". A count beyond them would make lamps the file does not have, all at (0, 0) and as
    // many as it says (a small file could ask for millions), so such a file is refused.
    std::vector<ProjectJsonReader::Port>& ports = document.ports;
    ports.resize(std::min(ports.size(), static_cast<std::size_t>(portCount)));
    long long lamps = 0;
    long long held = 0;
    int firstShort = -1;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const long long claimed = std::max(ports[i].dotCount, 0);
        const long long has = static_cast<long long>(ports[i].dots.size());
        lamps += claimed;
        held += std::min(claimed, has);
        if (claimed > has && firstShort < 0)
            firstShort = static_cast<int>(i);
    }
    if (firstShort >= 0) {
        const ProjectJsonReader::Port& port = ports[static_cast<std::size_t>(firstShort)];
        return failure(QStringLiteral("the file claims %1 lamps (\"dotCount\") but holds %2 of them: port %3 "
                                      "claims %4 and holds %5")
                           .arg(lamps)
                           .arg(held)
                           .arg(firstShort + 1)
                           .arg(port.dotCount)
                           .arg(port.dots.size()));
    }
    if (lamps > kMaxLamps)
        return failure(QStringLiteral("the file claims more than %1 lamps").arg(kMaxLamps));

    project.ports.resize(static_cast<std::size_t>(portCount));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const int n = ports[i].dotCount;
        if (n <= 0)
            continue;
        std::vector<ProjectJsonReader::Dot>& dots = ports[i].dots;
        std::vector<LayoutDot>& out = project.ports[i];
        out.reserve(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            const ProjectJsonReader::Dot& dot = dots[static_cast<std::size_t>(j)];
            const float x = static_cast<float>(dot.x) * scale;
            const float y = static_cast<float>(dot.y) * scale;
            if (!fits(x) || !fits(y))
                return failure(
                    QStringLiteral("lamp %1 of port %2 lies outside any canvas").arg(j + 1).arg(i + 1));
            out.push_back(LayoutDot{x, y, dot.status});
        }
        // What the file held for this port is not needed any more.
        std::vector<ProjectJsonReader::Dot>().swap(dots);
    }
    ReadResult r;
    r.ok = true;
    r.loaded = std::move(loaded);
    return r;
}

} // namespace ProjectFile
