#include "ProjectFile.h"

#include "CanvasResize.h"

#include <QLocale>

#include <json/json.h>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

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

// A member read as the file's integers are read: 0 unless it is a whole number in range.
int wholeIntOf(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return 0;
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    return v && v->isInt() ? v->asInt() : 0;
}

const Json::Value& memberOf(const Json::Value& object, const char* key)
{
    static const Json::Value null;
    if (!object.isObject())
        return null;
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    return v ? *v : null;
}

const Json::Value& elementOf(const Json::Value& array, int index)
{
    static const Json::Value null;
    if (!array.isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= array.size())
        return null;
    return array[static_cast<Json::ArrayIndex>(index)];
}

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

// The offset of the first '/' outside a string (JSON has none, so it opens a comment), or -1.
// JsonCpp's strict mode still lets a comment follow a value.
qint64 firstSlashOutsideStrings(const QByteArray& bytes)
{
    bool inString = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '/') {
            return i;
        }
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
        return failure(QStringLiteral("the file is larger than any project (%1 bytes)").arg(bytes.size()));
    // A project file is JSON and nothing else: no comments, no trailing commas, nothing
    // after the object, UTF-8 only. A leading byte-order mark is taken, and of two equal
    // keys the last one counts.
    if (const qint64 at = firstInvalidUtf8(bytes); at >= 0)
        return failure(
            QStringLiteral("the file is not JSON: the byte at offset %1 is not UTF-8 text").arg(at));
    if (const qint64 at = firstSlashOutsideStrings(bytes); at >= 0)
        return failure(QStringLiteral("the file is not JSON: a comment at offset %1").arg(at));
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["allowComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["failIfExtra"] = true;
    builder["collectComments"] = false;
    builder["rejectDupKeys"] = false;
    builder["skipBom"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors);
    } catch (const std::exception& e) {
        // JsonCpp throws where its nesting limit is passed.
        errors = e.what();
    }
    if (!parsed)
        return failure(
            QStringLiteral("the file is not JSON: %1").arg(QString::fromStdString(errors).trimmed()));
    if (!root.isObject())
        return failure(QStringLiteral("the file holds no project (its JSON is not an object)"));

    Loaded loaded;
    Project& project = loaded.project;
    const Json::Value& version = memberOf(root, "version");
    const float versionNumber =
        version.isString() ? QString::fromStdString(version.asString()).toFloat() : 0.0f;
    const int startX = wholeIntOf(root, "canvasStartX");
    const int startY = wholeIntOf(root, "canvasStartY");
    project.canvasHDots = wholeIntOf(root, "canvasHDots");
    project.canvasVDots = wholeIntOf(root, "canvasVDots");
    project.portsPerControl = wholeIntOf(root, "controlType");
    const int lampRad = wholeIntOf(root, "lampRad");
    const int portCount = wholeIntOf(root, "portCount");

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
    const float scale = 5.0f / static_cast<float>(lampRad == 0 ? 10 : lampRad);
    const float scaledX = static_cast<float>(startX) * scale;
    const float scaledY = static_cast<float>(startY) * scale;
    if (!fits(scaledX) || !fits(scaledY))
        return failure(QStringLiteral("the canvas start lies outside any canvas"));
    project.canvasStartX = static_cast<int>(scaledX);
    project.canvasStartY = static_cast<int>(scaledY);
    loaded.sceneX = 2.0 * static_cast<double>(scaledX);
    loaded.sceneY = 2.0 * static_cast<double>(scaledY);
    loaded.sceneWidth = 40.0 * project.canvasHDots * static_cast<double>(scale);
    loaded.sceneHeight = 40.0 * project.canvasVDots * static_cast<double>(scale);
    loaded.statusKept = static_cast<double>(versionNumber) > 2.1;

    // Every count is checked before anything is allocated for it.
    const Json::Value& ports = memberOf(root, "ports");
    long long lamps = 0;
    for (int i = 0; i < portCount; ++i) {
        const int n = wholeIntOf(elementOf(ports, i), "dotCount");
        if (n > 0)
            lamps += n;
        if (lamps > kMaxLamps)
            return failure(QStringLiteral("the file claims more than %1 lamps").arg(kMaxLamps));
    }

    project.ports.resize(static_cast<std::size_t>(portCount));
    for (int i = 0; i < portCount; ++i) {
        const Json::Value& port = elementOf(ports, i);
        const int n = wholeIntOf(port, "dotCount");
        if (n <= 0)
            continue;
        const Json::Value& dots = memberOf(port, "dots");
        std::vector<LayoutDot>& out = project.ports[static_cast<std::size_t>(i)];
        out.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            const Json::Value& dot = elementOf(dots, j);
            const float x = static_cast<float>(wholeIntOf(dot, "x")) * scale;
            const float y = static_cast<float>(wholeIntOf(dot, "y")) * scale;
            if (!fits(x) || !fits(y))
                return failure(
                    QStringLiteral("lamp %1 of port %2 lies outside any canvas").arg(j + 1).arg(i + 1));
            out[static_cast<std::size_t>(j)] = LayoutDot{x, y, wholeIntOf(dot, "status")};
        }
    }
    ReadResult r;
    r.ok = true;
    r.loaded = std::move(loaded);
    return r;
}

} // namespace ProjectFile
