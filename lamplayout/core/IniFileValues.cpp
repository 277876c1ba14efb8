#include "IniFileValues.h"

#include <QSet>
#include <QTextCodec>
#include <QVariantList>

#include <algorithm>

// The rules below are QSettings' own for its INI format, so that a file reads here as it did
// through QSettings; only the step that makes objects of "@" forms is left out.

namespace {

enum IniCharTrait : unsigned
{
    IniSpace = 1,
    IniSpecial = 2, // ends or changes the meaning of a run of plain characters on a line
};

unsigned iniTraitOf(char c)
{
    switch (c) {
    case '\t':
    case ' ':
        return IniSpace;
    case '\n':
    case '\r':
        return IniSpace | IniSpecial;
    case '"':
    case ';':
    case '=':
    case '\\':
        return IniSpecial;
    default:
        return 0;
    }
}

// One logical line: quotes and backslashes carry it over line ends; a ";" outside quotes
// ends it, and a line that starts with ";" is a comment.
struct IniLine
{
    int start = 0;
    int length = 0;
    int equals = -1; // the first "=" outside quotes, or -1
};

bool nextIniLine(const QByteArray& data, int& pos, IniLine& line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    int start = pos;
    while (start < size && (iniTraitOf(data.at(start)) & IniSpace))
        ++start;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (!(iniTraitOf(c) & IniSpecial))
            continue;
        if (c == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char next = data.at(i++);
                if (i < size) {
                    const char after = data.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) { // ';' first on the line: a comment
            while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                ++i;
            while (i < size && (iniTraitOf(data.at(i)) & IniSpace))
                ++i;
            start = i;
        } else if (!inQuotes) { // ';' after something: ends the line
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// A key or section name: "\" separates levels like "/", "%XX" and "%UXXXX" are characters.
void appendIniKey(const QByteArray& key, int from, int to, QString& result)
{
    int i = from;
    while (i < to) {
        const char c = key.at(i);
        if (c == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%' || i == to - 1) {
            result += QLatin1Char(c);
            ++i;
            continue;
        }
        int digits = 2;
        int firstDigit = i + 1;
        if (key.at(i + 1) == 'U') {
            ++firstDigit;
            digits = 4;
        }
        // Read as a signed number ("%-1" is U+FFFF), as QSettings does.
        bool ok = false;
        const int code = firstDigit + digits > to ? 0 : key.mid(firstDigit, digits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ushort(code));
        i = firstDigit + digits;
    }
}

char simpleIniEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return 0;
    }
}

// Either case of a letter counts.
int iniHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = char(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

void chopIniBlanks(QString& text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// A value as written: blanks around it go, quotes keep them, escapes as in C ("\x" and
// octal digits take every digit that follows), and commas outside quotes make a list.
struct IniValueText
{
    QString text;
    QStringList list;
    bool isList = false;
};

class IniValueReader
{
public:
    IniValueReader(const QByteArray& data, int from, int to, QTextCodec* codec)
        : m_data(data), m_i(from), m_to(to), m_codec(codec)
    {
    }

    IniValueText read()
    {
        skipBlanks();
        if (readItems())
            chopItem();
        if (m_result.isList)
            m_result.list.append(m_result.text);
        return m_result;
    }

private:
    void skipBlanks()
    {
        while (m_i < m_to && (m_data.at(m_i) == ' ' || m_data.at(m_i) == '\t'))
            ++m_i;
        m_chopLimit = m_result.text.size();
    }

    void chopItem()
    {
        if (!m_currentQuoted)
            chopIniBlanks(m_result.text, m_chopLimit);
    }

    // False when the value ended inside an escape: its trailing blanks then stay.
    bool readItems()
    {
        while (m_i < m_to) {
            const char c = m_data.at(m_i);
            if (c == '\\') {
                if (!readEscape())
                    return false;
            } else if (c == '"') {
                ++m_i;
                m_currentQuoted = true;
                m_inQuotes = !m_inQuotes;
                if (!m_inQuotes)
                    skipBlanks();
            } else if (c == ',' && !m_inQuotes) {
                chopItem();
                if (!m_result.isList) {
                    m_result.isList = true;
                    m_result.list.clear();
                }
                m_result.list.append(m_result.text);
                m_result.text.clear();
                m_currentQuoted = false;
                ++m_i;
                skipBlanks();
            } else {
                readPlain();
            }
        }
        return true;
    }

    bool readEscape()
    {
        ++m_i;
        if (m_i >= m_to)
            return false;
        const char c = m_data.at(m_i++);
        if (const char plain = simpleIniEscape(c)) {
            m_result.text += QLatin1Char(plain);
        } else if (c == 'x') {
            if (m_i >= m_to)
                return false;
            if (iniHexValue(m_data.at(m_i)) >= 0)
                return readCode(4, [](char d) { return iniHexValue(d); });
        } else if (c >= '0' && c <= '7') {
            --m_i;
            return readCode(3, [](char d) { return d >= '0' && d <= '7' ? d - '0' : -1; });
        } else if ((c == '\n' || c == '\r') && m_i < m_to) {
            const char next = m_data.at(m_i);
            if ((next == '\n' || next == '\r') && next != c)
                ++m_i;
        }
        // Any other escaped character is skipped. Blanks before an escape are the value's.
        m_chopLimit = m_result.text.size();
        return true;
    }

    // Every digit that follows counts; the character is the low 16 bits of the number.
    template <typename Digit> bool readCode(int bitsPerDigit, Digit digit)
    {
        unsigned code = 0;
        for (int d; m_i < m_to && (d = digit(m_data.at(m_i))) >= 0; ++m_i)
            code = (code << bitsPerDigit) + unsigned(d);
        m_result.text += QChar(ushort(code & 0xffff));
        if (m_i >= m_to)
            return false;
        m_chopLimit = m_result.text.size();
        return true;
    }

    void readPlain()
    {
        int j = m_i + 1;
        while (j < m_to && m_data.at(j) != '\\' && m_data.at(j) != '"' && m_data.at(j) != ',')
            ++j;
        if (m_codec)
            m_result.text += m_codec->toUnicode(m_data.constData() + m_i, j - m_i);
        else
            m_result.text += QLatin1String(m_data.constData() + m_i, j - m_i);
        m_i = j;
    }

    const QByteArray& m_data;
    int m_i;
    const int m_to;
    QTextCodec* const m_codec;
    IniValueText m_result;
    bool m_inQuotes = false;
    bool m_currentQuoted = false;
    int m_chopLimit = 0;
};

bool isIniObjectForm(const QString& text)
{
    static const char* const forms[] = {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("};
    for (const char* form : forms) {
        if (text.startsWith(QLatin1String(form)))
            return true;
    }
    return false;
}

// What QSettings makes of one text, except that an object form sets `dropped` instead.
QVariant iniValueOf(const QString& text, bool& dropped)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return text.midRef(11, text.size() - 12).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.mid(8, text.size() - 9);
        if (isIniObjectForm(text)) {
            dropped = true;
            return QVariant();
        }
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

// A list stays a list of texts unless an item is in an "@" form other than "@@".
QVariant iniListOf(const QStringList& items, bool& dropped)
{
    QStringList texts = items;
    for (QString& item : texts) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (item.size() < 2 || item.at(1) != QLatin1Char('@')) {
            QVariantList variants;
            for (const QString& each : items)
                variants.append(iniValueOf(each, dropped));
            return variants;
        }
        item.remove(0, 1);
    }
    return texts;
}

class IniFileReader
{
public:
    explicit IniFileReader(const QByteArray& bytes) : m_bytes(bytes) {}

    IniFileValues::Result read()
    {
        splitSections();
        // Sections are read in the order of their names, so where two give one key (a key
        // "b/c" in [a] and a key "c" in [a/b]), the later section's value stands.
        for (auto it = m_sections.cbegin(); it != m_sections.cend(); ++it)
            readSection(it.key(), it.value());
        m_result.dropped = m_dropped.values();
        m_result.dropped.sort();
        return m_result;
    }

private:
    // The lines of each section, by its name ("" outside sections, else "name/"); a section
    // named twice has the lines of both.
    void splitSections()
    {
        int pos = 0;
        // A UTF-8 byte-order mark makes the values UTF-8 (otherwise Latin-1 and escapes). It is
        // no part of the text: QSettings keeps it in its first line, which then reads as a line
        // that is no key (a format error before a first section header, comment or blank line)
        // or as the start of the first key's name.
        if (m_bytes.startsWith("\xef\xbb\xbf")) {
            m_codec = QTextCodec::codecForName("UTF-8");
            pos = 3;
        }
        QString section;
        int sectionStart = pos;
        IniLine line;
        while (nextIniLine(m_bytes, pos, line)) {
            if (m_bytes.at(line.start) != '[')
                continue;
            addSectionLines(section, sectionStart, line.start);
            section = sectionName(line);
            sectionStart = pos;
        }
        addSectionLines(section, sectionStart, line.start);
    }

    void addSectionLines(const QString& section, int from, int to)
    {
        QByteArray& lines = m_sections[section];
        if (!lines.isEmpty())
            lines.append('\n');
        lines += m_bytes.mid(from, to - from);
    }

    QString sectionName(const IniLine& line)
    {
        // Only the header's own line is searched for its "]" (a search through the rest of the
        // file would make a file of many open headers take time by the square of its size).
        const char* const begin = m_bytes.constData() + line.start;
        const char* const close = std::find(begin, begin + line.length, ']');
        QByteArray name;
        if (close == begin + line.length) {
            m_result.wellFormed = false;
            name = m_bytes.mid(line.start + 1, line.length - 1);
        } else {
            name = m_bytes.mid(line.start + 1, int(close - begin) - 1);
        }
        name = name.trimmed();
        if (name.compare("general", Qt::CaseInsensitive) == 0)
            return QString();
        QString section;
        if (name.compare("%general", Qt::CaseInsensitive) == 0)
            section = QLatin1String(name.constData() + 1);
        else
            appendIniKey(name, 0, name.size(), section);
        return section + QLatin1Char('/');
    }

    void readSection(const QString& section, const QByteArray& lines)
    {
        int pos = 0;
        IniLine line;
        while (nextIniLine(lines, pos, line)) {
            if (line.equals == -1) {
                m_result.wellFormed = false;
                continue;
            }
            int keyEnd = line.equals;
            while (keyEnd > line.start && (lines.at(keyEnd - 1) == ' ' || lines.at(keyEnd - 1) == '\t'))
                --keyEnd;
            QString key = section;
            appendIniKey(lines, line.start, keyEnd, key);
            const IniValueText value =
                IniValueReader(lines, line.equals + 1, line.start + line.length, m_codec).read();
            bool dropped = false;
            const QVariant variant =
                value.isList ? iniListOf(value.list, dropped) : iniValueOf(value.text, dropped);
            store(key, variant, dropped);
        }
    }

    // The last value of a key stands, as in QSettings; a key is listed as left out when any
    // of its values was, since QSettings decodes every value it reads, also one that a later
    // line replaces.
    void store(const QString& key, const QVariant& value, bool dropped)
    {
        if (dropped) {
            m_result.values.remove(key);
            m_dropped.insert(key);
        } else {
            m_result.values.insert(key, value);
        }
    }

    const QByteArray& m_bytes;
    QTextCodec* m_codec = nullptr;
    QMap<QString, QByteArray> m_sections;
    QSet<QString> m_dropped;
    IniFileValues::Result m_result;
};

} // namespace

IniFileValues::Result IniFileValues::read(const QByteArray& bytes)
{
    return IniFileReader(bytes).read();
}
