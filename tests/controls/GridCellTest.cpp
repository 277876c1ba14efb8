// Cells: what a cell takes from its default cell, measuring, copying and resetting.
#include "CGridDefaultCell.h"
#include "Font.h"
#include "FontFaceTable.h"
#include "GridCore.h"
#include "SystemColours.h"

#include <gtest/gtest.h>

namespace {

TEST(GridCell, TakesWhatItLeavesAtDefaultFromTheDefaultCellOfItsFixedness)
{
    // Three by three with one fixed row and one fixed column, so the four cells below cover each
    // of the four fixedness cases.
    GridCore grid(3, 3, 1, 1);
    struct Case
    {
        int row;
        int col;
        const CGridDefaultCell* expected;
    } cases[] = {
        {0, 0, grid.GetDefaultCell(1, 1)},
        {0, 1, grid.GetDefaultCell(1, 0)},
        {1, 0, grid.GetDefaultCell(0, 1)},
        {1, 1, grid.GetDefaultCell(0, 0)},
    };
    for (const Case& c : cases) {
        CGridCellBase* cell = grid.GetCell(c.row, c.col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->FindDefaultCell(), c.expected) << c.row << "," << c.col;
        EXPECT_EQ(cell->GetMargin(), c.expected->GetMargin());
        EXPECT_EQ(*cell->GetFont(), *c.expected->GetFont());
        EXPECT_TRUE(cell->UsesDefaultFont());
        // A cell's own text colour stays CLR_DEFAULT; the default cell's colour is used only when
        // it is read through the default cell.
        EXPECT_EQ(cell->GetTextColour(), CLR_DEFAULT);
    }
    // The grid gives new cells their default cell's format; the defaults are the system's.
    EXPECT_EQ(grid.GetCell(1, 1)->GetFormat(), 0x8824u);
    EXPECT_EQ(grid.GetDefaultCell(0, 0)->GetBackColour(), SystemColours::colour(COLOR_WINDOW));
    EXPECT_EQ(grid.GetDefaultCell(1, 0)->GetBackColour(), SystemColours::colour(COLOR_BTNFACE));
    EXPECT_EQ(grid.GetDefaultCell(0, 0)->GetTextColour(), SystemColours::colour(COLOR_WINDOWTEXT));
    // A default cell reads as read-only whatever its state.
    EXPECT_TRUE(grid.GetDefaultCell(0, 0)->IsReadOnly());
}

TEST(GridCell, DefaultCellSizesFollowItsFont)
{
    CGridDefaultCell cell;
    // The default cell measures with the system message font. Width is the extent of a space,
    // twelve X's and a space; height is one and a half cell heights; margin is one space wide.
    LOGFONTW font = FontFaceTable::systemLogFont(FontFaceTable::SystemFont::Message);
    const Font small(font);
    EXPECT_EQ(cell.GetWidth(), small.textExtent(QStringLiteral(" XXXXXXXXXXXX ")).width());
    EXPECT_EQ(cell.GetHeight(), small.cellHeight() * 3 / 2);
    EXPECT_EQ(int(cell.GetMargin()), small.textExtent(QStringLiteral(" ")).width());

    const int width = cell.GetWidth();
    const int height = cell.GetHeight();
    // A height of -24 is a larger font than the system one, so both measures grow after SetFont.
    font.lfHeight = -24;
    cell.SetFont(&font);
    EXPECT_GT(cell.GetWidth(), width);
    EXPECT_GT(cell.GetHeight(), height);
    EXPECT_EQ(cell.GetFont()->lfHeight, -24);
}

TEST(GridCell, EmptyCellMeasuresTwiceItsMarginPlusOne)
{
    // One fixed row and no fixed column: (1,0) is a plain cell and (0,0) is fixed.
    GridCore grid(2, 2, 1, 0);
    const int margin = int(grid.GetCell(1, 0)->GetMargin());
    // With a null argument and no text, the width is the two margins plus one; for a margin of 4
    // that is 9, and the fixed cell gives 10.
    EXPECT_EQ(grid.GetCell(1, 0)->MeasureCell(nullptr).width(), 2 * margin + 1);
    // A fixed cell measures one more.
    EXPECT_EQ(grid.GetCell(0, 0)->MeasureCell(nullptr).width(), 2 * margin + 2);
}

TEST(GridCell, OwnFontAndNoFontAgain)
{
    GridCore grid(2, 2);
    // Copies the default font and changes only the weight, so the set font differs from the
    // default only in boldness.
    LOGFONTW bold = *grid.GetDefaultCell(0, 0)->GetFont();
    bold.lfWeight = 700;
    ASSERT_TRUE(grid.SetItemFont(1, 1, bold));
    EXPECT_EQ(grid.GetItemFont(1, 1).lfWeight, 700);
    EXPECT_FALSE(grid.GetCell(1, 1)->UsesDefaultFont());
    ASSERT_NE(grid.GetCell(1, 1)->GetGdiFont(), nullptr);
    EXPECT_TRUE(grid.GetCell(1, 1)->GetGdiFont()->qfont().bold());

    // A null font drops the cell's own font, and the cell reads its default cell's font again.
    grid.GetCell(1, 1)->SetFont(nullptr);
    EXPECT_TRUE(grid.GetCell(1, 1)->UsesDefaultFont());
    EXPECT_EQ(grid.GetItemFont(1, 1), *grid.GetDefaultCell(0, 0)->GetFont());
    // A cell outside the grid reads the font of the default cell its place would take.
    EXPECT_EQ(grid.GetItemFont(-1, 5), *grid.GetDefaultCell(0, 0)->GetFont());
}

TEST(GridCell, CopyTakesResolvedFormatAndMarginButKeepsDefaultColours)
{
    GridCore grid(2, 2);
    CGridCellBase* source = grid.GetCell(0, 0);
    source->SetText(QStringLiteral("text"));
    source->SetData(42);
    source->SetImage(3);
    // Setting the default format leaves the format to be resolved, so the copy takes the default
    // cell's format and not the raw constant.
    source->SetFormat(CGridCell::kDefaultFormat);
    // An explicit back colour is copied as it stands, while the untouched text colour stays
    // CLR_DEFAULT in the copy.
    source->SetBackColour(0x123456);

    CGridCell copy;
    // Assigning from a grid cell also copies its owner, which is why the copy can still resolve
    // format and margin through the grid.
    copy = *source;
    EXPECT_EQ(copy.GetOwner(), &grid);
    EXPECT_EQ(copy.GetText(), QStringLiteral("text"));
    EXPECT_EQ(copy.GetData(), 42);
    EXPECT_EQ(copy.GetImage(), 3);
    EXPECT_EQ(copy.GetFormat(), grid.GetDefaultCell(0, 0)->GetFormat());
    EXPECT_EQ(copy.GetMargin(), grid.GetDefaultCell(0, 0)->GetMargin());
    EXPECT_EQ(copy.GetTextColour(), CLR_DEFAULT);
    EXPECT_EQ(copy.GetBackColour(), 0x123456u);
    EXPECT_TRUE(copy.UsesDefaultFont());

    // Reset clears the owner along with text, image (back to -1) and state.
    copy.Reset();
    EXPECT_EQ(copy.GetOwner(), nullptr);
    EXPECT_TRUE(copy.GetText().isEmpty());
    EXPECT_EQ(copy.GetImage(), -1);
    EXPECT_EQ(copy.GetState(), 0u);
    // Without a grid there is no default cell to take a format or margin from.
    EXPECT_EQ(copy.GetFormat(), 0u);
    EXPECT_EQ(copy.GetMargin(), 0u);
}

TEST(GridCell, StateBitsReadAsFlags)
{
    CGridCell cell;
    // Sets every state flag at once; each getter must read its own bit, and all must read false
    // after the state is cleared to 0.
    cell.SetState(GVIS_FOCUSED | GVIS_SELECTED | GVIS_DROPHILITED | GVIS_READONLY | GVIS_FIXED |
                  GVIS_FIXEDROW | GVIS_FIXEDCOL | GVIS_MODIFIED);
    EXPECT_TRUE(cell.IsFocused() && cell.IsSelected() && cell.IsDropTarget() && cell.IsReadOnly() &&
                cell.IsFixed() && cell.InFixedRow() && cell.InFixedColumn() && cell.IsModified());
    cell.SetState(0);
    EXPECT_FALSE(cell.IsFocused() || cell.IsSelected() || cell.IsDropTarget() || cell.IsReadOnly() ||
                 cell.IsFixed() || cell.InFixedRow() || cell.InFixedColumn() || cell.IsModified());
}

} // namespace
