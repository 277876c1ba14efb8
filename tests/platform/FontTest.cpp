#include "Font.h"
#include "DrawContext.h"
#include "DrawingObjects.h"
#include "FontFaceTable.h"
#include "Surface.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Rows of the surface that hold a pixel other than white.
std::pair<int, int> inkRows(const Surface& s)
{
    int top = s.height();
    int bottom = -1;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.colourAt(x, y) != 0xFFFFFFu) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

LogFont songTi(int height)
{
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = LogFont::kGb2312CharSet;
    lf.setFace(QStringLiteral("宋体"));
    return lf;
}

} // namespace

TEST(Font, SongTiRendersChineseGlyphsOfTheRequestedHeight)
{
    const Font font(songTi(-40));
    const QString text = QStringLiteral("汉字显示屏");
    // The chosen face has real glyphs for the text (not boxes of a missing glyph).
    const QRawFont raw = QRawFont::fromFont(font.qfont());
    for (const QChar c : text)
        EXPECT_TRUE(raw.supportsCharacter(c)) << font.qfont().family().toStdString();

    Surface s(400, 100);
    s.fill(0xFFFFFF);
    DrawContext dc(s);
    dc.selectFont(std::make_shared<Font>(font));
    dc.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
    dc.textOut(10, 20, text);
    const auto [top, bottom] = inkRows(s);
    ASSERT_GE(bottom, top) << "nothing was drawn";
    const int inkHeight = bottom - top + 1;
    // Chinese glyphs fill most of the em square of the requested character height.
    EXPECT_GE(inkHeight, 30);
    EXPECT_LE(inkHeight, 44);
    EXPECT_GE(top, 20);
    EXPECT_GT(font.textExtent(text).width(), 5 * 30);
}

TEST(Font, PositiveHeightIsTheCellHeight)
{
    for (int height : {12, 16, 24, 48}) {
        const Font font(songTi(height));
        EXPECT_NEAR(font.cellHeight(), height, 1 + height / 12) << height;
        EXPECT_EQ(font.textExtent(QStringLiteral("日")).height(), font.cellHeight());
    }
    const Font negative(songTi(-24));
    EXPECT_GT(negative.cellHeight(), 24) << "a character height leaves room for leading";
}

TEST(Font, WeightItalicAndUnderlineReachTheFont)
{
    LogFont lf = songTi(-16);
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    const Font font(lf);
    EXPECT_EQ(font.qfont().weight(), QFont::Bold);
    EXPECT_TRUE(font.qfont().italic());
    EXPECT_TRUE(font.qfont().underline());
    EXPECT_EQ(Font(songTi(-16)).qfont().weight(), QFont::Normal);
}

// What the table promises on any machine, whichever Chinese fonts it has: the faces of Chinese
// text map to an installed family that holds its glyphs, the same request gives the same
// families, and every list ends in a family that holds Chinese glyphs.
TEST(FontFaceTable, FacesMapToInstalledFamilies)
{
    const QString text = QStringLiteral("汉字显示屏，中文");
    const auto coversChinese = [&](const QString& family) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        for (const QChar c : text)
            if (!raw.supportsCharacter(c))
                return false;
        return true;
    };
    const QStringList installed = QFontDatabase().families();
    const struct
    {
        const char* face;
        int charSet;
    } chineseFaces[] = {{"宋体", 134}, {"System", 0}, {"simsun", 0}, {"黑体", 0}, {"No Such Face", 134}};
    for (const auto& c : chineseFaces) {
        SCOPED_TRACE(c.face);
        const QStringList families = FontFaceTable::familiesFor(QString::fromUtf8(c.face), c.charSet);
        ASSERT_FALSE(families.isEmpty());
        EXPECT_TRUE(installed.contains(families.front())) << families.front().toStdString();
        EXPECT_TRUE(coversChinese(families.front())) << families.front().toStdString();
        EXPECT_EQ(FontFaceTable::familiesFor(QString::fromUtf8(c.face), c.charSet), families)
            << "the same request";
    }
    EXPECT_EQ(FontFaceTable::familiesFor(QStringLiteral("simsun"), 0),
              FontFaceTable::familiesFor(QStringLiteral("SimSun"), 0))
        << "names ignore case";

    const QString chinese = FontFaceTable::familiesFor(QStringLiteral("宋体"), 134).front();
    const QStringList serif = FontFaceTable::familiesFor(QStringLiteral("Times New Roman"), 0);
    ASSERT_FALSE(serif.isEmpty());
    EXPECT_NE(serif.front(), chinese) << "a Latin face is not the Chinese one";
    EXPECT_TRUE(coversChinese(serif.back())) << "Chinese text in a Latin face still finds glyphs";
    EXPECT_EQ(FontFaceTable::familiesFor(QStringLiteral("DejaVu Serif"), 0).front(), "DejaVu Serif")
        << "an installed family is used as it is";
}

TEST(FontFaceTable, TheGuiThreadBuiltTheTablesBeforeAnyWorker)
{
    // The test main prepared the tables right after making its application, as the
    // programs do; a worker making the next font finds them built.
    ASSERT_EQ(FontFaceTable::tableThread(), QCoreApplication::instance()->thread());
    std::thread worker([] { Font font(songTi(-16)); });
    worker.join();
    EXPECT_EQ(FontFaceTable::tableThread(), QCoreApplication::instance()->thread());
}

TEST(FontFaceTable, IconTitleFontIsAChineseFaceOfTwelvePixels)
{
    const LogFont lf = FontFaceTable::systemLogFont(FontFaceTable::SystemFont::IconTitle);
    EXPECT_EQ(lf.face(), QStringLiteral("宋体"));
    EXPECT_EQ(lf.lfHeight, -12);
}

TEST(LogFont, FaceNameKeepsThirtyOneCharactersAndItsTerminator)
{
    LogFont lf;
    lf.setFace(QString(40, QLatin1Char('x')));
    EXPECT_EQ(lf.face().size(), 31);
    EXPECT_EQ(lf.lfFaceName[31], 0);
    lf.setFace(QStringLiteral("宋体"));
    EXPECT_EQ(lf.lfFaceName[0], 0x5B8B);
    EXPECT_EQ(lf.lfFaceName[2], 0);
}

// U+FEFF and U+FFFE are characters of a face name like any other, also in its first unit.
TEST(LogFont, FaceNamesStartingWithByteOrderMarksAreKeptWhole)
{
    for (const char16_t first : {u'\xFEFF', u'\xFFFE'}) {
        SCOPED_TRACE(int(first));
        const QString face = QString(QChar(first)) + QStringLiteral("宋体");
        LogFont lf;
        lf.setFace(face);
        EXPECT_EQ(lf.lfFaceName[0], first);
        EXPECT_EQ(lf.face(), face);
        const HFONT font = DrawingObjects::createFont(lf);
        ASSERT_TRUE(DrawingObjects::logFontOf(font));
        EXPECT_EQ(DrawingObjects::logFontOf(font)->face(), face);
        DrawingObjects::deleteObject(font);
    }
}

TEST(DrawingObjects, FontsAndBitmapsLiveByHandleUntilDeleted)
{
    const HFONT font = DrawingObjects::createFont(songTi(-16));
    ASSERT_NE(font, kNoHandle);
    EXPECT_EQ(handleKind(font), HandleKind::Font);
    EXPECT_LT(font, 0x80000000u) << "fits the 32-bit signed fields of the records";
    ASSERT_TRUE(DrawingObjects::logFontOf(font));
    EXPECT_EQ(DrawingObjects::logFontOf(font)->face(), QStringLiteral("宋体"));

    const HBITMAP picture = DrawingObjects::createBitmap(4, 3);
    ASSERT_NE(picture, kNoHandle);
    EXPECT_EQ(DrawingObjects::bitmap(picture)->width(), 4);
    EXPECT_EQ(DrawingObjects::bitmap(font), nullptr) << "a font handle is no bitmap";
    EXPECT_EQ(DrawingObjects::font(picture), nullptr) << "a bitmap handle is no font";
    EXPECT_EQ(DrawingObjects::createBitmap(0, 3), kNoHandle);

    // A font still in use survives its deletion until the user lets go.
    const std::shared_ptr<const Font> inUse = DrawingObjects::font(font);
    EXPECT_TRUE(DrawingObjects::deleteObject(font));
    EXPECT_FALSE(DrawingObjects::deleteObject(font)) << "a stale handle is refused";
    EXPECT_EQ(DrawingObjects::font(font), nullptr);
    EXPECT_GT(inUse->cellHeight(), 0);

    EXPECT_TRUE(DrawingObjects::deleteObject(picture));
    EXPECT_EQ(DrawingObjects::bitmap(picture), nullptr);
    EXPECT_FALSE(DrawingObjects::deleteObject(kNoHandle));
}
