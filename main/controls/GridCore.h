#pragma once

#include "CCellRange.h"
#include "CGridDefaultCell.h"
#include "GRIDCELLNOTIFY.h"
#include "GridDefs.h"
#include "GridHost.h"
#include "GridInput.h"
#include "GridViewport.h"
#include "GridWindow.h"
#include "TextFormatFlags.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Font;
class QPainter;

// The grid control without its window: a table of cells with fixed header rows and columns,
// per-row heights and per-column widths, settings, a focus cell, a selection, sorting, in-place
// edit commits, copy and paste text, painting, geometry and scrolling (GridViewport) and the
// input handling (GridInput). The grid owns its cells. The window that shows it (CGridCtrl)
// feeds it events and carries out what it asks through GridWindow; without a window the grid
// works the same and only skips those calls. It is the host of its viewport and input.
// Rows and columns are 0-based; an index outside the grid is refused and changes nothing.
// GUI thread.
class GridCore : public GridHost
{
public:
    using GridRow = std::vector<std::unique_ptr<CGridCellBase>>;
    using CellFactory = std::unique_ptr<CGridCellBase> (*)();
    using CompareFunction = int (*)(const CGridCellBase*, const CGridCellBase*, LParam);
    using NotifyHandler = std::function<LResult(GRIDCELLNOTIFY&)>;
    using CacheHintHandler = std::function<void(const GV_CACHEHINT&)>;
    using GRIDCALLBACK = BOOL (*)(GV_DISPINFO*, LParam);
    using ImageList = std::vector<QImage>;

    GridCore(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    GridCore(const GridCore&) = delete;
    GridCore& operator=(const GridCore&) = delete;
    ~GridCore() override;

    // --- Window and owner ---
    void SetWindow(GridWindow* window) { m_window = window; }
    GridWindow* GetWindow() const override { return m_window; }
    bool HasWindow() const { return m_window != nullptr; }
    void SetDlgCtrlID(unsigned id) { m_nCtrlId = id; }
    unsigned GetDlgCtrlID() const { return m_nCtrlId; }
    // The owner's side of the notifications (GridDefs.h codes); without a handler nothing is
    // sent and the answer is 0.
    void SetNotifyHandler(NotifyHandler handler) { m_notify = std::move(handler); }
    void SetCacheHintHandler(CacheHintHandler handler) { m_cacheHint = std::move(handler); }
    LResult SendMessageToParent(int row, int col, int code) const override;
    LResult SendCellNotify(GRIDCELLNOTIFY& record) const;
    // Tells the owner, in virtual mode, which cells are about to be read (all -1: done).
    void SendCacheHint(const CCellRange& range) const;

    GridViewport& Viewport() { return m_viewport; }
    const GridViewport& Viewport() const { return m_viewport; }
    GridInput& Input() { return m_input; }
    const GridInput& Input() const { return m_input; }

    // --- Shape ---
    int GetRowCount() const override { return m_nRows; }
    int GetColumnCount() const override { return m_nCols; }
    int GetFixedRowCount() const override { return m_nFixedRows; }
    int GetFixedColumnCount() const override { return m_nFixedCols; }
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int cols);
    BOOL SetFixedRowCount(int fixedRows);
    BOOL SetFixedColumnCount(int fixedCols);
    int InsertColumn(const QString& heading, std::uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     int col = -1);
    int InsertRow(const QString& heading, int row = -1);
    BOOL DeleteAllItems();

    // --- Sizes ---
    int GetRowHeight(int row) const override;
    int GetColumnWidth(int col) const override;
    BOOL SetRowHeight(int row, int height) override;
    BOOL SetColumnWidth(int col, int width) override;
    int GetFixedRowHeight() const { return m_viewport.GetFixedRowHeight(); }
    int GetFixedColumnWidth() const { return m_viewport.GetFixedColumnWidth(); }
    BOOL AutoSizeColumn(int col) override;
    BOOL AutoSizeRow(int row) override;
    void AutoSizeColumns();

    // --- Cells ---
    CGridCellBase* GetCell(int row, int col) const override;
    // Puts `cell` at row, column and hands the cell that was there back in `cell`.
    BOOL ReplaceCell(int row, int col, std::unique_ptr<CGridCellBase>& cell);
    void SetDefaultCellType(CellFactory factory) { m_cellFactory = factory; }
    CGridDefaultCell* GetDefaultCell(BOOL fixedRow, BOOL fixedCol);
    const CGridDefaultCell* GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const;
    // The default cell that serves the cell at row, column by its fixed-ness.
    const CGridDefaultCell* DefaultCellFor(int row, int col) const;

    // --- Items ---
    BOOL SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    BOOL SetItemFormat(int row, int col, std::uint32_t format);
    BOOL SetItemTextColor(int row, int col, COLORREF colour);
    BOOL SetItemBackColor(int row, int col, COLORREF colour);
    BOOL SetItemFont(int row, int col, const LOGFONTW& font);
    LOGFONTW GetItemFont(int row, int col) const;
    BOOL SetItemData(int row, int col, LParam data);
    LParam GetItemData(int row, int col) const;
    BOOL SetItemImage(int row, int col, int image);
    BOOL SetCellState(int row, int col, std::uint32_t state);
    std::uint32_t GetItemState(int row, int col) const;
    BOOL SetModifiedFlag(BOOL modified = 1, int row = -1, int col = -1);
    BOOL GetModified(int row = -1, int col = -1) const;

    // --- Focus, selection and sorting ---
    CCellID SetFocusedCell(int row, int col) override;
    CCellID SetFocusedCell(const CCellID& cell) { return SetFocusedCell(cell.row, cell.col); }
    CCellID GetFocusCell() const override { return m_idCurrentCell; }
    void SelectCellRange(int minRow, int minCol, int maxRow, int maxCol, BOOL paintNow = 0,
                         BOOL select = 1) override;
    void SelectCellRange(const CCellRange& range, BOOL paintNow = 0, BOOL select = 1);
    void ResetSelectedRange() override;
    // Keeps the cells selected now so that the next range is added to them (a Ctrl press).
    void RememberSelection() override { m_PrevSelectedCellMap = m_SelectedCellMap; }
    void ForgetRememberedSelection() override { m_PrevSelectedCellMap.clear(); }
    CCellRange GetSelectedCellRange() const override;
    int GetSelectedCount() const { return int(m_SelectedCellMap.size()); }
    BOOL IsCellSelected(int row, int col) const override;
    void ToggleCellSelection(int row, int col) override;
    void SelectAllCells() override;
    BOOL SortByColumn(int col, BOOL ascending = 1, LParam data = 0) override;
    // Sorts rows low..high (high -1: the last row) by `compare` on the cells of `col`. The sort
    // is stable: rows that compare equal keep their order.
    BOOL QuickSortRows(CompareFunction compare, int col, BOOL ascending, LParam data, int low, int high = -1);
    static int CompareCellTexts(const CGridCellBase* a, const CGridCellBase* b, LParam data);
    int GetSortColumn() const override { return m_nSortColumn; }
    void SetSortColumn(int col);
    BOOL GetSortAscending() const override { return m_bAscending; }
    void SetSortAscending(BOOL ascending) { m_bAscending = ascending != 0; }

    // --- Editing ---
    virtual BOOL CheckCellEdit(int row, int col, const QString& text);
    // Stores an edited text as the owner allows (GVN_BEGINLABELEDIT, GVN_ENDLABELEDIT).
    void CommitCellEdit(int row, int col, const QString& text);
    // Opens the in-place editor on a cell when editing is allowed.
    void OnEditCell(int row, int col, QPoint point, unsigned nChar) override;
    // Ends an open in-place edit (the editor reports its text first).
    void EndEditing() override;
    // What the grid does when its editor reports the end of an edit (GVN_ENDLABELEDIT from
    // IDC_INPLACE_EDIT): commit, close, and go on with the ending key.
    virtual void OnEndInPlaceEdit(const GRIDCELLNOTIFY& record);
    CCellID GetEditingCell() const { return m_editingCell; }

    // --- Clipboard text and commands ---
    // The selected cells as text: tabs between cells, "\r\n" between rows; empty with no
    // selection.
    QString CopyTextFromGrid() override;
    // Pastes text at `target`: lines to rows, fields split at tabs and commas to columns;
    // what lies beyond the grid's last row or column is dropped.
    BOOL PasteTextToGrid(const CCellID& target, const QString& text, BOOL selectPasted = 1) override;
    // Empties every selected cell through the edit commit (read-only cells keep their text).
    void ClearSelectedText() override;
    BOOL CanCopy() const { return GetSelectedCount() > 0; }
    BOOL CanCut() const { return IsEditable() && GetSelectedCount() > 0; }
    BOOL CanPaste() const;
    BOOL CanSelectAll() const { return IsSelectable(); }
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    void RunCommand(GridCommand command) override;

    // --- Painting ---
    void OnDraw(QPainter& painter, const QRect& clip);
    void RedrawCell(int row, int col) override;
    void InvalidateCellRect(int row, int col);
    void Refresh() override;
    BOOL SetRedraw(BOOL allowDrawing, BOOL resetScrollBars = 0);
    BOOL IsDrawingAllowed() const override { return m_bAllowDraw; }

    // --- Geometry and scrolling (GridViewport) ---
    BOOL GetCellRect(int row, int col, QRect* rect) const { return m_viewport.GetCellRect(row, col, rect); }
    CCellID GetCellFromPt(QPoint point, BOOL allowFixed = 1) const
    {
        return m_viewport.GetCellFromPt(point, allowFixed);
    }
    BOOL IsCellVisible(int row, int col) const { return m_viewport.IsCellVisible(row, col); }
    void EnsureVisible(int row, int col) { m_viewport.EnsureVisible(row, col); }
    void ResetScrollBars() { m_viewport.ResetScrollBars(); }
    void SetScrollPosition(int bar, int position, BOOL redraw = 1);

    // --- Fonts and colours ---
    // The grid's font (WM_SETFONT): all four default cells take it.
    void OnSetFont(const LOGFONTW& font);
    std::shared_ptr<const Font> GetGridFont() const { return m_cellDefault.GetGdiFont(); }
    // Follows a change of the desktop's colours in the defaults that still hold the old ones.
    void OnSysColorChange();
    // A drawing font for a cell's own LOGFONT, shared by the cells that use the same one.
    std::shared_ptr<const Font> FontFor(const LOGFONTW& font) const;

    // --- Settings ---
    // Those of them that decide how the grid answers the mouse and the keyboard.
    const GridBehaviour& Behaviour() const override { return m_behaviour; }
    void SetGridLines(int lines) { m_nGridLines = lines; }
    int GetGridLines() const { return m_nGridLines; }
    void SetGridLineColor(COLORREF colour) { m_crGridLineColour = colour; }
    COLORREF GetGridLineColor() const { return m_crGridLineColour; }
    void SetGridBkColor(COLORREF colour) { m_crWindowColour = colour; }
    COLORREF GetGridBkColor() const { return m_crWindowColour; }
    void SetEditable(BOOL editable) { m_behaviour.editable = editable != 0; }
    BOOL IsEditable() const { return m_behaviour.editable; }
    void EnableSelection(BOOL enable);
    BOOL IsSelectable() const { return m_behaviour.selectable; }
    void SetFixedColumnSelection(BOOL on) { m_behaviour.fixedColumnSelection = on != 0; }
    BOOL GetFixedColumnSelection() const { return m_behaviour.fixedColumnSelection; }
    void SetFixedRowSelection(BOOL on) { m_behaviour.fixedRowSelection = on != 0; }
    BOOL GetFixedRowSelection() const { return m_behaviour.fixedRowSelection; }
    void SetListMode(BOOL on) { m_behaviour.listMode = on != 0; }
    BOOL GetListMode() const { return m_behaviour.listMode; }
    void SetSingleRowSelection(BOOL on) { m_behaviour.singleRowSelection = on != 0; }
    BOOL GetSingleRowSelection() const { return m_behaviour.singleRowSelection; }
    void SetSingleColSelection(BOOL on) { m_behaviour.singleColSelection = on != 0; }
    BOOL GetSingleColSelection() const { return m_behaviour.singleColSelection; }
    void SetHeaderSort(BOOL on) { m_behaviour.sortOnHeaderPress = on != 0; }
    BOOL GetHeaderSort() const { return m_behaviour.sortOnHeaderPress; }
    void SetDoubleBuffering(BOOL on) { m_bDoubleBuffer = on != 0; }
    BOOL GetDoubleBuffering() const { return m_bDoubleBuffer; }
    void EnableTitleTips(BOOL on) { m_behaviour.titleTips = on != 0; }
    BOOL GetTitleTips() const { return m_behaviour.titleTips; }
    void SetHandleTabKey(BOOL on) { m_behaviour.handleTabKey = on != 0; }
    BOOL GetHandleTabKey() const { return m_behaviour.handleTabKey; }
    void SetTabLeavesGrid(BOOL on) { m_behaviour.tabLeavesGrid = on != 0; }
    BOOL GetTabLeavesGrid() const { return m_behaviour.tabLeavesGrid; }
    void SetRowResize(BOOL on) { m_behaviour.rowResize = on != 0; }
    BOOL GetRowResize() const { return m_behaviour.rowResize; }
    void SetColumnResize(BOOL on) { m_behaviour.columnResize = on != 0; }
    BOOL GetColumnResize() const { return m_behaviour.columnResize; }
    void SetAllowRowHide(BOOL on) { m_behaviour.rowsMayHide = on != 0; }
    BOOL GetAllowRowHide() const { return m_behaviour.rowsMayHide; }
    void SetAllowColHide(BOOL on) { m_behaviour.columnsMayHide = on != 0; }
    BOOL GetAllowColHide() const { return m_behaviour.columnsMayHide; }
    void EnableHiddenRowUnhide(BOOL on) { m_behaviour.hiddenRowsUnhide = on != 0; }
    BOOL GetHiddenRowUnhide() const { return m_behaviour.hiddenRowsUnhide; }
    void EnableHiddenColUnhide(BOOL on) { m_behaviour.hiddenColumnsUnhide = on != 0; }
    BOOL GetHiddenColUnhide() const { return m_behaviour.hiddenColumnsUnhide; }
    void SetResizeCaptureRange(int pixels) { m_behaviour.resizeCaptureRange = pixels; }
    int GetResizeCaptureRange() const { return m_behaviour.resizeCaptureRange; }
    void SetAutoSizeStyle(int scope) { m_nAutoSizeColumnStyle = scope; }
    int GetAutoSizeStyle() const { return m_nAutoSizeColumnStyle; }
    void SetTrackFocusCell(BOOL on) { m_bTrackFocusCell = on != 0; }
    BOOL GetTrackFocusCell() const { return m_bTrackFocusCell; }
    void SetFrameFocusCell(BOOL on) { m_bFrameFocus = on != 0; }
    BOOL GetFrameFocusCell() const { return m_bFrameFocus; }
    void EnableDragAndDrop(BOOL on) { m_behaviour.dragAndDrop = on != 0; }
    BOOL GetDragAndDrop() const { return m_behaviour.dragAndDrop; }
    void EnableColumnDrag(BOOL on) { m_behaviour.columnDrag = on != 0; }
    BOOL GetColumnDrag() const { return m_behaviour.columnDrag; }
    void EnableDragRowMode(BOOL on) { m_behaviour.dragRowMode = on != 0; }
    BOOL GetDragRowMode() const { return m_behaviour.dragRowMode; }
    void SetVirtualMode(BOOL on);
    BOOL GetVirtualMode() const override { return m_bVirtualMode; }
    void SetCallbackFunc(GRIDCALLBACK callback, LParam data);
    void SetAutoScrollPeriod(int milliseconds) { m_behaviour.autoScrollPeriod = milliseconds; }
    int GetAutoScrollPeriod() const { return m_behaviour.autoScrollPeriod; }
    void SetMouseScrollLines(unsigned lines) { m_behaviour.wheelLines = lines; }
    unsigned GetMouseScrollLines() const { return m_behaviour.wheelLines; }
    void SetImageList(ImageList images) { m_images = std::move(images); }
    const ImageList* GetImageList() const { return m_images.empty() ? nullptr : &m_images; }
    void SetTitleTipTextClr(COLORREF colour) { m_behaviour.titleTipText = colour; }
    COLORREF GetTitleTipTextClr() const { return m_behaviour.titleTipText; }
    void SetTitleTipBackClr(COLORREF colour) { m_behaviour.titleTipBack = colour; }
    COLORREF GetTitleTipBackClr() const { return m_behaviour.titleTipBack; }

    // The order in which virtual mode asks for rows and the stored column of each shown one.
    const std::vector<int>& GetRowOrder() const { return m_arRowOrder; }
    const std::vector<int>& GetColumnOrder() const { return m_arColOrder; }
    // Moves a row (column) to another's place in the row (column) order.
    BOOL MoveRowInOrder(int from, int to);
    BOOL MoveColumnInOrder(int from, int to);

    // The lines per wheel notch the desktop asks for: the "WheelScrollLines" setting under
    // "Control Panel\Desktop", else the system's value (3 without one).
    static unsigned ReadWheelScrollLines();

protected:
    virtual std::unique_ptr<CGridCellBase> CreateCell(int row, int col);
    virtual void DestroyCell(std::unique_ptr<CGridCellBase> cell);

private:
    static std::uint64_t cellKey(int row, int col)
    {
        return (std::uint64_t(std::uint32_t(col)) << 32) | std::uint32_t(row);
    }
    CGridCellBase* storedCell(int row, int col) const;
    void redrawFixedHeaders(const CCellID& cell, bool columnChanged, bool rowChanged);
    void redrawSortHeader();
    void resetColumnOrder();
    void setFixedBits(int row, int col, std::uint32_t add, std::uint32_t remove, bool defaultColours);
    void sortRowsByText(int col, bool ascending, int low, int high);
    void permuteRows(int low, const std::vector<int>& order);

    GridWindow* m_window = nullptr;
    unsigned m_nCtrlId = 0;
    NotifyHandler m_notify;
    CacheHintHandler m_cacheHint;
    GRIDCALLBACK m_pfnCallback = nullptr;
    LParam m_lParam = 0;

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nFixedRows = 0;
    int m_nFixedCols = 0;
    std::vector<int> m_arRowHeights;
    std::vector<int> m_arColWidths;
    std::vector<int> m_arColOrder;
    std::vector<int> m_arRowOrder;
    std::vector<GridRow> m_RowData;
    CellFactory m_cellFactory = nullptr;

    CGridDefaultCell m_cellDefault;
    CGridDefaultCell m_cellFixedColDef;
    CGridDefaultCell m_cellFixedRowDef;
    CGridDefaultCell m_cellFixedRowColDef;
    mutable std::unique_ptr<CGridCell> m_virtualCell;

    CCellID m_idCurrentCell;
    CCellID m_editingCell;
    std::unordered_map<std::uint64_t, CCellID> m_SelectedCellMap;
    std::unordered_map<std::uint64_t, CCellID> m_PrevSelectedCellMap;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
    bool m_bModified = false;
    bool m_bDestroying = false;

    int m_nGridLines = GVL_BOTH;
    COLORREF m_crGridLineColour = 0xC0C0C0;
    COLORREF m_crWindowColour;
    GridBehaviour m_behaviour;
    bool m_bAllowDraw = true;
    bool m_bDoubleBuffer = true;
    int m_nAutoSizeColumnStyle = GVS_BOTH;
    bool m_bTrackFocusCell = true;
    bool m_bFrameFocus = true;
    bool m_bVirtualMode = false;
    ImageList m_images;

    // The desktop colours the defaults were set from, to follow a change.
    COLORREF m_crWindowText;
    COLORREF m_crWindow;
    COLORREF m_cr3DFace;
    COLORREF m_crShadow;

    struct CachedFont
    {
        LOGFONTW logFont;
        std::shared_ptr<const Font> font;
    };
    mutable std::vector<CachedFont> m_fontCache;

    GridViewport m_viewport;
    GridInput m_input;
};
