// The table editor's own sequence of calls: create the grid, set counts, fixed counts, widths,
// heights and headings, format cells, insert rows and columns, read texts and fonts back and
// repaint.
#include "CGridCtrl.h"
#include "GridTestSupport.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString letter(int col)
{
    // Column 1 gives "A" and column 6 gives "F"; it is only called for columns from 1, since
    // column 0 holds row numbers.
    return QString(QChar('A' + col - 1));
}

// The dialog's grid: 14 rows, 1 fixed row, 7 columns, 1 fixed column, numbered rows of 25 and
// lettered columns of 75 behind a 30-wide heading column and a 25-high heading row.
class TableEditor : public ::testing::Test
{
protected:
    TableEditor()
    {
        // The RECT gives left, top, right and bottom, so the grid occupies 510 by 320 starting at
        // (10, 40), as the first test checks.
        dialog.resize(540, 380);
        grid = new CGridCtrl;
        grid->Create(RECT{10, 40, 520, 360}, &dialog, 32845, WS_CHILD | WS_VISIBLE | WS_BORDER);
        grid->SetRowCount(14);
        grid->SetFixedRowCount(1);
        grid->SetColumnCount(7);
        grid->SetFixedColumnCount(1);
        grid->SetColumnWidth(0, 30);
        grid->SetRowHeight(0, 25);
        // Both loops start at 1, leaving row 0 and column 0 as headings with the sizes set just
        // above.
        for (int r = 1; r < grid->GetRowCount(); ++r) {
            grid->SetItemText(r, 0, QString::number(r));
            grid->SetRowHeight(r, 25);
        }
        for (int c = 1; c < grid->GetColumnCount(); ++c) {
            grid->SetItemText(0, c, letter(c));
            grid->SetColumnWidth(c, 75);
        }
        // The unformatted data cells are painted from this default cell: white on black here, and
        // 0x404040 later once it is changed.
        grid->GetDefaultCell(0, 0)->SetTextColour(0xFFFFFF);
        grid->GetDefaultCell(0, 0)->SetBackColour(0);
        dialog.show();
        // Lets the show take effect before any test grabs the viewport or checks visibility.
        QApplication::processEvents();
    }

    // What the editor applies to one cell: face and size from its lists, bold, colours and
    // an alignment.
    void applyCellFormat(int row, int col, std::uint32_t alignment)
    {
        LOGFONTW font = grid->GetItemFont(row, col);
        font.setFace(QStringLiteral("宋体"));
        // 12 * 96 = 1152 and 1152 / 72 = 16, so the height read back is -16.
        font.lfHeight = -(12 * 96 / 72);
        font.lfWeight = 700;
        font.lfItalic = 1;
        grid->SetItemTextColor(row, col, 0x00FFFF);
        grid->SetItemBackColor(row, col, 0x0000FF);
        grid->SetItemFont(row, col, font);
        grid->SetItemFormat(row, col, alignment);
    }

    QWidget dialog;
    CGridCtrl* grid; // owned by the dialog
};

TEST_F(TableEditor, BuildsTheDescribedGrid)
{
    EXPECT_EQ(grid->geometry(), QRect(10, 40, 510, 320));
    EXPECT_EQ(grid->GetDlgCtrlID(), 32845u);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->GetRowCount(), 14);
    EXPECT_EQ(grid->GetColumnCount(), 7);
    EXPECT_EQ(grid->GetFixedRowCount(), 1);
    EXPECT_EQ(grid->GetFixedColumnCount(), 1);
    QRect first;
    ASSERT_TRUE(grid->GetCellRect(1, 1, &first));
    // Measured from the viewport's corner: x 30 passes the heading column and y 25 passes the
    // heading row.
    EXPECT_EQ(first, QRect(30, 25, 75, 25));
    EXPECT_EQ(grid->GetItemText(13, 0), QStringLiteral("13"));
    EXPECT_EQ(grid->GetItemText(0, 6), QStringLiteral("F"));

    const QImage image = grid->viewport()->grab().toImage();
    // Cell (1, 1) has no colour of its own, so it shows the default cell's background 0 set in the
    // constructor.
    EXPECT_EQ(image.pixel(first.left() + 5, first.top() + 5), rgb(0));
}

TEST_F(TableEditor, FormatsCellsAndReadsThemBack)
{
    // Formats the 2 by 2 block of rows 2–3 and columns 2–3; cell (4, 4) is outside it and keeps
    // the default weight.
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c)
            applyCellFormat(r, c, 0x825);
    const LOGFONTW font = grid->GetItemFont(3, 3);
    EXPECT_EQ(font.face(), QStringLiteral("宋体"));
    EXPECT_EQ(font.lfHeight, -16);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(grid->GetCell(2, 2)->GetFormat(), 0x825u);
    EXPECT_EQ(grid->GetCell(2, 3)->GetTextColour(), 0x00FFFFu);
    EXPECT_EQ(grid->GetItemFont(4, 4).lfWeight, grid->GetDefaultCell(0, 0)->GetFont()->lfWeight);

    // The heading corner pressed: every data cell bold; colours go to the default cell only.
    LOGFONTW work = grid->GetItemFont(1, 1);
    work.lfWeight = 700;
    // Changes only font and alignment in every data cell, so cells formatted earlier keep their
    // own colours.
    for (int r = 1; r < grid->GetRowCount(); ++r)
        for (int c = 1; c < grid->GetColumnCount(); ++c) {
            grid->SetItemFont(r, c, work);
            grid->SetItemFormat(r, c, 0x824);
        }
    grid->GetDefaultCell(0, 0)->SetTextColour(0x00FF00);
    grid->GetDefaultCell(0, 0)->SetBackColour(0x404040);
    grid->Refresh();
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemFont(13, 6).lfWeight, 700);
    EXPECT_EQ(grid->GetCell(3, 3)->GetBackColour(), 0x0000FFu);

    const QImage image = grid->viewport()->grab().toImage();
    QRect own;
    QRect plain;
    grid->GetCellRect(2, 2, &own);
    grid->GetCellRect(5, 5, &plain);
    // A cell's own background wins over the default cell's: (2, 2) shows 0x0000FF, while the
    // unformatted (5, 5) shows the new default 0x404040.
    EXPECT_EQ(image.pixel(own.left() + 2, own.top() + 2), rgb(0x0000FF));
    EXPECT_EQ(image.pixel(plain.left() + 2, plain.top() + 2), rgb(0x404040));
}

TEST_F(TableEditor, InsertsRowsAndColumnsAndRenumbersTheHeadings)
{
    grid->SetItemText(5, 2, QStringLiteral("row five"));
    // Each insert at row 5 returns 5 and pushes the old row down one, so after three inserts "row
    // five" is at 5 + 3 = 8 and there are 14 + 3 = 17 rows.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(grid->InsertRow(QString(), 5), 5);
    // The heading numbers are rewritten here before the check at the loop below.
    for (int r = 1; r < grid->GetRowCount(); ++r)
        grid->SetItemText(r, 0, QString::number(r));
    EXPECT_EQ(grid->GetRowCount(), 17);
    EXPECT_EQ(grid->GetItemText(8, 2), QStringLiteral("row five"));
    EXPECT_EQ(grid->GetItemText(5, 2), QString());
    for (int r = 1; r < grid->GetRowCount(); ++r)
        EXPECT_EQ(grid->GetItemText(r, 0), QString::number(r));

    grid->SetItemText(1, 3, QStringLiteral("third"));
    // Two columns inserted at 3 move "third" from column 3 to 5, giving 7 + 2 = 9 columns; each
    // new column takes the format passed in.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(grid->InsertColumn(QString(), 0x25, 3), 3);
    for (int c = 1; c < grid->GetColumnCount(); ++c) {
        grid->SetItemText(0, c, letter(c));
        grid->SetColumnWidth(c, 75);
    }
    EXPECT_EQ(grid->GetColumnCount(), 9);
    for (int c = 1; c < grid->GetColumnCount(); ++c)
        EXPECT_EQ(grid->GetItemText(0, c), letter(c));
    EXPECT_EQ(grid->GetItemText(1, 3), QString());
    EXPECT_EQ(grid->GetCell(1, 4)->GetFormat(), 0x25u);
    EXPECT_EQ(grid->GetItemText(1, 5), QStringLiteral("third"));

    // A start cell in the heading row or column inserts nothing.
    EXPECT_EQ(grid->InsertRow(QString(), 0), -1);
    // Index 0 is refused for both rows and columns and returns -1, and the counts stay at 17 and
    // 9.
    EXPECT_EQ(grid->InsertColumn(QString(), 0x25, 0), -1);
    EXPECT_EQ(grid->GetRowCount(), 17);
    EXPECT_EQ(grid->GetColumnCount(), 9);
    grid->Refresh();
}

TEST_F(TableEditor, SelectionNoticesNameTheStartAndEndCells)
{
    CCellID start;
    CCellID end;
    // Records the cell named by the changing notice as start and by the changed notice as end;
    // every notice must carry the ID 32845 given to Create.
    grid->SetNotifyHandler([&](GRIDCELLNOTIFY& record) -> LResult {
        if (record.hdr.code == GVN_SELCHANGING)
            start = CCellID(record.iRow, record.iColumn);
        else if (record.hdr.code == GVN_SELCHANGED)
            end = CCellID(record.iRow, record.iColumn);
        EXPECT_EQ(record.hdr.idFrom, 32845u);
        return 0;
    });
    grid->SetFocusedCell(2, 2);
    // Down from the focused (2, 2) moves to (3, 2), and both notices name that new cell, not the
    // old one.
    grid->Input().OnKeyDown(VK_DOWN, Qt::NoModifier);
    EXPECT_EQ(start, CCellID(3, 2));
    EXPECT_EQ(end, CCellID(3, 2));
}

} // namespace
