/*
 * Checks the RTF reader through two entry points: RtfReader::parse turns bytes into paragraphs of
 * formatted runs and returns a status with detail, and RtfReader::read fills a QTextDocument
 * through the same path. Two helpers keep the cases short: parsed runs a parse and checks its
 * status, and plainText joins each paragraph's runs and puts a newline between paragraphs. The
 * cases cover fonts, colours, styles and alignment, the properties of double-byte text, skipped
 * destinations and control words, charset decoding, and damaged input with its Read, Repaired or
 * Refused status. They also cover number bounds and how a read edits a document.
 */
#include "RtfReader.h"
#include "RtfCharsets.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using Status = RtfReadResult::Status;

// Parses and checks the status in one step; the paragraphs come back even when the status differs,
// so a caller can still inspect a best reading, and the detail goes into the failure message.
std::vector<RtfParagraph> parsed(const QByteArray& rtf, Status expected = Status::Read)
{
    std::vector<RtfParagraph> paragraphs;
    const RtfReadResult result = RtfReader::parse(rtf, paragraphs);
    EXPECT_EQ(result.status, expected) << result.detail.toStdString();
    return paragraphs;
}

// Formats are dropped: run texts are concatenated and paragraphs joined by a newline, so
// paragraphs "new" and "second" give "new\nsecond".
QString plainText(const std::vector<RtfParagraph>& paragraphs)
{
    QStringList lines;
    for (const RtfParagraph& paragraph : paragraphs) {
        QString line;
        for (const RtfRun& run : paragraph.runs)
            line += run.text;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// A page as a Chinese word processor writes it: a GB2312 face named in GBK bytes, text in
// \'hh bytes of that charset, and runs switched by plain control words.
TEST(RtfReader, ReadsFontsColoursStylesAndAlignment)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\pard\\qc\\f0\\fs36 \\'d6\\'d0\\'ce\\'c4\\f1\\b\\cf1 Bold\\b0\\i\\cf2 It\\i0\\ul U\\ulnone\\par\r\n"
        "\\pard\\qr\\plain\\u20013?\\u-255?end\\par\r\n"
        "}";
    const std::vector<RtfParagraph> paragraphs = parsed(rtf);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].alignment, Qt::AlignHCenter);
    EXPECT_EQ(paragraphs[1].alignment, Qt::AlignRight);
    const std::vector<RtfRun>& runs = paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4u);

    EXPECT_EQ(runs[0].text, QStringLiteral("中文"));
    EXPECT_EQ(runs[0].format.fontFamily(), QStringLiteral("宋体"));
    EXPECT_EQ(runs[0].format.property(RtfCharsets::kCharsetProperty).toInt(), 134);
    // \fs counts half-points: \fs36 gives 18 points.
    EXPECT_EQ(runs[0].format.fontPointSize(), 18.0);
    // No \cf came before this run, so it carries no foreground of its own.
    EXPECT_FALSE(runs[0].format.hasProperty(QTextFormat::ForegroundBrush));

    EXPECT_EQ(runs[1].text, QStringLiteral("Bold"));
    EXPECT_EQ(runs[1].format.fontFamily(), QStringLiteral("Arial"));
    EXPECT_EQ(runs[1].format.property(RtfCharsets::kCharsetProperty).toInt(), 0);
    EXPECT_EQ(runs[1].format.fontWeight(), QFont::Bold);
    // \cf indexes the colour table from zero and the leading ';' leaves entry 0 empty, so \cf1 is
    // the red entry and \cf2 the blue one.
    EXPECT_EQ(runs[1].format.foreground().color(), QColor(255, 0, 0));

    EXPECT_EQ(runs[2].text, QStringLiteral("It"));
    EXPECT_TRUE(runs[2].format.fontItalic());
    // \b0 ends bold, so the italic run is back at normal weight.
    EXPECT_EQ(runs[2].format.fontWeight(), QFont::Normal);
    EXPECT_EQ(runs[2].format.foreground().color(), QColor(0, 0, 255));

    EXPECT_EQ(runs[3].text, QStringLiteral("U"));
    EXPECT_TRUE(runs[3].format.fontUnderline());
    // \i0 ended italic before the underlined run began.
    EXPECT_FALSE(runs[3].format.fontItalic());

    // \plain: the default font (\deff0) at 12 points; \u with a negative value counts from 65536.
    ASSERT_EQ(paragraphs[1].runs.size(), 1u);
    EXPECT_EQ(paragraphs[1].runs[0].text, QStringLiteral("中\xFF01") + QStringLiteral("end"));
    EXPECT_EQ(paragraphs[1].runs[0].format.fontFamily(), QStringLiteral("宋体"));
    EXPECT_EQ(paragraphs[1].runs[0].format.fontPointSize(), 12.0);
}

// Office suites give double-byte text its own face, size and weight (\af \afs \ab \ai after
// \dbch); East Asian characters take those, all others the plain properties.
TEST(RtfReader, DoubleByteTextTakesItsAssociatedProperties)
{
    // The head leaves the \rtf1 group open for each case's body and closing brace; font 0 is
    // Arial, font 1 the double-byte face, and \deff0 makes Arial at 12 points the default.
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                            "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";
    const QString song = QStringLiteral("宋体");
    const QString arial = QStringLiteral("Arial");
    // One expected run: its text, face, size in points and whether it is bold or italic.
    struct Run
    {
        QString text;
        QString face;
        double points;
        bool bold;
        bool italic;
    };
    const struct
    {
        const char* name;
        QByteArray body;
        std::vector<Run> runs;
    } cases[] = {
        {"as an office suite writes a run",
         "{\\rtlch\\af1\\afs40\\ab \\ltrch\\loch\\f0\\dbch\\af1\\afs40\\ab \\u20013\\'3f}",
         {{"中", song, 20, true, false}}},
        {"Latin letters in double-byte mode keep the plain properties, neutral characters do not",
         "{\\ltrch\\loch\\f0\\fs20\\dbch\\af1\\afs40\\ab\\ai Ab \\u20013?\\u12290?9}",
         {{"Ab", arial, 10, false, false}, {" 中。9", song, 20, true, true}}},
        {"neutral characters after \\loch keep the plain properties",
         "{\\f0\\fs20\\dbch\\af1\\afs40 \\u20013?\\loch , 9\\dbch  \\u769?x\\u769?}",
         {{"中", song, 20, false, false},
          {", 9", arial, 10, false, false},
          {" \u0301", song, 20, false, false},
          {"x\u0301", arial, 10, false, false}}},
        {"outside double-byte mode East Asian text keeps the plain properties",
         "{\\dbch\\af1\\afs40\\ab\\loch\\f0\\fs20 \\u20013?}",
         {{"中", arial, 10, false, false}}},
        {"properties not given fall back to the plain ones",
         "{\\f0\\fs30\\b\\dbch\\af1 \\u20013?}",
         {{"中", song, 15, true, false}}},
        {"\\ab0 and \\ai0 turn bold and italic off for double-byte text",
         "{\\f0\\b\\i\\dbch\\af1\\ab0\\ai0 x\\u20013?}",
         {{"x", arial, 12, true, true}, {"中", song, 12, false, false}}},
        {"right-to-left properties are not the double-byte ones",
         "{\\rtlch\\af0\\afs60\\ai\\ltrch\\f1\\fs20\\dbch \\u20013?}",
         {{"中", song, 10, false, false}}},
        {"GBK bytes in the code page of the double-byte face",
         "{\\f0\\fs20\\dbch\\af1\\afs40 a\\'d6\\'d0}",
         {{"a", arial, 10, false, false}, {"中", song, 20, false, false}}},
        {"\\plain ends double-byte mode",
         "{\\dbch\\af1\\afs40\\plain \\u20013?}",
         {{"中", arial, 12, false, false}}},
        {"an ideograph beyond the first plane in two halves",
         "{\\f0\\dbch\\af1\\afs40 a\\u-10176?\\u-9216?}",
         {{"a", arial, 12, false, false}, {QString::fromUcs4(U"\U00020000"), song, 20, false, false}}},
        {"a group ends double-byte mode",
         "{\\f0{\\dbch\\af1\\afs40 \\u20013?}\\u25991?}",
         {{"中", song, 20, false, false}, {"文", arial, 12, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RtfParagraph> paragraphs = parsed(head + c.body + "}");
        ASSERT_EQ(paragraphs.size(), 1u);
        const std::vector<RtfRun>& runs = paragraphs[0].runs;
        // A case passes only if the reader splits runs exactly where face, size, bold or italic
        // changes.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].format.fontFamily(), c.runs[i].face);
            EXPECT_EQ(runs[i].format.fontPointSize(), c.runs[i].points);
            EXPECT_EQ(runs[i].format.fontWeight() == QFont::Bold, c.runs[i].bold);
            EXPECT_EQ(runs[i].format.fontItalic(), c.runs[i].italic);
        }
    }

    // Opening a file takes the same path into the document.
    QTextDocument document;
    // Only usable() is required here; the cursor at the end reports the format of the last
    // character read.
    ASSERT_TRUE(RtfReader::read(head + cases[0].body + "}", document).usable());
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    const QTextCharFormat format = end.charFormat();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("中"));
    EXPECT_EQ(format.fontFamily(), song);
    EXPECT_EQ(format.fontPointSize(), 20.0);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
}

// A page as LibreOffice writes it: each run names its kind of text last (\loch or \dbch),
// after the Latin face and the Asian face and size (12 and 16 points in the source document).
// A space or a comma has no script of its own: it takes the properties of the kind its run
// declares, so the space after "中文" is Asian and the comma after it Latin.
TEST(RtfReader, NeutralCharactersFollowTheDeclaredKindOfText)
{
    // The line breaks between control words and text are no text, so the first run begins with
    // "mixed"; each inner group is one run, \afs32 gives the 16 points of the Asian runs and \fs24
    // the 12 of the Latin ones, \af7 names SimSun and \f5 Arial.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff3\\adeflang1025\r\n"
        "{\\fonttbl{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif;}{\\f5\\fnil\\fprq0\\fcharset0 Arial;}"
        "{\\f6\\fnil\\fprq2\\fcharset0 WenQuanYi Micro Hei;}{\\f7\\fnil\\fprq0\\fcharset0 SimSun;}}\r\n"
        "\\pard\\plain \\s0\\rtlch\\af6\\afs24\\alang1081 \\ltrch\\lang1033\\langfe2052\\hich\\af3\\loch"
        "\\f3\\fs24\\dbch\\af6\\langfe2052\\ql\\ltrpar"
        "{\\hich\\af5\\loch\\fs24\\f5\\dbch\\af7\\loch\r\nmixed ABC }"
        "{\\hich\\af5\\loch\\f5\\dbch\\afs32\\af7\\dbch\r\n\\u20013\\'3f\\u25991\\'3f }"
        "{\\hich\\af5\\loch\\fs24\\f5\\dbch\\af7\\loch\r\n123}\r\n"
        "\\par \\pard\\plain \\s0\\ltrch\\hich\\af3\\loch\\f3\\fs24\\dbch\\af6\\ql"
        "{\\hich\\af5\\loch\\f5\\dbch\\afs32\\af7\\dbch\r\n\\u20013\\'3f \\u25991\\'3f\\u12290\\'3f}"
        "{\\hich\\af5\\loch\\fs24\\f5\\dbch\\af7\\loch\r\n, 1.5 }\r\n"
        "\\par }";
    const QString arial = QStringLiteral("Arial");
    const QString simSun = QStringLiteral("SimSun");
    const struct
    {
        QString text;
        QString face;
        double points;
    } expected[2][3] = {
        {{"mixed ABC ", arial, 12}, {"中文 ", simSun, 16}, {"123", arial, 12}},
        {{"中 文。", simSun, 16}, {", 1.5 ", arial, 12}, {}},
    };
    const std::vector<RtfParagraph> paragraphs = parsed(rtf);
    ASSERT_EQ(paragraphs.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
        const std::vector<RtfRun>& runs = paragraphs[p].runs;
        // On a wrong run count, the whole text is printed to show where the split went.
        ASSERT_EQ(runs.size(), p == 0 ? 3u : 2u) << plainText(paragraphs).toStdString();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "paragraph " << p << " run " << i);
            EXPECT_EQ(runs[i].text, expected[p][i].text);
            EXPECT_EQ(runs[i].format.fontFamily(), expected[p][i].face);
            EXPECT_EQ(runs[i].format.fontPointSize(), expected[p][i].points);
        }
    }
}

TEST(RtfReader, SkipsWhatItDoesNotKnow)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}"
                           "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Hidden}{\\author Nobody}}"
                           "{\\*\\generator Somewriter;}{\\*\\unknowndest secret {\\b nested} text}"
                           "\\zzzunknown42 A{\\pict\\bin4 {}}}}B"
                           "\\uc2\\u20013\\'d6\\'d0 C\\tab D\\line E\\~F\\{\\}\\\\"
                           "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Link}}"
                           "}";
    EXPECT_EQ(plainText(parsed(rtf)),
              QStringLiteral("AB中 C\tD\x2028") + QStringLiteral("E\xA0") + "F{}\\Link");
}

// ANSI text in \'hh bytes of Windows-1252, and plain 8-bit bytes of the document's code page.
TEST(RtfReader, DecodesBytesInTheCharsetOfTheirFont)
{
    // The \'e9 escape under the charset 0 font decodes as Windows-1252, while the raw 8-bit bytes
    // under the charset 1 font follow the document's \ansicpg936, as the expected text shows.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset1 X;}}"
                           "\\f0 caf\\'e9 \\f1 \xd6\xd0}";
    EXPECT_EQ(plainText(parsed(rtf)), QStringLiteral("café 中"));
}

TEST(RtfReader, DamagedFilesGiveAnErrorOrABestReading)
{
    // kMaxDepth + 10 unclosed groups inside the \rtf1 group go past the depth bound, so the whole
    // input is refused.
    const QByteArray deep = "{\\rtf1 " + QByteArray(RtfReader::kMaxDepth + 10, '{') + "x";
    const struct
    {
        const char* name;
        QByteArray rtf;
        Status status;
        QString text;
    } cases[] = {
        {"empty", "", Status::Refused, {}},
        {"not rtf", "hello {\\rtf1 x}", Status::Refused, {}},
        {"nested too deep", deep, Status::Refused, {}},
        {"cut short", "{\\rtf1 abc{\\b de", Status::Repaired, "abcde"},
        {"ends in a backslash", "{\\rtf1 abc\\", Status::Repaired, "abc"},
        {"ends in a hex escape", "{\\rtf1 abc\\'4", Status::Repaired, "abc"},
        {"bad hex escape", "{\\rtf1 a\\'zzb}", Status::Read, "ab"},
        {"closed too often", "{\\rtf1 abc}}}{\\b more}", Status::Read, "abc"},
        {"huge unicode value", "{\\rtf1 a\\u99999999999999999999 ?b}", Status::Read, "ab"},
        {"huge unicode skip", "{\\rtf1 \\uc999999999\\u65 0123456789abcdefXY}", Status::Read, "AXY"},
        {"huge binary length", "{\\rtf1 a\\bin99999999999 bcd}", Status::Repaired, "a"},
        {"undefined colour and font", "{\\rtf1 \\cf99\\f77 x}", Status::Read, "x"},
        {"overlong control word", "{\\rtf1 \\" + QByteArray(5000, 'q') + " x}", Status::Read, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RtfParagraph> paragraphs;
        const RtfReadResult result = RtfReader::parse(c.rtf, paragraphs);
        EXPECT_EQ(result.status, c.status);
        // Anything other than Read must explain itself in the detail; after a refusal the
        // paragraphs are not looked at.
        if (c.status != Status::Read) {
            EXPECT_FALSE(result.detail.isEmpty());
        }
        if (c.status != Status::Refused) {
            EXPECT_EQ(plainText(paragraphs), c.text);
        }
    }
}

TEST(RtfReader, NumbersAreBounded)
{
    // \red99999 and \blue300 are held at 255 and \green-5 at 0, giving magenta; the huge \fs is
    // held at 1638 points, and \fs0 falls back to 12 points for the second run.
    const std::vector<RtfParagraph> paragraphs =
        parsed("{\\rtf1{\\colortbl;\\red99999\\green-5\\blue300;}\\fs99999999999999 \\cf1 x\\fs0 y}");
    ASSERT_EQ(paragraphs.size(), 1u);
    ASSERT_EQ(paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(paragraphs[0].runs[0].format.fontPointSize(), 1638.0);
    EXPECT_EQ(paragraphs[0].runs[0].format.foreground().color(), QColor(255, 0, 255));
    EXPECT_EQ(paragraphs[0].runs[1].format.fontPointSize(), 12.0);
}

// A page goes into a document in one edit: the layout of an editor, which follows each edit,
// lays a page of many runs out once instead of again after every run, and the read is no
// step that the editor's undo takes back.
TEST(RtfReader, APageIsReadInOneEditThatCannotBeUndone)
{
    // Each of the 500 paragraphs holds a bold run and a red run, so a reader that edited once per
    // run would make about a thousand changes.
    QByteArray rtf = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}";
    for (int i = 0; i < 500; ++i)
        rtf += "{\\b bold}{\\cf1 red}\\par ";
    rtf += "}";
    QTextDocument document;
    document.documentLayout(); // an editor's document has its layout from the start
    // Typing first gives the document an undo step, so the later check shows that the read cleared
    // it, not that none existed.
    QTextCursor(&document).insertText(QStringLiteral("typed"));
    ASSERT_TRUE(document.isUndoAvailable());
    int changes = 0;
    // Counts every change signal that the read causes.
    QObject::connect(&document, &QTextDocument::contentsChange, [&changes] { ++changes; });
    ASSERT_EQ(RtfReader::read(rtf, document).status, Status::Read);
    EXPECT_LE(changes, 3) << "a few changes to clear the document and fill it, not one a run";
    // After the read, the undo stack is empty and the document unmodified, yet undo stays enabled
    // for later edits.
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_FALSE(document.isModified());
    EXPECT_TRUE(document.isUndoRedoEnabled());
    // 500 \par give 500 blocks, so the final \par leaves no empty block at the end.
    EXPECT_EQ(document.blockCount(), 500);
    EXPECT_EQ(document.begin().text(), QStringLiteral("boldred"));
}

TEST(RtfReader, ARefusedFileLeavesTheDocumentAlone)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("kept"));
    // Input without an RTF header is refused before the document is touched, so "kept" remains.
    EXPECT_EQ(RtfReader::read("plain text", document).status, Status::Refused);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(RtfReader::read("{\\rtf1 new\\par second}", document).status, Status::Read);
    // A good read replaces the old text instead of appending to it, and \par splits it into two
    // lines.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("new\nsecond"));
}

} // namespace
