// The grid's window offscreen: painted pixels, clicks, typing into the in-place editor,
// dragging a selection, the clipboard, the title tip, scroll bars and the wheel.
#include "CGridCtrl.h"
#include "CInPlaceEdit.h"
#include "CTitleTip.h"
#include "GridTestSupport.h"
#include "SystemColours.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Records what the in-place editor reports when an edit ends.
class RecordingGrid : public CGridCtrl
{
public:
    using CGridCtrl::CGridCtrl;
    void OnEndInPlaceEdit(const GRIDCELLNOTIFY& record) override
    {
        // Each record is kept before the base class handles it, including ends the base treats as
        // unchanged.
        ended.push_back(record);
        CGridCtrl::OnEndInPlaceEdit(record);
    }
    std::vector<GRIDCELLNOTIFY> ended;
};

// In COLORREF order red sits in the low byte, so this value would read as blue if taken as a QRgb;
// rgb() does the conversion.
constexpr COLORREF kLine = 0x0000FF; // red
constexpr COLORREF kBack = 0xFFFFFF;
constexpr COLORREF kText = 0x000000;
constexpr COLORREF kFixedBack = 0x00C000;
// Every cell is this size; the tests take positions from GetCellRect rather than working them out.
constexpr int kWidth = 60;
constexpr int kHeight = 20;

// A dialog with a 10 x 6 grid (one fixed row and column) of 60 x 20 cells, active and shown.
class GridWidget : public ::testing::Test
{
protected:
    // The grid is created inside the dialog before rows and columns are sized. The dialog is then
    // shown and activated, the grid focused, and pending events processed, so keys and grabs reach
    // a laid-out window with focus.
    GridWidget()
    {
        dialog.resize(600, 400);
        grid = new RecordingGrid(10, 6, 1, 1);
        // The dialog becomes the parent and owns the grid. Id 100 is the value commandPosted later
        // carries.
        grid->Create(RECT{0, 0, 500, 300}, &dialog, 100);
        for (int r = 0; r < grid->GetRowCount(); ++r)
            grid->SetRowHeight(r, kHeight);
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            grid->SetColumnWidth(c, kWidth);
        grid->SetGridLineColor(kLine);
        // Default cell (0,0) styles the cells that scroll; the other three default cells get the
        // fixed background.
        grid->GetDefaultCell(0, 0)->SetBackColour(kBack);
        grid->GetDefaultCell(0, 0)->SetTextColour(kText);
        for (CGridDefaultCell* fixed :
             {grid->GetDefaultCell(1, 0), grid->GetDefaultCell(0, 1), grid->GetDefaultCell(1, 1)})
            fixed->SetBackColour(kFixedBack);
        fillCells(*grid);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        grid->setFocus();
        QApplication::processEvents();
    }

    // Mouse events and grabs go to the scroll area's viewport, not to the grid widget itself.
    QWidget* view() const { return grid->viewport(); }
    // grab renders the viewport on the spot, so the pixels show the latest state without waiting
    // for a paint event.
    QImage painted() const { return view()->grab().toImage(); }
    QRect cell(int row, int col) const
    {
        QRect rect;
        // EXPECT is used here instead of ASSERT because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(grid->GetCellRect(row, col, &rect));
        return rect;
    }
    void pressMoveRelease(QPoint from, QPoint to)
    {
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, from);
        // The move is built by hand so that it reports the left button as held, as during a real
        // drag between press and release.
        QMouseEvent move(QEvent::MouseMove, to, view()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, to);
    }
    void typeInto(QWidget* target, const QString& text)
    {
        QTest::keyClicks(target, text);
        QApplication::processEvents();
    }

    QWidget dialog;
    RecordingGrid* grid; // owned by the dialog
};

TEST_F(GridWidget, PaintsGridLinesFixedCellsFocusAndSelection)
{
    // The focus and the selection are kept apart, so each one is painted on its own cell.
    grid->SetFocusedCell(2, 2);
    grid->SelectCellRange(3, 3, 3, 3);
    QImage image = painted();

    const QRect c22 = cell(2, 2);
    const QRect c33 = cell(3, 3);
    const QRect c44 = cell(4, 4);
    // Grid lines along the right and bottom pixels of each scrolling cell.
    EXPECT_EQ(image.pixel(c44.right(), c44.center().y()), rgb(kLine));
    EXPECT_EQ(image.pixel(c44.center().x(), c44.bottom()), rgb(kLine));
    EXPECT_EQ(image.pixel(c44.left() + 3, c44.top() + 2), rgb(kBack));
    // The focus cell is framed in its text colour inside the grid lines.
    EXPECT_EQ(image.pixel(c22.left(), c22.center().y()), rgb(kText));
    // right() - 1 is the last pixel of the frame, just inside the grid line at right().
    EXPECT_EQ(image.pixel(c22.right() - 1, c22.top() + 2), rgb(kText));
    EXPECT_EQ(image.pixel(c22.right(), c22.top() + 2), rgb(kLine));
    // The selected cell is filled with the highlight colour.
    EXPECT_EQ(image.pixel(c33.left() + 2, c33.top() + 2), rgb(SystemColours::colour(COLOR_HIGHLIGHT)));
    // Fixed cells draw a raised edge; the headers of the focus cell a sunken one.
    const QRect header4 = cell(0, 4);
    EXPECT_EQ(image.pixel(header4.left(), header4.top() + 5), rgb(SystemColours::colour(COLOR_3DHIGHLIGHT)));
    EXPECT_EQ(image.pixel(header4.right(), header4.top() + 5), rgb(SystemColours::colour(COLOR_3DSHADOW)));
    // Inside the raised edge the fixed background shows.
    EXPECT_EQ(image.pixel(header4.left() + 2, header4.top() + 2), rgb(kFixedBack));
    const QRect header2 = cell(0, 2);
    // Column 2 holds the focus cell, so its header is sunken and begins with the dark shadow.
    EXPECT_EQ(image.pixel(header2.left(), header2.top() + 5), rgb(SystemColours::colour(COLOR_3DDKSHADOW)));
    // Right of the last column, from the top: the grid's background.
    const int contentRight = cell(0, 5).right();
    ASSERT_LT(contentRight + 5, view()->width());
    // y=0 lies in the fixed row's band, which shows the background reaching up to the top edge.
    EXPECT_EQ(image.pixel(contentRight + 5, 0), rgb(grid->GetGridBkColor()));
    EXPECT_EQ(image.pixel(contentRight + 5, c44.center().y()), rgb(grid->GetGridBkColor()));

    grid->SetGridLines(GVL_NONE);
    // Refresh comes before the next grab so the change of lines is painted.
    grid->Refresh();
    image = painted();
    // Without grid lines a cell's right pixel shows its own background, and the header's left
    // pixel shows the fixed background.
    EXPECT_EQ(image.pixel(c44.right(), c44.center().y()), rgb(kBack));
    EXPECT_EQ(image.pixel(header4.left(), header4.top() + 5), rgb(kFixedBack));
}

TEST_F(GridWidget, AClickFocusesAndTypingEditsTheCell)
{
    NotifyLog log(*grid);
    QSignalSpy commands(grid, &CGridCtrl::commandPosted);
    // One click on a cell posts one command carrying the grid's id, 100, once events have been
    // processed.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, cell(2, 2).center());
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
    QApplication::processEvents();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toUInt(), 100u);

    // A printable key on the focused grid opens the editor over the focus cell with that character
    // as its text, so typing "ew text" completes "new text".
    QTest::keyClick(grid, Qt::Key_N);
    QApplication::processEvents();
    CInPlaceEdit* editor = grid->GetInPlaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The editor lies over the cell's own rectangle.
    EXPECT_EQ(editor->geometry().topLeft(), cell(2, 2).topLeft());
    typeInto(editor, QStringLiteral("ew text"));
    EXPECT_EQ(editor->text(), QStringLiteral("new text"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("new text"));
    // Changed text is stored and marks the cell modified, and the owner gets one end notice.
    EXPECT_TRUE(grid->GetModified(2, 2));
    EXPECT_EQ(log.count(GVN_ENDLABELEDIT), 1);
    EXPECT_EQ(grid->GetInPlaceEditor(), nullptr);
    // Ending the edit removes the editor and gives the focus back to the grid.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // The edited cell is painted again with its grid lines.
    const QImage image = painted();
    EXPECT_EQ(image.pixel(cell(2, 2).right(), cell(2, 2).center().y()), rgb(kLine));
    EXPECT_EQ(image.pixel(cell(2, 2).center().x(), cell(2, 2).bottom()), rgb(kLine));
}

TEST_F(GridWidget, EscapeRestoresTheTextAndStillReportsTheEnd)
{
    NotifyLog log(*grid);
    grid->SetFocusedCell(3, 1);
    // A click on the cell that already has the focus opens the editor.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, cell(3, 1).center());
    CInPlaceEdit* editor = grid->GetInPlaceEditor();
    ASSERT_NE(editor, nullptr);
    typeInto(editor, QStringLiteral("zz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(grid->ended.size(), 1u);
    EXPECT_EQ(grid->ended[0].hdr.code, GVN_ENDLABELEDIT);
    // The record carries the ending key in lParam and, after Escape, the cell's original text.
    EXPECT_EQ(grid->ended[0].lParam, LParam(VK_ESCAPE));
    EXPECT_EQ(grid->ended[0].strText, QStringLiteral("3:1"));
    EXPECT_EQ(grid->GetItemText(3, 1), QStringLiteral("3:1"));
    // The text did not change: the owner hears nothing of it.
    EXPECT_EQ(log.count(GVN_ENDLABELEDIT), 0);
}

TEST_F(GridWidget, TabInTheEditorMovesTheEditToTheNextCell)
{
    grid->SetFocusedCell(2, 4);
    // F2 opens the editor with the cell's whole text selected, so typing replaces it.
    QTest::keyClick(grid, Qt::Key_F2);
    CInPlaceEdit* editor = grid->GetInPlaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("2:4"));
    typeInto(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(2, 4), QStringLiteral("abc"));
    // Tab stores the text, moves the focus one column to the right and opens a new editor there,
    // again with its text selected.
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 5));
    CInPlaceEdit* next = grid->GetInPlaceEditor();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetColumn(), 5);
    EXPECT_EQ(next->selectedText(), QStringLiteral("2:5"));
}

// Keys typed quickly reach whichever widget has the focus before any posted event: the key
// that opens the editor over a cell must land before the keys that follow it into the editor.
TEST_F(GridWidget, KeysTypedAtOnceOverACellLandInOrder)
{
    // Each key to the widget that has the focus when it comes, no event processed in between.
    const auto typeAtOnce = [](const std::vector<Qt::Key>& keys) {
        // Each key goes to whatever widget has the focus at that moment, which changes once the
        // first key opens the editor.
        for (const Qt::Key key : keys)
            QTest::keyClick(QApplication::focusWidget(), key);
    };
    const struct
    {
        const char* name;
        CCellID cell;
        std::vector<Qt::Key> keys; // the first opens the editor
        QString expected;
    } cases[] = {
        {"a letter", CCellID(2, 2), {Qt::Key_A, Qt::Key_B, Qt::Key_C}, QStringLiteral("abc")},
        {"a backspace", CCellID(3, 1), {Qt::Key_Backspace, Qt::Key_X, Qt::Key_Y}, QStringLiteral("3:xy")},
    };
    // A letter replaces the cell's text with itself. Backspace opens the editor on "3:1" and
    // removes the last character, leaving "3:" for x and y to follow.
    for (const auto& c : cases) {
        grid->SetFocusedCell(c.cell);
        // Each case starts with the focus on the grid, so the first key goes to the grid and not
        // to an editor.
        grid->setFocus();
        typeAtOnce(c.keys);
        CInPlaceEdit* editor = grid->GetInPlaceEditor();
        ASSERT_NE(editor, nullptr) << c.name;
        // Compared as std::string so gtest prints readable values when a check fails.
        EXPECT_EQ(editor->text().toStdString(), c.expected.toStdString()) << c.name;
        typeAtOnce({Qt::Key_Return});
        QApplication::processEvents();
        EXPECT_EQ(grid->GetItemText(c.cell.row, c.cell.col).toStdString(), c.expected.toStdString())
            << c.name;
    }
}

TEST_F(GridWidget, DraggingTheMouseSelectsAndPaintsARange)
{
    NotifyLog log(*grid);
    // Press at (1,1), a single move, release at (4,3): the selection spans both cells, the focus
    // follows the pointer, and each selection notice comes once for the whole drag.
    pressMoveRelease(cell(1, 1).center(), cell(4, 3).center());
    EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 4, 3));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(4, 3));
    EXPECT_EQ(log.count(GVN_SELCHANGING), 1);
    EXPECT_EQ(log.count(GVN_SELCHANGED), 1);
    const QImage image = painted();
    const QRect inside = cell(3, 2);
    EXPECT_EQ(image.pixel(inside.left() + 2, inside.top() + 2), rgb(SystemColours::colour(COLOR_HIGHLIGHT)));
    const QRect outside = cell(5, 2);
    // Row 5 lies outside the range and keeps the plain background.
    EXPECT_EQ(image.pixel(outside.left() + 2, outside.top() + 2), rgb(kBack));
}

TEST_F(GridWidget, CopyAndPasteGoThroughTheClipboardAsText)
{
    pressMoveRelease(cell(1, 1).center(), cell(2, 2).center());
    // Ctrl+C reaches the application clipboard, with cells joined by tabs and CR LF.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1:1\t1:2\r\n2:1\t2:2"));

    // Four fields by four lines, pasted from (8,4) in a 10x6 grid: only rows 8-9 and columns 4-5
    // take text.
    QApplication::clipboard()->setText(QStringLiteral("p\tq\tr\ts\r\nt\tu\tv\tw\r\nx\r\ny\r\n"));
    // The click makes (8,4) the focus cell, where the paste starts.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, cell(8, 4).center());
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->GetItemText(8, 4), QStringLiteral("p"));
    EXPECT_EQ(grid->GetItemText(8, 5), QStringLiteral("q"));
    EXPECT_EQ(grid->GetItemText(9, 5), QStringLiteral("u"));
    // Beyond the last row and column the text is dropped.
    EXPECT_EQ(grid->GetRowCount(), 10);
    EXPECT_EQ(grid->GetColumnCount(), 6);
    EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(8, 4, 9, 5));
}

TEST_F(GridWidget, ClippedTextShowsInTheTitleTip)
{
    grid->SetItemText(2, 2, QStringLiteral("a text far too long for a sixty pixel cell"));
    QTest::mouseMove(view(), cell(3, 3).center());
    // Hovering over a cell whose text fits shows no tip.
    EXPECT_FALSE(grid->GetTitleTip()->isVisible());
    QTest::mouseMove(view(), cell(2, 2).center());
    ASSERT_TRUE(grid->GetTitleTip()->isVisible());
    // The tip pads the text with a space on each side and is wider than the cell.
    EXPECT_EQ(grid->GetTitleTip()->text(), QStringLiteral(" a text far too long for a sixty pixel cell "));
    EXPECT_GT(grid->GetTitleTip()->width(), cell(2, 2).width());
    // Leaving the cell hides it.
    QTest::mouseMove(view(), cell(5, 1).center());
    EXPECT_FALSE(grid->GetTitleTip()->isVisible());
}

TEST_F(GridWidget, AClickOnTheTitleTipReachesTheCellBelow)
{
    grid->SetItemText(2, 2, QStringLiteral("a text far too long for a sixty pixel cell"));
    QTest::mouseMove(view(), cell(2, 2).center());
    CTitleTip* tip = grid->GetTitleTip();
    ASSERT_TRUE(tip->isVisible());
    // A click on the tip hides it and focuses the cell underneath.
    QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
}

// A window that records the mouse presses it receives.
class PressRecorder : public QWidget
{
public:
    // Each press or double click, with its type and position in this widget.
    std::vector<std::pair<QEvent::Type, QPoint>> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.emplace_back(event->type(), event->pos()); }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        presses.emplace_back(event->type(), event->pos());
    }
};

TEST(TitleTip, ClicksGoToTheWindowBelowAndTwoQuickOnesAsADoubleClick)
{
    PressRecorder parent;
    parent.resize(300, 100);
    parent.show();
    QApplication::setActiveWindow(&parent);
    parent.setFocus();
    const int interval = QApplication::doubleClickInterval();
    // Raised only while the tip is built and restored straight afterwards, so that two clicks
    // later count as a double click however slow the run is.
    QApplication::setDoubleClickInterval(60000); // no test machine is that slow
    CTitleTip tip(&parent);
    QApplication::setDoubleClickInterval(interval);

    const QString text = QStringLiteral("a text much wider than its forty pixels");
    // The rectangle is in the parent's coordinates; the tip is placed at the same spot mapped to
    // global.
    tip.ShowTip(QRect(10, 10, 40, 20), text);
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.pos(), parent.mapToGlobal(QPoint(10, 10)));
    QTest::mouseClick(&tip, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_FALSE(tip.isVisible());
    tip.ShowTip(QRect(10, 10, 40, 20), text);
    QTest::mouseClick(&tip, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QApplication::processEvents();
    ASSERT_EQ(parent.presses.size(), 2u);
    // Tip point (3,3) plus the tip's offset of (10,10) gives (13,13) in the parent. The second
    // click, after the tip is shown again, arrives as a double click at (14,14).
    EXPECT_EQ(parent.presses[0], std::make_pair(QEvent::MouseButtonPress, QPoint(13, 13)));
    EXPECT_EQ(parent.presses[1], std::make_pair(QEvent::MouseButtonDblClick, QPoint(14, 14)));

    // A text that fits shows no tip.
    tip.ShowTip(QRect(10, 10, 200, 20), QStringLiteral("fits"));
    // A text that fits hides the tip.
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(GridWidget, ScrollBarsFollowTheContentAndTheWheelScrollsLines)
{
    grid->SetRowCount(100);
    // Rows 10-99 are new, so they are given the same height as the rest.
    for (int r = 10; r < 100; ++r)
        grid->SetRowHeight(r, kHeight);
    QApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The maximum is the scrolling content, 99 rows of 20, less the viewport height below the
    // fixed row.
    EXPECT_EQ(bar->maximum(), 99 * kHeight - (view()->height() - kHeight));
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());

    grid->SetMouseScrollLines(3);
    // An angle delta of -120 is one notch down: three lines of 20 make 60, and the top scrolling
    // row moves from 1 to 4.
    QWheelEvent wheel(QPointF(50, 50), QPointF(view()->mapToGlobal(QPoint(50, 50))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view(), &wheel);
    EXPECT_EQ(bar->value(), 3 * kHeight);
    EXPECT_EQ(grid->Viewport().GetTopleftNonFixedCell().row, 4);

    // Dragging the thumb to the end and back.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(grid->Viewport().GetScrollPos(SB_VERT), bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // A single step is one row of 20.
    EXPECT_EQ(bar->value(), bar->maximum() - kHeight);

    // With no rows the bar is hidden, and the bottom-right corner shows the grid's background.
    grid->SetRowCount(0);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    const QImage empty = painted();
    EXPECT_EQ(empty.pixel(view()->width() - 1, view()->height() - 1), rgb(grid->GetGridBkColor()));
}

TEST_F(GridWidget, ARegisteredDropTargetPastesDroppedText)
{
    CGridDropTarget& target = grid->GetDropTarget();
    // Drops are off until Register is called.
    EXPECT_FALSE(view()->acceptDrops());
    ASSERT_TRUE(target.Register(grid));
    EXPECT_TRUE(view()->acceptDrops());
    // Drag and drop is on and row mode off, so a drop goes to a single cell.
    grid->EnableDragAndDrop(1);
    grid->EnableDragRowMode(0);

    QMimeData data;
    data.setText(QStringLiteral("dropped\tbeside"));
    const QPoint point = cell(5, 2).center();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Without a modifier a drop is offered as a move; with Ctrl it becomes a copy, as the check
    // below shows.
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    // The cell under the pointer is marked while the drag hovers over it and unmarked after the
    // drop.
    EXPECT_TRUE(grid->GetCell(5, 2)->IsDropTarget());
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &drop);
    EXPECT_EQ(grid->GetItemText(5, 2), QStringLiteral("dropped"));
    // The dropped text is pasted like clipboard text: the tab moves the second field into the next
    // column.
    EXPECT_EQ(grid->GetItemText(5, 3), QStringLiteral("beside"));
    EXPECT_FALSE(grid->GetCell(5, 2)->IsDropTarget());

    // Events for another window, and any once revoked, are refused.
    QWidget other;
    EXPECT_EQ(target.OnDragScroll(&other, Qt::NoModifier), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDragScroll(grid, Qt::ControlModifier), DROPEFFECT_COPY);
    QDragEnterEvent elsewhere(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(target.OnDragEnter(&other, &elsewhere), DROPEFFECT_NONE);
    // After Revoke the view refuses drops again.
    target.Revoke();
    EXPECT_FALSE(view()->acceptDrops());
    EXPECT_FALSE(target.IsRegistered());
}

TEST_F(GridWidget, DraggingAHeaderDividerSizesTheColumn)
{
    const QRect header = cell(0, 2);
    // One pixel inside the right edge of header 2 lies on its divider, where the cursor becomes
    // the horizontal size shape.
    const QPoint divider(header.right() - 1, header.center().y());
    QTest::mouseMove(view(), divider);
    EXPECT_EQ(view()->cursor().shape(), Qt::SizeHorCursor);
    // Releasing the divider 100 pixels right of the column's left edge gives a width of 100.
    pressMoveRelease(divider, QPoint(header.left() + 100, divider.y()));
    EXPECT_EQ(grid->GetColumnWidth(2), 100);
}

} // namespace
