/*
 * These tests drive fillItemAttribute, fillInsertAttribute and itemText. Those functions turn a
 * play item and its window into the fixed-layout WINDOWATTRIBUTE record and an ItemPlan for the
 * player. Most cases start from a record filled with a marker byte or zeroed, fill it, and read
 * fields back by byte offset with int32At and textAt, so the checks follow the record's binary
 * layout rather than its member names. Fields a kind must not write are checked to still hold the
 * marker. Several tests release the drawing objects listed in plan.madeObjects through
 * ItemResources::release. Logging tests install keepEngineLines as the Qt message handler, collect
 * "corvane.engine" lines in g_engineLog, and restore the previous handler afterwards.
 */
#include "ItemAttribute.h"
#include "DrawingObjects.h"
#include "ItemResources.h"
#include "LanguageCatalog.h"
#include "ResourceProbe.h"
#include "StandInFiles.h"
#include "Surface.h"

#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The record as the playback library reads it: little-endian 32-bit fields at byte offsets.
std::int32_t int32At(const WINDOWATTRIBUTE& record, std::size_t offset)
{
    // Copying into a byte array avoids reading a 32-bit value at an offset that may not be aligned
    // for it, and makes the result independent of the host's byte order.
    unsigned char bytes[4];
    std::memcpy(bytes, reinterpret_cast<const unsigned char*>(&record) + offset, 4);
    // Bytes are assembled low byte first, so the bytes 0x10 0x00 0x00 0x00 read as 16, and 0xA0
    // 0x0F 0x00 0x00 read as 4000.
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// Reads capacity UTF-16 units, two bytes each, from offset and decodes them with
// TextCodec::fromFixed. For szText at 1156 with 256 units this spans 512 bytes, ending at 1668,
// where hFont starts.
QString textAt(const WINDOWATTRIBUTE& record, std::size_t offset, std::size_t capacity)
{
    // A char16_t buffer gives the units their own alignment; the bytes are copied in rather than
    // the record being cast.
    std::vector<char16_t> units(capacity);
    std::memcpy(units.data(), reinterpret_cast<const unsigned char*>(&record) + offset, capacity * 2);
    return TextCodec::fromFixed(units.data(), capacity);
}

// A record whose every byte is 0x5A, so that a field left unwritten shows.
WINDOWATTRIBUTE markedRecord()
{
    // Callers get a record in which every field starts from the same known pattern, so a later
    // read of kMarked means the fill left that field alone.
    WINDOWATTRIBUTE record;
    // Casting to void* lets the whole object be overwritten byte by byte, whatever its members
    // are.
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    return record;
}
// Four marker bytes read by int32At give this value in either byte order, so it is the value of
// any field the fill did not write.
constexpr std::int32_t kMarked = 0x5A5A5A5A;

// Sets only rcWindow. windowAt(10, 20, 110, 70) gives a 100 by 50 window, which kGeometry expects
// to see again as a content rectangle of 0, 0, 100, 50.
PLAYWINDOWINFO windowAt(int left, int top, int right, int bottom)
{
    PLAYWINDOWINFO window;
    window.rcWindow.left = left;
    window.rcWindow.top = top;
    window.rcWindow.right = right;
    window.rcWindow.bottom = bottom;
    return window;
}

// Every field gets a distinct value so it can be recognised where it lands. The text kinds show
// nEffect 7 as 4007 at byte 1152, and a picture file shows nExitEffect 3 as 4003 at byte 1128.
PLAYITEMINFO itemOfKind(int kind)
{
    PLAYITEMINFO item;
    item.nKind = kind;
    // The three fonts share a face and differ only in height, -16, -12 and -10, so the
    // date-and-time test can tell the three font handles apart by height alone.
    item.nEffect = 7;
    item.nExitEffect = 3;
    item.nEffectParam = 11;
    item.crBack = 0x00102030;
    item.crText = 0x00A0B0C0;
    item.nPictureMode = 2;
    item.nSpeed = 45;
    item.nStayTime = 25;
    item.bTransparent = 1;
    item.strText = QStringLiteral("你好 LED");
    item.lfFont.lfHeight = -16;
    const char16_t face[] = u"宋体";
    // sizeof face counts the two characters and the terminator, six bytes, so the face name is
    // ended by a zero unit.
    std::memcpy(item.lfFont.lfFaceName, face, sizeof face);
    item.lfDateFont = item.lfFont;
    item.lfDateFont.lfHeight = -12;
    item.lfWeekFont = item.lfFont;
    item.lfWeekFont.lfHeight = -10;
    return item;
}

// One 32-bit field to check. The field text only labels a failure message.
struct Expected
{
    std::size_t offset;
    std::int32_t value;
    const char* field;
};

// EXPECT_EQ rather than ASSERT_EQ, so one run reports every wrong field instead of stopping at the
// first.
void expectFields(const WINDOWATTRIBUTE& record, const std::vector<Expected>& fields)
{
    for (const Expected& field : fields)
        EXPECT_EQ(int32At(record, field.offset), field.value) << field.field << " at byte " << field.offset;
}

// The window 10, 20 .. 110, 70 that every case plays in.
const std::vector<Expected> kGeometry = {
    {0, 10, "rcWindow.left"},
    {4, 20, "rcWindow.top"},
    {8, 110, "rcWindow.right"},
    {12, 70, "rcWindow.bottom"},
    {24, 0, "rcContent.left"},
    {28, 0, "rcContent.top"},
    {32, 100, "rcContent.right (width)"},
    {36, 50, "rcContent.bottom (height)"},
};

// One row of the kind table. fileType matters only for KindFile, and player and delayMs are what
// the returned ItemPlan must hold.
struct KindCase
{
    const char* name;
    int kind;
    int fileType;
    ItemPlan::Player player;
    int delayMs;
    std::vector<Expected> fields;
    // Offsets checked after the fill to still read kMarked.
    std::vector<std::size_t> untouched; // offsets this kind leaves as they were
};

// GoogleTest calls PrintTo to show a parameter in failure output; without it a KindCase would be
// printed as raw bytes.
void PrintTo(const KindCase& kindCase, std::ostream* out)
{
    *out << kindCase.name;
}

// An empty fixture whose only role is to make the suite value-parameterised over KindCase.
class ItemAttributeKinds : public ::testing::TestWithParam<KindCase>
{
};

// Each row builds the shared item with its own kind and file type, fills a marked record, then
// checks the plan, the geometry, the kind's own fields and the fields it must leave alone.
TEST_P(ItemAttributeKinds, WritesTheFieldsOfItsKind)
{
    const KindCase& kindCase = GetParam();
    PLAYITEMINFO item = itemOfKind(kindCase.kind);
    item.nFileType = kindCase.fileType;
    item.strPath = QStringLiteral("/media/show.file");
    WINDOWATTRIBUTE record = markedRecord();

    // The same item is passed as both the item and the window's first item, so nothing taken from
    // the first item differs from the item itself.
    const ItemPlan plan = fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);

    EXPECT_EQ(plan.player, kindCase.player);
    EXPECT_EQ(plan.delayMs, kindCase.delayMs);
    expectFields(record, kGeometry);
    expectFields(record, kindCase.fields);
    for (std::size_t offset : kindCase.untouched)
        EXPECT_EQ(int32At(record, offset), kMarked) << "byte " << offset << " should keep its value";
}

using P = ItemPlan::Player;
// The rows show how a kind chooses its values. Effect files always get 4200 and speed 60 instead
// of the item's 7 and 45. Video writes nKind 0 and copies nPictureMode 2 to byte 1116. The text
// kinds add 4000 to the item's effect, giving 4007. Countdown writes 4100 and a 500 refresh. Only
// the text kinds get kTextDelayMs. The lambda names each generated test after its row, such as
// Kinds/ItemAttributeKinds.WritesTheFieldsOfItsKind/Video.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemAttributeKinds,
    ::testing::Values(
        KindCase{"EffectFile",
                 KindFile,
                 FileTypeEffect,
                 P::Text,
                 0,
                 {{16, 1, "nKind text"}, {1152, 4200, "nEffect effect file"}, {1676, 60, "nSpeed"}},
                 {1124, 1136, 1144, 1148, 1672, 1680}},
        KindCase{"Video",
                 KindFile,
                 FileTypeOther,
                 P::Video,
                 0,
                 {{16, 0, "nKind video"}, {56, 0, "byte 56"}, {1116, 2, "nVideoPlayMode = nPictureMode"}},
                 {1124, 1136, 1152, 1676}},
        KindCase{"Table",
                 KindGrid,
                 0,
                 P::Text,
                 0,
                 {{16, 1, "nKind"},
                  {1140, 0, "hPicture: item has none"},
                  {1144, 4, "nPictureFit"},
                  {1148, 1, "nPictureMode"},
                  {1152, 4007, "nEffect 4000 + 7"},
                  {1672, 1, "bBackPicture"},
                  {1676, 45, "nSpeed"},
                  {1688, 1, "bTransparent"}},
                 {1680, 1840, 1156}},
        KindCase{"TextPage",
                 KindText,
                 0,
                 P::Text,
                 kTextDelayMs,
                 {{16, 1, "nKind"},
                  {1144, 4, "nPictureFit"},
                  {1148, 1, "nPictureMode"},
                  {1152, 4007, "nEffect"},
                  {1672, 1, "bBackPicture"},
                  {1676, 45, "nSpeed"},
                  {1680, 25, "nStay"},
                  {1688, 1, "bTransparent"},
                  {1840, 1, "anClockOptions[9]: per-pixel alpha"}},
                 {1132, 1136, 1156}},
        KindCase{"SingleLine",
                 KindSingleText,
                 0,
                 P::Text,
                 kTextDelayMs,
                 {{16, 1, "nKind"},
                  {1132, 0x00102030, "crBack"},
                  {1136, 0x00A0B0C0, "crText"},
                  {1144, 2, "nPictureFit = nPictureMode"},
                  {1148, 2, "nPictureMode text"},
                  {1152, 4007, "nEffect"},
                  {1676, 45, "nSpeed"},
                  {1680, 25, "nStay"},
                  {1684, 3, "nTextKind"},
                  {1688, 1, "bTransparent"}},
                 {1140, 1672, 1692}},
        KindCase{"Static",
                 KindStaticText,
                 0,
                 P::Text,
                 kTextDelayMs,
                 {{16, 1, "nKind"}, {1148, 2, "nPictureMode"}, {1684, 1, "nTextKind"}},
                 {1680, 1140, 1672}},
        KindCase{"Weather",
                 KindWeather,
                 0,
                 P::Text,
                 kTextDelayMs,
                 {{16, 1, "nKind"}, {1148, 2, "nPictureMode"}, {1684, 2, "nTextKind"}},
                 {1680, 1140, 1672}},
        KindCase{"Countdown",
                 KindCountdown,
                 0,
                 P::Text,
                 kTextDelayMs,
                 {{16, 1, "nKind"},
                  {1132, 0x00102030, "crBack"},
                  {1136, 0x00A0B0C0, "crText"},
                  {1144, 2, "nPictureFit"},
                  {1148, 2, "nPictureMode"},
                  {1152, 4100, "nEffect countdown"},
                  {1676, 500, "nSpeed refresh"},
                  {1688, 1, "bTransparent"}},
                 {1684, 1680, 1732, 1776}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// A zeroed record here lets a non-zero hFont show that a font was made, and madeObjects must list
// exactly that one handle.
TEST(ItemAttribute, TextKindsCarryTheTextAndANewFontFromTheItem)
{
    WINDOWATTRIBUTE record{};
    const ItemPlan plan = fillItemAttribute(record, windowAt(10, 20, 110, 70), itemOfKind(KindSingleText),
                                            itemOfKind(KindSingleText));

    EXPECT_EQ(textAt(record, 1156, 256), QStringLiteral("你好 LED")); // szText
    const std::uint32_t font = std::uint32_t(int32At(record, 1668));  // hFont
    // ASSERT stops the test before ResourceProbe is asked about a zero handle.
    ASSERT_NE(font, 0u);
    EXPECT_EQ(plan.madeObjects, std::vector<std::uint32_t>{font}) << "the plan knows what was made";
    EXPECT_EQ(ResourceProbe::fontFace(font), QStringLiteral("宋体"));
    EXPECT_EQ(ResourceProbe::fontHeight(font), -16);
}

// Each switch, colour and size gets its own value, so two fields written to each other's places
// would show.
TEST(ItemAttribute, DateAndTimeFillsItsSwitchesColoursFontsAndLayout)
{
    PLAYITEMINFO item = itemOfKind(KindDateTime);
    item.nEffect = 2;
    item.stTarget.wYear = 2026;
    item.stTarget.wMonth = 12;
    item.stTarget.wDay = 31;
    item.stTarget.wSecond = 59;
    item.bShowDay = 1;
    item.bShowHour = 2;
    item.bShowMinute = 3;
    item.bShowSecond = 4;
    item.bMultiLine = 5;
    item.bNoMinusSign = 6;
    item.nOffsetDirection = 21;
    item.nHourStyle = 22;
    item.nYearStyle = 23;
    item.bShowYear = 24;
    item.bShowMonth = 25;
    item.bShowWeekday = 26;
    item.bShowHalfDay = 27;
    item.bShowLunarYear = 28;
    item.bShowLunarMonth = 29;
    item.bShowLunarDay = 30;
    item.nDayOffset = 31;
    item.crHourMark = 0x41;
    item.crMinuteMark = 0x42;
    item.crHourHand = 0x43;
    item.crMinuteHand = 0x44;
    item.crSecondHand = 0x45;
    item.crDate = 0x51;
    item.crWeek = 0x52;
    item.nHourMarkWidth = 61;
    item.nHourMarkHeight = 62;
    item.nHourMarkShape = 63;
    item.nMinuteMarkWidth = 64;
    item.nMinuteMarkHeight = 65;
    item.nMinuteMarkShape = 66;
    item.bClockDate = 67;
    item.bClockLunar = 68;
    item.bClockWeek = 69;
    item.nClockShape = 70;

    // bAnalogClock 1 gives nPictureMode 1, while 0 and 2 both give 2. Among these three values
    // only 1 counts as an analog clock.
    for (const auto& [analog, pictureMode] : std::vector<std::pair<int, int>>{{1, 1}, {0, 2}, {2, 2}}) {
        item.bAnalogClock = analog;
        WINDOWATTRIBUTE record{};
        fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);
        // The trace labels every failure in this pass with the analog value being tried.
        SCOPED_TRACE(analog);
        // stTarget is packed two 16-bit members to a word: 2026 | 12 << 16 is year and month. The
        // style adds to a base, so effect 2 gives 4101 + 2 = 4103.
        expectFields(record, {
                                 {16, 1, "nKind"},
                                 {1152, 4103, "nEffect 4101 + style 2"},
                                 {1676, 500, "nSpeed refresh"},
                                 {1148, pictureMode, "nPictureMode: 1 only for an analog clock"},
                                 {1692, 2026 | 12 << 16, "stTarget year, month"},
                                 {1696, 0 | 31 << 16, "stTarget weekday, day"},
                                 {1704, 59, "stTarget second, milliseconds"},
                                 {1708, 1, "day"},
                                 {1712, 2, "hour"},
                                 {1716, 3, "minute"},
                                 {1720, 4, "second"},
                                 {1724, 5, "multi-line"},
                                 {1728, 6, "no minus sign"},
                                 {1732, 21, "offset sign"},
                                 {1736, 22, "hour mode"},
                                 {1740, 23, "year digits"},
                                 {1744, 24, "year"},
                                 {1748, 25, "month"},
                                 {1752, 26, "weekday"},
                                 {1756, 27, "half-day"},
                                 {1760, 28, "lunar year"},
                                 {1764, 29, "lunar month"},
                                 {1768, 30, "lunar day"},
                                 {1772, 31, "day offset"},
                                 {1776, 0x41, "hour marks"},
                                 {1780, 0x42, "minute marks"},
                                 {1784, 0x43, "hour hand"},
                                 {1788, 0x44, "minute hand"},
                                 {1792, 0x45, "second hand"},
                                 {1804, 0x51, "colour of font 2"},
                                 {1808, 0x52, "colour of font 3"},
                                 {1812, 70, "tenth layout value: clock shape"},
                                 {1816, 61, "hour-mark width"},
                                 {1820, 62, "hour-mark height"},
                                 {1824, 63, "hour-mark shape"},
                                 {1828, 64, "minute-mark width"},
                                 {1832, 65, "minute-mark height"},
                                 {1836, 66, "minute-mark shape"},
                                 {1840, 67, "analog date"},
                                 {1844, 68, "lunar"},
                                 {1848, 69, "weekday"},
                             });
        // The three font handles are told apart by height: -16 from lfFont, -12 from lfDateFont
        // and -10 from lfWeekFont.
        EXPECT_EQ(ResourceProbe::fontHeight(std::uint32_t(int32At(record, 1668))), -16); // hFont
        EXPECT_EQ(ResourceProbe::fontHeight(std::uint32_t(int32At(record, 1796))), -12); // hDateFont
        EXPECT_EQ(ResourceProbe::fontHeight(std::uint32_t(int32At(record, 1800))), -10); // hWeekFont
    }
}

// A 4 by 2 picture with one opaque red pixel and the rest transparent shows both how an opaque
// pixel is kept and how a transparent one is drawn.
TEST(ItemAttribute, PictureFileIsDrawnOverBlackWithTheItemsEffects)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QString path = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(picture.save(path));

    PLAYITEMINFO item = itemOfKind(KindFile);
    item.nFileType = FileTypePicture;
    item.strPath = path;
    WINDOWATTRIBUTE record = markedRecord();
    const ItemPlan plan = fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);

    EXPECT_EQ(plan.player, ItemPlan::Player::Text);
    // For a picture file, nEffectParam 11 becomes nItemParam, the exit effect gets the same 4000
    // base, and the item's nPictureMode 2 moves to nPictureFit while nPictureMode becomes 1.
    expectFields(record, {{16, 1, "nKind"},
                          {1124, 11, "nItemParam"},
                          {1128, 4003, "nExitEffect 4000 + 3"},
                          {1132, 0x00102030, "crBack"},
                          {1136, 0x00A0B0C0, "crText"},
                          {1144, 2, "nPictureFit = nPictureMode"},
                          {1148, 1, "nPictureMode picture"},
                          {1152, 4007, "nEffect"},
                          {1672, 1, "bBackPicture"},
                          {1676, 45, "nSpeed"},
                          {1680, 25, "nStay"}});
    // hPicture at byte 1140 is read back as an image through ResourceProbe, so the check covers
    // the pixels drawn as well as the handle.
    const QImage shown = ResourceProbe::bitmapImage(std::uint32_t(int32At(record, 1140)));
    ASSERT_EQ(shown.size(), QSize(4, 2));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(3, 1), qRgb(0, 0, 0)) << "transparent parts turn black";

    // A picture that cannot be read leaves the bitmap field as it was; the item still plays.
    item.strPath = folder.filePath(QStringLiteral("missing.png"));
    // hPicture is given a known value in the already-filled record, so keeping it can be told
    // apart from writing a new handle.
    record.effectBlock.hPicture = 0x12345;
    fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);
    EXPECT_EQ(int32At(record, 1140), 0x12345);
}

namespace {

// Log lines of the engine category, in arrival order. Each test clears the log before the calls it
// counts.
std::vector<QString> g_engineLog;

// Messages of other categories are dropped, not passed on. context.category is checked for null
// before it is compared.
void keepEngineLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("corvane.engine"))
        g_engineLog.push_back(text);
}

} // namespace

// The log line is checked against the English catalog text, so the test first sets up a language
// folder that LanguageCatalog can load.
TEST(ItemAttribute, AnUnreadablePictureIsLoggedOnceWhileItStaysUnreadable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The operator's language: the English file, as the program folder holds it (UTF-16).
    QDir(folder.path()).mkpath(QStringLiteral("Language"));
    // LED_SOURCE_DIR points the test at the source tree's resources, which are read as UTF-8 here
    // and rewritten below in the form the program folder holds.
    QFile source(QStringLiteral(LED_SOURCE_DIR "/resources/Language/English.ini"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    QFile target(folder.filePath(QStringLiteral("Language/English.ini")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The FF FE mark opens the file as little-endian UTF-16; the text units follow as raw bytes in
    // host order.
    target.write("\xFF\xFE", 2);
    target.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    target.close();
    LanguageCatalog catalog;
    catalog.selectLanguage(folder.path() + QLatin1Char('/'), 0x0409);
    // The catalog stays installed while the item plays, so the engine's message is worded from the
    // English file.
    LanguageCatalog::install(&catalog);

    g_engineLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepEngineLines);
    PLAYITEMINFO item = itemOfKind(KindFile);
    item.nFileType = FileTypePicture;
    item.strPath = folder.filePath(QStringLiteral("gone.png"));
    // Each cycle uses a fresh marked record and releases what the fill made, so repeated cycles do
    // not pile up drawing objects.
    const auto play = [&] {
        WINDOWATTRIBUTE record = markedRecord();
        const ItemPlan plan = fillItemAttribute(record, windowAt(0, 0, 8, 8), item, item);
        for (const std::uint32_t object : plan.madeObjects)
            ItemResources::release(object);
    };
    // linesAfter is the log size after the step, counted from the start: 1, 1, 1, 2. A stretch
    // during which the picture stays missing is logged once.
    struct Step
    {
        const char* what;
        bool pictureThere;
        std::size_t linesAfter;
    } steps[] = {
        {"missing: said", false, 1},
        {"still missing, the next cycle: not said again", false, 1},
        {"back again: nothing to say", true, 1},
        {"missing once more: said again", false, 2},
    };
    for (const Step& step : steps) {
        // Removing first gives every step a clean start; a step that needs the picture then writes
        // a new one.
        QFile::remove(item.strPath);
        if (step.pictureThere) {
            QImage picture(2, 2, QImage::Format_RGB32);
            picture.fill(Qt::red);
            ASSERT_TRUE(picture.save(item.strPath, "PNG"));
        }
        play();
        EXPECT_EQ(g_engineLog.size(), step.linesAfter) << step.what;
    }
    qInstallMessageHandler(previous);
    // The catalog is uninstalled before it goes out of scope at the end of the test.
    LanguageCatalog::install(nullptr);
    ASSERT_FALSE(g_engineLog.empty());
    // arg fills both %1 places with the path, so the first line names the file twice.
    EXPECT_EQ(g_engineLog.front(),
              QStringLiteral("The picture %1 cannot be read; its item plays black. %1 does "
                             "not exist")
                  .arg(item.strPath));
}

// A picture's path, a background's and a text file's that name a FIFO, a device or a picture
// whose header asks for more pixels than an output needs: the record is filled at once without
// them (the worker is never held), and the log says why, naming the file.
TEST(ItemAttribute, PicturesAndTextsThatWouldHoldTheWorkerOrFillItsMemoryAreLeftOut)
{
    // returnsWithin bounds each fill to 20 seconds, and a false result fails the case with "the
    // worker would be held".
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    {
        // A PNG whose header claims 30000 x 30000 pixels (3.4 GiB decoded), and no more.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is written byte by byte, so no encoder has to produce a picture of that size to
        // make it.
        file.write(QByteArray::fromHex("89504e470d0a1a0a"                                   // signature
                                       "0000000d4948445200007530000075300802000000e9456fed" // IHDR
                                       "000000004944415435af061e"                           // IDAT, empty
                                       "0000000049454e44ae426082"));                        // IEND
    }
    const QString backFifo = folder.filePath(QStringLiteral("back.png"));
    ASSERT_TRUE(makeFifo(backFifo));
    const QString device = folder.filePath(QStringLiteral("zero.png"));
    // A link to /dev/zero with a picture name makes a path that looks like a picture file but
    // reaches a device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));

    struct Case
    {
        const char* name;
        int kind;
        int fileType;
        QString path;
        const char* logged;
    } cases[] = {
        {"picture FIFO", KindFile, FileTypePicture, fifo, "FIFO"},
        {"picture 30000 x 30000", KindFile, FileTypePicture, huge, "30000 x 30000"},
        {"picture device", KindFile, FileTypePicture, device, "device"},
        {"background FIFO", KindStaticText, 0, backFifo, "FIFO"},
        {"text FIFO", KindSingleText, 0, fifo, ""},
        {"text device", KindSingleText, 0, device, ""},
    };
    const QtMessageHandler previous = qInstallMessageHandler(keepEngineLines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLAYITEMINFO item = itemOfKind(c.kind);
        item.nFileType = c.fileType;
        // A file kind takes the path as its picture, another kind with a logged reason as its
        // background picture, and the rest read it as their text file.
        if (c.kind == KindFile)
            item.strPath = c.path;
        else if (*c.logged)
            item.strBackPicture = c.path;
        else {
            item.bTextFromFile = 1;
            item.strTextFile = c.path;
        }
        g_engineLog.clear();
        WINDOWATTRIBUTE record = markedRecord();
        ItemPlan plan;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(20), [&] {
            plan = fillItemAttribute(record, windowAt(0, 0, 8, 8), item, item);
        })) << "the worker would be held";
        // A text kind still makes its font, so at most one object may be made.
        EXPECT_TRUE(plan.madeObjects.size() <= 1u) << "no more than the font";
        for (const std::uint32_t object : plan.madeObjects)
            ItemResources::release(object);
        // For picture and background cases, hPicture must be unchanged and exactly one log line
        // must name both the path and the reason.
        if (*c.logged) {
            EXPECT_EQ(int32At(record, 1140), kMarked) << "hPicture left as it was";
            ASSERT_EQ(g_engineLog.size(), 1u);
            EXPECT_TRUE(g_engineLog.front().contains(c.path)) << g_engineLog.front().toStdString();
            EXPECT_TRUE(g_engineLog.front().contains(QLatin1String(c.logged)))
                << g_engineLog.front().toStdString();
        } else {
            // A text file that cannot be read leaves szText empty.
            EXPECT_EQ(textAt(record, 1156, 256), QString());
        }
    }
    qInstallMessageHandler(previous);
}

// A picture just beyond the pixel bound is decoded at half its width and height, where its
// format decodes smaller by itself; the log says so, naming it.
TEST(ItemAttribute, APictureBeyondThePixelBoundIsDecodedAtHalfItsSize)
{
    // The picture is 8200 by 8200, 67,240,000 pixels. Halved in each direction it is 4100 by 4100,
    // 16,810,000 pixels, a quarter of the count.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("panorama.jpg"));
    {
        // A plain grey JPEG keeps the saved file small while its stated size stays large.
        QImage picture(8200, 8200, QImage::Format_Grayscale8);
        picture.fill(200);
        ASSERT_TRUE(picture.save(path, "JPG"));
    }
    PLAYITEMINFO item = itemOfKind(KindFile);
    item.nFileType = FileTypePicture;
    item.strPath = path;
    g_engineLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepEngineLines);
    WINDOWATTRIBUTE record = markedRecord();
    const ItemPlan plan = fillItemAttribute(record, windowAt(0, 0, 8, 8), item, item);
    qInstallMessageHandler(previous);
    // The handle is looked up as a Surface; ASSERT_TRUE stops the test before an empty pointer
    // would be used.
    const std::shared_ptr<Surface> shown = DrawingObjects::bitmap(std::uint32_t(int32At(record, 1140)));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image().size(), QSize(4100, 4100));
    for (const std::uint32_t object : plan.madeObjects)
        ItemResources::release(object);
    ASSERT_EQ(g_engineLog.size(), 1u);
    EXPECT_TRUE(g_engineLog.front().contains(path));
    EXPECT_TRUE(g_engineLog.front().contains(QLatin1String("4100 x 4100")))
        << g_engineLog.front().toStdString();
}

// An unreadable background still sets bBackPicture to 1, but hPicture keeps the marker, so no new
// bitmap is put in its place.
TEST(ItemAttribute, BackgroundPictureSetsTheFlagAndKeepsTheOldBitmapWhenUnreadable)
{
    PLAYITEMINFO item = itemOfKind(KindStaticText);
    item.strBackPicture = QStringLiteral("/nonexistent/back.png");
    WINDOWATTRIBUTE record = markedRecord();
    fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);
    EXPECT_EQ(int32At(record, 1672), 1);       // bBackPicture
    EXPECT_EQ(int32At(record, 1140), kMarked); // hPicture kept
}

// The page bitmap comes from the item's hBitmap. The record must get a different handle holding
// the same pixels, here checked at the corner pixel 2, 2.
TEST(ItemAttribute, TextPageGetsItsOwnCopyOfTheRenderedBitmap)
{
    QImage page(3, 3, QImage::Format_RGB32);
    page.fill(qRgb(1, 2, 3));
    PLAYITEMINFO item = itemOfKind(KindText);
    item.hBitmap = ResourceProbe::makeBitmap(page);
    WINDOWATTRIBUTE record{};
    fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);

    const std::uint32_t copy = std::uint32_t(int32At(record, 1140));
    EXPECT_NE(copy, 0u);
    EXPECT_NE(copy, item.hBitmap) << "the item keeps its own bitmap";
    EXPECT_EQ(ResourceProbe::bitmapImage(copy).pixel(2, 2), qRgb(1, 2, 3));
}

// The expected volumes fit (volume - 100) * 100: 100 gives 0, 0 gives -10000, and 55 gives -45 *
// 100 = -4500.
TEST(ItemAttribute, VideoVolumeAndTheFilePath)
{
    for (const auto& [volume, expected] :
         std::vector<std::pair<int, long>>{{100, 0}, {0, -10000}, {55, -4500}}) {
        PLAYITEMINFO item = itemOfKind(KindFile);
        item.nFileType = FileTypeOther;
        item.nVolume = volume;
        item.strPath = QStringLiteral("/media/clip.mp4");
        WINDOWATTRIBUTE record{};
        const ItemPlan plan = fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);
        EXPECT_TRUE(plan.setVolume);
        EXPECT_EQ(plan.volume, expected) << "volume " << volume;
        // szFile is 260 UTF-16 units starting at byte 60.
        EXPECT_EQ(textAt(record, 60, 260), QStringLiteral("/media/clip.mp4")); // szFile
    }
}

// The content rectangle comes from the window's first item, its hour-mark and minute-mark sizes
// giving the four margins. The command line comes from the item being played, whose 99s must not
// appear.
TEST(ItemAttribute, ExternalProgramShowsThePartGivenByTheWindowsFirstItem)
{
    PLAYITEMINFO first = itemOfKind(KindExternal);
    first.nHourMarkWidth = 5;    // left margin
    first.nHourMarkHeight = 6;   // top margin
    first.nMinuteMarkWidth = 7;  // right margin
    first.nMinuteMarkHeight = 8; // bottom margin
    PLAYITEMINFO later = itemOfKind(KindExternal);
    later.strPath = QStringLiteral("/usr/bin/clock --big");
    later.nHourMarkWidth = later.nHourMarkHeight = later.nMinuteMarkWidth = later.nMinuteMarkHeight = 99;

    // The later item is passed as the item and the first as the window's first item, so each value
    // can be traced to the item that supplied it.
    WINDOWATTRIBUTE record{};
    const ItemPlan plan = fillItemAttribute(record, windowAt(10, 20, 110, 70), later, first);
    EXPECT_EQ(plan.player, ItemPlan::Player::Text);
    expectFields(record, {{0, 10, "rcWindow.left"},
                          {4, 20, "rcWindow.top"},
                          {8, 110, "rcWindow.right"},
                          {12, 70, "rcWindow.bottom"},
                          {16, 3, "nKind"},
                          {24, 5, "rcContent.left"},
                          {28, 6, "rcContent.top"},
                          {32, 7, "rcContent.right"},
                          {36, 8, "rcContent.bottom"}});
    EXPECT_EQ(textAt(record, 60, 260), QStringLiteral("/usr/bin/clock --big"));
}

// A video input sets nKind 2 and plans a TV preview with its video device first and its audio
// device second, while nEffect at 1152 keeps the marker.
TEST(ItemAttribute, VideoInputPreviewsItsTwoDevicesAndVcdPlaysNothing)
{
    PLAYITEMINFO input = itemOfKind(KindVideoInput);
    input.nVideoDevice = 2;
    input.nAudioDevice = 1;
    WINDOWATTRIBUTE record = markedRecord();
    const ItemPlan plan = fillItemAttribute(record, windowAt(10, 20, 110, 70), input, input);
    EXPECT_EQ(plan.player, ItemPlan::Player::Video);
    EXPECT_EQ(plan.start, ItemPlan::Start::PreviewTV);
    EXPECT_EQ(plan.firstDevice, 2);
    EXPECT_EQ(plan.secondDevice, 1);
    EXPECT_EQ(int32At(record, 16), 2); // nKind capture preview
    EXPECT_EQ(int32At(record, 1152), kMarked);

    // A byte-for-byte comparison with an untouched copy shows that a VCD item leaves the whole
    // record as it was.
    const WINDOWATTRIBUTE before = markedRecord();
    WINDOWATTRIBUTE vcd = before;
    PLAYITEMINFO disc = itemOfKind(KindVcd);
    EXPECT_EQ(fillItemAttribute(vcd, windowAt(10, 20, 110, 70), disc, disc).player, ItemPlan::Player::None);
    EXPECT_EQ(std::memcmp(&vcd, &before, sizeof vcd), 0) << "a VCD/DVD item writes nothing";
}

// A 300-character text is cut to 255 characters, leaving the 256th unit for the terminator.
TEST(ItemAttribute, TextsAndPathsThatDoNotFitTheRecord)
{
    PLAYITEMINFO item = itemOfKind(KindStaticText);
    item.strText = QString(300, QLatin1Char('x'));
    WINDOWATTRIBUTE record = markedRecord();
    fillItemAttribute(record, windowAt(10, 20, 110, 70), item, item);
    EXPECT_EQ(textAt(record, 1156, 256), QString(255, QLatin1Char('x'))) << "cut to 255 and the terminator";

    // A cut path would name another file: a path that does not fit is left out.
    PLAYITEMINFO video = itemOfKind(KindFile);
    video.strPath = QStringLiteral("/") + QString(259, QLatin1Char('p'));
    fillItemAttribute(record, windowAt(10, 20, 110, 70), video, video);
    EXPECT_EQ(textAt(record, 60, 260), QString());
    video.strPath = QString(259, QLatin1Char('p'));
    fillItemAttribute(record, windowAt(10, 20, 110, 70), video, video);
    EXPECT_EQ(textAt(record, 60, 260), video.strPath) << "259 characters and the terminator fit";
}

// itemText takes the text-from-file switch, the item's own text and the file path, and returns the
// first line of the file decoded from the code page.
TEST(ItemAttribute, TextFromFileIsItsFirstLineInTheCodePage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("news.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lines end in CRLF, and the expected result has neither character, so the whole line
    // ending is dropped.
    file.write(TextCodec::toCodePage(QStringLiteral("今日新闻\r\nsecond line\r\n")));
    file.close();

    EXPECT_EQ(itemText(true, QStringLiteral("own"), path), QStringLiteral("今日新闻"));
    EXPECT_EQ(itemText(false, QStringLiteral("own"), path), QStringLiteral("own"));
    // An unreadable file with the switch on gives empty text, not the item's own text.
    EXPECT_EQ(itemText(true, QStringLiteral("own"), folder.filePath(QStringLiteral("gone.txt"))), QString());

    // Only the first line is read, of a file of any size.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("first\n");
    file.close();
    // qint64(3) << 30 is 3,221,225,472 bytes. The test finishes only because itemText stops after
    // the first line.
    ASSERT_TRUE(file.resize(qint64(3) << 30)); // sparse: no disk used
    EXPECT_EQ(itemText(true, QString(), path), QStringLiteral("first"));
}

// A text item whose text file cannot be read (missing, a FIFO, a folder, a device, no name)
// shows no text, and the log says why, naming the file, once while it stays so: not again at
// every cycle, but again once it was readable in between.
TEST(ItemAttribute, ATextFileThatCannotBeReadIsSaidOnceWithWhy)
{
    // Each case makes something other than a readable file at its own path, and the log line must
    // name the path and the reason.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> make; // what stands at the path given
        const char* says;
    } cases[] = {
        {"missing", [](const QString&) { return true; }, "does not exist"},
        {"FIFO", [](const QString& p) { return makeFifo(p); }, "is not a regular file (it is a FIFO)"},
        {"folder", [](const QString& p) { return QDir().mkdir(p); },
         "is not a regular file (it is a folder)"},
        {"device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
         "is not a regular file (it is a device)"},
        {"no name", nullptr, "no file is named"},
    };
    const QtMessageHandler previous = qInstallMessageHandler(keepEngineLines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "no name" case has no maker and uses an empty path; its message stands without a
        // path before it.
        const QString path = c.make ? folder.filePath(QLatin1String(c.name)) : QString();
        ASSERT_TRUE(!c.make || c.make(path));
        g_engineLog.clear();
        // Three reads of an unchanged bad file still log only one line.
        for (int cycle = 0; cycle < 3; ++cycle)
            EXPECT_EQ(itemText(true, QStringLiteral("own"), path), QString());
        ASSERT_EQ(g_engineLog.size(), 1u);
        // The expected text is the path, a space and the reason; with no path it is the reason
        // alone.
        const QString says = c.make ? path + QLatin1Char(' ') + QLatin1String(c.says) : QLatin1String(c.says);
        EXPECT_TRUE(g_engineLog.front().contains(says)) << g_engineLog.front().toStdString();
    }
    // Readable in between: said again when it is missing once more.
    const QString news = folder.filePath(QStringLiteral("news.txt"));
    g_engineLog.clear();
    // The file is missing, then readable twice, then missing twice. It is logged at the first
    // absence and again at the first absence after being readable, two lines in all.
    for (const bool there : {false, true, true, false, false}) {
        QFile::remove(news);
        if (there) {
            QFile file(news);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("today\n") == 6);
        }
        EXPECT_EQ(itemText(true, QString(), news), there ? QStringLiteral("today") : QString());
    }
    EXPECT_EQ(g_engineLog.size(), 2u);
    qInstallMessageHandler(previous);
}

// An effect file given in upper case, .EFF, is played as text with effect 4200 and speed 60, like
// an effect-file item.
TEST(ItemAttribute, InsertPlayTakesEffectFilesInAnyCaseOnly)
{
    WINDOWATTRIBUTE record = markedRecord();
    const ItemPlan plan =
        fillInsertAttribute(record, windowAt(10, 20, 110, 70), QStringLiteral("/shows/Opening.EFF"));
    EXPECT_EQ(plan.player, ItemPlan::Player::Text);
    expectFields(record, kGeometry);
    expectFields(record, {{16, 1, "nKind"}, {1152, 4200, "nEffect effect file"}, {1676, 60, "nSpeed"}});
    EXPECT_EQ(textAt(record, 60, 260), QStringLiteral("/shows/Opening.EFF"));

    // A path that is not an effect file gives no player, and the record must match the earlier
    // copy byte for byte, even though a new window is given.
    const WINDOWATTRIBUTE before = record;
    EXPECT_EQ(fillInsertAttribute(record, windowAt(0, 0, 5, 5), QStringLiteral("/shows/clip.mp4")).player,
              ItemPlan::Player::None);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

} // namespace
