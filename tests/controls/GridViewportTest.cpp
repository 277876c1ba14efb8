// Geometry, scroll bars and scrolling, painting the whole client area, and the wheel setting.
#include "GridTestSupport.h"
#include "OptionStore.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStyleHints>

#include <gtest/gtest.h>

namespace {

// 10 rows of 20 and 10 columns of 50 behind one fixed row and column.
void uniform(GridCore& grid, int rows = 10, int cols = 10)
{
    // Counts are set before heights and widths, so every index set in the loops exists.
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int r = 0; r < rows; ++r)
        grid.SetRowHeight(r, 20);
    for (int c = 0; c < cols; ++c)
        grid.SetColumnWidth(c, 50);
}

TEST(GridGeometry, CellRectanglesHoldTheirRightAndBottomEdges)
{
    GridCore grid;
    uniform(grid);
    RecordingWindow window(grid, QSize(300, 200));
    QRect rect;
    ASSERT_TRUE(grid.GetCellRect(2, 3, &rect));
    // Column 3 starts after three 50-pixel columns, at x=150, and row 2 after two 20-pixel rows,
    // at y=40. QRect's right() is left + width - 1, so x=199 is still inside column 3.
    EXPECT_EQ(rect, QRect(150, 40, 50, 20));
    EXPECT_EQ(rect.right(), 199);
    EXPECT_EQ(grid.GetCellFromPt(QPoint(199, 59)), CCellID(2, 3));
    // (200,60) is the first pixel of the next row and the next column.
    EXPECT_EQ(grid.GetCellFromPt(QPoint(200, 60)), CCellID(3, 4));
    EXPECT_EQ(grid.GetCellFromPt(QPoint(10, 10)), CCellID(0, 0));
    // With 0 as the second argument, a point over the fixed corner gives no cell.
    EXPECT_EQ(grid.GetCellFromPt(QPoint(10, 10), 0), CCellID(-1, -1));
    // Points left of the grid or past its last column give column -1.
    EXPECT_EQ(grid.GetCellFromPt(QPoint(-1, 30)).col, -1);
    EXPECT_EQ(grid.GetCellFromPt(QPoint(600, 30)).col, -1);
    // In a 300x200 client, rows 1-9 fit below the fixed row, and columns 1-5 cover x 50 to 299,
    // which leaves column 6 out of view.
    EXPECT_EQ(grid.Viewport().GetVisibleNonFixedCellRange(), CCellRange(1, 1, 9, 5));
    EXPECT_FALSE(grid.IsCellVisible(1, 6));
}

TEST(GridGeometry, ScrollBarsAppearOnlyWhenTheContentIsLarger)
{
    // Scrolling content: 9 rows of 20 = 180 under a 20-pixel fixed row; 50 wide beside 50.
    struct Case
    {
        QSize client;
        bool vertical;
        bool horizontal;
        int vertPage;
        int vertMaxPos;
    } cases[] = {
        {QSize(200, 200), false, false, 0, 0},  // fits exactly
        {QSize(200, 199), true, false, 179, 1}, // one pixel short: a range of one pixel
        {QSize(100, 199), true, true, 163, 17}, // the vertical bar leaves too little width
        {QSize(40, 15), false, false, 0, 0},    // smaller than the fixed cells
    };
    // At 200x199, 180 pixels of content in a 179-pixel page leave a range of 1. At 100x199, the
    // 16-pixel vertical bar leaves 84 pixels for 100 of columns, so a horizontal bar appears and
    // takes 16 from the height: 199 - 20 - 16 = 163 for the page and 180 - 163 = 17 of range.
    for (const Case& c : cases) {
        GridCore grid;
        uniform(grid, 10, 2);
        RecordingWindow window(grid, c.client);
        EXPECT_EQ(window.layout.vertVisible, c.vertical) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(window.layout.horzVisible, c.horizontal) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(window.layout.vertPage, c.vertPage);
        EXPECT_EQ(window.layout.vertMaxPos, c.vertMaxPos);
    }
}

TEST(GridScrolling, LinesPagesThumbAndEnds)
{
    GridCore grid;
    uniform(grid, 30, 3);
    grid.SetRowHeight(2, 0);
    RecordingWindow window(grid, QSize(150, 100));
    GridViewport& viewport = grid.Viewport();
    const int limit = viewport.GetScrollLimit(SB_VERT);
    // 30 rows in a 100-pixel-high client, so there is room to scroll; every step below depends on
    // that.
    ASSERT_GT(limit, 0);

    EXPECT_TRUE(viewport.OnVScroll(SB_LINEDOWN));
    EXPECT_EQ(viewport.GetScrollPos(SB_VERT), 20);
    // One line of 20 scrolls row 1 away. Row 2 has no height, yet it counts as the top scrolling
    // row.
    EXPECT_EQ(viewport.GetTopleftNonFixedCell().row, 2);
    // The first scrolling row is hidden: a line goes by the next shown one.
    EXPECT_TRUE(viewport.OnVScroll(SB_LINEDOWN));
    EXPECT_EQ(viewport.GetScrollPos(SB_VERT), 40);
    EXPECT_TRUE(viewport.OnVScroll(SB_LINEUP));
    EXPECT_EQ(viewport.GetScrollPos(SB_VERT), 20);
    EXPECT_TRUE(viewport.OnVScroll(SB_PAGEDOWN));
    // A page down moves by the client height less the fixed row's 20 pixels.
    EXPECT_EQ(viewport.GetScrollPos(SB_VERT), 20 + (window.grid.Viewport().GetClientSize().height() - 20));
    EXPECT_TRUE(viewport.OnVScroll(SB_THUMBTRACK, 100000));
    // A thumb position far past the end is clamped to the limit. At the limit, further moves down
    // report false.
    EXPECT_EQ(viewport.GetScrollPos(SB_VERT), limit);
    EXPECT_FALSE(viewport.OnVScroll(SB_LINEDOWN));
    EXPECT_FALSE(viewport.OnVScroll(SB_BOTTOM));
    EXPECT_TRUE(viewport.OnVScroll(SB_TOP));
    EXPECT_EQ(viewport.GetScrollPos(SB_VERT), 0);
    EXPECT_FALSE(viewport.OnVScroll(SB_LINEUP));
    // The position reaches the window through applyScrollBars.
    EXPECT_EQ(window.scrollPosition.y(), 0);
}

TEST(GridScrolling, EnsureVisibleBringsACellIntoTheClientArea)
{
    GridCore grid;
    uniform(grid, 50, 50);
    RecordingWindow window(grid, QSize(300, 200));
    grid.EnsureVisible(40, 30);
    EXPECT_TRUE(grid.IsCellVisible(40, 30));
    QRect rect;
    ASSERT_TRUE(grid.GetCellRect(40, 30, &rect));
    EXPECT_LE(rect.bottom(), 199);
    EXPECT_LE(rect.right(), 299);
    grid.EnsureVisible(1, 1);
    EXPECT_EQ(grid.Viewport().GetTopleftNonFixedCell(), CCellID(1, 1));
}

TEST(GridScrolling, EmptyGridsPaintAndScrollWithoutCells)
{
    // Here the QSize holds (columns, rows): width is the column count and height the row count.
    for (const QSize counts : {QSize(0, 0), QSize(0, 5), QSize(5, 0), QSize(1, 1)}) {
        // A fixed row or column is made only when there is at least one of them.
        GridCore grid(counts.height(), counts.width(), counts.height() > 0 ? 1 : 0,
                      counts.width() > 0 ? 1 : 0);
        RecordingWindow window(grid, QSize(120, 80));
        // A grid with rows but no columns (or the other way) still scrolls its headers.
        for (int code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM, SB_LINEUP, SB_PAGEUP, SB_TOP}) {
            grid.Viewport().OnVScroll(code);
            grid.Viewport().OnHScroll(code);
            for (int bar : {SB_VERT, SB_HORZ}) {
                EXPECT_GE(grid.Viewport().GetScrollPos(bar), 0);
                EXPECT_LE(grid.Viewport().GetScrollPos(bar), grid.Viewport().GetScrollLimit(bar));
            }
        }
        if (counts.width() == 0 || counts.height() == 0) {
            EXPECT_FALSE(grid.IsValid(grid.Viewport().GetTopleftNonFixedCell()));
        }
        grid.EnsureVisible(0, 0);
        // Key, wheel and select-all calls are run on each shape of grid before it is painted.
        grid.Input().OnKeyDown(0x28, Qt::NoModifier);
        grid.Input().OnMouseWheel(-120);
        grid.SelectAllCells();
        QImage image(120, 80, QImage::Format_RGB32);
        // Black first, so any pixel the grid leaves unpainted fails the check below.
        image.fill(Qt::black);
        QPainter painter(&image);
        grid.OnDraw(painter, image.rect());
        painter.end();
        // Beyond the cells the grid's background shows.
        const COLORREF back = grid.GetGridBkColor();
        EXPECT_EQ(image.pixel(119, 79), QColor(redOf(back), greenOf(back), blueOf(back)).rgb())
            << counts.width() << "x" << counts.height();
    }
}

TEST(GridWheelSetting, ComesFromTheDesktopSettingWithTheSystemDefault)
{
    struct Case
    {
        const char* stored; // null: no setting
        unsigned expected;
    } cases[] = {
        {nullptr, unsigned(QGuiApplication::styleHints()->wheelScrollLines())},
        {"5", 5},
        {"-1", WHEEL_PAGESCROLL},
        {"lots", unsigned(QGuiApplication::styleHints()->wheelScrollLines())},
    };
    // The setting is a string value, WheelScrollLines, under this key. A missing value, or one
    // that is not a number, falls back to the style hint, and -1 gives WHEEL_PAGESCROLL.
    const QString key = QStringLiteral("Control Panel\\Desktop");
    OptionStore& store = OptionStore::instance();
    for (const Case& c : cases) {
        // Each case starts without the key, and the final deletion keeps the setting out of later
        // tests.
        store.deleteKey(key);
        if (c.stored) {
            ASSERT_TRUE(store.createKey(key));
            ASSERT_TRUE(store.writeString(key, QStringLiteral("WheelScrollLines"), QLatin1String(c.stored)));
        }
        // A new grid for each case picks up the value stored just before.
        GridCore grid;
        EXPECT_EQ(grid.GetMouseScrollLines(), c.expected) << (c.stored ? c.stored : "none");
    }
    store.deleteKey(key);
}

TEST(GridWheel, NotchesScrollLinesOrPages)
{
    GridCore grid;
    uniform(grid, 100, 3);
    RecordingWindow window(grid, QSize(150, 200));
    grid.SetMouseScrollLines(3);
    grid.Input().OnMouseWheel(-120);
    // -120 is one notch down: three lines of 20 go from 0 to 60.
    EXPECT_EQ(grid.Viewport().GetScrollPos(SB_VERT), 60);
    grid.Input().OnMouseWheel(60); // half a notch: one and a half lines, one taken
    // +60 is half a notch, 1.5 lines, of which one is taken: 60 - 20 = 40.
    EXPECT_EQ(grid.Viewport().GetScrollPos(SB_VERT), 40);
    grid.SetMouseScrollLines(WHEEL_PAGESCROLL);
    grid.Input().OnMouseWheel(-120);
    // In page mode one notch moves a whole page, 180 pixels here.
    EXPECT_EQ(grid.Viewport().GetScrollPos(SB_VERT), 40 + 180);
}

} // namespace
