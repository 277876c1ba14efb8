#include "GoldenBytes.h"

#include "ArchiveReader.h"
#include "LanguageCatalog.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "ProgramFileFields.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"
#include "RWRegistry.h"
#include "StoredItemBlock.h"
#include "WinTypes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kStoredNoLimit = QStringLiteral(u"不限星期");

LOGFONTW font(int base, const QString& face)
{
    LOGFONTW f;
    f.lfHeight = base + 1;
    f.lfWidth = base + 2;
    f.lfEscapement = base + 3;
    f.lfOrientation = base + 4;
    f.lfWeight = base + 5;
    f.lfItalic = static_cast<std::uint8_t>(base + 6);
    f.lfUnderline = static_cast<std::uint8_t>(base + 7);
    f.lfStrikeOut = static_cast<std::uint8_t>(base + 8);
    f.lfCharSet = static_cast<std::uint8_t>(base + 9);
    f.lfOutPrecision = static_cast<std::uint8_t>(base + 10);
    f.lfClipPrecision = static_cast<std::uint8_t>(base + 11);
    f.lfQuality = static_cast<std::uint8_t>(base + 12);
    f.lfPitchAndFamily = static_cast<std::uint8_t>(base + 13);
    f.setFace(face);
    return f;
}

// An item whose every stored field holds a value of its own, so a field read into the wrong
// member shows in the bytes written back.
PLAYITEMINFO distinctItem(int kind)
{
    PLAYITEMINFO it;
    it.nKind = kind;
    it.strPath = QStringLiteral("/media/a.bmp");
    it.bClockDate = 103;
    it.bClockLunar = 104;
    it.bClockWeek = 105;
    it.bTextFromFile = 106;
    it.nEffectParam = 107;
    it.bTransparent = 108;
    it.crBack = 0x109;
    it.crDate = 0x110;
    it.crHourHand = 0x111;
    it.crMinuteHand = 0x112;
    it.crSecondHand = 0x113;
    it.crHourMark = 0x114;
    it.crMinuteMark = 0x115;
    it.crText = 0x116;
    it.crWeek = 0x117;
    it.nVideoDevice = 118;
    it.nClockEffect = 119;
    it.nFileType = 120;
    it.nEffect = 121;
    it.nExitEffect = 122;
    it.nPictureMode = 123;
    it.nSpeed = 124;
    it.nStayTime = 125;
    it.nAudioDevice = 126;
    it.strBackPicture = QStringLiteral("back.jpg");
    it.strTextFile = QStringLiteral("t.txt");
    it.strText = QStringLiteral(u"你好");
    it.nClockShape = 130;
    it.nHourMarkShape = 131;
    it.nHourMarkWidth = 132;
    it.nHourMarkHeight = 133;
    it.nMinuteMarkShape = 134;
    it.nMinuteMarkWidth = 135;
    it.nMinuteMarkHeight = 136;
    it.bAnalogClock = 137;
    it.nVolume = 138;
    it.bShowDay = 139;
    it.nOffsetDirection = 140;
    it.bShowHalfDay = 141;
    it.bShowHour = 142;
    it.nHourStyle = 143;
    it.bShowLunarDay = 144;
    it.bShowLunarMonth = 145;
    it.bShowLunarYear = 146;
    it.bShowMinute = 147;
    it.bShowMonth = 148;
    it.bMultiLine = 149;
    it.bNoMinusSign = 150;
    it.bShowSecond = 151;
    it.bShowWeekday = 152;
    it.bShowYear = 153;
    it.nYearStyle = 154;
    it.nDayOffset = 155;
    it.strReserved = QStringLiteral("r");
    it.stTarget.wYear = 2026;
    it.stTarget.wMonth = 12;
    it.stTarget.wDayOfWeek = 6;
    it.stTarget.wDay = 12;
    it.stTarget.wHour = 18;
    it.stTarget.wMinute = 59;
    it.stTarget.wSecond = 58;
    it.stTarget.wMilliseconds = 100;
    it.lfFont = font(0, QStringLiteral(u"宋体"));
    it.lfDateFont = font(20, QStringLiteral("Date"));
    it.lfWeekFont = font(40, QStringLiteral("Week"));
    it.hBitmap = 77; // run-time only: never stored
    return it;
}

// Writes a string field into golden bytes in its archive form; the UTF-16 form unless a test
// says otherwise.
using StringForm = std::function<void(GoldenBytes& g, const QString& text, const char* field)>;

void utf16Form(GoldenBytes& g, const QString& text, const char* field)
{
    g.str(text, field);
}

void expectFont(GoldenBytes& g, int base, const QString& face, const StringForm& form = utf16Form)
{
    g.u8(base + 9, "lfCharSet").u8(base + 11, "lfClipPrecision").i32(base + 3, "lfEscapement");
    form(g, face, "lfFaceName");
    g.i32(base + 1, "lfHeight").u8(base + 6, "lfItalic");
    g.i32(base + 4, "lfOrientation").u8(base + 10, "lfOutPrecision").u8(base + 13, "lfPitchAndFamily");
    g.u8(base + 12, "lfQuality").u8(base + 8, "lfStrikeOut").u8(base + 7, "lfUnderline");
    g.i32(base + 5, "lfWeight").i32(base + 2, "lfWidth");
}

// The 60 item fields of distinctItem() in file order.
void expectDistinctItem(GoldenBytes& g, int kind, const QString& path = QStringLiteral("/media/a.bmp"),
                        const StringForm& form = utf16Form)
{
    g.i32(kind, "1 nKind");
    form(g, path, "2 strPath");
    g.i32(103, "3 bClockDate").i32(104, "4 bClockLunar").i32(105, "5 bClockWeek");
    g.i32(106, "6 bTextFromFile").i32(107, "7 nEffectParam").i32(108, "8 bTransparent");
    g.i32(0x109, "9 crBack").i32(0x110, "10 crDate").i32(0x111, "11 crHourHand");
    g.i32(0x112, "12 crMinuteHand").i32(0x113, "13 crSecondHand").i32(0x114, "14 crHourMark");
    g.i32(0x115, "15 crMinuteMark").i32(0x116, "16 crText").i32(0x117, "17 crWeek");
    g.i32(118, "18 nVideoDevice").i32(119, "19 nClockEffect").i32(120, "20 nFileType");
    g.i32(121, "21 nEffect").i32(122, "22 nExitEffect").i32(123, "23 nPictureMode");
    g.i32(124, "24 nSpeed").i32(125, "25 nStayTime").i32(126, "26 nAudioDevice");
    form(g, QStringLiteral("back.jpg"), "27 strBackPicture");
    form(g, QStringLiteral("t.txt"), "28 strTextFile");
    form(g, QStringLiteral(u"你好"), "29 strText");
    g.i32(130, "30 nClockShape").i32(131, "31 nHourMarkShape").i32(132, "32 nHourMarkWidth");
    g.i32(133, "33 nHourMarkHeight").i32(134, "34 nMinuteMarkShape").i32(135, "35 nMinuteMarkWidth");
    g.i32(136, "36 nMinuteMarkHeight").i32(137, "37 bAnalogClock").i32(138, "38 nVolume");
    g.i32(139, "39 bShowDay").i32(140, "40 nOffsetDirection").i32(141, "41 bShowHalfDay");
    g.i32(142, "42 bShowHour").i32(143, "43 nHourStyle").i32(144, "44 bShowLunarDay");
    g.i32(145, "45 bShowLunarMonth").i32(146, "46 bShowLunarYear").i32(147, "47 bShowMinute");
    g.i32(148, "48 bShowMonth").i32(149, "49 bMultiLine").i32(150, "50 bNoMinusSign");
    g.i32(151, "51 bShowSecond").i32(152, "52 bShowWeekday").i32(153, "53 bShowYear");
    g.i32(154, "54 nYearStyle").i32(155, "55 nDayOffset");
    form(g, QStringLiteral("r"), "56 strReserved");
    // 57 stTarget: wDay, wDayOfWeek, wHour, wMilliseconds, wMinute, wMonth, wSecond, wYear
    g.u16(12, "wDay").u16(6, "wDayOfWeek").u16(18, "wHour").u16(100, "wMilliseconds");
    g.u16(59, "wMinute").u16(12, "wMonth").u16(58, "wSecond").u16(2026, "wYear");
    expectFont(g, 0, QStringLiteral(u"宋体"), form); // 58 lfFont
    expectFont(g, 20, QStringLiteral("Date"), form); // 59 lfDateFont
    expectFont(g, 40, QStringLiteral("Week"), form); // 60 lfWeekFont
}

// The 8-bit archive string of `codePage` (the text's bytes in the system code page): the same
// length forms as the UTF-16 form without its three tag bytes, counting bytes, then the bytes.
QByteArray eightBitForm(const QByteArray& codePage)
{
    GoldenBytes g;
    const auto n = static_cast<std::uint32_t>(codePage.size());
    if (n < 0xFF)
        g.u8(static_cast<std::uint8_t>(n));
    else if (n < 0xFFFE)
        g.u8(0xFF).u16(static_cast<std::uint16_t>(n));
    else
        g.u8(0xFF).u16(0xFFFF).i32(n);
    return g.raw(codePage).bytes();
}

void expectHeader(GoldenBytes& g, int pages)
{
    g.i32(10, "rcScreen.left").i32(20, "rcScreen.top").i32(330, "rcScreen.right").i32(260, "rcScreen.bottom");
    g.i32(0x00102030, "crScreenBack").i32(0x00FF0000, "crTrackerFrame").i32(pages, "page count");
}

ProgramFileData header()
{
    ProgramFileData data;
    data.rcScreen = RECT{10, 20, 330, 260};
    data.crScreenBack = 0x00102030;
    data.crTrackerFrame = 0x00FF0000;
    return data;
}

// One page "P" holding one window of `kind` with the given items.
ProgramFileData onePageOfKind(int kind, const std::vector<PLAYITEMINFO>& items)
{
    ProgramFileData data = header();
    PAGEINFO page;
    page.nReserved = 0;
    page.strName = QStringLiteral("P");
    page.rcPage = RECT{1, 2, 3, 4};
    page.crBack = 0x808080;
    page.strPicture = QStringLiteral("bg.png");
    page.nPictureMode = 3;
    PLAYWINDOWINFO window;
    window.nKind = kind;
    window.strName = QStringLiteral("W");
    window.rcWindow = RECT{5, 6, 7, 8};
    window.bLocked = 1;
    window.nReserved = 0;
    window.crBorder = 0x00FF0000;
    window.nBorderStyle = 2;
    for (const PLAYITEMINFO& item : items)
        window.vecItems.push_back(std::make_shared<SharedPlayItem>(item));
    page.vecWindows.push_back(window);
    data.program.AddPage(0, page.rcPage, page.crBack);
    data.program.SetPage(page, 0);
    return data;
}

void expectOnePage(GoldenBytes& g, int kind, int items)
{
    expectHeader(g, 1);
    g.i32(0, "page nReserved").str(QStringLiteral("P"), "page strName");
    g.i32(1, "rcPage.left").i32(2, "rcPage.top").i32(3, "rcPage.right").i32(4, "rcPage.bottom");
    g.i32(0x808080, "page crBack").str(QStringLiteral("bg.png"), "page strPicture");
    g.i32(3, "page nPictureMode").i32(1, "window count");
    g.i32(kind, "window nKind").str(QStringLiteral("W"), "window strName");
    g.i32(5, "rcWindow.left").i32(6, "rcWindow.top").i32(7, "rcWindow.right").i32(8, "rcWindow.bottom");
    g.i32(1, "bLocked").i32(0, "window nReserved").i32(0x00FF0000, "crBorder").i32(2, "nBorderStyle");
    g.i32(items, "item count");
}

// Three pages of four windows of 25 items whose texts (empty, short, of a length stored in 16
// bits), faces (empty to 31 units, and longer than a font keeps) and numbers vary from item to
// item.
ProgramFileData variedProgram()
{
    ProgramFileData data = header();
    for (int p = 0; p < 3; ++p) {
        PAGEINFO page;
        page.rcPage = RECT{0, 0, 100, 100};
        for (int w = 0; w < 4; ++w) {
            PLAYWINDOWINFO window;
            window.nKind = KindFile + (p + w) % 11;
            for (int i = 0; i < 25; ++i) {
                const int n = (p * 4 + w) * 25 + i;
                PLAYITEMINFO item = distinctItem(window.nKind);
                item.nSpeed = n;
                item.crWeek = COLORREF(n * 7919);
                item.stTarget.wMilliseconds = std::uint16_t(n);
                item.lfDateFont.lfItalic = std::uint8_t(n);
                item.strPath = QStringLiteral("/media/%1.jpg").arg(QString(n % 300, QChar(u'路')));
                item.strText = n % 3 == 0 ? QString() : QString(n % 7, QChar(u'a' + n % 5));
                item.strTextFile = n % 5 == 0 ? QString(260 + n % 10, QLatin1Char('f')) : QString();
                item.lfFont.setFace(QString(n % 40, QChar(u'A' + n % 26)));
                item.lfWeekFont.setFace(QString(31 - n % 32, QLatin1Char('w')));
                window.vecItems.push_back(std::make_shared<SharedPlayItem>(item));
            }
            page.vecWindows.push_back(window);
        }
        data.program.AddPage(0, page.rcPage, page.crBack);
        data.program.SetPage(page, p);
    }
    return data;
}

QByteArray encode(const ProgramFileData& data, TimerSection section)
{
    ProgramFileWriter writer(kStoredNoLimit);
    return writer.encode(data, section);
}

ProgramFileDecoded decode(const QByteArray& bytes, TimerSection section, int savedForm = TimerFormWeekText)
{
    return ProgramFileReader(savedForm, QStringLiteral("weather")).decode(bytes, section);
}

PLAYITEMINFO itemOf(const CProgramData& program, int page, int window, int item)
{
    PlayItemRef ref;
    program.GetItem(ref, page, window, item);
    return ref ? ref->value() : PLAYITEMINFO();
}

std::unique_ptr<LedTimer> timer(int base, const QString& weekText)
{
    auto t = std::make_unique<LedTimer>();
    t->nCommand = base + 1;
    t->nMode = base + 2;
    t->strFile = QStringLiteral("f%1.pro").arg(base);
    t->strFile2 = QStringLiteral("g%1").arg(base);
    t->strDateFrom = QStringLiteral("2026-01-01");
    t->strDateTo = QStringLiteral("2026-12-31");
    t->strTimeFrom = QStringLiteral("08:00");
    t->strTimeTo = QStringLiteral("09:30");
    t->strWeekText = weekText;
    for (int d = 0; d < 7; ++d)
        t->bWeekday[d] = d % 2;
    t->bDone = 1;
    t->strReserved = QStringLiteral("never stored");
    t->nReserved1 = 99;
    return t;
}

void expectTimerHead(GoldenBytes& g, int base)
{
    g.i32(base + 1, "nCommand").i32(base + 2, "nMode");
    g.str(QStringLiteral("f%1.pro").arg(base), "strFile").str(QStringLiteral("g%1").arg(base), "strFile2");
    g.str(QStringLiteral("2026-01-01"), "strDateFrom").str(QStringLiteral("2026-12-31"), "strDateTo");
    g.str(QStringLiteral("08:00"), "strTimeFrom").str(QStringLiteral("09:30"), "strTimeTo");
}

void expectWeekdays(GoldenBytes& g)
{
    for (int d = 0; d < 7; ++d)
        g.i32(d % 2, "bWeekday (Monday first)");
}

// Every stored field of a record in file order, each as text: numbers in decimal, strings as
// their UTF-16 units in hex, a face name as its whole array (the zeros after the name too).
class StoredFieldList
{
public:
    std::vector<std::string> fields;

    template <typename T> void field(const T& value) { fields.push_back(std::to_string(value)); }
    void field(const QString& text) { units(text.utf16(), text.size()); }
    void face(const LOGFONTW& font) { units(reinterpret_cast<const ushort*>(font.lfFaceName), LF_FACESIZE); }

private:
    void units(const ushort* at, int count)
    {
        fields.push_back(QByteArray(reinterpret_cast<const char*>(at), 2 * count).toHex().toStdString());
    }
};

std::vector<std::string> storedFields(const PLAYITEMINFO& item)
{
    StoredFieldList list;
    visitItemFields(list, item);
    return list.fields;
}

// Calls `visit` with the place and the reference of every item of `program`.
void forEachItem(const CProgramData& program,
                 const std::function<void(int page, int window, int item, const PlayItemRef& ref)>& visit)
{
    for (int p = 0; p < program.GetPageCount(); ++p) {
        for (int w = 0; w < program.GetWindowCount(p); ++w) {
            for (int i = 0; i < program.GetItemCount(p, w); ++i) {
                PlayItemRef ref;
                program.GetItem(ref, p, w, i);
                visit(p, w, i, ref);
            }
        }
    }
}

// How many items of `program` hold their stored record still, not built.
int unbuiltItems(const CProgramData& program)
{
    int unbuilt = 0;
    forEachItem(program, [&unbuilt](int, int, int, const PlayItemRef& ref) {
        unbuilt += ref && ref->snapshot().stored ? 1 : 0;
    });
    return unbuilt;
}

TEST(ProgramFileFormat, EmptyProgramIs32BytesInEitherSection)
{
    for (TimerSection section : {TimerSection::Saved, TimerSection::Automatic}) {
        GoldenBytes g;
        expectHeader(g, 0);
        g.i32(0, "entry count");
        const QByteArray bytes = encode(header(), section);
        EXPECT_EQ(bytes.size(), 32);
        EXPECT_TRUE(g.matches(bytes));

        ProgramFileDecoded back = decode(bytes, section);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_EQ(back.data.rcScreen, (RECT{10, 20, 330, 260}));
        EXPECT_EQ(back.data.crScreenBack, 0x00102030u);
        EXPECT_EQ(back.data.program.GetPageCount(), 0);
        EXPECT_TRUE(back.data.timers.empty());
        EXPECT_FALSE(back.lastForm);
    }
}

TEST(ProgramFileFormat, OnePageWindowAndItemFieldByField)
{
    const ProgramFileData data = onePageOfKind(KindDateTime, {distinctItem(KindDateTime)});
    GoldenBytes g;
    expectOnePage(g, KindDateTime, 1);
    expectDistinctItem(g, KindDateTime);
    const QByteArray bytes = encode(data, TimerSection::None);
    EXPECT_TRUE(g.matches(bytes));

    // Reading gives back what was written, field for field, without the run-time bitmap.
    ProgramFileDecoded back = decode(bytes, TimerSection::None);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_TRUE(g.matches(encode(back.data, TimerSection::None)));
    PAGEINFO page;
    back.data.program.GetPage(page, 0);
    EXPECT_EQ(page.strName, QStringLiteral("P"));
    EXPECT_EQ(page.rcPage, (RECT{1, 2, 3, 4}));
    ASSERT_EQ(back.data.program.GetItemCount(0, 0), 1);
    const PLAYITEMINFO item = itemOf(back.data.program, 0, 0, 0);
    EXPECT_EQ(item.hBitmap, 0u);
    EXPECT_EQ(item.stTarget, distinctItem(KindDateTime).stTarget);
    EXPECT_EQ(item.lfWeekFont, distinctItem(KindDateTime).lfWeekFont);
    EXPECT_EQ(item.strText, QStringLiteral(u"你好"));
}

TEST(ProgramFileFormat, LongStringsUseTheLongerLengthForms)
{
    ProgramFileData data = onePageOfKind(KindText, {});
    PAGEINFO page;
    data.program.GetPage(page, 0);
    page.strName = QString(300, QLatin1Char('n'));
    data.program.SetPage(page, 0);
    const QByteArray bytes = encode(data, TimerSection::None);
    // After the header and nReserved: FF, FFFE, FF, then 300 as a 16-bit length.
    const QByteArray expected = QByteArray::fromHex("fffeff"
                                                    "ff"
                                                    "2c01");
    EXPECT_EQ(bytes.mid(28 + 4, 6), expected);
    ProgramFileDecoded back = decode(bytes, TimerSection::None);
    ASSERT_TRUE(back.ok);
    PAGEINFO read;
    back.data.program.GetPage(read, 0);
    EXPECT_EQ(read.strName, page.strName);

    // 70000 units need the 32-bit form: FF, FFFE, FF, FFFF, then the length.
    page.strName = QString(70000, QLatin1Char('m'));
    data.program.SetPage(page, 0);
    const QByteArray huge = encode(data, TimerSection::None);
    EXPECT_EQ(huge.mid(32, 10), QByteArray::fromHex("fffeff"
                                                    "ff"
                                                    "ffff"
                                                    "70110100"));
    back = decode(huge, TimerSection::None);
    ASSERT_TRUE(back.ok);
    back.data.program.GetPage(read, 0);
    EXPECT_EQ(read.strName.size(), 70000);
}

// An item's record holds its texts in every length form, field by field, whatever its size: a
// path of 254 units (one length byte), 255 and 32000 (FF and 16 bits), 40000 (a record over 64
// KiB) and 70000 (FF, FFFF and 32 bits); two items of a window follow one another.
TEST(ProgramFileFormat, ItemRecordsHoldTheirTextsInEveryLengthForm)
{
    for (const int length : {0, 254, 255, 32000, 40000, 70000}) {
        SCOPED_TRACE(length);
        const QString path(length, QChar(u'路'));
        PLAYITEMINFO item = distinctItem(KindFile);
        item.strPath = path;
        const ProgramFileData data = onePageOfKind(KindFile, {item, distinctItem(KindFile)});
        GoldenBytes g;
        expectOnePage(g, KindFile, 2);
        expectDistinctItem(g, KindFile, path);
        expectDistinctItem(g, KindFile);
        EXPECT_TRUE(g.matches(encode(data, TimerSection::None)));
    }
}

TEST(ProgramFileFormat, FaceNameOf31UnitsSurvivesAndLongerIsCut)
{
    PLAYITEMINFO item = distinctItem(KindText);
    const QString face31 = QString(31, QLatin1Char('F'));
    item.lfFont.setFace(face31);
    // A record filled to all 32 units (no terminator) is stored with its first 31.
    for (char16_t& unit : item.lfDateFont.lfFaceName)
        unit = u'D';
    ProgramFileDecoded back =
        decode(encode(onePageOfKind(KindText, {item}), TimerSection::None), TimerSection::None);
    ASSERT_TRUE(back.ok);
    const PLAYITEMINFO read = itemOf(back.data.program, 0, 0, 0);
    EXPECT_EQ(read.lfFont.face(), face31);
    EXPECT_EQ(read.lfDateFont.face(), QString(31, QLatin1Char('D')));
    EXPECT_EQ(read.lfDateFont.lfFaceName[31], u'\0');
}

TEST(ProgramFileFormat, FaceNamesBeginningWithAByteOrderMarkComeBackAsStored)
{
    for (const char16_t first : {u'\uFEFF', u'\uFFFE'}) {
        const QString face = QString(QChar(first)) + QStringLiteral("Arial");
        PLAYITEMINFO item = distinctItem(KindText);
        item.lfFont.setFace(face);
        item.lfDateFont.setFace(QString(QChar(first)));
        const ProgramFileDecoded back =
            decode(encode(onePageOfKind(KindText, {item}), TimerSection::None), TimerSection::None);
        ASSERT_TRUE(back.ok);
        const PLAYITEMINFO read = itemOf(back.data.program, 0, 0, 0);
        EXPECT_EQ(read.lfFont.face(), face) << int(first);
        EXPECT_EQ(read.lfDateFont.face(), QString(QChar(first))) << int(first);
        EXPECT_EQ(read.lfFont.lfFaceName[0], first);
        EXPECT_EQ(read.lfFont.lfFaceName[1], u'A');
    }
}

TEST(ProgramFileFormat, ItemsReadTogetherAreEditedAndReleasedApart)
{
    PLAYITEMINFO first = distinctItem(KindText);
    PLAYITEMINFO second = distinctItem(KindText);
    second.strText = QStringLiteral("second");
    ProgramFileDecoded back =
        decode(encode(onePageOfKind(KindText, {first, second}), TimerSection::None), TimerSection::None);
    ASSERT_TRUE(back.ok);
    PlayItemRef ref;
    back.data.program.GetItem(ref, 0, 0, 0);
    ASSERT_TRUE(ref);
    const std::shared_ptr<const PLAYITEMINFO> held = ref->load(); // as a play worker holds it
    ref->edit([](PLAYITEMINFO& item) { item.strText = QStringLiteral("edited"); });

    EXPECT_EQ(itemOf(back.data.program, 0, 0, 0).strText, QStringLiteral("edited"));
    EXPECT_EQ(itemOf(back.data.program, 0, 0, 1).strText, QStringLiteral("second"));
    EXPECT_EQ(held->strText, first.strText);
    ref.reset();
    back.data = ProgramFileData();
    EXPECT_EQ(held->strText, first.strText) << "a held version outlives the program it was read into";
    EXPECT_EQ(held->strPath, first.strPath);
}

TEST(ProgramFileFormat, ReaderAcceptsTheEightBitStringForm)
{
    GoldenBytes g;
    expectHeader(g, 1);
    g.i32(0, "page nReserved");
    g.raw(QByteArray::fromHex("04c4e3bac3"), "strName, 8-bit form: length 4, GBK text"); // 你好
    g.i32(1, "rcPage.left").i32(2, "rcPage.top").i32(3, "rcPage.right").i32(4, "rcPage.bottom");
    g.i32(0, "page crBack").raw(QByteArray(1, '\0'), "strPicture, 8-bit form, empty");
    g.i32(0, "page nPictureMode").i32(0, "window count");
    ProgramFileDecoded back = decode(g.bytes(), TimerSection::None);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    PAGEINFO page;
    back.data.program.GetPage(page, 0);
    EXPECT_EQ(page.strName, QStringLiteral(u"你好"));
    EXPECT_TRUE(page.strPicture.isEmpty());
}

TEST(ProgramFileFormat, WeatherWindowKeepsItsStartingItemFilledByTheFirstStoredOne)
{
    // Two stored items: one window with two items, the first filling the window's own item.
    PLAYITEMINFO second = distinctItem(KindWeather);
    second.strPath = QStringLiteral("second");
    const QByteArray bytes =
        encode(onePageOfKind(KindWeather, {distinctItem(KindWeather), second}), TimerSection::None);
    GoldenBytes g;
    expectOnePage(g, KindWeather, 2);
    expectDistinctItem(g, KindWeather);
    expectDistinctItem(g, KindWeather, QStringLiteral("second"));
    EXPECT_TRUE(g.matches(bytes));
    ProgramFileDecoded back = decode(bytes, TimerSection::None);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.data.program.GetWindowCount(0), 1);
    ASSERT_EQ(back.data.program.GetItemCount(0, 0), 2);
    EXPECT_EQ(itemOf(back.data.program, 0, 0, 0).strPath, QStringLiteral("/media/a.bmp"));
    EXPECT_EQ(itemOf(back.data.program, 0, 0, 1).strPath, QStringLiteral("second"));
    EXPECT_TRUE(g.matches(encode(back.data, TimerSection::None)));

    // No stored item: the window keeps the item a new weather window starts with.
    back = decode(encode(onePageOfKind(KindWeather, {}), TimerSection::None), TimerSection::None);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.data.program.GetItemCount(0, 0), 1);
    const PLAYITEMINFO start = itemOf(back.data.program, 0, 0, 0);
    EXPECT_EQ(start.nKind, KindWeather);
    EXPECT_EQ(start.strPath, QStringLiteral("weather"));
}

TEST(ProgramFileFormat, SavedSectionStoresEachEntryInItsFormWithoutMarker)
{
    ProgramFileData data = header();
    data.timers.push_back(timer(0, kStoredNoLimit));
    data.timers.push_back(timer(10, QStringLiteral("weekly")));
    GoldenBytes g;
    expectHeader(g, 0);
    g.i32(2, "entry count");
    expectTimerHead(g, 0);
    g.str(kStoredNoLimit, "strWeekText");
    expectTimerHead(g, 10);
    expectWeekdays(g);

    ProgramFileWriter writer(kStoredNoLimit);
    EXPECT_TRUE(g.matches(writer.encode(data, TimerSection::Saved)));
    EXPECT_EQ(writer.lastForm(), TimerFormWeekdays);

    // Entries of one form read back in that form; bDone is not stored.
    data.timers.erase(data.timers.begin());
    ProgramFileDecoded back =
        decode(encode(data, TimerSection::Saved), TimerSection::Saved, TimerFormWeekdays);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    ASSERT_EQ(back.data.timers.size(), 1u);
    const LedTimer& read = *back.data.timers[0];
    EXPECT_EQ(read.nCommand, 11);
    EXPECT_EQ(read.strTimeTo, QStringLiteral("09:30"));
    EXPECT_EQ(read.bWeekday[1], 1);
    EXPECT_EQ(read.bWeekday[6], 0);
    EXPECT_EQ(read.bDone, 0);
    EXPECT_TRUE(read.strReserved.isEmpty());
    EXPECT_EQ(back.lastForm, TimerFormWeekdays);
}

TEST(ProgramFileFormat, SavedEntriesOfBothFormsReadBackInEitherStoredForm)
{
    ProgramFileData data = header();
    data.timers.push_back(timer(0, QStringLiteral("weekly")));
    data.timers.push_back(timer(10, kStoredNoLimit));
    data.timers.push_back(timer(20, QStringLiteral("weekly")));
    const QByteArray bytes = encode(data, TimerSection::Saved);
    for (int stored : {TimerFormWeekText, TimerFormWeekdays}) {
        const ProgramFileDecoded back = decode(bytes, TimerSection::Saved, stored);
        ASSERT_TRUE(back.ok) << stored;
        ASSERT_EQ(back.data.timers.size(), 3u);
        EXPECT_EQ(back.data.timers[0]->bWeekday[1], 1);
        EXPECT_EQ(back.data.timers[1]->strWeekText, kStoredNoLimit);
        EXPECT_EQ(back.data.timers[2]->nCommand, 21);
        EXPECT_EQ(back.lastForm, TimerFormWeekdays);
        EXPECT_EQ(encode(back.data, TimerSection::Saved), bytes);
    }

    // Cut short, no reading ends at the last byte, and the entries are read in the stored
    // form as far as they go: in the weekday form the last entry is cut, and the file refused.
    // (Read in the week-text form, mixed entries misread as the form itself allows.)
    EXPECT_FALSE(decode(bytes.left(bytes.size() - 1), TimerSection::Saved, TimerFormWeekdays).ok);
}

TEST(ProgramFileFormat, BytesAfterTheLastEntryAreIgnoredAndACutFileIsStillRefused)
{
    const struct
    {
        const char* name;
        TimerSection section;
        int form;
        QString weekText;
    } cases[] = {
        {"program part only", TimerSection::None, TimerFormWeekText, kStoredNoLimit},
        {"saved, week-text form", TimerSection::Saved, TimerFormWeekText, kStoredNoLimit},
        {"saved, weekday form", TimerSection::Saved, TimerFormWeekdays, QStringLiteral("weekly")},
        {"automatic", TimerSection::Automatic, TimerFormWeekText, QStringLiteral("weekly")},
    };
    for (const auto& c : cases) {
        ProgramFileData data = onePageOfKind(KindText, {distinctItem(KindText)});
        data.timers.push_back(timer(0, c.weekText));
        data.timers.push_back(timer(10, c.weekText));
        const QByteArray bytes = encode(data, c.section);
        for (const QByteArray& tail : {QByteArray(1, '\0'), QByteArray(3, 'x'), QByteArray(4096, '\xff')}) {
            const ProgramFileDecoded back = decode(bytes + tail, c.section, c.form);
            ASSERT_TRUE(back.ok) << c.name << ": " << back.error.toStdString();
            EXPECT_EQ(encode(back.data, c.section), bytes) << c.name << ", " << tail.size() << " bytes after";
        }
        EXPECT_FALSE(decode(bytes.left(bytes.size() - 1), c.section, c.form).ok) << c.name;
    }
}

TEST(ProgramFileFormat, WindowOfAnUnknownKindIsKeptAsStoredAndWrittenBackUnchanged)
{
    for (const int kind : {0, 1, 13, -5, 0x7FFFFFFF}) {
        ProgramFileData data = onePageOfKind(kind, {distinctItem(KindFile)});
        const QByteArray bytes = encode(data, TimerSection::Automatic);
        GoldenBytes g;
        expectOnePage(g, kind, 1);
        EXPECT_TRUE(g.matches(bytes.left(g.bytes().size()))) << kind;

        const ProgramFileDecoded back = decode(bytes, TimerSection::Automatic);
        ASSERT_TRUE(back.ok) << kind << ": " << back.error.toStdString();
        PLAYWINDOWINFO window;
        back.data.program.GetWindow(window, 0, 0);
        EXPECT_EQ(window.nKind, kind);
        EXPECT_EQ(window.strName, QStringLiteral("W"));
        EXPECT_EQ(window.rcWindow, (RECT{5, 6, 7, 8}));
        EXPECT_EQ(back.data.program.GetItemCount(0, 0), 1);
        EXPECT_EQ(encode(back.data, TimerSection::Automatic), bytes) << kind;
    }
}

TEST(ProgramFileFormat, AutomaticSectionCarriesDoneAndTheComparisonAsMarker)
{
    struct Case
    {
        QString weekText;
        int marker;
    } cases[] = {
        {kStoredNoLimit, 0},
        {QString(), -1},                        // shorter text compares smaller
        {kStoredNoLimit + QLatin1Char('x'), 1}, // longer text compares larger
        {QStringLiteral(u"不限星朝"), -1},      // 0x671D before 0x671F in the last unit
    };
    for (const Case& c : cases) {
        ProgramFileData data = header();
        data.timers.push_back(timer(0, c.weekText));
        GoldenBytes g;
        expectHeader(g, 0);
        g.i32(1, "entry count");
        expectTimerHead(g, 0);
        g.i32(1, "bDone").i32(c.marker, "form marker");
        if (c.marker == 0)
            g.str(c.weekText, "strWeekText");
        else
            expectWeekdays(g);
        const QByteArray bytes = encode(data, TimerSection::Automatic);
        EXPECT_TRUE(g.matches(bytes)) << c.weekText.toStdString();

        ProgramFileDecoded back = decode(bytes, TimerSection::Automatic);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.data.timers[0]->bDone, 1);
        EXPECT_EQ(back.lastForm, c.marker == 0 ? TimerFormWeekText : TimerFormWeekdays);
        EXPECT_EQ(back.data.timers[0]->strWeekText, c.marker == 0 ? c.weekText : QString());
    }
}

// Builds a one-page file, then damages it as each case says.
TEST(ProgramFileFormat, DamagedFilesAreRefusedWhole)
{
    const QByteArray good =
        encode(onePageOfKind(KindFile, {distinctItem(KindFile)}), TimerSection::Automatic);
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    auto patched = [&](int offset, std::int32_t value) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
        return b;
    };
    const int windowKindAt = 28 + 4 + 6 + 16 + 4 + 16 + 4 + 4; // header, page fields 1-9, window count
    std::vector<Case> cases = {
        {"page count far past the end", patched(24, 0x7FFFFFFF)},
        {"window count far past the end", patched(windowKindAt - 4, 1000000)},
        {"string with a 64-bit length", good.left(28 + 4) + QByteArray::fromHex("fffeffffffffffffffff")},
        {"item count far past the end", patched(windowKindAt + 4 + 4 + 16 + 16, 5000)},
    };
    for (int cut = 0; cut < good.size(); cut += (cut < 64 ? 1 : 37))
        cases.push_back({"truncated", good.left(cut)});
    for (const Case& c : cases) {
        const ProgramFileDecoded back = decode(c.bytes, TimerSection::Automatic);
        EXPECT_FALSE(back.ok) << c.name << " (" << c.bytes.size() << " bytes)";
        EXPECT_FALSE(back.error.isEmpty()) << c.name;
        EXPECT_EQ(back.data.program.GetPageCount(), 0) << c.name;
        EXPECT_FALSE(back.lastForm) << c.name;
    }
    EXPECT_TRUE(decode(good, TimerSection::Automatic).ok);
}

// A screen, page or window larger than the largest output the system can drive (16384 pixels a
// side, each edge within that of the origin) is refused by the reader with what it is; up to the
// bound everything reads, an empty or turned rectangle too.
TEST(ProgramFileFormat, RectanglesBeyondTheLargestOutputAreRefused)
{
    const QByteArray good = encode(onePageOfKind(KindFile, {}), TimerSection::Automatic);
    constexpr int screenAt = 0;                                    // header: rcScreen
    constexpr int pageAt = 28 + 4 + 6;                             // page nReserved, strName "P"
    constexpr int windowAt = pageAt + 16 + 4 + 16 + 4 + 4 + 4 + 6; // page fields 3-10, nKind, strName "W"
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct
    {
        const char* name;
        int at;
        RECT rect;
        const char* refusedAs; // nullptr: read
    } cases[] = {
        {"screen at the bound", screenAt, RECT{0, 0, 16384, 16384}, nullptr},
        {"screen left of and above the first one", screenAt, RECT{-16384, -16384, 0, 0}, nullptr},
        {"screen one pixel wider", screenAt, RECT{0, 0, 16385, 100}, "the screen rectangle"},
        {"screen 30000 x 30000", screenAt, RECT{0, 0, 30000, 30000}, "the screen rectangle"},
        {"screen wider than 32 bits hold", screenAt, RECT{kMin, 0, kMax, 100}, "the screen rectangle"},
        {"page at the bound", pageAt, RECT{0, 0, 16384, 16384}, nullptr},
        {"page 30000 x 30000", pageAt, RECT{0, 0, 30000, 30000}, "page 1"},
        {"small page reaching past the bound", pageAt, RECT{16380, 0, 16390, 10}, "page 1"},
        {"window 30000 x 30000", windowAt, RECT{0, 0, 30000, 30000}, "window 1 of page 1"},
        {"window far below", windowAt, RECT{0, 40000, 10, 40010}, "window 1 of page 1"},
        {"turned window", windowAt, RECT{100, 100, 0, 0}, nullptr},
        {"turned window wider than the bound", windowAt, RECT{16384, 0, -16384, 10}, "window 1 of page 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        const std::int32_t edges[4] = {c.rect.left, c.rect.top, c.rect.right, c.rect.bottom};
        for (int i = 0; i < 4; ++i)
            qToLittleEndian<qint32>(edges[i], bytes.data() + c.at + 4 * i);
        const ProgramFileDecoded back = decode(bytes, TimerSection::Automatic);
        if (!c.refusedAs) {
            EXPECT_TRUE(back.ok) << back.error.toStdString();
            continue;
        }
        EXPECT_FALSE(back.ok);
        EXPECT_EQ(back.data.program.GetPageCount(), 0);
        EXPECT_TRUE(back.error.contains(QLatin1String(c.refusedAs))) << back.error.toStdString();
        EXPECT_TRUE(back.error.contains(QLatin1String("16384"))) << back.error.toStdString();
    }
}

TEST(ProgramFileFormat, EmptyItemSlotIsLeftOutAndTheCountStaysTrue)
{
    ProgramFileData data = onePageOfKind(KindText, {distinctItem(KindText), distinctItem(KindText)});
    data.program.SetItem(PlayItemRef(), 0, 0, 0);
    const ProgramFileDecoded back = decode(encode(data, TimerSection::None), TimerSection::None);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.data.program.GetItemCount(0, 0), 1);
}

TEST(ProgramFileFormat, ProgramPartReaderIgnoresTheTimedPlaySection)
{
    ProgramFileData data = onePageOfKind(KindText, {distinctItem(KindText)});
    data.timers.push_back(timer(0, QStringLiteral("x")));
    const ProgramFileDecoded back = decode(encode(data, TimerSection::Automatic), TimerSection::None);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.data.program.GetItemCount(0, 0), 1);
    EXPECT_TRUE(back.data.timers.empty());
}

// An item's strings are read in every form the archive has: the 8-bit form (code-page text,
// which other writers of the format may use), and the UTF-16 form with a 16-bit length; a face
// name stored longer than a font holds keeps its first 31 units. The item after them, in the
// usual forms, reads as usual, and its text equal to the first one's is read as that text.
TEST(ProgramFileFormat, ItemStringsReadInEveryForm)
{
    const QString longPath = QString(300, QLatin1Char('p')); // UTF-16 form, 16-bit length
    const QString longFace = QStringLiteral("Week") + QString(296, QLatin1Char('w'));
    const StringForm otherForms = [&](GoldenBytes& g, const QString& text, const char* field) {
        if (text == QStringLiteral(u"你好"))
            g.raw(eightBitForm(QByteArray::fromHex("c4e3bac3")), field); // GBK
        else if (text == QStringLiteral(u"宋体"))
            g.raw(eightBitForm(QByteArray::fromHex("cbcecce5")), field); // GBK
        else if (text == QStringLiteral("back.jpg") || text == QStringLiteral("r"))
            g.raw(eightBitForm(text.toLatin1()), field);
        else if (text == QStringLiteral("Week"))
            g.str(longFace, field); // a face of 300 units, as another writer may store it
        else
            g.str(text, field);
    };
    GoldenBytes g;
    expectOnePage(g, KindText, 2);
    expectDistinctItem(g, KindText, longPath, otherForms);
    expectDistinctItem(g, KindText);
    const ProgramFileDecoded back = decode(g.bytes(), TimerSection::None);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    ASSERT_EQ(back.data.program.GetItemCount(0, 0), 2);

    PLAYITEMINFO first = distinctItem(KindText);
    first.strPath = longPath;
    first.lfWeekFont.setFace(longFace.left(31));
    // Written back, both items are as stored, every string in the UTF-16 form.
    EXPECT_EQ(encode(back.data, TimerSection::None),
              encode(onePageOfKind(KindText, {first, distinctItem(KindText)}), TimerSection::None));
    const PLAYITEMINFO read = itemOf(back.data.program, 0, 0, 0);
    EXPECT_EQ(read.strText, QStringLiteral(u"你好"));
    EXPECT_EQ(read.lfFont.face(), QStringLiteral(u"宋体"));
    EXPECT_EQ(read.lfWeekFont.face(), longFace.left(31));
    EXPECT_EQ(read.strReserved, QStringLiteral("r"));
    EXPECT_EQ(itemOf(back.data.program, 0, 0, 1).strText, QStringLiteral(u"你好"));
}

// A file cut within an item, or with a malformed string in one, is refused at the field where
// it fails, as a reader that reads the items field by field finds it. (A file cut too short
// for the items its window announces is refused by that count first.)
TEST(ProgramFileFormat, AnItemCutOrMalformedAnywhereIsRefusedAtItsField)
{
    std::vector<PLAYITEMINFO> items;
    for (int i = 0; i < 8; ++i) {
        PLAYITEMINFO item = distinctItem(KindText);
        item.strText = QString(i, QLatin1Char('t'));
        items.push_back(item);
    }
    const QByteArray good = encode(onePageOfKind(KindText, items), TimerSection::None);
    const int itemsAt = encode(onePageOfKind(KindText, {}), TimerSection::None).size();
    // Where the field by field reading of the items fails in `bytes`, and why.
    const auto fieldByField = [&](const QByteArray& bytes) -> std::optional<ArchiveError> {
        ArchiveReader in(bytes);
        in.skip(itemsAt);
        try {
            for (std::size_t i = 0; i < items.size(); ++i)
                ProgramFileReader::readItem(in);
        } catch (const ArchiveError& error) {
            return error;
        }
        return std::nullopt;
    };
    std::vector<QByteArray> damaged;
    for (int cut = itemsAt; cut < good.size(); ++cut)
        damaged.push_back(good.left(cut));
    // The first item's strText (after its path and 24 numbers, then two strings): a 64-bit
    // length, then a repeated marker; and the same in the last item's face name.
    const int textAt = itemsAt + 4 + (4 + 2 * 12) + 24 * 4 + (4 + 2 * 8) + (4 + 2 * 5);
    ASSERT_EQ(good.mid(textAt, 4), QByteArray::fromHex("fffeff00"));
    const int faceAt = good.size() - 22 - (4 + 2 * 4);               // lfHeight to lfWidth take 22 bytes
    ASSERT_EQ(good.mid(faceAt, 4), QByteArray::fromHex("fffeff04")); // "Week"
    for (const int at : {textAt, faceAt}) {
        for (const char* hex : {"fffeffffffffffffffff", "fffeffffffff", "fffeff7f"})
            damaged.push_back(good.left(at) + QByteArray::fromHex(hex) + good.mid(at + 4));
    }
    int comparedInItems = 0;
    for (const QByteArray& bytes : damaged) {
        const ProgramFileDecoded back = decode(bytes, TimerSection::None);
        EXPECT_FALSE(back.ok) << bytes.size() << " bytes";
        if (back.error.contains(QLatin1String("elements cannot fit")))
            continue; // the window's item count
        const std::optional<ArchiveError> expected = fieldByField(bytes);
        ASSERT_TRUE(expected) << bytes.size() << " bytes";
        EXPECT_EQ(back.error.toStdString(), QStringLiteral("the file is damaged at byte %1: %2")
                                                .arg(expected->offset())
                                                .arg(QString::fromUtf8(expected->what()))
                                                .toStdString());
        ++comparedInItems;
    }
    // Every byte of at least one whole item, and each malformed string.
    EXPECT_GT(comparedInItems, (good.size() - itemsAt) / int(items.size()) + 6);
}

// Items read one after another share nothing but equal texts: texts of one length that differ
// in any one unit, or only in their length, each read as stored, in items of one window and of
// the windows and pages that follow.
TEST(ProgramFileFormat, TextsDifferingInOneUnitAreReadEachAsStored)
{
    std::vector<PLAYITEMINFO> items;
    for (int length = 1; length <= 20; ++length) {
        QString base;
        for (int i = 0; i < length; ++i)
            base.append(QChar(u'a' + i % 26));
        for (int at = 0; at < length; ++at) {
            PLAYITEMINFO same = distinctItem(KindText);
            same.strText = base;
            same.strPath = base + QLatin1Char('.');
            items.push_back(same);
            PLAYITEMINFO other = same;
            other.strText[at] = QChar(u'Z');
            other.strPath = base.left(at); // shorter, and equal as far as it goes
            items.push_back(other);
            items.push_back(same);
        }
    }
    ProgramFileData data = onePageOfKind(KindText, items);
    // The same items again in a second window and on a second page.
    PAGEINFO page;
    data.program.GetPage(page, 0);
    page.vecWindows.push_back(page.vecWindows.front());
    data.program.AddPage(0, page.rcPage, page.crBack);
    data.program.SetPage(page, 0);
    data.program.SetPage(page, 1);
    const QByteArray bytes = encode(data, TimerSection::None);
    const ProgramFileDecoded back = decode(bytes, TimerSection::None);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    for (int p = 0; p < 2; ++p) {
        for (int w = 0; w < 2; ++w) {
            ASSERT_EQ(back.data.program.GetItemCount(p, w), int(items.size()));
            for (int i = 0; i < int(items.size()); ++i) {
                const PLAYITEMINFO read = itemOf(back.data.program, p, w, i);
                ASSERT_EQ(read.strText, items[i].strText) << p << " " << w << " " << i;
                ASSERT_EQ(read.strPath, items[i].strPath) << p << " " << w << " " << i;
            }
        }
    }
    EXPECT_EQ(encode(back.data, TimerSection::None), bytes);
}

// A program of many items whose texts, faces and numbers vary from item to item reads back
// byte for byte.
TEST(ProgramFileFormat, ManyVariedItemsReadBackByteForByte)
{
    const QByteArray bytes = encode(variedProgram(), TimerSection::Automatic);
    const ProgramFileDecoded back = decode(bytes, TimerSection::Automatic);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.data.program.GetItemCount(2, 3), 25);
    EXPECT_EQ(encode(back.data, TimerSection::Automatic), bytes);
}

// Empty slots anywhere in a window, several in a row or all of them, are left out and the
// items around them are written in their order.
TEST(ProgramFileFormat, EmptyItemSlotsAnywhereAreLeftOut)
{
    const std::vector<std::vector<int>> layouts = {
        {0, 1, 0, 0, 2, 3, 0}, {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, {1, 0}, {}};
    for (const std::vector<int>& layout : layouts) {
        std::vector<PLAYITEMINFO> all;
        std::vector<PLAYITEMINFO> stored;
        for (const int n : layout) {
            PLAYITEMINFO item = distinctItem(KindText);
            item.nSpeed = n;
            all.push_back(item);
            if (n != 0)
                stored.push_back(item);
        }
        ProgramFileData data = onePageOfKind(KindText, all);
        for (std::size_t i = 0; i < layout.size(); ++i) {
            if (layout[i] == 0)
                data.program.SetItem(PlayItemRef(), 0, 0, int(i));
        }
        EXPECT_EQ(encode(data, TimerSection::None),
                  encode(onePageOfKind(KindText, stored), TimerSection::None))
            << layout.size() << " slots, " << stored.size() << " items";
    }
}

// An item read from a file keeps its record's bytes until it is first used, and is built then
// into the record that reading those bytes field by field gives (the fields, the strings and the
// face names' whole arrays), once, and as it was written.
TEST(ProgramFileItems, ItemsAreBuiltWhenFirstUsedAsReadingThemFieldByFieldBuildsThem)
{
    const ProgramFileData data = variedProgram();
    const QByteArray bytes = encode(data, TimerSection::Automatic);
    const ProgramFileDecoded back = decode(bytes, TimerSection::Automatic);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(unbuiltItems(back.data.program), 300);
    int compared = 0;
    forEachItem(back.data.program, [&](int p, int w, int i, const PlayItemRef& ref) {
        const SharedPlayItem::Snapshot stored = ref->snapshot();
        ASSERT_TRUE(stored.stored) << p << " " << w << " " << i;
        EXPECT_FALSE(stored.record);
        ArchiveReader in(bytes);
        in.skip(stored.stored.offset());
        const PLAYITEMINFO fieldByField = ProgramFileReader::readItem(in);
        EXPECT_EQ(in.position(), stored.stored.offset() + stored.stored.size());

        const std::shared_ptr<const PLAYITEMINFO> built = ref->load();
        EXPECT_EQ(storedFields(*built), storedFields(fieldByField)) << p << " " << w << " " << i;
        EXPECT_EQ(storedFields(*built), storedFields(itemOf(data.program, p, w, i)));
        EXPECT_EQ(built->hBitmap, HBITMAP(0));
        EXPECT_FALSE(ref->snapshot().stored) << "built once used";
        EXPECT_EQ(ref->load(), built) << "built once";
        ++compared;
    });
    EXPECT_EQ(compared, 300);
}

// The "changed?" check and a save encode an opened program without building its items: an item
// never used is written as its stored bytes, an edited or replaced one as it is now.
TEST(ProgramFileItems, EncodingAnOpenedProgramBuildsNoItemAndWritesEditsAsMade)
{
    const std::vector<PLAYITEMINFO> items(4, distinctItem(KindText));
    const QByteArray bytes = encode(onePageOfKind(KindText, items), TimerSection::None);
    ProgramFileDecoded back = decode(bytes, TimerSection::None);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(encode(back.data, TimerSection::None), bytes);
    EXPECT_EQ(unbuiltItems(back.data.program), 4);

    PlayItemRef edited;
    back.data.program.GetItem(edited, 0, 0, 1);
    edited->edit([](PLAYITEMINFO& item) { item.nSpeed = 999; });
    PlayItemRef replaced;
    back.data.program.GetItem(replaced, 0, 0, 3);
    PLAYITEMINFO replacement = distinctItem(KindText);
    replacement.strText = QStringLiteral("replaced");
    replaced->store(replacement); // never loaded: its stored record goes with it
    EXPECT_EQ(unbuiltItems(back.data.program), 2);

    std::vector<PLAYITEMINFO> expected = items;
    expected[1].nSpeed = 999;
    expected[3] = replacement;
    EXPECT_TRUE(sameBytes(encode(back.data, TimerSection::None),
                          encode(onePageOfKind(KindText, expected), TimerSection::None)));
    EXPECT_EQ(itemOf(back.data.program, 0, 0, 3).strText, QStringLiteral("replaced"));
    EXPECT_EQ(storedFields(itemOf(back.data.program, 0, 0, 0)), storedFields(items[0]));
    EXPECT_EQ(unbuiltItems(back.data.program), 1) << "only what was read was built";
}

// The file's bytes are held while an item of them is not built, and let go once the last one
// is built or replaced, or the program goes.
TEST(ProgramFileItems, TheFilesBytesAreHeldWhileAnItemOfThemIsNotBuilt)
{
    const QByteArray bytes = encode(
        onePageOfKind(KindText, std::vector<PLAYITEMINFO>(3, distinctItem(KindText))), TimerSection::None);
    ASSERT_TRUE(bytes.isDetached());
    {
        ProgramFileDecoded back = decode(bytes, TimerSection::None);
        ASSERT_TRUE(back.ok);
        EXPECT_FALSE(bytes.isDetached()) << "the items hold the file's bytes";
        itemOf(back.data.program, 0, 0, 0);
        PlayItemRef replaced;
        back.data.program.GetItem(replaced, 0, 0, 1);
        replaced->store(distinctItem(KindText));
        EXPECT_FALSE(bytes.isDetached()) << "one item is still unread";
        itemOf(back.data.program, 0, 0, 2);
        EXPECT_TRUE(bytes.isDetached()) << "every item is built";
        EXPECT_EQ(encode(back.data, TimerSection::None), bytes);
    }
    {
        ProgramFileDecoded back = decode(bytes, TimerSection::None);
        ASSERT_TRUE(back.ok);
        EXPECT_FALSE(bytes.isDetached());
        back.data = ProgramFileData();
        EXPECT_TRUE(bytes.isDetached()) << "the program went with its items unbuilt";
    }
    // Bytes over another's memory are copied: the items never refer to memory they do not hold.
    std::vector<char> outside(bytes.begin(), bytes.end());
    const ProgramFileDecoded back =
        decode(QByteArray::fromRawData(outside.data(), int(outside.size())), TimerSection::None);
    ASSERT_TRUE(back.ok);
    std::fill(outside.begin(), outside.end(), '\0');
    EXPECT_EQ(unbuiltItems(back.data.program), 3);
    EXPECT_EQ(encode(back.data, TimerSection::None), bytes);
    EXPECT_EQ(itemOf(back.data.program, 0, 0, 2).strText, distinctItem(KindText).strText);
}

// Play workers and the user-interface thread may load one item at once, the first time too:
// it is built once, and every thread gets that one version.
TEST(ProgramFileItems, ThreadsLoadingOneUnbuiltItemAtOnceShareOneVersion)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        const ProgramFileDecoded back =
            decode(encode(onePageOfKind(KindText, {distinctItem(KindText)}), TimerSection::None),
                   TimerSection::None);
        ASSERT_TRUE(back.ok);
        const CProgramData snapshot = back.data.program; // a worker's copy shares the item
        PlayItemRef item;
        snapshot.GetItem(item, 0, 0, 0);
        ASSERT_TRUE(item->snapshot().stored);
        std::atomic<int> ready{0};
        std::vector<std::shared_ptr<const PLAYITEMINFO>> loaded(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                loaded[std::size_t(t)] = item->load();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (const auto& version : loaded)
            EXPECT_EQ(version, loaded.front());
        EXPECT_EQ(storedFields(*loaded.front()), storedFields(distinctItem(KindText)));
        EXPECT_FALSE(item->snapshot().stored);
    }
}

// Workers load the items of an opened program while the operator edits them and the program is
// encoded (the "changed?" check): no reader sees a half-edited record, and every encoding reads
// back with each item as stored or as one whole edit.
TEST(ProgramFileItems, EditsLoadsAndEncodingsOnSeveralThreadsNeverTear)
{
    std::vector<PLAYITEMINFO> items;
    for (int i = 0; i < 16; ++i) {
        PLAYITEMINFO item = distinctItem(KindText);
        item.nSpeed = item.nStayTime = -1;
        item.strText = QString::number(-1);
        items.push_back(item);
    }
    const ProgramFileDecoded back =
        decode(encode(onePageOfKind(KindText, items), TimerSection::None), TimerSection::None);
    ASSERT_TRUE(back.ok);
    ProgramFileData snapshot;
    snapshot.program = back.data.program; // the workers' copy shares the items
    const auto whole = [](const PLAYITEMINFO& item) {
        return item.nSpeed == item.nStayTime && item.strText == QString::number(item.nSpeed);
    };
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> encodings{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            while (!done.load()) {
                forEachItem(snapshot.program, [&](int, int, int, const PlayItemRef& ref) {
                    if (!whole(*ref->load()))
                        ++torn;
                });
            }
        });
    }
    threads.emplace_back([&] {
        while (!done.load()) {
            const ProgramFileDecoded again = decode(encode(snapshot, TimerSection::None), TimerSection::None);
            if (!again.ok)
                ++torn;
            forEachItem(again.data.program, [&](int, int, int, const PlayItemRef& ref) {
                if (!whole(*ref->load()))
                    ++torn;
            });
            ++encodings;
        }
    });
    for (int round = 0; round < 200; ++round) {
        forEachItem(back.data.program, [round](int, int, int i, const PlayItemRef& ref) {
            if ((i + round) % 3 == 0)
                ref->edit([round](PLAYITEMINFO& item) {
                    item.nSpeed = item.nStayTime = round;
                    item.strText = QString::number(round);
                });
        });
    }
    while (encodings.load() < 2)
        std::this_thread::yield();
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(torn.load(), 0);
}

// The block that holds items read from a file keeps a record that does not build (the reader
// lets none through) as it is stored: the item reads as an empty record, its bytes are written
// unchanged, and an edit replaces it.
TEST(ProgramFileItems, ARecordThatDoesNotBuildKeepsItsStoredBytes)
{
    const QByteArray file = QByteArray::fromHex("0100000002");
    const auto block = std::make_shared<StoredItemBlock>(1);
    SharedPlayItem& item = block->addStored(file, 1, 4);
    EXPECT_EQ(item.load()->nKind, 0);
    EXPECT_TRUE(item.load()->strPath.isEmpty());
    const SharedPlayItem::Snapshot stored = item.snapshot();
    ASSERT_TRUE(stored.stored);
    EXPECT_EQ(QByteArray(stored.stored.data(), stored.stored.size()), QByteArray::fromHex("00000002"));
    item.edit([](PLAYITEMINFO& record) { record.nKind = KindText; });
    EXPECT_FALSE(item.snapshot().stored);
    EXPECT_EQ(item.load()->nKind, KindText);
}

// File-level behaviour: the option store and a folder of the test's own.
class ProgramFileOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        OptionStore::setFolder(m_dir.path() + QStringLiteral("/store"));
        ASSERT_TRUE(OptionStore::instance().createKey(QString::fromLatin1(CRWRegistry::OptionKey)));
    }
    void TearDown() override { OptionStore::setFolder(QString()); }

    QString path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }
    static std::optional<quint32> storedMark()
    {
        return OptionStore::instance().readDWord(QString::fromLatin1(CRWRegistry::OptionKey),
                                                 QStringLiteral("markIndex"));
    }
    static QString noLimit() { return GetLanguageString(QStringLiteral("IS_NOTWEEKCONFINE")); }

    QTemporaryDir m_dir;
};

TEST_F(ProgramFileOnDisk, SaveSetsMarkIndexToTheLastEntryAndOpenReadsMixedEntries)
{
    ProgramFileData data = onePageOfKind(KindText, {distinctItem(KindText)});
    data.timers.push_back(timer(0, noLimit()));
    data.timers.push_back(timer(10, QStringLiteral("weekly")));
    int markIndex = 0;
    ASSERT_TRUE(ProgramFile::Save(path("a.pro"), data, TimerSection::Saved, markIndex));
    EXPECT_EQ(markIndex, TimerFormWeekdays);
    EXPECT_EQ(storedMark(), 1u);

    // The stored form is the second entry's; the first entry only reads in the other, and
    // the file opens with both as they were.
    markIndex = 0;
    const ProgramFile::Load load = ProgramFile::Open(path("a.pro"), TimerSection::Saved, markIndex);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    ASSERT_EQ(load.data.timers.size(), 2u);
    EXPECT_EQ(load.data.timers[0]->strWeekText, noLimit());
    EXPECT_EQ(load.data.timers[1]->strWeekText, QString());
    EXPECT_EQ(load.data.timers[1]->bWeekday[3], 1);
    EXPECT_EQ(markIndex, TimerFormWeekdays);
}

TEST_F(ProgramFileOnDisk, FileSavedInTheOtherFormOpensWhenThatFormReadsItWhole)
{
    ProgramFileData data = onePageOfKind(KindText, {distinctItem(KindText)});
    data.timers.push_back(timer(0, QStringLiteral("weekly")));
    data.timers.push_back(timer(10, QStringLiteral("weekly")));
    int markIndex = TimerFormWeekText;
    ASSERT_TRUE(ProgramFile::Save(path("a.pro"), data, TimerSection::Saved, markIndex));
    // Another machine, or a later save here, left the week-text form stored.
    ASSERT_TRUE(ProgramFile::StoreMarkIndex(TimerFormWeekText));
    markIndex = TimerFormWeekText;
    const ProgramFile::Load load = ProgramFile::Open(path("a.pro"), TimerSection::Saved, markIndex);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    ASSERT_EQ(load.data.timers.size(), 2u);
    EXPECT_EQ(load.data.timers[1]->bWeekday[5], 1);
    EXPECT_EQ(markIndex, TimerFormWeekdays);
    EXPECT_EQ(storedMark(), 0u); // reading never writes the stored form
}

TEST_F(ProgramFileOnDisk, WithoutStoredMarkIndexTheApplicationsFormDecides)
{
    ProgramFileData data = header();
    data.timers.push_back(timer(0, noLimit()));
    int markIndex = 0;
    ASSERT_TRUE(ProgramFile::Save(path("a.pro"), data, TimerSection::Saved, markIndex));
    for (const char* stored : {"missing", "out of range"}) {
        if (QByteArray(stored) == "missing")
            OptionStore::instance().deleteValue(QString::fromLatin1(CRWRegistry::OptionKey),
                                                QStringLiteral("markIndex"));
        else
            OptionStore::instance().writeDWord(QString::fromLatin1(CRWRegistry::OptionKey),
                                               QStringLiteral("markIndex"), 7);
        markIndex = TimerFormWeekText;
        const ProgramFile::Load load = ProgramFile::Open(path("a.pro"), TimerSection::Saved, markIndex);
        ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << stored;
        EXPECT_EQ(load.data.timers[0]->strWeekText, noLimit()) << stored;
    }
}

TEST_F(ProgramFileOnDisk, SaveWithoutEntriesOrOptionKeyLeavesStoredFormAlone)
{
    int markIndex = TimerFormWeekdays;
    ASSERT_TRUE(ProgramFile::Save(path("a.pro"), header(), TimerSection::Saved, markIndex));
    EXPECT_EQ(markIndex, TimerFormWeekdays);
    EXPECT_FALSE(storedMark());

    // Without the Option key the value is not written, but the application's copy is set.
    ASSERT_TRUE(OptionStore::instance().deleteKey(QString::fromLatin1(CRWRegistry::OptionKey)));
    ProgramFileData data = header();
    data.timers.push_back(timer(0, noLimit()));
    ASSERT_TRUE(ProgramFile::Save(path("b.pro"), data, TimerSection::Saved, markIndex));
    EXPECT_EQ(markIndex, TimerFormWeekText);
    EXPECT_FALSE(OptionStore::instance().keyExists(QString::fromLatin1(CRWRegistry::OptionKey)));
}

TEST_F(ProgramFileOnDisk, FailedSaveReportsFailureAndChangesNothing)
{
    ProgramFileData data = header();
    data.timers.push_back(timer(0, QStringLiteral("weekly")));
    int markIndex = TimerFormWeekText;
    QString error;
    EXPECT_FALSE(
        ProgramFile::Save(path("missing-folder/a.pro"), data, TimerSection::Saved, markIndex, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(markIndex, TimerFormWeekText);
    EXPECT_FALSE(storedMark());
}

// A program that the reader would refuse (larger than a program file may be, or with more
// pages, windows or timed-play entries than a program may have) is not written: the save says
// why and the old file stays. The reader refuses such counts in a file made otherwise.
TEST_F(ProgramFileOnDisk, AProgramTheReaderWouldRefuseIsNotWrittenAndTheOldFileStays)
{
    const auto tooLarge = [] {
        // 20 texts of a million characters: 40 MB of UTF-16.
        PLAYITEMINFO item = distinctItem(KindText);
        item.strText = QString(1000000, QLatin1Char('t'));
        return onePageOfKind(KindText, std::vector<PLAYITEMINFO>(20, item));
    };
    const auto pages = [] {
        ProgramFileData data = header();
        for (int p = 0; p <= ProgramFileLimits::MaxPages; ++p)
            data.program.AddPage(0, RECT{0, 0, 8, 8}, 0);
        return data;
    };
    const auto windows = [] {
        ProgramFileData data = header();
        data.program.AddPage(0, RECT{0, 0, 8, 8}, 0);
        for (int w = 0; w <= ProgramFileLimits::MaxWindows; ++w)
            data.program.AddWindow(0, KindText, RECT{0, 0, 4, 4});
        return data;
    };
    const auto timers = [] {
        ProgramFileData data = header();
        for (int t = 0; t <= ProgramFileLimits::MaxTimers; ++t)
            data.timers.push_back(timer(0, QStringLiteral("weekly")));
        return data;
    };
    const auto screen = [] {
        ProgramFileData data = header();
        data.rcScreen = RECT{0, 0, 30000, 30000};
        return data;
    };
    const auto page = [] {
        ProgramFileData data = header();
        data.program.AddPage(0, RECT{0, 0, 30000, 30000}, 0);
        return data;
    };
    const auto window = [] {
        ProgramFileData data = header();
        data.program.AddPage(0, RECT{0, 0, 300, 200}, 0);
        data.program.AddWindow(0, KindDateTime, RECT{0, 0, 30000, 30000});
        return data;
    };
    const struct
    {
        const char* name;
        std::function<ProgramFileData()> make;
        const char* says;
        bool countsRefusedOnReading;
    } cases[] = {
        {"too large", tooLarge, "bytes", false},
        {"pages", pages, "pages", true},
        {"windows", windows, "windows", true},
        {"timed-play entries", timers, "timed-play entries", true},
        {"screen", screen, "the screen rectangle (0,0 - 30000,30000) does not fit the largest output", true},
        {"page", page, "page 1 (0,0 - 30000,30000) does not fit the largest output", true},
        {"window", window, "window 1 of page 1 (0,0 - 30000,30000) does not fit the largest output", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int markIndex = TimerFormWeekText;
        ASSERT_TRUE(ProgramFile::Save(path("auto.pro"), header(), TimerSection::Automatic, markIndex));
        const ProgramFileData data = c.make();
        QString error;
        EXPECT_FALSE(ProgramFile::Save(path("auto.pro"), data, TimerSection::Automatic, markIndex, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_EQ(QFile(path("auto.pro")).size(), 32) << "the old file stays";
        if (c.countsRefusedOnReading) {
            const QByteArray bytes = encode(data, TimerSection::Automatic);
            const ProgramFileDecoded back = decode(bytes, TimerSection::Automatic);
            EXPECT_FALSE(back.ok);
            EXPECT_TRUE(back.error.contains(QLatin1String(c.says))) << back.error.toStdString();
            // Made elsewhere and opened, it is refused with the file's name.
            QFile made(path("made-elsewhere.pro"));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly | QIODevice::Truncate));
            made.write(bytes);
            made.close();
            const ProgramFile::Load load =
                ProgramFile::Open(path("made-elsewhere.pro"), TimerSection::Automatic, markIndex);
            EXPECT_EQ(load.status, ProgramFile::Status::Failed);
            EXPECT_TRUE(load.error.contains(path("made-elsewhere.pro"))) << load.error.toStdString();
            EXPECT_EQ(load.data.program.GetPageCount(), 0);
        }
    }
}

TEST_F(ProgramFileOnDisk, MissingOrEmptyFileIsNotFoundAndSilent)
{
    QFile empty(path("empty.pro"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    int markIndex = TimerFormWeekdays;
    for (const char* name : {"nothing-here.pro", "empty.pro"}) {
        const ProgramFile::Load load = ProgramFile::Open(path(name), TimerSection::Automatic, markIndex);
        EXPECT_EQ(load.status, ProgramFile::Status::NotFound) << name;
        EXPECT_TRUE(load.error.isEmpty()) << name;
    }
    EXPECT_EQ(markIndex, TimerFormWeekdays);
}

TEST_F(ProgramFileOnDisk, AutomaticProgramRoundTripsAndOverwritesWhole)
{
    ProgramFileData data = onePageOfKind(KindCountdown, {distinctItem(KindCountdown)});
    data.timers.push_back(timer(0, noLimit()));
    data.timers.push_back(timer(5, QStringLiteral("weekly")));
    int markIndex = TimerFormWeekText;
    ASSERT_TRUE(ProgramFile::Save(path("auto.pro"), data, TimerSection::Automatic, markIndex));
    EXPECT_EQ(markIndex, TimerFormWeekText); // the automatic program changes no form
    EXPECT_FALSE(storedMark());

    // A shorter program replaces the file whole: nothing of the longer one stays behind.
    ASSERT_TRUE(ProgramFile::Save(path("auto.pro"), header(), TimerSection::Automatic, markIndex));
    QFile file(path("auto.pro"));
    EXPECT_EQ(file.size(), 32);
    ASSERT_TRUE(ProgramFile::Save(path("auto.pro"), data, TimerSection::Automatic, markIndex));

    const ProgramFile::Load load = ProgramFile::Open(path("auto.pro"), TimerSection::Automatic, markIndex);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded);
    ASSERT_EQ(load.data.timers.size(), 2u);
    EXPECT_EQ(load.data.timers[0]->strWeekText, noLimit());
    EXPECT_EQ(load.data.timers[1]->bWeekday[1], 1);
    EXPECT_EQ(markIndex, TimerFormWeekdays); // the form of the last entry read
    EXPECT_EQ(encode(load.data, TimerSection::None), encode(data, TimerSection::None));
}

// A program opened and saved without being touched is written byte for byte as saving it with
// every item built writes it: a file in the writer's own forms comes back unchanged, and one
// that stores items in other forms (the 8-bit form, longer length forms than needed, face
// names longer than a font keeps or with a zero inside) as the writer writes those items.
TEST_F(ProgramFileOnDisk, AnOpenedProgramSavedUntouchedIsWrittenAsWithEveryItemBuilt)
{
    const auto longer = [](bool thirtyTwoBits) -> StringForm {
        return [thirtyTwoBits](GoldenBytes& g, const QString& text, const char* field) {
            g.u8(0xFF, field).u16(0xFFFE).u8(0xFF); // UTF-16, then a longer length form
            if (thirtyTwoBits)
                g.u16(0xFFFF).i32(text.size());
            else
                g.u16(std::uint16_t(text.size()));
            for (const QChar unit : text)
                g.u16(unit.unicode());
        };
    };
    // Each item stores one string in another form, its other strings as the writer does.
    const auto storedAs = [](const QString& which, const StringForm& form) -> StringForm {
        return [which, form](GoldenBytes& g, const QString& text, const char* field) {
            if (text == which)
                form(g, text, field);
            else
                g.str(text, field);
        };
    };
    const StringForm gbk = [](GoldenBytes& g, const QString&, const char* field) {
        g.raw(eightBitForm(QByteArray::fromHex("c4e3bac3")), field); // 你好 in GBK
    };
    const StringForm longFace = [](GoldenBytes& g, const QString& text, const char* field) {
        g.str(text + QString(40, QLatin1Char('w')), field); // longer than a font keeps
    };
    const StringForm zeroInFace = [](GoldenBytes& g, const QString& text, const char* field) {
        g.str(text.left(2) + QChar(0) + text.mid(2), field);
    };
    const QString media = QStringLiteral("/media/a.bmp");
    GoldenBytes others;
    expectOnePage(others, KindText, 6);
    expectDistinctItem(others, KindText, media, storedAs(QStringLiteral(u"你好"), gbk));
    expectDistinctItem(others, KindText, media, storedAs(QStringLiteral("back.jpg"), longer(false)));
    expectDistinctItem(others, KindText, media, storedAs(QStringLiteral("t.txt"), longer(true)));
    expectDistinctItem(others, KindText, media, storedAs(QStringLiteral("Week"), longFace));
    expectDistinctItem(others, KindText, media, storedAs(QStringLiteral("Date"), zeroInFace));
    expectDistinctItem(others, KindText);
    others.i32(0, "entry count");

    struct Case
    {
        const char* name;
        QByteArray bytes;
        int unbuilt; // items that an untouched save writes as stored
    };
    const std::vector<Case> cases = {
        {"the writer's forms", encode(variedProgram(), TimerSection::Automatic), 300},
        {"other forms", others.bytes(), 1},
    };
    const auto contents = [this](const char* name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const Case& c : cases) {
        QFile in(path("in.pro"));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(in.write(c.bytes), c.bytes.size());
        in.close();
        int markIndex = 0;
        const ProgramFile::Load untouched =
            ProgramFile::Open(path("in.pro"), TimerSection::Automatic, markIndex);
        ASSERT_EQ(untouched.status, ProgramFile::Status::Loaded) << c.name << untouched.error.toStdString();
        EXPECT_EQ(unbuiltItems(untouched.data.program), c.unbuilt) << c.name;
        ASSERT_TRUE(
            ProgramFile::Save(path("untouched.pro"), untouched.data, TimerSection::Automatic, markIndex));
        EXPECT_EQ(unbuiltItems(untouched.data.program), c.unbuilt) << c.name << ": the save built none";

        const ProgramFile::Load built = ProgramFile::Open(path("in.pro"), TimerSection::Automatic, markIndex);
        ASSERT_EQ(built.status, ProgramFile::Status::Loaded) << c.name;
        forEachItem(built.data.program, [](int, int, int, const PlayItemRef& ref) { ref->load(); });
        EXPECT_EQ(unbuiltItems(built.data.program), 0);
        ASSERT_TRUE(ProgramFile::Save(path("built.pro"), built.data, TimerSection::Automatic, markIndex));

        EXPECT_TRUE(sameBytes(contents("untouched.pro"), contents("built.pro"))) << c.name;
        if (c.unbuilt == 300) {
            EXPECT_TRUE(sameBytes(contents("untouched.pro"), c.bytes)) << c.name;
        }
    }
    // The other forms are written in the writer's: a face cut to 31 units, a face up to its zero.
    std::vector<PLAYITEMINFO> written(6, distinctItem(KindText));
    written[3].lfWeekFont.setFace(QStringLiteral("Week") + QString(27, QLatin1Char('w')));
    written[4].lfDateFont.setFace(QStringLiteral("Da"));
    EXPECT_TRUE(sameBytes(contents("untouched.pro"),
                          encode(onePageOfKind(KindText, written), TimerSection::Automatic)));
}

} // namespace
