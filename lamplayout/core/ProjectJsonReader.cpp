/*
 * Parses a project file's JSON in one pass over the bytes. It keeps the root's whole-number
 * fields, the version text, and each port's dotCount and dots, and skips every other value while
 * still checking its syntax. The object and array templates hand each member or element to a
 * callback and count depth so that nesting has a cap. m_p is the single cursor every method
 * advances. The first failure's message and offset stay in m_error. Every dots element read is
 * counted in m_dotsKept against maxDots.
 */
#include "ProjectJsonReader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Returns -1 for anything but 0-9, a-f or A-F, which makes the caller refuse the escape.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes one code point in one to four bytes; for example, 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ProjectJsonReader::ProjectJsonReader(const QByteArray& bytes, int maxPorts, long long maxDots)
    : m_begin(bytes.constData()), m_p(m_begin), m_end(m_begin + bytes.size()), m_maxPorts(maxPorts),
      m_maxDots(maxDots)
{
}

bool ProjectJsonReader::read(const QByteArray& bytes, int maxPorts, long long maxDots, Document& out,
                             QString& error)
{
    ProjectJsonReader reader(bytes, maxPorts, maxDots);
    // A failed read resets the document again below, so the caller never sees a half-filled one.
    out = Document();
    if (reader.document(out))
        return true;
    out = Document();
    error = reader.m_error;
    return false;
}

bool ProjectJsonReader::fail(const QString& what)
{
    // Only the first message is kept. The offset is where the cursor stood when reading stopped.
    if (m_error.isEmpty())
        m_error = QStringLiteral("the file is not JSON: %1 at offset %2").arg(what).arg(m_p - m_begin);
    return false;
}

bool ProjectJsonReader::deeper(int depth)
{
    // object and array call this before they consume anything, which bounds the recursion of
    // skipValue as well.
    return depth <= kMaxDepth || fail(QStringLiteral("nesting deeper than %1").arg(kMaxDepth));
}

void ProjectJsonReader::skipSpace()
{
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
        ++m_p;
}

bool ProjectJsonReader::document(Document& out)
{
    // A leading UTF-8 byte-order mark is passed over.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
    skipSpace();
    const bool isObject = at('{');
    // A root that is not an object is still skipped in full, so a syntax error or trailing text is
    // reported before the complaint that the root is not an object.
    const bool read =
        isObject ? object(1, [&](const std::string& key, int depth) { return rootMember(key, depth, out); })
                 : skipValue(1);
    if (!read)
        return false;
    skipSpace();
    if (m_p != m_end)
        return fail(QStringLiteral("text after the document"));
    if (!isObject) {
        m_error = QStringLiteral("the file holds no project (its JSON is not an object)");
        return false;
    }
    return true;
}

bool ProjectJsonReader::rootMember(const std::string& key, int depth, Document& out)
{
    struct Field
    {
        const char* key;
        int Document::*member;
    };
    static const Field fields[] = {
        {"canvasHDots", &Document::canvasHDots},   {"canvasStartX", &Document::canvasStartX},
        {"canvasStartY", &Document::canvasStartY}, {"canvasVDots", &Document::canvasVDots},
        {"controlType", &Document::controlType},   {"lampRad", &Document::lampRad},
        {"portCount", &Document::portCount},
    };
    // Keys are compared after escapes are undone. A duplicate key reads again and overwrites,
    // since wholeNumber first sets the field to 0.
    for (const Field& f : fields) {
        if (key == f.key)
            return wholeNumber(depth, out.*f.member);
    }
    if (key == "version") {
        out.versionIsText = at('"');
        out.version.clear();
        // A version that is not a string leaves versionIsText false and version empty.
        return out.versionIsText ? string(&out.version) : skipValue(depth);
    }
    if (key == "ports") {
        // A later "ports" replaces an earlier one, also by a value that holds no ports.
        for (const Port& p : out.ports)
            dropDots(static_cast<long long>(p.dots.size()));
        out.ports.clear();
        return at('[') ? ports(depth, out.ports) : skipValue(depth);
    }
    return skipValue(depth);
}

bool ProjectJsonReader::ports(int depth, std::vector<Port>& out)
{
    return array(depth, [&](int elementDepth) {
        // Ports past the limit are still parsed for syntax but not kept.
        if (out.size() >= static_cast<std::size_t>(m_maxPorts))
            return skipValue(elementDepth);
        // A port that is not an object still takes a place in the list, as a default Port.
        out.emplace_back();
        return at('{') ? port(elementDepth, out.back()) : skipValue(elementDepth);
    });
}

bool ProjectJsonReader::port(int depth, Port& out)
{
    return object(depth, [&](const std::string& key, int memberDepth) {
        if (key == "dotCount")
            return wholeNumber(memberDepth, out.dotCount);
        if (key == "dots") {
            dropDots(static_cast<long long>(out.dots.size()));
            out.dots.clear();
            out.dots.shrink_to_fit();
            return at('[') ? dots(memberDepth, out.dots) : skipValue(memberDepth);
        }
        return skipValue(memberDepth);
    });
}

bool ProjectJsonReader::dots(int depth, std::vector<Dot>& out)
{
    // No room is made from the port's "dotCount": a count says nothing of what follows, and
    // room for it in each of many ports would add up far beyond the file.
    return array(depth, [&](int elementDepth) {
        // The count rises before the check, so element maxDots + 1 fails. m_error is set directly
        // without an offset, and because it is now set, no later fail replaces it.
        if (++m_dotsKept > m_maxDots) {
            m_error = QStringLiteral("the file holds more than %1 lamps").arg(m_maxDots);
            return false;
        }
        // An element that is not an object still becomes a default Dot and counts toward the
        // limit.
        out.emplace_back();
        return at('{') ? dot(elementDepth, out.back()) : skipValue(elementDepth);
    });
}

bool ProjectJsonReader::dot(int depth, Dot& out)
{
    return object(depth, [&](const std::string& key, int memberDepth) {
        if (key == "x")
            return wholeNumber(memberDepth, out.x);
        if (key == "y")
            return wholeNumber(memberDepth, out.y);
        if (key == "status")
            return wholeNumber(memberDepth, out.status);
        return skipValue(memberDepth);
    });
}

// Expects m_p on the opening brace. Each member's value is read at depth + 1 by the callback,
// which must consume exactly that value.
template <typename Member> bool ProjectJsonReader::object(int depth, Member member)
{
    if (!deeper(depth))
        return false;
    ++m_p; // the opening brace
    skipSpace();
    if (at('}')) {
        ++m_p;
        return true;
    }
    std::string key;
    for (;;) {
        if (!at('"'))
            return fail(QStringLiteral("a member without a name in quotes"));
        key.clear();
        if (!string(&key))
            return false;
        skipSpace();
        if (!at(':'))
            return fail(QStringLiteral("a name without its colon"));
        ++m_p;
        skipSpace();
        if (!member(key, depth + 1))
            return false;
        skipSpace();
        if (at('}')) {
            ++m_p;
            return true;
        }
        if (!at(','))
            return fail(QStringLiteral("an object's members not separated by commas"));
        ++m_p;
        skipSpace();
    }
}

// Expects m_p on the opening bracket. An empty array and an array of one element both close
// without a comma check.
template <typename Element> bool ProjectJsonReader::array(int depth, Element element)
{
    if (!deeper(depth))
        return false;
    ++m_p; // the opening bracket
    skipSpace();
    if (at(']')) {
        ++m_p;
        return true;
    }
    for (;;) {
        if (!element(depth + 1))
            return false;
        skipSpace();
        if (at(']')) {
            ++m_p;
            return true;
        }
        if (!at(','))
            return fail(QStringLiteral("an array's elements not separated by commas"));
        ++m_p;
        skipSpace();
    }
}

bool ProjectJsonReader::skipValue(int depth)
{
    if (m_p >= m_end)
        return fail(QStringLiteral("the end of the file where a value belongs"));
    switch (*m_p) {
    case '{':
        return object(depth, [this](const std::string&, int memberDepth) { return skipValue(memberDepth); });
    case '[':
        return array(depth, [this](int elementDepth) { return skipValue(elementDepth); });
    case '"':
        return string(nullptr);
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    // Anything else is tried as a number, which fails unless it begins with '-' or a digit.
    default: {
        int ignored = 0;
        return number(ignored);
    }
    }
}

// A value that is not a number, such as "5", null or an object, is skipped and leaves 0.
bool ProjectJsonReader::wholeNumber(int depth, int& out)
{
    out = 0;
    if (m_p < m_end && (*m_p == '-' || isDigit(*m_p)))
        return number(out);
    return skipValue(depth);
}

bool ProjectJsonReader::literal(const char* word)
{
    const std::size_t length = std::strlen(word);
    // Only the word itself is matched, so "trueX" leaves the X for the caller, which then fails on
    // a missing comma or bracket.
    if (static_cast<std::size_t>(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
        return fail(QStringLiteral("a character that begins no value"));
    m_p += length;
    return true;
}

bool ProjectJsonReader::number(int& out)
{
    out = 0;
    const char* const start = m_p;
    if (at('-'))
        ++m_p;
    if (m_p >= m_end || !isDigit(*m_p))
        return fail(QStringLiteral("a character that begins no value"));
    // A leading 0 takes no more digits, so in "01" the 1 is left over and the caller fails on it.
    if (*m_p == '0') {
        ++m_p;
    } else {
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    bool whole = true;
    if (at('.')) {
        whole = false;
        ++m_p;
        if (m_p >= m_end || !isDigit(*m_p))
            return fail(QStringLiteral("a number without digits after its point"));
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (at('e') || at('E')) {
        whole = false;
        ++m_p;
        if (at('+') || at('-'))
            ++m_p;
        if (m_p >= m_end || !isDigit(*m_p))
            return fail(QStringLiteral("a number without digits in its exponent"));
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (whole) {
        long long value = 0;
        const auto [end, error] = std::from_chars(start, m_p, value);
        // A whole number outside int, or one too large for long long, still counts as read but
        // leaves 0.
        if (error == std::errc() && end == m_p && value >= INT_MIN && value <= INT_MAX)
            out = static_cast<int>(value);
        return true;
    }
    // 10.0 and 1e1 are whole numbers too.
    double value = 0;
    const auto [end, error] = std::from_chars(start, m_p, value);
    // For example, 1e1 gives 10 and 2.5 gives 0; either way the number counts as read.
    if (error == std::errc() && end == m_p && std::trunc(value) == value && value >= INT_MIN &&
        value <= INT_MAX)
        out = static_cast<int>(value);
    return true;
}

bool ProjectJsonReader::string(std::string* out)
{
    ++m_p; // the opening quote
    for (;;) {
        const char* run = m_p;
        // Plain bytes are copied in runs; bytes below 0x20 stop a run and fail below.
        while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
        // With no output, as in skipValue, the string is checked but not copied.
        if (out)
            out->append(run, static_cast<std::size_t>(m_p - run));
        if (m_p >= m_end)
            return fail(QStringLiteral("a string without its closing quote"));
        if (*m_p == '"') {
            ++m_p;
            return true;
        }
        if (*m_p != '\\')
            return fail(QStringLiteral("a control character in a string"));
        if (!escape(out))
            return false;
    }
}

bool ProjectJsonReader::escape(std::string* out)
{
    ++m_p; // the backslash
    if (m_p >= m_end)
        return fail(QStringLiteral("a string without its closing quote"));
    const char c = *m_p++;
    const char* const simple = std::strchr("\"\\/bfnrt", c);
    // strchr would find the terminating null for c == '\0', so a NUL after a backslash would
    // otherwise pass as a simple escape.
    if (c != '\0' && simple) {
        if (out)
            *out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
        return true;
    }
    if (c != 'u')
        return fail(QStringLiteral("an unknown escape in a string"));
    // Consumes four hex digits only when all four are valid; otherwise m_p stays put.
    const auto unit = [this](unsigned& value) {
        if (m_end - m_p < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_p[i]);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        m_p += 4;
        return true;
    };
    unsigned code = 0;
    if (!unit(code))
        return fail(QStringLiteral("an escape without four hexadecimal digits"));
    if (code >= 0xD800 && code <= 0xDBFF) {
        // The first half of a pair: the second must follow as an escape of its own.
        unsigned low = 0;
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
            return fail(QStringLiteral("half of a surrogate pair"));
        m_p += 2;
        if (!unit(low) || low < 0xDC00 || low > 0xDFFF)
            return fail(QStringLiteral("half of a surrogate pair"));
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out)
        appendUtf8(*out, code);
    return true;
}
