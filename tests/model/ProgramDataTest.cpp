/*
 * Checks CProgramData, a model of pages that hold windows that hold play items, in three groups of
 * tests. The first group covers bad indexes: getters, setters, adds, deletes and moves must ignore
 * them. The second covers the defaults that AddPage, AddWindow and AddItem fill in. The third
 * covers sharing: pages and windows are copied by value, while items are held through PlayItemRef,
 * so copies of a program share them and can edit them under a concurrent reader. describe() turns
 * a program into text so that "nothing changed" becomes one string comparison, and sampleProgram()
 * builds the fixture that most tests start from.
 */
#include "ProgramData.h"
#include "Clock.h"
#include "LanguageCatalog.h"
#include "WinTypes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>

namespace {

// Sets all four edges explicitly, so the result can be compared with EXPECT_EQ against rcPage and
// rcWindow.
RECT rect(int l, int t, int r, int b)
{
    RECT rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

// Everything an operation could change, as text: pages, windows and the identity of each item.
QString describe(const CProgramData& program)
{
    // One line per page, window and item, in index order, so both a reorder and a content change
    // alter the text.
    QStringList lines;
    for (int p = 0; p < program.GetPageCount(); ++p) {
        PAGEINFO page;
        program.GetPage(page, p);
        lines << QStringLiteral("P %1 %2 %3 %4,%5,%6,%7")
                     .arg(page.strName)
                     .arg(page.crBack)
                     .arg(page.nPictureMode)
                     .arg(page.rcPage.left)
                     .arg(page.rcPage.top)
                     .arg(page.rcPage.right)
                     .arg(page.rcPage.bottom);
        // Windows are told apart only by kind, name and left edge, which is enough for the
        // sample's two windows (left edges 1 and 2).
        for (int w = 0; w < program.GetWindowCount(p); ++w) {
            PLAYWINDOWINFO window;
            program.GetWindow(window, p, w);
            lines << QStringLiteral(" W %1 %2 %3")
                         .arg(window.nKind)
                         .arg(window.strName)
                         .arg(window.rcWindow.left);
            // Records the item's address, not its contents. Replacing an item with another object
            // changes the text even if their fields match, but editing an item through its shared
            // pointer does not.
            for (const PlayItemRef& item : window.vecItems)
                lines << QStringLiteral("  I %1").arg(reinterpret_cast<quintptr>(item.get()));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Two pages; page 0 has windows of kinds 2 and 3, the first with three items.
CProgramData sampleProgram()
{
    CProgramData program;
    // A first argument of 0 gives an ordinary numbered page; ProgramDataAdd shows that 1 gives the
    // special page.
    program.AddPage(0, rect(0, 0, 64, 32), 0x808080);
    program.AddPage(0, rect(64, 0, 128, 32), 0xC0C0C0);
    program.AddWindow(0, KindFile, rect(1, 1, 10, 10));
    program.AddWindow(0, KindText, rect(2, 2, 20, 20));
    // By FileTypeOfPath, these three extensions give file types 0 (avi), 1 (jpg) and 2 (eff), so
    // the fixture holds one item of each type.
    program.AddItem(0, 0, KindFile, QStringLiteral("/media/a.avi"));
    program.AddItem(0, 0, KindFile, QStringLiteral("/media/b.jpg"));
    program.AddItem(0, 0, KindFile, QStringLiteral("/media/c.eff"));
    return program;
}

PlayItemRef itemAt(const CProgramData& program, int p, int w, int i)
{
    // Stays null when an index is bad, because GetItem leaves its out argument untouched in that
    // case.
    PlayItemRef item;
    program.GetItem(item, p, w, i);
    return item;
}

} // namespace

// Bad indexes, negative or past the end, yield a count of 0 rather than failing, even on an empty
// program.
TEST(ProgramDataIndexes, CountsOfBadIndexesAreZero)
{
    const CProgramData empty;
    EXPECT_EQ(empty.GetPageCount(), 0);
    EXPECT_EQ(empty.GetWindowCount(0), 0);
    EXPECT_EQ(empty.GetItemCount(0, 0), 0);

    const CProgramData program = sampleProgram();
    EXPECT_EQ(program.GetWindowCount(-1), 0);
    EXPECT_EQ(program.GetWindowCount(2), 0);
    EXPECT_EQ(program.GetItemCount(0, 5), 0);
    EXPECT_EQ(program.GetItemCount(0, -1), 0);
    // Page 1 of the sample has no windows, so any window index on it counts 0 items.
    EXPECT_EQ(program.GetItemCount(1, 0), 0);
    EXPECT_EQ(program.GetItemCount(0, 0), 3);
}

TEST(ProgramDataIndexes, GettersWithBadIndexLeaveOutArgumentsAlone)
{
    const CProgramData program = sampleProgram();

    PAGEINFO page;
    // Sentinel values that an out-of-range GetPage must not overwrite or reset to defaults.
    page.strName = QStringLiteral("caller's");
    page.nReserved = 7;
    program.GetPage(page, 2);
    program.GetPage(page, -1);
    EXPECT_EQ(page.strName, QStringLiteral("caller's"));
    EXPECT_EQ(page.nReserved, 7);

    PLAYWINDOWINFO window;
    window.nKind = 99;
    program.GetWindow(window, 0, 2);
    program.GetWindow(window, 5, 0);
    EXPECT_EQ(window.nKind, 99);

    // A non-null preset, so that a getter clearing the pointer to null would also be caught.
    const PlayItemRef preset = std::make_shared<SharedPlayItem>();
    PlayItemRef item = preset;
    program.GetItem(item, 0, 0, 3);
    program.GetItem(item, 0, 1, 0);
    program.GetItem(item, -1, 0, 0);
    EXPECT_EQ(item, preset);
}

TEST(ProgramDataIndexes, EveryChangeWithABadIndexChangesNothing)
{
    const CProgramData original = sampleProgram();
    const QString before = describe(original);
    PAGEINFO page;
    page.strName = QStringLiteral("X");
    PLAYWINDOWINFO window;
    window.strName = QStringLiteral("X");
    const PlayItemRef item = std::make_shared<SharedPlayItem>();

    struct Case
    {
        const char* name;
        // The case lambdas capture nothing, so they convert to this plain function pointer.
        void (*change)(CProgramData&, const PAGEINFO&, const PLAYWINDOWINFO&, const PlayItemRef&);
    };
    // Each case is out of range or at a boundary: moving the first element up, moving the last
    // element down, or a page, window or item index one past the end or negative.
    const Case cases[] = {
        {"SetPage -1", [](CProgramData& d, const PAGEINFO& p, const PLAYWINDOWINFO&,
                          const PlayItemRef&) { d.SetPage(p, -1); }},
        {"SetPage 2", [](CProgramData& d, const PAGEINFO& p, const PLAYWINDOWINFO&,
                         const PlayItemRef&) { d.SetPage(p, 2); }},
        {"SetWindow 0,2", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO& w,
                             const PlayItemRef&) { d.SetWindow(w, 0, 2); }},
        {"SetWindow 2,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO& w,
                             const PlayItemRef&) { d.SetWindow(w, 2, 0); }},
        {"SetItem 0,0,3", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                             const PlayItemRef& i) { d.SetItem(i, 0, 0, 3); }},
        {"SetItem 0,1,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                             const PlayItemRef& i) { d.SetItem(i, 0, 1, 0); }},
        {"AddWindow 2", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                           const PlayItemRef&) { d.AddWindow(2, KindFile, RECT()); }},
        {"AddItem 0,2", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                           const PlayItemRef&) { d.AddItem(0, 2, KindFile, QString()); }},
        {"AddItem -1,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                            const PlayItemRef&) { d.AddItem(-1, 0, KindFile, QString()); }},
        {"DeletePage 2", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                            const PlayItemRef&) { d.DeletePage(2); }},
        {"DeletePage -1", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                             const PlayItemRef&) { d.DeletePage(-1); }},
        {"DeleteWindow 0,2", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                const PlayItemRef&) { d.DeleteWindow(0, 2); }},
        {"DeleteWindow 1,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                const PlayItemRef&) { d.DeleteWindow(1, 0); }},
        {"DeleteItem 0,0,3", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                const PlayItemRef&) { d.DeleteItem(0, 0, 3); }},
        {"DeleteItem 0,0,-1", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                 const PlayItemRef&) { d.DeleteItem(0, 0, -1); }},
        {"MovePageUp 0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                            const PlayItemRef&) { d.MovePageUp(0); }},
        {"MovePageUp 2", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                            const PlayItemRef&) { d.MovePageUp(2); }},
        {"MovePageDown 1 (last)", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                     const PlayItemRef&) { d.MovePageDown(1); }},
        {"MovePageDown -1", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                               const PlayItemRef&) { d.MovePageDown(-1); }},
        {"MoveWindowUp 0,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                const PlayItemRef&) { d.MoveWindowUp(0, 0); }},
        {"MoveWindowDown 0,1 (last)", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                         const PlayItemRef&) { d.MoveWindowDown(0, 1); }},
        {"MoveWindowUp 3,1", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                const PlayItemRef&) { d.MoveWindowUp(3, 1); }},
        {"MoveItemUp 0,0,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                const PlayItemRef&) { d.MoveItemUp(0, 0, 0); }},
        {"MoveItemDown 0,0,2 (last)", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                         const PlayItemRef&) { d.MoveItemDown(0, 0, 2); }},
        {"MoveItemDown 0,1,0", [](CProgramData& d, const PAGEINFO&, const PLAYWINDOWINFO&,
                                  const PlayItemRef&) { d.MoveItemDown(0, 1, 0); }},
    };
    for (const Case& c : cases) {
        // Each case runs on a fresh copy of the sample, so one case's effect cannot hide or cause
        // another's failure.
        CProgramData program = original;
        c.change(program, page, window, item);
        EXPECT_EQ(describe(program), before) << c.name;
    }

    // Moves on a program with no pages must neither crash nor create anything.
    CProgramData empty;
    empty.MovePageUp(0);
    empty.MovePageDown(0);
    empty.MoveWindowDown(0, 0);
    empty.MoveItemUp(0, 0, 1);
    EXPECT_EQ(empty.GetPageCount(), 0);
}

TEST(ProgramDataIndexes, MovesSwapNeighboursAndDeletesShiftDown)
{
    CProgramData program = sampleProgram();
    // Adds a third page with background 0, so the page order is 808080, C0C0C0, 0 before the moves
    // below.
    program.AddPage(0, rect(0, 0, 1, 1), 0);
    const PlayItemRef a = itemAt(program, 0, 0, 0);
    const PlayItemRef b = itemAt(program, 0, 0, 1);
    const PlayItemRef c = itemAt(program, 0, 0, 2);

    // Items a, b, c become b, a, c: moving down swaps index 0 with index 1.
    program.MoveItemDown(0, 0, 0);
    EXPECT_EQ(itemAt(program, 0, 0, 0), b);
    EXPECT_EQ(itemAt(program, 0, 0, 1), a);
    // b, a, c become b, c, a: moving up swaps index 2 with index 1.
    program.MoveItemUp(0, 0, 2);
    EXPECT_EQ(itemAt(program, 0, 0, 1), c);
    EXPECT_EQ(itemAt(program, 0, 0, 2), a);

    // Windows File, Text become Text, File. MoveWindowUp(0, 1) below restores File at index 0.
    program.MoveWindowDown(0, 0);
    PLAYWINDOWINFO window;
    program.GetWindow(window, 0, 1);
    EXPECT_EQ(window.nKind, KindFile);
    program.MoveWindowUp(0, 1);
    program.GetWindow(window, 0, 0);
    EXPECT_EQ(window.nKind, KindFile);

    PAGEINFO page;
    // Pages 808080, C0C0C0, 0 become C0C0C0, 808080, 0. MovePageUp(1) swaps them back before the
    // delete.
    program.MovePageDown(0);
    program.GetPage(page, 1);
    EXPECT_EQ(page.crBack, 0x808080u);
    program.MovePageUp(1);

    // Deleting page 0 of three leaves the former pages 1 and 2 at 0 and 1.
    program.DeletePage(0);
    ASSERT_EQ(program.GetPageCount(), 2);
    program.GetPage(page, 0);
    EXPECT_EQ(page.crBack, 0xC0C0C0u);
    program.GetPage(page, 1);
    EXPECT_EQ(page.crBack, 0u);
}

// The expected names fit numbering by page count plus one. The survivor was added second as 2, and
// the new page is added when the count is 1, so it is 2 as well.
TEST(ProgramDataAdd, PagesAreNumberedFromTheCount)
{
    CProgramData program;
    program.AddPage(0, rect(0, 0, 10, 10), 0x808080);
    program.AddPage(0, rect(10, 0, 20, 10), 0xC0C0C0);
    program.DeletePage(0);
    program.AddPage(0, rect(20, 0, 30, 10), 0x808080);

    const QString pageText = GetLanguageString(QStringLiteral("IS_PAGE"));
    PAGEINFO first;
    PAGEINFO second;
    program.GetPage(first, 0);
    program.GetPage(second, 1);
    // After a delete the next page repeats an existing name.
    EXPECT_EQ(first.strName, pageText + QStringLiteral("2"));
    EXPECT_EQ(second.strName, pageText + QStringLiteral("2"));
    EXPECT_EQ(second.crBack, 0x808080u);
    EXPECT_EQ(second.rcPage, rect(20, 0, 30, 10));
    EXPECT_EQ(second.nPictureMode, 0);
    EXPECT_TRUE(second.strPicture.isEmpty());
    EXPECT_TRUE(second.vecWindows.empty());

    // A first argument of 1 inserts the special page at index 0, ahead of the two others. It gets
    // its own name and background 0 whatever colour is passed.
    program.AddPage(1, rect(5, 5, 6, 6), 0x123456);
    PAGEINFO special;
    program.GetPage(special, 0);
    EXPECT_EQ(program.GetPageCount(), 3);
    EXPECT_EQ(special.strName, GetLanguageString(QStringLiteral("IS_PAGESPECIAL")));
    EXPECT_EQ(special.crBack, 0u);
    EXPECT_EQ(special.rcPage, rect(5, 5, 6, 6));
}

TEST(ProgramDataAdd, WindowsAreNamedByKind)
{
    struct Case
    {
        int kind;
        QString name;
    };
    const auto text = [](const char* key) { return GetLanguageString(QLatin1String(key)); };
    // Kinds 2 to 12 take a localized name, except 9, which has a fixed name. Kinds outside that
    // range (13, 1, -4) get an empty name, but the window is still added.
    const Case cases[] = {
        {2, text("IS_FILE")},
        {3, text("IS_TEXT")},
        {4, text("IS_SINGLETEXT")},
        {5, text("IS_STATICTEXT")},
        {6, text("IS_GRID")},
        {7, text("IS_TIMER")},
        {8, text("IS_DATE")},
        {9, QStringLiteral("VCD/DVD")},
        {10, text("IS_EXTERNAL")},
        {11, text("IS_VIDEOINPUT")},
        {12, text("IS_WEATHER")},
        {13, QString()},
        {1, QString()},
        {-4, QString()},
    };
    // One program is reused for all cases, so each new window is found at the last index, count
    // minus 1.
    CProgramData program;
    program.AddPage(0, RECT(), 0);
    for (const Case& c : cases) {
        program.AddWindow(0, c.kind, rect(1, 2, 3, 4));
        PLAYWINDOWINFO window;
        program.GetWindow(window, 0, program.GetWindowCount(0) - 1);
        EXPECT_EQ(window.nKind, c.kind);
        EXPECT_EQ(window.strName, c.name) << c.kind;
        EXPECT_EQ(window.rcWindow, rect(1, 2, 3, 4));
        // Each new window, whatever its kind, gets border style 1, border colour 0x00FF0000,
        // unlocked, and no items.
        EXPECT_EQ(window.nBorderStyle, 1);
        EXPECT_EQ(window.crBorder, 0x00FF0000u);
        EXPECT_EQ(window.bLocked, 0);
        EXPECT_EQ(window.nReserved, 0);
        EXPECT_TRUE(window.vecItems.empty());
    }
}

TEST(ProgramDataAdd, ItemFileTypeComesFromTheExtension)
{
    const struct
    {
        const char* path;
        int type;
    } cases[] = {
        {"/m/photo.JPG", 1}, {"C:\\m\\a.bmp", 1}, {"x.tiff", 1}, {"x.ai", 1},     {"x.raw", 1},
        {"/m/show.Eff", 2},  {"/m/film.avi", 0},  {"", 0},       {"/m/noext", 0}, {"/m.jpg/noext", 0},
        {"/m/a.jpg.avi", 0}, {"/m/a.avi.jpg", 1}, {"x.jpeg", 1}, {"x.PNG", 1},    {"x.tif", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProgramData::FileTypeOfPath(QString::fromUtf8(c.path)), c.type) << c.path;

    CProgramData program;
    program.AddPage(0, RECT(), 0);
    program.AddWindow(0, KindFile, RECT());
    program.AddItem(0, 0, KindFile, QStringLiteral("/m/photo.JPG"));
    // AddItem stores the path as given and the type that FileTypeOfPath derives from it.
    EXPECT_EQ(itemAt(program, 0, 0, 0)->load()->nFileType, 1);
    EXPECT_EQ(itemAt(program, 0, 0, 0)->load()->strPath, QStringLiteral("/m/photo.JPG"));
}

TEST(ProgramDataAdd, ItemDefaults)
{
    SimulatedClock clock(QDateTime(QDate(2026, 5, 14), QTime(13, 45, 30, 250))); // a Thursday
    // Installing the simulated clock makes the time that AddItem reads fixed, so the countdown
    // target below can be checked field by field.
    Clock::install(&clock);
    CProgramData program;
    program.AddPage(0, RECT(), 0);
    program.AddWindow(0, KindCountdown, RECT());
    program.AddItem(0, 0, KindCountdown, QString());
    program.AddItem(0, 0, KindDateTime, QString());
    program.AddItem(0, 0, KindExternal, QStringLiteral("/usr/bin/prog"));
    // Uninstalled right after the three adds, so only those calls see the simulated time.
    Clock::install(nullptr);

    const PLAYITEMINFO item = itemAt(program, 0, 0, 0)->value();
    EXPECT_EQ(item.nKind, KindCountdown);
    EXPECT_EQ(item.strText, GetLanguageString(QStringLiteral("IS_PLEASEINPUTTEXT")));
    EXPECT_EQ(item.nPictureMode, 2);
    EXPECT_EQ(item.nSpeed, 60);
    EXPECT_EQ(item.nStayTime, 20);
    EXPECT_EQ(item.crText, 0x00FFFFFFu);
    EXPECT_EQ(item.crBack, 0u);
    EXPECT_EQ(item.lfFont.face(), QStringLiteral(u"宋体"));
    EXPECT_EQ(item.lfDateFont, item.lfFont);
    EXPECT_EQ(item.lfWeekFont, item.lfFont);
    // Each sum checks a group of flags at once: the four countdown units and the four date parts
    // are expected set, while multi-line, no-minus and the lunar parts are expected clear.
    EXPECT_EQ(item.bShowDay + item.bShowHour + item.bShowMinute + item.bShowSecond, 4);
    EXPECT_EQ(item.bMultiLine + item.bNoMinusSign, 0);
    EXPECT_EQ(item.bShowYear + item.bShowMonth + item.bShowWeekday + item.bShowHalfDay, 4);
    EXPECT_EQ(item.bShowLunarYear + item.bShowLunarMonth + item.bShowLunarDay, 0);
    EXPECT_EQ(item.crHourMark, 0x00FFFFFFu);
    EXPECT_EQ(item.crMinuteMark, 0x0000FF00u);
    EXPECT_EQ(item.crHourHand, 0x00FFFFFFu);
    EXPECT_EQ(item.crMinuteHand, 0x0000FFFFu);
    EXPECT_EQ(item.crSecondHand, 0x000000FFu);
    EXPECT_EQ(item.crDate, 0x000000FFu);
    EXPECT_EQ(item.crWeek, 0x0000FF00u);
    EXPECT_EQ(item.nHourMarkWidth, 4);
    EXPECT_EQ(item.nHourMarkHeight, 4);
    EXPECT_EQ(item.nMinuteMarkWidth, 2);
    EXPECT_EQ(item.nMinuteMarkHeight, 2);
    EXPECT_EQ(item.bClockDate, 1);
    EXPECT_EQ(item.bClockLunar, 0);
    EXPECT_EQ(item.bClockWeek, 1);
    EXPECT_EQ(item.bAnalogClock, 0);
    EXPECT_EQ(item.nVolume, 100);
    EXPECT_EQ(item.hBitmap, 0u);
    EXPECT_EQ(item.nFileType, 0);
    // Countdown target: the local time when the item was added.
    EXPECT_EQ(item.stTarget.wYear, 2026);
    EXPECT_EQ(item.stTarget.wMonth, 5);
    EXPECT_EQ(item.stTarget.wDay, 14);
    // wDayOfWeek counts from Sunday as 0, as in SYSTEMTIME, so Thursday is 4.
    EXPECT_EQ(item.stTarget.wDayOfWeek, 4);
    EXPECT_EQ(item.stTarget.wHour, 13);
    EXPECT_EQ(item.stTarget.wMinute, 45);
    EXPECT_EQ(item.stTarget.wSecond, 30);
    EXPECT_EQ(item.stTarget.wMilliseconds, 250);

    // A clock keeps the date and starts its offset at 00:00:00.100.
    const PLAYITEMINFO clockItem = itemAt(program, 0, 0, 1)->value();
    EXPECT_EQ(clockItem.stTarget.wDay, 14);
    EXPECT_EQ(clockItem.stTarget.wHour, 0);
    EXPECT_EQ(clockItem.stTarget.wMinute, 0);
    EXPECT_EQ(clockItem.stTarget.wSecond, 0);
    EXPECT_EQ(clockItem.stTarget.wMilliseconds, 100);
    EXPECT_EQ(clockItem.nHourMarkWidth, 4);

    // An external program's four margins start at 0.
    const PLAYITEMINFO external = itemAt(program, 0, 0, 2)->value();
    // For an external program, the mark-size fields hold its four margins. They start at 0 where
    // the countdown item had 4, 4, 2 and 2.
    EXPECT_EQ(external.nHourMarkWidth + external.nHourMarkHeight + external.nMinuteMarkWidth +
                  external.nMinuteMarkHeight,
              0);
    // The hour is still the clock's 13, so an external item keeps the time of day that a clock
    // item resets.
    EXPECT_EQ(external.stTarget.wHour, 13);
}

TEST(ProgramDataSharing, CopiesShareItemsButNotPagesOrWindows)
{
    CProgramData program = sampleProgram();
    // Copying the program copies pages and windows, but the PlayItemRef pointers inside them still
    // point to the same items.
    const CProgramData snapshot = program;

    // An item edit reaches the snapshot at once.
    itemAt(program, 0, 0, 0)->edit([](PLAYITEMINFO& item) { item.nSpeed = 7; });
    EXPECT_EQ(itemAt(snapshot, 0, 0, 0)->load()->nSpeed, 7);

    // Page and window edits do not.
    PAGEINFO page;
    // GetPage returns a copy that includes its windows, so the changes below affect this program
    // only after SetPage, and never the snapshot.
    program.GetPage(page, 0);
    page.strName = QStringLiteral("renamed");
    page.vecWindows[0].strName = QStringLiteral("renamed window");
    program.SetPage(page, 0);
    PAGEINFO seen;
    snapshot.GetPage(seen, 0);
    EXPECT_NE(seen.strName, QStringLiteral("renamed"));
    EXPECT_NE(seen.vecWindows[0].strName, QStringLiteral("renamed window"));
    // Both copies still point to the same first item after the page is replaced.
    EXPECT_EQ(seen.vecWindows[0].vecItems[0], page.vecWindows[0].vecItems[0]);
}

TEST(ProgramDataSharing, DeletedItemsStayReachableFromEarlierCopies)
{
    CProgramData program = sampleProgram();
    const CProgramData snapshot = program;
    // A weak_ptr observes the item's lifetime without keeping it alive itself.
    const std::weak_ptr<SharedPlayItem> first = itemAt(program, 0, 0, 0);

    // The program drops its references, but the snapshot still owns page 0 and so keeps the item
    // alive.
    program.DeletePage(0);
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(itemAt(snapshot, 0, 0, 0)->load()->strPath, QStringLiteral("/media/a.avi"));

    CProgramData other = sampleProgram();
    const CProgramData otherSnapshot = other;
    // Deleting index 1 of a, b, c leaves a, c, so index 1 now holds c, while the snapshot still
    // has b there.
    other.DeleteItem(0, 0, 1);
    EXPECT_EQ(other.GetItemCount(0, 0), 2);
    EXPECT_EQ(itemAt(other, 0, 0, 1)->load()->strPath, QStringLiteral("/media/c.eff"));
    EXPECT_EQ(itemAt(otherSnapshot, 0, 0, 1)->load()->strPath, QStringLiteral("/media/b.jpg"));
}

TEST(ProgramDataSharing, SetItemDropsTheOldItemFromThisProgramOnly)
{
    CProgramData program = sampleProgram();
    // After itemAt's temporary is released, the program holds the only strong reference to this
    // item.
    std::weak_ptr<SharedPlayItem> old = itemAt(program, 0, 0, 1);
    const PlayItemRef replacement = std::make_shared<SharedPlayItem>();

    program.SetItem(replacement, 0, 0, 1);
    EXPECT_EQ(itemAt(program, 0, 0, 1), replacement);
    // The weak pointer expires, so SetItem released the program's last reference to the old item.
    EXPECT_TRUE(old.expired()); // neither kept by the model nor leaked

    // The same pointer stored back, as the panels do, changes nothing.
    const PlayItemRef same = itemAt(program, 0, 0, 0);
    // Storing the pointer that is already there must not drop the item or change the slot.
    program.SetItem(same, 0, 0, 0);
    EXPECT_EQ(itemAt(program, 0, 0, 0), same);
}

TEST(ProgramDataSharing, AReaderNeverSeesAHalfEditedItem)
{
    CProgramData program = sampleProgram();
    const CProgramData snapshot = program;
    // This reference is held outside both programs, so the item outlives its removal from either
    // program.
    const PlayItemRef shared = itemAt(snapshot, 0, 0, 0);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Sets nSpeed, nStayTime and strText to 0, 0 and "0", so the reader's invariant already holds
    // before the first loop edit.
    shared->edit(
        [](PLAYITEMINFO& item) { item.strText = QString::number(item.nSpeed = item.nStayTime = 0); });

    std::thread reader([&] {
        while (!done.load()) {
            // load() returns a whole version of the item. Checking fields from one version means
            // any mismatch shows an edit that was seen half done.
            const auto version = shared->load();
            // Every edit below keeps these three fields equal.
            if (version->nSpeed != version->nStayTime || version->strText != QString::number(version->nSpeed))
                ++torn;
        }
    });
    // Each edit sets all three fields to the same i, so the last one leaves nSpeed at 2000.
    for (int i = 1; i <= 2000; ++i)
        itemAt(program, 0, 0, 0)->edit([i](PLAYITEMINFO& item) {
            item.nSpeed = item.nStayTime = i;
            item.strText = QString::number(i);
        });
    // Removes the item from the program while `shared` and the snapshot still reference it.
    program.DeleteItem(0, 0, 0); // the reader's item lives on while it holds it
    // Set only after all edits, so the reader checks versions for the whole run of writes.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(shared->load()->nSpeed, 2000);
}
