/*
 * Parses RTF bytes into paragraphs of formatted runs and loads them into a QTextDocument. Parser
 * reads the bytes once: each '{' pushes a copy of the current GroupState and each '}' pops it, so
 * formatting ends with its group. Control words change the top group's state or fill the font and
 * colour tables. Text bytes wait in m_pending until a brace or control word flushes them through
 * the code page of their font; the decoded text is then cut into runs whose formats are cached per
 * CharState and dropped whenever a table changes. RtfReader::parse returns the paragraphs, read
 * replaces a document's text with them, and insert adds them at a cursor.
 */
#include "RtfReader.h"

#include "RtfCharsets.h"

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace {

// Letters past the 32nd are read but not kept, so an over-long word matches none of the words
// handled below.
constexpr int kMaxWordLength = 32;
// The parameter saturates at INT_MAX while its digits are read, so no length of digits overflows,
// and its negation still fits an int.
constexpr long long kParameterLimit = 2147483647LL;
// 24 half-points is 12 points: the size before any \fs and the size \fs gives without a positive
// parameter.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276; // 1638 points, the most a rich edit takes
constexpr int kMaxUnicodeSkip = 16;

// Where a group's text and control words go: Text to the paragraphs, FontTable and ColourTable to
// the tables, Skip nowhere.
enum class Destination
{
    Text,
    FontTable,
    ColourTable,
    Skip,
};

// The plain character properties of a run; equal states merge into one run and share one cached
// format.
struct CharState
{
    int font = -1; // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0; // 0: automatic

    // Compared member by member in this order, which serves both operator== and the map order of
    // m_formats.
    auto key() const { return std::tie(font, halfPoints, bold, italic, underline, colour); }
    bool operator==(const CharState& o) const { return key() == o.key(); }
    bool operator<(const CharState& o) const { return key() < o.key(); }
};

// The face, size, bold and italic that office suites give double-byte text apart from the
// plain properties (\af, \afs, \ab, \ai after \dbch); one that is not set falls back to
// the plain property.
struct AssociatedState
{
    std::optional<int> font;
    std::optional<int> halfPoints;
    std::optional<bool> bold;
    std::optional<bool> italic;
};

// The character properties a group carries: the plain ones, the double-byte ones, and the
// kind of text the following characters are declared as (\loch \hich \dbch, \ltrch \rtlch).
struct TextState
{
    CharState chars;
    AssociatedState doubleByte;
    // Set by \dbch, cleared by \loch, \hich and \plain; right-to-left text ignores it.
    bool doubleByteMode = false;
    bool rightToLeft = false;
};

// A group starts as a copy of its parent's state, so closing it restores the parent's formatting,
// alignment and destination.
struct GroupState
{
    Destination destination = Destination::Text;
    TextState text;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    bool starred = false; // "{\*": an unknown destination that follows is skipped
    bool first = true;    // no control word seen yet in this group
};

struct FontEntry
{
    QString name;
    int charset = RtfCharsets::kDefault;
    int codePage = 0; // \cpg, 0 when the charset decides
};

// Destinations that hold no text of the page.
bool isSkippedDestination(const QByteArray& word)
{
    // A group whose destination word is listed here is skipped, and so are all groups nested in
    // it, since they copy its destination.
    static const char* const kSkipped[] = {
        "annotation",
        "atnid",
        "author",
        "bkmkend",
        "bkmkstart",
        "colorschememapping",
        "datastore",
        "falt",
        "filetbl",
        "fldinst",
        "footer",
        "footerf",
        "footerl",
        "footerr",
        "footnote",
        "generator",
        "header",
        "headerf",
        "headerl",
        "headerr",
        "info",
        "latentstyles",
        "listoverridetable",
        "listtable",
        "nonshppict",
        "object",
        "objdata",
        "operator",
        "panose",
        "pgdsctbl",
        "pict",
        "private",
        "revtbl",
        "rsidtbl",
        "shp",
        "shpinst",
        "stylesheet",
        "tc",
        "template",
        "themedata",
        "title",
        "txe",
        "xe",
        "xmlnstbl",
        "wgrffmtfilter",
        "mmathPr",
        "company",
        "comment",
    };
    // Exact, case-sensitive comparison against each listed word.
    for (const char* skipped : kSkipped)
        if (word == skipped)
            return true;
    return false;
}

// Special characters named by control words.
std::optional<char16_t> namedCharacter(const QByteArray& word)
{
    // \line becomes U+2028, which QTextDocument shows as a line break inside the paragraph.
    static const struct
    {
        const char* word;
        char16_t character;
    } kNamed[] = {{"tab", u'\t'},           {"line", u'\x2028'},      {"emdash", u'\x2014'},
                  {"endash", u'\x2013'},    {"lquote", u'\x2018'},    {"rquote", u'\x2019'},
                  {"ldblquote", u'\x201C'}, {"rdblquote", u'\x201D'}, {"bullet", u'\x2022'},
                  {"emspace", u'\x2003'},   {"enspace", u'\x2002'}};
    for (const auto& named : kNamed)
        if (word == named.word)
            return named.character;
    return std::nullopt;
}

// Reads one RTF input through one call of run(); it keeps a reference to the input, which must
// outlive it.
class Parser
{
public:
    explicit Parser(const QByteArray& data) : m_data(data) {}

    RtfReadResult run(std::vector<RtfParagraph>& out);

private:
    // Undefined on an empty stack; the callers check m_stack first.
    GroupState& state() { return m_stack.back(); }
    bool atEnd() const { return m_pos >= m_data.size(); }

    bool openGroup();
    void closeGroup();
    void readControl();
    void controlWord(const QByteArray& word, bool hasParameter, int parameter);
    void destinationWord(const QByteArray& word);
    bool characterWord(const QByteArray& word, bool hasParameter, int parameter);
    bool paragraphWord(const QByteArray& word);
    void tableWord(const QByteArray& word, bool hasParameter, int parameter);

    // Text arrives as bytes (decoded in the code page of the font or the table entry) or
    // as UTF-16; both go to the current destination.
    void textByte(char byte);
    void flushBytes();
    void addText(const QString& text);
    void addRun(const QString& text, const CharState& chars);
    bool consumeSkipped();
    void endParagraph();
    void endFontEntry();
    void endColourEntry();
    int currentCodePage();
    // The format of a run in `chars`: one shared format for each state (a page of many runs
    // holds few formats), made again when the font or colour table changes.
    const QTextCharFormat& formatOf(const CharState& chars);
    QTextCharFormat makeFormat(const CharState& chars) const;
    void tablesChanged() { m_formats.clear(); }

    const QByteArray& m_data;
    int m_pos = 0;
    // Empty before the first '{' and again once the outermost group closes.
    std::vector<GroupState> m_stack;
    // Set when the outermost group closes; run() stops there.
    bool m_done = false;
    bool m_tooDeep = false;

    // 1252 until \ansicpg names another code page.
    int m_documentCodePage = 1252;
    // The font (\deff) that a run with font -1 is drawn in.
    int m_defaultFont = 0;
    // Font table entries by their \f number; at most RtfReader::kMaxFonts numbers.
    std::map<int, FontEntry> m_fonts;
    // The font table entry being read, -1 when none.
    int m_fontEntry = -1;
    // Colour table entries in order, so entry i is the colour of \cfi; an entry with no component
    // (a bare ";") is empty and means automatic.
    std::vector<std::optional<QColor>> m_colours;
    // Components of the colour entry being read.
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;

    // Text bytes not yet decoded, all in m_pendingCodePage.
    QByteArray m_pending;
    int m_pendingCodePage = 0;
    int m_skipRemaining = 0;

    std::vector<RtfParagraph> m_paragraphs;
    std::optional<CharState> m_lastRunState; // of the last run of the last paragraph
    // Formats by character state; cleared by tablesChanged().
    std::map<CharState, QTextCharFormat> m_formats;
};

RtfReadResult Parser::run(std::vector<RtfParagraph>& out)
{
    RtfReadResult result;
    while (m_pos < m_data.size() && std::isspace(static_cast<unsigned char>(m_data[m_pos])))
        ++m_pos;
    // Leading white space is allowed, then the input must start with "{\rtf"; anything else
    // returns an empty result.
    if (!m_data.mid(m_pos, 5).startsWith("{\\rtf")) {
        result.status = RtfReadResult::Status::Refused;
        result.detail = QStringLiteral("not an RTF file");
        return result;
    }
    // An open paragraph always exists, so addRun and endParagraph can use back().
    m_paragraphs.emplace_back();
    while (!atEnd() && !m_done) {
        const char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            // Bytes read so far are flushed before the group changes, so they decode and format
            // with the state they were written in.
            flushBytes();
            if (!openGroup())
                break;
        } else if (c == '}') {
            ++m_pos;
            flushBytes();
            closeGroup();
        } else if (c == '\\') {
            readControl();
        } else {
            ++m_pos;
            // Bare line breaks in RTF text are not text.
            if (c == '\r' || c == '\n' || m_stack.empty())
                continue;
            textByte(c);
        }
    }
    // Bytes left when the input ends are still added.
    flushBytes();
    if (m_tooDeep) {
        result.status = RtfReadResult::Status::Refused;
        result.detail = QStringLiteral("groups nested deeper than %1").arg(RtfReader::kMaxDepth);
        return result;
    }
    // The mark that ends the last paragraph opens no paragraph of its own.
    if (m_paragraphs.size() > 1 && m_paragraphs.back().runs.empty())
        m_paragraphs.pop_back();
    // The paragraphs read so far are still returned.
    if (!m_done) {
        result.status = RtfReadResult::Status::Repaired;
        result.detail = QStringLiteral("the file ends inside %1 open groups").arg(m_stack.size());
    }
    out = std::move(m_paragraphs);
    return result;
}

bool Parser::openGroup()
{
    // Stops reading; run() then refuses the whole input.
    if (int(m_stack.size()) >= RtfReader::kMaxDepth) {
        m_tooDeep = true;
        return false;
    }
    // The first group starts from default state; each later one inherits its parent's.
    GroupState inner = m_stack.empty() ? GroupState{} : state();
    inner.starred = false;
    inner.first = true;
    m_stack.push_back(inner);
    m_skipRemaining = 0;
    return true;
}

void Parser::closeGroup()
{
    if (m_stack.empty())
        return;
    const Destination leaving = state().destination;
    // A font entry in a group of its own, "{\f1 Arial;}" inside the font table, ends with its
    // group even without its ";".
    if (leaving == Destination::FontTable && m_fontEntry >= 0 && m_stack.size() >= 2 &&
        m_stack[m_stack.size() - 2].destination == Destination::FontTable)
        endFontEntry(); // "{\f1 Arial}" without its ";"
    m_stack.pop_back();
    m_skipRemaining = 0;
    if (m_stack.empty())
        m_done = true; // what follows the document's group is not part of it
}

// Reads one control symbol or control word after a backslash; a backslash at the end of the input
// is ignored.
void Parser::readControl()
{
    ++m_pos; // the backslash
    if (atEnd())
        return;
    const char c = m_data[m_pos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
        ++m_pos;
        if (c == '\'') {
            const QByteArray hex = m_data.mid(m_pos, 2);
            bool ok = false;
            const int value = hex.size() == 2 ? hex.toInt(&ok, 16) : 0;
            m_pos += hex.size();
            if (ok && !consumeSkipped())
                textByte(char(value));
            return;
        }
        // Escaped braces and backslashes are text bytes decoded with the rest.
        if (c == '\\' || c == '{' || c == '}') {
            if (!consumeSkipped())
                textByte(c);
            return;
        }
        // Text before the symbol is flushed first so the order of text is kept.
        flushBytes();
        if (consumeSkipped())
            return;
        switch (c) {
        case '~':
            addText(QString(QChar(0x00A0)));
            break;
        case '_':
            addText(QString(QChar(0x2011)));
            break;
        // Marks the group; controlWord decides on its next control word.
        case '*':
            if (!m_stack.empty())
                state().starred = true;
            break;
        // A backslash before a line break ends the paragraph, as \par does.
        case '\r':
        case '\n':
            endParagraph();
            break;
        default:
            break; // optional hyphens, formula and index marks
        }
        return;
    }
    QByteArray word;
    while (!atEnd() && std::isalpha(static_cast<unsigned char>(m_data[m_pos]))) {
        if (word.size() < kMaxWordLength)
            word.append(m_data[m_pos]);
        ++m_pos;
    }
    bool negative = false;
    // A minus counts only when a digit follows it; otherwise it stays in the input as text.
    if (!atEnd() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() &&
        std::isdigit(static_cast<unsigned char>(m_data[m_pos + 1]))) {
        negative = true;
        ++m_pos;
    }
    bool hasParameter = false;
    long long value = 0;
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(m_data[m_pos]))) {
        hasParameter = true;
        value = std::min(kParameterLimit, value * 10 + (m_data[m_pos] - '0'));
        ++m_pos;
    }
    // One space after a word is its delimiter and is consumed; any other character is read as text
    // or markup.
    if (!atEnd() && m_data[m_pos] == ' ')
        ++m_pos;
    flushBytes();
    controlWord(word, hasParameter, int(negative ? -value : value));
}

void Parser::controlWord(const QByteArray& word, bool hasParameter, int parameter)
{
    if (m_stack.empty())
        return;
    // \bin skips its parameter's count of bytes, clamped to what remains, before any other check,
    // so binary data never reaches the text even in skipped groups.
    if (word == "bin") {
        // Binary data: skipped whole, whatever it holds.
        m_pos += std::min(std::max(parameter, 0), int(m_data.size()) - m_pos);
        return;
    }
    if (consumeSkipped())
        return;
    GroupState& group = state();
    const bool first = group.first;
    group.first = false;
    // In "{\*" groups only the font and colour tables are read; any other first word skips the
    // whole group.
    if (first && group.starred && word != "fonttbl" && word != "colortbl") {
        group.destination = Destination::Skip; // "{\*\unknown ...}"
        return;
    }
    if (group.destination == Destination::Skip)
        return;
    // Destination words switch the group's destination wherever they appear in it.
    if (word == "fonttbl" || word == "colortbl" || isSkippedDestination(word)) {
        destinationWord(word);
        return;
    }
    // In the tables every word goes to tableWord, so text words such as \par are ignored there.
    if (group.destination == Destination::FontTable || group.destination == Destination::ColourTable) {
        tableWord(word, hasParameter, parameter);
        return;
    }
    if (word == "u" && hasParameter) {
        const int unit = parameter < 0 ? parameter + 65536 : parameter;
        if (unit > 0 && unit <= 0xFFFF)
            addText(QString(QChar(char16_t(unit))));
        // The fallback is skipped even when the unit itself was dropped.
        m_skipRemaining = group.unicodeSkip;
        return;
    }
    if (word == "uc") {
        group.unicodeSkip = std::clamp(hasParameter ? parameter : 1, 0, kMaxUnicodeSkip);
        return;
    }
    if (word == "par") {
        endParagraph();
        return;
    }
    if (const std::optional<char16_t> named = namedCharacter(word)) {
        addText(QString(QChar(*named)));
        return;
    }
    if (word == "ansicpg" && hasParameter && parameter > 0) {
        m_documentCodePage = parameter;
        return;
    }
    if (word == "deff" && hasParameter) {
        m_defaultFont = parameter;
        // The default font decides the format of runs with font -1, so the cached formats are
        // dropped.
        tablesChanged();
        return;
    }
    // Character words first, then paragraph words; other words are ignored.
    if (characterWord(word, hasParameter, parameter))
        return;
    paragraphWord(word);
}

void Parser::destinationWord(const QByteArray& word)
{
    GroupState& group = state();
    if (word == "fonttbl") {
        group.destination = Destination::FontTable;
        // A second table of either kind adds to the entries already read rather than replacing
        // them.
        m_fontEntry = -1;
    } else if (word == "colortbl") {
        group.destination = Destination::ColourTable;
        m_colourSet = false;
        m_red = m_green = m_blue = 0;
    } else {
        group.destination = Destination::Skip;
    }
}

bool Parser::characterWord(const QByteArray& word, bool hasParameter, int parameter)
{
    TextState& text = state().text;
    CharState& chars = text.chars;
    // \b and \b1 turn a property on, \b0 turns it off.
    const bool on = !hasParameter || parameter != 0;
    if (word == "af" || word == "afs" || word == "ab" || word == "ai") {
        // After \rtlch they describe right-to-left text and after \loch or \hich single-byte
        // text, both shown in the plain properties here; after \ltrch\dbch, double-byte text.
        if (text.rightToLeft || !text.doubleByteMode)
            return true;
        AssociatedState& associated = text.doubleByte;
        if (word == "af" && hasParameter)
            associated.font = parameter;
        else if (word == "afs")
            associated.halfPoints =
                hasParameter && parameter > 0 ? std::min(parameter, kMaxHalfPoints) : kDefaultHalfPoints;
        else if (word == "ab")
            associated.bold = on;
        else if (word == "ai")
            associated.italic = on;
        return true;
    }
    if (word == "plain")
        text = TextState{};
    else if (word == "loch" || word == "hich")
        text.doubleByteMode = false;
    else if (word == "dbch")
        text.doubleByteMode = true;
    else if (word == "rtlch")
        text.rightToLeft = true;
    else if (word == "ltrch")
        text.rightToLeft = false;
    else if (word == "f" && hasParameter)
        chars.font = parameter;
    else if (word == "fs")
        chars.halfPoints =
            hasParameter && parameter > 0 ? std::min(parameter, kMaxHalfPoints) : kDefaultHalfPoints;
    else if (word == "b")
        chars.bold = on;
    else if (word == "i")
        chars.italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "uldash" || word == "ulth" ||
             word == "ulw" || word == "ulwave")
        chars.underline = on;
    else if (word == "ulnone")
        chars.underline = false;
    else if (word == "cf")
        chars.colour = hasParameter ? std::max(parameter, 0) : 0;
    else
        return false;
    return true;
}

bool Parser::paragraphWord(const QByteArray& word)
{
    Qt::Alignment& alignment = state().alignment;
    // \pard resets only the alignment of the properties read here.
    if (word == "pard" || word == "ql")
        alignment = Qt::AlignLeft;
    else if (word == "qc")
        alignment = Qt::AlignHCenter;
    else if (word == "qr")
        alignment = Qt::AlignRight;
    else if (word == "qj")
        alignment = Qt::AlignJustify;
    else if (word == "ansi")
        m_documentCodePage = 1252;
    else
        return false; // unknown: skipped
    return true;
}

void Parser::tableWord(const QByteArray& word, bool hasParameter, int parameter)
{
    // Any word in a table may change an entry, so cached formats are dropped first.
    tablesChanged();
    if (state().destination == Destination::FontTable) {
        if (word == "f" && hasParameter) {
            // A font number already in the table may be defined again past the limit; a new number
            // past it, or a negative one, leaves no entry open and its name and charset are
            // ignored.
            const bool room = int(m_fonts.size()) < RtfReader::kMaxFonts || m_fonts.count(parameter) != 0;
            m_fontEntry = parameter >= 0 && room ? parameter : -1;
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry] = FontEntry{};
        } else if (word == "fcharset" && hasParameter && m_fontEntry >= 0) {
            m_fonts[m_fontEntry].charset = std::clamp(parameter, 0, 255);
        } else if (word == "cpg" && hasParameter && m_fontEntry >= 0) {
            m_fonts[m_fontEntry].codePage = std::max(parameter, 0);
        } else if (word == "u" && hasParameter && m_fontEntry >= 0) {
            const int unit = parameter < 0 ? parameter + 65536 : parameter;
            if (unit > 0 && unit <= 0xFFFF)
                m_fonts[m_fontEntry].name.append(QChar(char16_t(unit)));
            m_skipRemaining = state().unicodeSkip;
        }
        return;
    }
    // Components are clamped to 0..255 and default to 0 without a parameter: \red300 is 255.
    const int component = std::clamp(hasParameter ? parameter : 0, 0, 255);
    if (word == "red")
        m_red = component;
    else if (word == "green")
        m_green = component;
    else if (word == "blue")
        m_blue = component;
    else
        return;
    // Marks that the entry has a component, which tells "\red0\green0\blue0;" (black) from ";"
    // (automatic).
    m_colourSet = true;
}

bool Parser::consumeSkipped()
{
    if (m_skipRemaining <= 0)
        return false;
    --m_skipRemaining;
    return true;
}

// The code page for the next text bytes. In the font table it is the entry being read, so a name
// decodes in its own charset; double-byte left-to-right text with \af uses that face; otherwise
// the run's font or the default font.
int Parser::currentCodePage()
{
    if (m_stack.empty())
        return m_documentCodePage;
    const GroupState& group = state();
    int font = -1;
    if (group.destination == Destination::FontTable)
        font = m_fontEntry;
    else if (group.text.doubleByteMode && !group.text.rightToLeft && group.text.doubleByte.font)
        font = *group.text.doubleByte.font; // double-byte text is written in its own face's code page
    else
        font = group.text.chars.font < 0 ? m_defaultFont : group.text.chars.font;
    const auto found = m_fonts.find(font);
    // A font missing from the table falls back to the document's code page.
    if (found == m_fonts.end())
        return m_documentCodePage;
    // \cpg overrides the charset: an entry with \fcharset134 and no \cpg gives 936, which decode()
    // reads as GBK.
    if (found->second.codePage > 0)
        return found->second.codePage;
    return RtfCharsets::codePageOf(found->second.charset, m_documentCodePage);
}

void Parser::textByte(char byte)
{
    if (m_stack.empty())
        return;
    if (consumeSkipped())
        return;
    const Destination destination = state().destination;
    if (destination == Destination::Skip)
        return;
    if (destination == Destination::ColourTable) {
        // Only ";" matters in the colour table: it ends an entry, and other bytes such as spaces
        // are ignored.
        if (byte == ';')
            endColourEntry();
        return;
    }
    // A ";" ends a font entry after its name bytes are added.
    if (destination == Destination::FontTable && byte == ';') {
        flushBytes();
        endFontEntry();
        return;
    }
    const int codePage = currentCodePage();
    // Every batch of pending bytes keeps to one code page.
    if (!m_pending.isEmpty() && codePage != m_pendingCodePage)
        flushBytes();
    m_pendingCodePage = codePage;
    m_pending.append(byte);
}

// Decodes the pending bytes as one batch, so a double-byte character written as two escapes, such
// as \'c4\'e3, decodes whole.
void Parser::flushBytes()
{
    if (m_pending.isEmpty())
        return;
    const QString text = RtfCharsets::decode(m_pending, m_pendingCodePage);
    m_pending.clear();
    // In the font table the text is part of the name of the entry being read.
    if (!m_stack.empty() && state().destination == Destination::FontTable) {
        if (m_fontEntry >= 0)
            m_fonts[m_fontEntry].name += text;
        tablesChanged();
        return;
    }
    addText(text);
}

void Parser::addText(const QString& text)
{
    // Text of skipped and table groups is dropped.
    if (m_stack.empty() || text.isEmpty() || state().destination != Destination::Text)
        return;
    const TextState& declared = state().text;
    // Outside left-to-right double-byte mode the whole text is one run in the plain properties.
    if (!declared.doubleByteMode || declared.rightToLeft) {
        addRun(text, declared.chars);
        return;
    }
    // In double-byte mode East Asian characters take the double-byte properties and letters
    // of the other scripts the plain ones. Neutral characters (spaces, digits, punctuation)
    // are text of the kind the run declares, double-byte here: LibreOffice writes the space
    // after Asian text into the Asian run, in the Asian size. A mark, and the second half of
    // a pair that arrives apart (\uN\uN), goes with the character before it.
    CharState doubleByte = declared.chars;
    const AssociatedState& associated = declared.doubleByte;
    // Each double-byte property that is not set falls back to the plain one.
    doubleByte.font = associated.font.value_or(doubleByte.font);
    doubleByte.halfPoints = associated.halfPoints.value_or(doubleByte.halfPoints);
    doubleByte.bold = associated.bold.value_or(doubleByte.bold);
    doubleByte.italic = associated.italic.value_or(doubleByte.italic);
    // The kind a leading mark takes: double-byte at the start of a paragraph, or when the last run
    // was in the double-byte state.
    bool previous = !m_lastRunState || *m_lastRunState == doubleByte;
    int start = 0;
    bool startIsDoubleByte = false;
    for (int i = 0; i < text.size();) {
        const QChar unit = text.at(i);
        // A complete surrogate pair is classed as one code point and stepped over as two units.
        const bool pair = unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // A first half alone decides by the block of its plane that it opens.
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(unit, text.at(i + 1))
                                   : unit.isHighSurrogate()
                                       ? 0x10000 + ((char32_t(unit.unicode()) - 0xD800) << 10)
                                       : char32_t(unit.unicode());
        // A lone second half and a combining mark keep the kind of the character before them.
        bool isDoubleByte = previous;
        if (!unit.isLowSurrogate()) {
            switch (RtfCharsets::kindOf(codePoint)) {
            case RtfCharsets::TextKind::DoubleByte:
            case RtfCharsets::TextKind::Neutral:
                isDoubleByte = true;
                break;
            case RtfCharsets::TextKind::SingleByte:
                isDoubleByte = false;
                break;
            case RtfCharsets::TextKind::Combining:
                break;
            }
        }
        // A change of kind closes the run so far. Example: "中 a" gives "中 " in the double-byte
        // state (the space is neutral) and "a" in the plain one.
        if (i > start && isDoubleByte != startIsDoubleByte) {
            addRun(text.mid(start, i - start), startIsDoubleByte ? doubleByte : declared.chars);
            start = i;
        }
        // The first character of each run sets the run's kind.
        if (i == start)
            startIsDoubleByte = isDoubleByte;
        previous = isDoubleByte;
        i += pair ? 2 : 1;
    }
    // The rest of the text is never empty, since start only moves to an index inside it.
    addRun(text.mid(start), startIsDoubleByte ? doubleByte : declared.chars);
}

void Parser::addRun(const QString& text, const CharState& chars)
{
    RtfParagraph& paragraph = m_paragraphs.back();
    // Each run sets its paragraph's alignment, so the alignment of the last run, or of
    // endParagraph, is the one kept.
    paragraph.alignment = state().alignment;
    // Text in the same state as the last run joins that run.
    if (!paragraph.runs.empty() && m_lastRunState == chars) {
        paragraph.runs.back().text += text;
        return;
    }
    paragraph.runs.push_back(RtfRun{text, formatOf(chars)});
    m_lastRunState = chars;
}

// Ends the paragraph at \par or at a backslash before a line break; in skipped and table groups
// these do nothing.
void Parser::endParagraph()
{
    if (m_stack.empty() || state().destination != Destination::Text)
        return;
    m_paragraphs.back().alignment = state().alignment;
    m_paragraphs.emplace_back();
    // The next run starts a fresh run, and addText treats a leading mark as double-byte.
    m_lastRunState.reset();
}

void Parser::endFontEntry()
{
    if (m_fontEntry < 0)
        return;
    tablesChanged();
    FontEntry& entry = m_fonts[m_fontEntry];
    // Trimmed, since spaces between the control words and the name are read as part of it.
    entry.name = entry.name.trimmed();
    m_fontEntry = -1;
}

void Parser::endColourEntry()
{
    tablesChanged();
    // Entries past RtfReader::kMaxColours are dropped, and \cf naming them draws in the automatic
    // colour.
    if (int(m_colours.size()) < RtfReader::kMaxColours)
        m_colours.push_back(m_colourSet ? std::optional<QColor>(QColor(m_red, m_green, m_blue))
                                        : std::nullopt);
    m_colourSet = false;
    m_red = m_green = m_blue = 0;
}

// The reference stays valid until the next tablesChanged(); callers use it at once.
const QTextCharFormat& Parser::formatOf(const CharState& chars)
{
    const auto known = m_formats.find(chars);
    if (known != m_formats.end())
        return known->second;
    return m_formats.emplace(chars, makeFormat(chars)).first->second;
}

QTextCharFormat Parser::makeFormat(const CharState& chars) const
{
    QTextCharFormat format;
    // Font -1 means the default font; a font missing from the table sets no family and no charset.
    const auto font = m_fonts.find(chars.font < 0 ? m_defaultFont : chars.font);
    if (font != m_fonts.end()) {
        // An entry without a name still records its charset.
        if (!font->second.name.isEmpty())
            format.setFontFamily(font->second.name);
        format.setProperty(RtfCharsets::kCharsetProperty, font->second.charset);
    }
    // Half-points to points: \fs21 is 10.5 points.
    format.setFontPointSize(chars.halfPoints / 2.0);
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    // Index 0, indexes past the table and entries without components keep the document's default
    // text colour.
    if (chars.colour > 0 && chars.colour < int(m_colours.size()) && m_colours[chars.colour])
        format.setForeground(*m_colours[chars.colour]);
    return format;
}

// Opens a new block with the paragraph's alignment.
void startParagraph(const RtfParagraph& paragraph, QTextCursor& cursor)
{
    QTextBlockFormat block;
    block.setAlignment(paragraph.alignment);
    cursor.insertBlock(block);
}

} // namespace

// The output is cleared first, so a refused input leaves it empty.
RtfReadResult RtfReader::parse(const QByteArray& rtf, std::vector<RtfParagraph>& paragraphs)
{
    paragraphs.clear();
    return Parser(rtf).run(paragraphs);
}

RtfReadResult RtfReader::read(const QByteArray& rtf, QTextDocument& document)
{
    std::vector<RtfParagraph> paragraphs;
    const RtfReadResult result = parse(rtf, paragraphs);
    // A result that is not usable leaves the document as it was.
    if (!result.usable())
        return result;
    // The text replaces the document's in one edit that cannot be undone: a layout that
    // follows the document (an editor's) lays the page out once, not again after each run.
    const bool undoable = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The cleared document keeps one block; it takes the first paragraph's alignment, and each
    // later paragraph opens a block of its own.
    if (!paragraphs.empty()) {
        QTextBlockFormat block;
        block.setAlignment(paragraphs.front().alignment);
        cursor.setBlockFormat(block);
    }
    // What is in the document is let go at once, so the page is not held twice over.
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            startParagraph(paragraphs[i], cursor);
        for (RtfRun& run : paragraphs[i].runs) {
            cursor.insertText(run.text, run.format);
            run = RtfRun{};
        }
        // Swapping with an empty vector frees the runs' storage, not only their contents.
        std::vector<RtfRun>().swap(paragraphs[i].runs);
    }
    cursor.endEditBlock();
    // The caller's undo setting comes back, and the loaded page counts as unmodified.
    document.setUndoRedoEnabled(undoable);
    document.setModified(false);
    return result;
}

// Runs of the first paragraph continue the block at the cursor without changing its alignment;
// each later paragraph opens a new block.
void RtfReader::insert(const std::vector<RtfParagraph>& paragraphs, QTextCursor& cursor)
{
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            startParagraph(paragraphs[i], cursor);
        for (const RtfRun& run : paragraphs[i].runs)
            cursor.insertText(run.text, run.format);
    }
}
