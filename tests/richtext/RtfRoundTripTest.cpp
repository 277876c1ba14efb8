/*
 * Round-trip tests for the RTF writer and reader. Each test builds a QTextDocument through a
 * cursor, writes it with RtfWriter, and either checks bytes in the output or reads them back into
 * a second document with RtfReader. RunSpec and formatOf describe each run, and fragmentsOf
 * flattens the copy into per-block fragments, so the result can be compared run by run with what
 * was inserted.
 */
#include "RtfCharsets.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// One run to insert, with two sentinels: a charset of -1 stores no charset property, and an
// invalid colour sets no foreground.
struct RunSpec
{
    QString text;
    QString face;
    int charset; // -1: none stored
    double points;
    bool bold, italic, underline;
    QColor colour; // invalid: automatic
};

// Sets the charset and foreground only when the spec carries them, so the read-back checks can
// tell an absent property from a stored one.
QTextCharFormat formatOf(const RunSpec& spec)
{
    QTextCharFormat format;
    format.setFontFamily(spec.face);
    if (spec.charset >= 0)
        format.setProperty(RtfCharsets::kCharsetProperty, spec.charset);
    format.setFontPointSize(spec.points);
    format.setFontWeight(spec.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(spec.italic);
    format.setFontUnderline(spec.underline);
    if (spec.colour.isValid())
        format.setForeground(spec.colour);
    return format;
}

struct Fragment
{
    QString text;
    QTextCharFormat format;
};

// Every block gets its own inner vector, even an empty one, so an empty paragraph still counts
// toward the block total and shows up as zero fragments.
std::vector<std::vector<Fragment>> fragmentsOf(const QTextDocument& document)
{
    std::vector<std::vector<Fragment>> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        blocks.emplace_back();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            blocks.back().push_back({it.fragment().text(), it.fragment().charFormat()});
    }
    return blocks;
}

// Every property the pages carry survives a write and a read: faces with their charsets,
// sizes, bold, italic, underline, colours, alignment, and text that needs escapes, Unicode
// beyond GBK (a surrogate pair) and the line and tab characters.
TEST(RtfRoundTrip, EveryPropertySurvives)
{
    // Five blocks; the AlignJustify block holds no runs, to show that an empty paragraph keeps its
    // alignment.
    const std::vector<std::pair<Qt::Alignment, std::vector<RunSpec>>> page = {
        {Qt::AlignLeft,
         {{"Plain {braces} \\ back", "Arial", 0, 12, false, false, false, {}},
          {"粗体中文", "宋体", 134, 36, true, false, false, QColor(255, 0, 0)}}},
        {Qt::AlignHCenter,
         {{"italic\tTab", "Times New Roman", -1, 9, false, true, false, QColor(0, 128, 255)},
          {QStringLiteral("under\x2028line \xA0 \U0001F600 é"),
           "微软雅黑",
           -1,
           10.5,
           false,
           false,
           true,
           {}}}},
        {Qt::AlignRight, {{"all three", "Big Face", 136, 72, true, true, true, QColor(1, 2, 3)}}},
        {Qt::AlignJustify, {}},
        {Qt::AlignLeft, {{"last", "Arial", 0, 8, false, false, false, QColor(255, 255, 255)}}},
    };
    QTextDocument original;
    QTextCursor cursor(&original);
    for (std::size_t i = 0; i < page.size(); ++i) {
        QTextBlockFormat block;
        block.setAlignment(page[i].first);
        // A new QTextDocument already holds one block, so the first format is applied to it;
        // inserting there instead would leave an extra leading block and break the block-count
        // assertion.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        for (const RunSpec& run : page[i].second)
            cursor.insertText(run.text, formatOf(run));
    }

    const QByteArray rtf = RtfWriter::write(original);
    QTextDocument copy;
    const RtfReadResult result = RtfReader::read(rtf, copy);
    ASSERT_EQ(result.status, RtfReadResult::Status::Read) << result.detail.toStdString();

    const auto blocks = fragmentsOf(copy);
    ASSERT_EQ(blocks.size(), page.size());
    QTextBlock block = copy.begin();
    for (std::size_t b = 0; b < page.size(); ++b, block = block.next()) {
        SCOPED_TRACE(b);
        // Only the horizontal bits are compared, so any vertical flag the reader adds does not
        // matter.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, page[b].first);
        ASSERT_EQ(blocks[b].size(), page[b].second.size());
        for (std::size_t r = 0; r < page[b].second.size(); ++r) {
            const RunSpec& want = page[b].second[r];
            const QTextCharFormat& got = blocks[b][r].format;
            EXPECT_EQ(blocks[b][r].text, want.text);
            EXPECT_EQ(got.fontFamily(), want.face);
            // When the run stored no charset, the copy is expected to carry whatever
            // charsetForFace gives for its face.
            const int charset = want.charset >= 0 ? want.charset : RtfCharsets::charsetForFace(want.face);
            EXPECT_EQ(got.property(RtfCharsets::kCharsetProperty).toInt(), charset);
            EXPECT_EQ(got.fontPointSize(), want.points);
            // Any weight above Normal counts as bold, because the check is not for the exact
            // weight the reader restores.
            EXPECT_EQ(got.fontWeight() > QFont::Normal, want.bold);
            EXPECT_EQ(got.fontItalic(), want.italic);
            EXPECT_EQ(got.fontUnderline(), want.underline);
            // An automatic colour must come back with no foreground brush at all, not as an
            // explicit colour.
            EXPECT_EQ(got.hasProperty(QTextFormat::ForegroundBrush), want.colour.isValid());
            if (want.colour.isValid()) {
                EXPECT_EQ(got.foreground().color(), want.colour);
            }
        }
    }
}

// What other readers rely on: the header, the GBK face name in the font table, Unicode
// text with a one-character fallback, and nothing but ASCII in the file.
TEST(RtfRoundTrip, WritesPortableRtf)
{
    QTextDocument document;
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("宋体"));
    QTextCursor(&document).insertText(QStringLiteral("中"), format);
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"));
    EXPECT_TRUE(rtf.contains("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\u20013?")) << rtf.constData();
    // Non-ASCII text must reach the file only through escapes, so every byte stays below 0x80.
    for (const char byte : rtf)
        EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
}

// Office suites show East Asian text in a run's double-byte properties, so a run that holds
// such text names its face, size, bold and italic there too; a Latin run does not.
TEST(RtfRoundTrip, EastAsianRunsCarryTheirDoubleByteProperties)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat latin;
    latin.setFontFamily(QStringLiteral("Arial"));
    latin.setFontPointSize(10);
    cursor.insertText(QStringLiteral("Ab"), latin);
    QTextCharFormat chinese;
    chinese.setFontFamily(QStringLiteral("宋体"));
    chinese.setFontPointSize(18);
    chinese.setFontWeight(QFont::Bold);
    chinese.setFontItalic(true);
    cursor.insertText(QStringLiteral("1中"), chinese);
    const QByteArray rtf = RtfWriter::write(document);
    // Sizes are written in half-points: 10 pt becomes \fs20 and 18 pt becomes \fs36. The Latin run
    // gets no \dbch group.
    EXPECT_TRUE(rtf.contains("{\\f1\\fs20\\cf0 Ab}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\f2\\fs36\\b\\i\\cf0\\dbch\\af2\\afs36\\ab\\ai 1\\u20013?}"))
        << rtf.constData();

    QTextDocument copy;
    ASSERT_EQ(RtfReader::read(rtf, copy).status, RtfReadResult::Status::Read);
    const auto blocks = fragmentsOf(copy);
    // The two runs differ in format, so the copy must keep them as two separate fragments in one
    // block.
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].size(), 2u);
    EXPECT_EQ(blocks[0][1].text, QStringLiteral("1中"));
    EXPECT_EQ(blocks[0][1].format.fontFamily(), QStringLiteral("宋体"));
    EXPECT_EQ(blocks[0][1].format.fontPointSize(), 18.0);
}

TEST(RtfRoundTrip, EmptyDocumentsAndEmptyLastParagraphs)
{
    QTextDocument empty;
    QTextDocument copy;
    // An empty document still reads back as exactly one empty block.
    ASSERT_TRUE(RtfReader::read(RtfWriter::write(empty), copy).usable());
    EXPECT_EQ(copy.blockCount(), 1);
    EXPECT_TRUE(copy.toPlainText().isEmpty());

    QTextDocument twoLines;
    // The text "one\n\n" makes three blocks, the last two empty; the trailing empty paragraphs
    // must survive the round trip.
    twoLines.setPlainText(QStringLiteral("one\n\n"));
    ASSERT_TRUE(RtfReader::read(RtfWriter::write(twoLines), copy).usable());
    EXPECT_EQ(copy.toPlainText(), QStringLiteral("one\n\n"));
}

} // namespace
