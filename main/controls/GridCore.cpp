/*
 * Keeps a grid's data and state apart from its window: stored cells, row heights and column
 * widths, display orders, fixed counts, selection, focus, editing and sorting. Cells live in
 * m_RowData by displayed row and by the stored column that m_arColOrder maps each displayed column
 * to. In virtual mode nothing is stored, and GetCell fills one shared cell from the owner's
 * callback or notification on each call. Changes go out through RedrawCell and Refresh, which only
 * invalidate the attached window while drawing is allowed. Clipboard text, painting and key
 * continuation are handed to GridTextTransfer, GridPainter and the input member.
 */
#include "GridCore.h"
#include "GridEditor.h"

#include "ControlsLog.h"
#include "Font.h"
#include "GridPainter.h"
#include "GridTextTransfer.h"
#include "Registry.h"
#include "SystemColours.h"
#include "VirtualKeys.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStyleHints>

#include <algorithm>
#include <new>
#include <numeric>

namespace {

// Selection work on more cells than this shows the wait cursor.
constexpr long long kWaitCursorCells = 100000;
// Drawing fonts kept for cells with fonts of their own.
constexpr std::size_t kFontCacheSize = 32;

} // namespace

// m_viewport and m_input are built from *this before the body runs, while the grid's counts are
// still unset.
GridCore::GridCore(int rows, int cols, int fixedRows, int fixedCols)
    : m_viewport(*this), m_input(*this, m_viewport)
{
    m_crWindowText = SystemColours::colour(COLOR_WINDOWTEXT);
    m_crWindow = SystemColours::colour(COLOR_WINDOW);
    m_cr3DFace = SystemColours::colour(COLOR_3DFACE);
    m_crShadow = SystemColours::colour(COLOR_3DSHADOW);
    // The window colour starts as the shadow colour; OnSysColorChange follows the system only
    // while it still equals it, so a colour set later survives a theme change.
    m_crWindowColour = m_crShadow;

    // All four defaults take the window text colour; the ordinary default gets the window
    // background and the three fixed ones the 3D face.
    for (CGridDefaultCell* def :
         {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef}) {
        def->SetOwner(this);
        def->SetTextColour(m_crWindowText);
        def->SetBackColour(def == &m_cellDefault ? m_crWindow : m_cr3DFace);
    }
    m_behaviour.wheelLines = ReadWheelScrollLines();

    // Rows and columns are created first, so the fixed counts that follow set their bits on cells
    // that already exist.
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

// Set first so that GetCell, if reached while the rows go, sends no request to an owner that may
// already be gone.
GridCore::~GridCore()
{
    // From here on no display-information request goes to the owner.
    m_bDestroying = true;
    m_RowData.clear();
}

// Starts from Qt's wheel setting (3 without an application, and never below 0) and lets the
// registry value replace it.
unsigned GridCore::ReadWheelScrollLines()
{
    unsigned lines = qGuiApp ? unsigned(std::max(0, QGuiApplication::styleHints()->wheelScrollLines())) : 3;
    CRegistry registry(HKEY_CURRENT_USER);
    QString text;
    if (registry.Open(HKEY_CURRENT_USER, QStringLiteral("Control Panel\\Desktop")) &&
        registry.ReadString(QStringLiteral("WheelScrollLines"), text)) {
        bool ok = false;
        const long long value = text.trimmed().toLongLong(&ok);
        // -1 means a page per notch; 0 to 0xFFFFFFFF are taken as lines (" 5 " gives 5 after
        // trimming); anything else, such as -2 or text, is logged and the Qt value kept.
        if (ok && value == -1)
            lines = WHEEL_PAGESCROLL;
        else if (ok && value >= 0 && value <= 0xFFFFFFFFLL)
            lines = unsigned(value);
        else
            qCWarning(lcGrid, "WheelScrollLines is not a number: %s", qUtf8Printable(text));
    }
    return lines;
}

// --- Notifications ---

LResult GridCore::SendMessageToParent(int row, int col, int code) const
{
    // Fills only the code, row and column; SendCellNotify adds the sender and the control id.
    GRIDCELLNOTIFY record;
    record.hdr.code = code;
    record.iRow = row;
    record.iColumn = col;
    return SendCellNotify(record);
}

// Without a notify handler the result is 0, which callers that refuse on a negative answer treat
// as consent.
LResult GridCore::SendCellNotify(GRIDCELLNOTIFY& record) const
{
    if (!m_notify)
        return 0;
    // The header holds a non-const pointer, so const is cast away for the owner's use.
    record.hdr.hwndFrom = const_cast<GridCore*>(this);
    record.hdr.idFrom = m_nCtrlId;
    return m_notify(record);
}

void GridCore::SendCacheHint(const CCellRange& range) const
{
    if (!m_cacheHint)
        return;
    GV_CACHEHINT hint;
    hint.hdr.hwndFrom = const_cast<GridCore*>(this);
    hint.hdr.idFrom = m_nCtrlId;
    hint.hdr.code = GVN_ODCACHEHINT;
    hint.range = range;
    m_cacheHint(hint);
}

// --- Cells ---

std::unique_ptr<CGridCellBase> GridCore::CreateCell(int row, int col)
{
    // A factory that returns null leaves an empty slot at that place; storedCell then returns null
    // and every setter fails for that cell.
    std::unique_ptr<CGridCellBase> cell = m_cellFactory ? m_cellFactory() : std::make_unique<CGridCell>();
    if (!cell)
        return nullptr;
    cell->SetOwner(this);
    cell->SetPosition(row, col);
    std::uint32_t state = cell->GetState();
    // The fixed bits follow the counts at the time of creation; SetFixedRowCount and
    // SetFixedColumnCount update them later.
    if (col < m_nFixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (row < m_nFixedRows)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    cell->SetState(state);
    // Only the format is copied from the default for the cell's kind; colours and font stay unset,
    // so they follow the default.
    const CGridDefaultCell* def = DefaultCellFor(row, col);
    cell->SetFormat(def->GetFormat());
    return cell;
}

// The pointer is taken by value, so the cell is freed when this returns; clearing its state first
// drops any selected or focus bits.
void GridCore::DestroyCell(std::unique_ptr<CGridCellBase> cell)
{
    if (cell)
        cell->SetState(0);
}

// Rows are stored in display order, since sorting moves the rows themselves, while columns go
// through m_arColOrder to their stored index.
CGridCellBase* GridCore::storedCell(int row, int col) const
{
    if (m_bVirtualMode || !IsValid(row, col))
        return nullptr;
    return m_RowData[std::size_t(row)][std::size_t(m_arColOrder[std::size_t(col)])].get();
}

// In virtual mode every call returns the same shared cell and overwrites it, so a pointer from one
// call holds another cell's values after the next.
CGridCellBase* GridCore::GetCell(int row, int col) const
{
    if (!IsValid(row, col))
        return nullptr;
    if (!m_bVirtualMode)
        return storedCell(row, col);

    // Virtual mode: one shared cell, filled from the owner for this row and column.
    if (!m_virtualCell)
        m_virtualCell = std::make_unique<CGridCell>();
    CGridCell& cell = *m_virtualCell;
    const CGridDefaultCell* def = DefaultCellFor(row, col);
    cell.Reset();
    cell.SetOwner(const_cast<GridCore*>(this));
    std::uint32_t state = 0;
    // Selection and focus are taken from the grid's own records, as the shared cell keeps nothing
    // between calls.
    if (m_SelectedCellMap.count(cellKey(row, col)))
        state |= GVIS_SELECTED;
    if (row < m_nFixedRows)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < m_nFixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (m_idCurrentCell == CCellID(row, col))
        state |= GVIS_FOCUSED;
    cell.SetState(state);
    cell.SetFormat(def->GetFormat());
    // While the grid is being destroyed the cell carries only its state and format, with no text.
    if (m_bDestroying)
        return &cell;

    GV_DISPINFO record;
    record.hdr.code = GVN_GETDISPINFO;
    // The owner is asked by its own numbers: the order arrays turn display positions into the row
    // and column it knows.
    record.iRow = m_arRowOrder[std::size_t(row)];
    record.iColumn = m_arColOrder[std::size_t(col)];
    // Every field is offered and filled with the default's values first, so the owner need change
    // only what differs.
    record.mask = GVIF_ALL;
    record.nState = state;
    record.nFormat = def->GetFormat();
    record.iImage = def->GetImage();
    record.crBkClr = def->GetBackColour();
    record.crFgClr = def->GetTextColour();
    record.lParam = def->GetData();
    record.lfFont = *def->GetFont();
    record.nMargin = def->GetMargin();
    // A callback set with SetCallbackFunc replaces the notification entirely.
    if (m_pfnCallback) {
        record.hdr.hwndFrom = const_cast<GridCore*>(this);
        record.hdr.idFrom = m_nCtrlId;
        m_pfnCallback(&record, m_lParam);
    } else {
        SendCellNotify(record);
    }
    cell.SetText(record.strText);
    cell.SetState(record.nState);
    cell.SetFormat(record.nFormat);
    cell.SetImage(record.iImage);
    // A colour equal to the default is kept as CLR_DEFAULT, so the cell keeps following its
    // default; an owner that leaves crBkClr untouched gets CLR_DEFAULT.
    cell.SetBackColour(record.crBkClr == def->GetBackColour() ? CLR_DEFAULT : record.crBkClr);
    cell.SetTextColour(record.crFgClr == def->GetTextColour() ? CLR_DEFAULT : record.crFgClr);
    cell.SetData(record.lParam);
    // A font of its own is set only when the owner changed it.
    if (record.lfFont != *def->GetFont())
        cell.SetFont(&record.lfFont);
    cell.SetMargin(record.nMargin);
    return &cell;
}

// Swaps the cells: on success `cell` holds the cell that was in that place and the caller owns it;
// on failure `cell` is left as it was.
BOOL GridCore::ReplaceCell(int row, int col, std::unique_ptr<CGridCellBase>& cell)
{
    if (!cell || m_bVirtualMode || !IsValid(row, col))
        return 0;
    GridRow& cells = m_RowData[std::size_t(row)];
    cell->SetPosition(row, col);
    std::swap(cells[std::size_t(m_arColOrder[std::size_t(col)])], cell);
    return 1;
}

CGridDefaultCell* GridCore::GetDefaultCell(BOOL fixedRow, BOOL fixedCol)
{
    // Reuses the const overload; the pointer it returns is a member of this non-const grid.
    return const_cast<CGridDefaultCell*>(std::as_const(*this).GetDefaultCell(fixedRow, fixedCol));
}

const CGridDefaultCell* GridCore::GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const
{
    if (fixedRow && fixedCol)
        return &m_cellFixedRowColDef;
    if (fixedRow)
        return &m_cellFixedRowDef;
    if (fixedCol)
        return &m_cellFixedColDef;
    return &m_cellDefault;
}

const CGridDefaultCell* GridCore::DefaultCellFor(int row, int col) const
{
    // A negative row or column counts as non-fixed, so (-1, -1) gets the ordinary default.
    return GetDefaultCell(row >= 0 && row < m_nFixedRows, col >= 0 && col < m_nFixedCols);
}

// --- Shape ---

BOOL GridCore::SetRowCount(int rows)
{
    // A negative count fails; the current count succeeds without touching anything.
    if (rows < 0)
        return 0;
    if (rows == m_nRows)
        return 1;
    m_viewport.DropTopleftCache();
    // An edit, the focus or selected cells in rows about to go are ended, cleared or dropped
    // before the rows are freed.
    if (m_editingCell.row >= rows)
        EndEditing();
    if (m_nFixedRows > rows)
        m_nFixedRows = rows;
    if (m_idCurrentCell.row >= rows)
        SetFocusedCell(-1, -1);
    // erase returns the next iterator, so the walk stays valid while entries beyond the new last
    // row are removed.
    for (auto* map : {&m_SelectedCellMap, &m_PrevSelectedCellMap})
        for (auto it = map->begin(); it != map->end();)
            it = it->second.row >= rows ? map->erase(it) : std::next(it);

    const int old = m_nRows;
    // Shrinking frees the cells of the dropped rows; in virtual mode there is no storage to free.
    if (rows < old && !m_bVirtualMode) {
        for (std::size_t r = std::size_t(rows); r < m_RowData.size(); ++r)
            for (auto& cell : m_RowData[r])
                DestroyCell(std::move(cell));
        m_RowData.resize(std::size_t(rows));
    }
    try {
        // New rows take the default height, and only new order entries are numbered: growing from
        // 3 to 5 appends 3 and 4, while the first three keep any reordering.
        m_arRowHeights.resize(std::size_t(rows), m_cellDefault.GetHeight());
        m_arRowOrder.resize(std::size_t(rows));
        std::iota(m_arRowOrder.begin() + std::min(old, rows), m_arRowOrder.end(), std::min(old, rows));
        if (rows > old && !m_bVirtualMode) {
            // Reserving first means push_back does not reallocate the outer vector while rows are
            // added.
            m_RowData.reserve(std::size_t(rows));
            for (int r = old; r < rows; ++r) {
                GridRow cells(static_cast<std::size_t>(m_nCols));
                for (int c = 0; c < m_nCols; ++c)
                    cells[std::size_t(c)] = CreateCell(r, c);
                m_RowData.push_back(std::move(cells));
            }
        }
    } catch (const std::bad_alloc&) {
        // On allocation failure the three arrays go back to the old length and m_nRows keeps the
        // old count.
        qCWarning(lcGrid, "out of memory growing the grid to %d rows", rows);
        m_RowData.resize(std::min(m_RowData.size(), std::size_t(old)));
        m_arRowHeights.resize(std::size_t(old));
        m_arRowOrder.resize(std::size_t(old));
        return 0;
    }
    // The count changes only after every array holds the new length; marking the grid modified
    // also clears the sort column.
    m_nRows = rows;
    SetModifiedFlag(1, -1, -1);
    ResetScrollBars();
    Refresh();
    return 1;
}

BOOL GridCore::SetColumnCount(int cols)
{
    if (cols < 0)
        return 0;
    if (cols == m_nCols)
        return 1;
    m_viewport.DropTopleftCache();
    if (m_editingCell.col >= cols)
        EndEditing();
    if (m_nFixedCols > cols)
        m_nFixedCols = cols;
    if (m_idCurrentCell.col >= cols)
        SetFocusedCell(-1, -1);
    for (auto* map : {&m_SelectedCellMap, &m_PrevSelectedCellMap})
        for (auto it = map->begin(); it != map->end();)
            it = it->second.col >= cols ? map->erase(it) : std::next(it);

    const int old = m_nCols;
    // Each row drops its trailing stored columns; the column order is rebuilt below, so no
    // reordered column points past the end.
    if (cols < old && !m_bVirtualMode) {
        for (GridRow& cells : m_RowData) {
            for (std::size_t c = std::size_t(cols); c < cells.size(); ++c)
                DestroyCell(std::move(cells[c]));
            cells.resize(std::size_t(cols));
        }
    }
    try {
        // New columns take the default width; widths are indexed by stored column.
        m_arColWidths.resize(std::size_t(cols), m_cellDefault.GetWidth());
        if (cols > old && !m_bVirtualMode) {
            for (std::size_t r = 0; r < m_RowData.size(); ++r) {
                GridRow& cells = m_RowData[r];
                cells.reserve(std::size_t(cols));
                // Each row grows from its own current length up to the new count.
                for (int c = int(cells.size()); c < cols; ++c)
                    cells.push_back(CreateCell(int(r), c));
            }
        }
    } catch (const std::bad_alloc&) {
        qCWarning(lcGrid, "out of memory growing the grid to %d columns", cols);
        for (GridRow& cells : m_RowData)
            cells.resize(std::min(cells.size(), std::size_t(old)));
        m_arColWidths.resize(std::size_t(old));
        return 0;
    }
    m_nCols = cols;
    // The column order becomes identity again, so any column reordering is lost whenever the count
    // changes.
    resetColumnOrder();
    SetSortColumn(-1);
    SetModifiedFlag(1, -1, -1);
    ResetScrollBars();
    Refresh();
    return 1;
}

void GridCore::resetColumnOrder()
{
    m_arColOrder.resize(std::size_t(m_nCols));
    std::iota(m_arColOrder.begin(), m_arColOrder.end(), 0);
}

// Adds, then removes, state bits on one stored cell; in virtual mode there is none and nothing
// changes.
void GridCore::setFixedBits(int row, int col, std::uint32_t add, std::uint32_t remove, bool defaultColours)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return;
    cell->SetState((cell->GetState() | add) & ~remove);
    // Resetting the cell's own colours to CLR_DEFAULT makes it take those of its new default kind.
    if (defaultColours) {
        cell->SetBackColour(CLR_DEFAULT);
        cell->SetTextColour(CLR_DEFAULT);
    }
}

BOOL GridCore::SetFixedRowCount(int fixedRows)
{
    if (fixedRows < 0)
        return 0;
    if (fixedRows == m_nFixedRows)
        return 1;
    // The selection is cleared first, since selection ranges are kept out of fixed rows.
    ResetSelectedRange();
    // Asking for more fixed rows than rows grows the grid first; if that fails, only the cleared
    // selection has changed.
    if (fixedRows > m_nRows && !SetRowCount(fixedRows))
        return 0;
    // Focus is not allowed inside the fixed band, so a focus there is dropped.
    if (m_idCurrentCell.row >= 0 && m_idCurrentCell.row < fixedRows)
        SetFocusedCell(-1, -1);
    m_viewport.DropTopleftCache();
    const int old = m_nFixedRows;
    // Rows joining the band gain both bits; rows leaving lose FIXEDROW, and FIXED too unless a
    // fixed column keeps them fixed: going from 2 to 1 fixed rows with 1 fixed column, cell (1, 0)
    // keeps FIXED and its colours, while (1, 3) loses both bits and returns to default colours.
    for (int r = old; r < fixedRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            setFixedBits(r, c, GVIS_FIXED | GVIS_FIXEDROW, 0, true);
    for (int r = fixedRows; r < old; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            if (c < m_nFixedCols)
                setFixedBits(r, c, 0, GVIS_FIXEDROW, false);
            else
                setFixedBits(r, c, 0, GVIS_FIXED | GVIS_FIXEDROW, true);
        }
    m_nFixedRows = fixedRows;
    ResetScrollBars();
    Refresh();
    return 1;
}

BOOL GridCore::SetFixedColumnCount(int fixedCols)
{
    if (fixedCols < 0)
        return 0;
    if (fixedCols == m_nFixedCols)
        return 1;
    ResetSelectedRange();
    if (fixedCols > m_nCols && !SetColumnCount(fixedCols))
        return 0;
    if (m_idCurrentCell.col >= 0 && m_idCurrentCell.col < fixedCols)
        SetFocusedCell(-1, -1);
    m_viewport.DropTopleftCache();
    // The same steps as SetFixedRowCount with rows and columns swapped: a cell leaving the band
    // stays FIXED while it lies in a fixed row.
    const int old = m_nFixedCols;
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = old; c < fixedCols; ++c)
            setFixedBits(r, c, GVIS_FIXED | GVIS_FIXEDCOL, 0, true);
        for (int c = fixedCols; c < old; ++c) {
            if (r < m_nFixedRows)
                setFixedBits(r, c, 0, GVIS_FIXEDCOL, false);
            else
                setFixedBits(r, c, 0, GVIS_FIXED | GVIS_FIXEDCOL, true);
        }
    }
    m_nFixedCols = fixedCols;
    ResetScrollBars();
    Refresh();
    return 1;
}

int GridCore::InsertColumn(const QString& heading, std::uint32_t format, int col)
{
    // -1 appends; otherwise col must lie between the first non-fixed column and m_nCols, and
    // m_nCols itself also appends.
    if (col != -1 && (col < m_nFixedCols || col > m_nCols))
        return -1;
    if (col == m_nCols)
        col = -1;
    EndEditing();
    m_viewport.DropTopleftCache();
    ResetSelectedRange();
    SetFocusedCell(-1, -1);
    // The heading needs a row, so an empty grid first gets one.
    if (m_nRows < 1 && !SetRowCount(1))
        return -1;

    const int at = col == -1 ? m_nCols : col;
    try {
        // The width starts at 0 and is set from the heading below, once the cells exist.
        m_arColWidths.insert(m_arColWidths.begin() + at, 0);
        if (!m_bVirtualMode)
            for (std::size_t r = 0; r < m_RowData.size(); ++r)
                m_RowData[r].insert(m_RowData[r].begin() + at, CreateCell(int(r), at));
    } catch (const std::bad_alloc&) {
        qCWarning(lcGrid, "out of memory inserting a column");
        return -1;
    }
    ++m_nCols;
    // Resetting the order makes displayed and stored positions agree, so `at` names the new column
    // in both.
    resetColumnOrder();

    // The heading goes into row 0, whether or not that row is fixed.
    SetItemText(0, at, heading);
    for (int r = 0; r < m_nRows; ++r)
        if (CGridCellBase* cell = storedCell(r, at))
            cell->SetFormat(format);
    CGridCellBase* header = storedCell(0, at);
    // The width is the heading's measured width, or 0 where there is no stored header cell, as in
    // virtual mode.
    m_arColWidths[std::size_t(at)] = header ? header->MeasureText(heading).width() : 0;
    ResetScrollBars();
    SetSortColumn(-1);
    return at;
}

int GridCore::InsertRow(const QString& heading, int row)
{
    // -1 appends; otherwise row must be an existing non-fixed row, so unlike InsertColumn, m_nRows
    // itself is refused.
    if (row != -1 && (row < m_nFixedRows || row > m_nRows - 1))
        return -1;
    EndEditing();
    m_viewport.DropTopleftCache();
    ResetSelectedRange();
    SetFocusedCell(-1, -1);
    if (m_nCols < 1 && !SetColumnCount(1))
        return -1;

    const int at = row == -1 ? m_nRows : row;
    try {
        // The new row's order entry is m_nRows, the next number the owner knows rows by, placed at
        // the new row's display position.
        m_arRowHeights.insert(m_arRowHeights.begin() + at, 0);
        // The new row's place shows the row the owner knows by the next number.
        m_arRowOrder.insert(m_arRowOrder.begin() + at, m_nRows);
        if (!m_bVirtualMode) {
            GridRow cells(static_cast<std::size_t>(m_nCols));
            for (int c = 0; c < m_nCols; ++c)
                cells[std::size_t(c)] = CreateCell(at, c);
            m_RowData.insert(m_RowData.begin() + at, std::move(cells));
        }
    } catch (const std::bad_alloc&) {
        qCWarning(lcGrid, "out of memory inserting a row");
        return -1;
    }
    ++m_nRows;

    SetItemText(at, 0, heading);
    CGridCellBase* header = storedCell(at, 0);
    // An empty heading or a virtual grid gives the fixed-row default height; otherwise the row is
    // as tall as the measured heading.
    m_arRowHeights[std::size_t(at)] =
        heading.isEmpty() || !header ? m_cellFixedRowDef.GetHeight() : header->MeasureText(heading).height();
    ResetScrollBars();
    SetModifiedFlag(1, -1, -1);
    return at;
}

// Frees every cell, empties all arrays and zeroes the four counts, the focus and the sort column;
// the grid is then marked modified.
BOOL GridCore::DeleteAllItems()
{
    EndEditing();
    ResetSelectedRange();
    m_arRowHeights.clear();
    m_arColWidths.clear();
    m_arColOrder.clear();
    m_arRowOrder.clear();
    for (GridRow& cells : m_RowData)
        for (auto& cell : cells)
            DestroyCell(std::move(cell));
    m_RowData.clear();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_idCurrentCell = CCellID();
    m_nSortColumn = -1;
    m_viewport.SetScrollPos(SB_HORZ, 0);
    m_viewport.SetScrollPos(SB_VERT, 0);
    ResetScrollBars();
    m_bModified = true;
    Refresh();
    return 1;
}

// --- Sizes ---

int GridCore::GetRowHeight(int row) const
{
    if (row < 0 || row >= m_nRows)
        return 0;
    return m_arRowHeights[std::size_t(row)];
}

int GridCore::GetColumnWidth(int col) const
{
    if (col < 0 || col >= m_nCols)
        return 0;
    // Widths are stored by stored column, so a width moves with its column when the display order
    // changes.
    return m_arColWidths[std::size_t(m_arColOrder[std::size_t(col)])];
}

BOOL GridCore::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_nRows || height < 0)
        return 0;
    // Heights are stored by displayed row; permuteRows moves them with their rows.
    m_arRowHeights[std::size_t(row)] = height;
    ResetScrollBars();
    return 1;
}

BOOL GridCore::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return 0;
    m_arColWidths[std::size_t(m_arColOrder[std::size_t(col)])] = width;
    ResetScrollBars();
    return 1;
}

BOOL GridCore::AutoSizeColumn(int col)
{
    // A hidden column, of width 0, is not sized, which keeps it hidden.
    if (col < 0 || col >= m_nCols || GetColumnWidth(col) < 1)
        return 0;
    int width = 0;
    // The style picks the rows measured: GVS_HEADER adds the fixed rows and GVS_DATA the others;
    // with neither, first equals last and the width becomes 0.
    const int first = (m_nAutoSizeColumnStyle & GVS_HEADER) ? 0 : m_nFixedRows;
    const int last = (m_nAutoSizeColumnStyle & GVS_DATA) ? m_nRows : m_nFixedRows;
    for (int r = first; r < last; ++r)
        if (CGridCellBase* cell = GetCell(r, col))
            width = std::max(width, cell->MeasureCell(nullptr).width());
    m_arColWidths[std::size_t(m_arColOrder[std::size_t(col)])] = width;
    ResetScrollBars();
    return 1;
}

// Unlike AutoSizeColumn, a hidden row of height 0 is sized too.
BOOL GridCore::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return 0;
    int height = 0;
    // GetCell is used, so virtual cells are measured with the values their owner supplies.
    for (int c = 0; c < m_nCols; ++c)
        if (CGridCellBase* cell = GetCell(row, c))
            height = std::max(height, cell->MeasureCell(nullptr).height());
    m_arRowHeights[std::size_t(row)] = height;
    ResetScrollBars();
    return 1;
}

void GridCore::AutoSizeColumns()
{
    // Only shown columns are sized.
    for (int c = 0; c < m_nCols; ++c)
        if (GetColumnWidth(c) > 0)
            AutoSizeColumn(c);
    ResetScrollBars();
}

// --- Items ---

BOOL GridCore::SetItemText(int row, int col, const QString& text)
{
    // Setters work on stored cells only: in virtual mode they fail, since the owner supplies every
    // value.
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetText(text);
    SetModifiedFlag(1, row, col);
    return 1;
}

QString GridCore::GetItemText(int row, int col) const
{
    // Getters use GetCell and so answer in virtual mode too.
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : QString();
}

BOOL GridCore::SetItemFormat(int row, int col, std::uint32_t format)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetFormat(format);
    return 1;
}

BOOL GridCore::SetItemTextColor(int row, int col, COLORREF colour)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetTextColour(colour);
    return 1;
}

BOOL GridCore::SetItemBackColor(int row, int col, COLORREF colour)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetBackColour(colour);
    return 1;
}

BOOL GridCore::SetItemFont(int row, int col, const LOGFONTW& font)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetFont(&font);
    return 1;
}

LOGFONTW GridCore::GetItemFont(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    // A cell without a font of its own reports its kind's default font.
    const LOGFONTW* font = cell ? cell->GetFont() : nullptr;
    if (!font)
        font = DefaultCellFor(row, col)->GetFont();
    return *font;
}

BOOL GridCore::SetItemData(int row, int col, LParam data)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetData(data);
    return 1;
}

LParam GridCore::GetItemData(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

BOOL GridCore::SetItemImage(int row, int col, int image)
{
    CGridCellBase* cell = storedCell(row, col);
    if (!cell)
        return 0;
    cell->SetImage(image);
    return 1;
}

// The selection map is what keeps GVIS_SELECTED between calls; in virtual mode the state set on
// the shared cell lasts only until the next GetCell.
BOOL GridCore::SetCellState(int row, int col, std::uint32_t state)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return 0;
    // Keyed by row and column, so selecting a cell twice keeps one entry.
    const std::uint64_t key = cellKey(row, col);
    if (state & GVIS_SELECTED)
        m_SelectedCellMap.emplace(key, CCellID(row, col));
    else
        m_SelectedCellMap.erase(key);
    cell->SetState(state);
    return 1;
}

std::uint32_t GridCore::GetItemState(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

// A negative row or column sets the grid-wide flag; otherwise the cell's bit is set or cleared.
BOOL GridCore::SetModifiedFlag(BOOL modified, int row, int col)
{
    // A whole-grid change or one in the sort column invalidates the sort.
    if (col < 0 || col == m_nSortColumn)
        SetSortColumn(-1);
    if (row < 0 || col < 0) {
        m_bModified = modified != 0;
    } else {
        CGridCellBase* cell = storedCell(row, col);
        if (!cell)
            return 0;
        // Marking a cell marks the grid too; clearing a cell leaves the grid flag as it is.
        if (modified) {
            cell->SetState(cell->GetState() | GVIS_MODIFIED);
            m_bModified = true;
        } else {
            cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
        }
    }
    // Once the grid is unmodified, every cell's bit is cleared as well, so SetModifiedFlag(0, -1,
    // -1) resets them all.
    if (!m_bModified && !m_bVirtualMode)
        for (GridRow& cells : m_RowData)
            for (auto& cell : cells)
                if (cell && (cell->GetState() & GVIS_MODIFIED))
                    cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
    return 1;
}

BOOL GridCore::GetModified(int row, int col) const
{
    // A negative row or column asks about the whole grid.
    if (row < 0 || col < 0)
        return m_bModified;
    const CGridCellBase* cell = storedCell(row, col);
    return cell ? cell->IsModified() : 0;
}

// --- Focus and selection ---

void GridCore::redrawFixedHeaders(const CCellID& cell, bool columnChanged, bool rowChanged)
{
    // With focus tracking on, redraws the header cells of the focus cell's column and row, and
    // only for the line that changed.
    if (!m_bTrackFocusCell)
        return;
    if (columnChanged)
        for (int r = 0; r < m_nFixedRows; ++r)
            RedrawCell(r, cell.col);
    if (rowChanged)
        for (int c = 0; c < m_nFixedCols; ++c)
            RedrawCell(cell.row, c);
}

// Returns the previous focus, and leaves it unchanged when the request is out of range; -1 clears
// a coordinate.
CCellID GridCore::SetFocusedCell(int row, int col)
{
    const CCellID old = m_idCurrentCell;
    if (row == old.row && col == old.col)
        return old;
    if (row < -1 || col < -1 || row >= m_nRows || col >= m_nCols)
        return old;
    // Focus is kept out of the fixed band: with 1 fixed row, (0, 4) becomes (1, 4).
    if (row != -1 && row < m_nFixedRows)
        row = m_nFixedRows;
    if (col != -1 && col < m_nFixedCols)
        col = m_nFixedCols;
    // Moving out of the band can pass the end, as when every row is fixed.
    if (row >= m_nRows || col >= m_nCols)
        return old;
    // The new focus is recorded before the cells are touched, so in virtual mode GetCell already
    // reports it.
    m_idCurrentCell = CCellID(row, col);

    if (IsValid(old)) {
        if (CGridCellBase* cell = GetCell(old.row, old.col))
            cell->SetState(cell->GetState() & ~GVIS_FOCUSED);
        RedrawCell(old.row, old.col);
        redrawFixedHeaders(old, old.col != col, old.row != row);
    }
    if (IsValid(m_idCurrentCell)) {
        if (CGridCellBase* cell = GetCell(row, col))
            cell->SetState(cell->GetState() | GVIS_FOCUSED);
        RedrawCell(row, col);
        redrawFixedHeaders(m_idCurrentCell, old.col != col, old.row != row);
    }
    return old;
}

void GridCore::SelectCellRange(const CCellRange& range, BOOL paintNow, BOOL select)
{
    SelectCellRange(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol(), paintNow,
                    select);
}

// paintNow is unused: cells are only invalidated and appear on the window's next paint.
void GridCore::SelectCellRange(int minRow, int minCol, int maxRow, int maxCol, BOOL, BOOL select)
{
    if (!m_behaviour.selectable)
        return;
    // Painting happens on the window's next paint either way: a cell is only invalidated.
    const CCellRange visible = m_viewport.GetVisibleNonFixedCellRange();
    const CCellRange previous = GetSelectedCellRange();
    // Bounds inside the fixed band move to the first non-fixed row or column.
    if (minRow >= 0 && minRow < m_nFixedRows)
        minRow = m_nFixedRows;
    if (maxRow >= 0 && maxRow < m_nFixedRows)
        maxRow = m_nFixedRows;
    if (minCol >= 0 && minCol < m_nFixedCols)
        minCol = m_nFixedCols;
    if (maxCol >= 0 && maxCol < m_nFixedCols)
        maxCol = m_nFixedCols;
    const CCellRange range(minRow, minCol, maxRow, maxCol);
    // allValid needs only non-negative bounds; rangeValid also needs them inside the grid and in
    // order.
    const bool allValid = minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0;
    const bool rangeValid =
        allValid && maxRow < m_nRows && maxCol < m_nCols && minRow <= maxRow && minCol <= maxCol;
    // Counted in 64 bits: 100000 rows by 100 columns is 10^7 cells.
    const long long cells = rangeValid ? (long long)range.GetRowSpan() * range.GetColSpan() : 0;
    // The wait cursor shows when the range and the current selection together exceed
    // kWaitCursorCells; 400 by 300 cells is 120000 and does.
    const bool wait = m_window && cells + (long long)m_SelectedCellMap.size() > kWaitCursorCells;
    if (wait)
        m_window->setWaitCursor(true);

    // Only cells now on screen or inside the old selection's bounds are invalidated.
    const auto redraw = [&](int row, int col) {
        if (visible.InRange(row, col) || previous.InRange(row, col))
            RedrawCell(row, col);
    };
    // Selecting replaces the selection: every selected cell is cleared, and those outside the new
    // range are redrawn now.
    if (select) {
        for (const auto& entry : m_SelectedCellMap) {
            const CCellID id = entry.second;
            if (CGridCellBase* cell = GetCell(id.row, id.col))
                cell->SetState(cell->GetState() & ~GVIS_SELECTED);
            if (!range.InRange(id))
                redraw(id.row, id.col);
        }
        m_SelectedCellMap.clear();
    }
    // Cells kept in m_PrevSelectedCellMap are selected again, so a new range adds to them rather
    // than replacing them.
    if (allValid) {
        for (const auto& entry : m_PrevSelectedCellMap) {
            const CCellID id = entry.second;
            if (CGridCellBase* cell = GetCell(id.row, id.col)) {
                cell->SetState(cell->GetState() | GVIS_SELECTED);
                m_SelectedCellMap.emplace(entry.first, id);
                redraw(id.row, id.col);
            }
        }
    }
    if (rangeValid) {
        for (int r = minRow; r <= maxRow; ++r)
            for (int c = minCol; c <= maxCol; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                if (!cell)
                    continue;
                const std::uint32_t state = cell->GetState();
                // Cells already in the wanted state are skipped; deselecting an unselected cell
                // does nothing.
                if (((state & GVIS_SELECTED) != 0) == (select != 0))
                    continue;
                SetCellState(r, c, select ? state | GVIS_SELECTED : state & ~GVIS_SELECTED);
                if (visible.InRange(r, c))
                    RedrawCell(r, c);
            }
    }
    if (wait)
        m_window->setWaitCursor(false);
}

// Empties both the kept and the current selection, clearing each cell's bit and redrawing it.
void GridCore::ResetSelectedRange()
{
    m_PrevSelectedCellMap.clear();
    for (const auto& entry : m_SelectedCellMap) {
        const CCellID id = entry.second;
        if (CGridCellBase* cell = GetCell(id.row, id.col))
            cell->SetState(cell->GetState() & ~GVIS_SELECTED);
        RedrawCell(id.row, id.col);
    }
    m_SelectedCellMap.clear();
}

// The bounding range of the selected cells, which may hold unselected ones: cells (2, 3) and (5,
// 1) give rows 2 to 5, columns 1 to 3.
CCellRange GridCore::GetSelectedCellRange() const
{
    if (m_SelectedCellMap.empty())
        return CCellRange();
    int minRow = m_nRows;
    int minCol = m_nCols;
    int maxRow = -1;
    int maxCol = -1;
    for (const auto& entry : m_SelectedCellMap) {
        minRow = std::min(minRow, entry.second.row);
        minCol = std::min(minCol, entry.second.col);
        maxRow = std::max(maxRow, entry.second.row);
        maxCol = std::max(maxCol, entry.second.col);
    }
    return CCellRange(minRow, minCol, maxRow, maxCol);
}

BOOL GridCore::IsCellSelected(int row, int col) const
{
    return m_SelectedCellMap.count(cellKey(row, col)) != 0;
}

// With no non-fixed row or column the range is refused, so the old selection is cleared and
// nothing new is selected.
void GridCore::SelectAllCells()
{
    SelectCellRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

void GridCore::ToggleCellSelection(int row, int col)
{
    // Flips the selected bit; SetCellState keeps the selection map in step.
    SetCellState(row, col, GetItemState(row, col) ^ GVIS_SELECTED);
    RedrawCell(row, col);
}

void GridCore::EnableSelection(BOOL enable)
{
    // Turning selection off clears it; turning it on selects nothing.
    if (!enable)
        ResetSelectedRange();
    m_behaviour.selectable = enable != 0;
}

// --- Sorting ---

void GridCore::redrawSortHeader()
{
    // The sort column's header is in row 0.
    if (m_nSortColumn >= 0 && m_nSortColumn < m_nCols && m_nRows > 0)
        RedrawCell(0, m_nSortColumn);
}

void GridCore::SetSortColumn(int col)
{
    // The old header is redrawn before the change and the new one after it.
    if (col == m_nSortColumn)
        return;
    redrawSortHeader();
    m_nSortColumn = col;
    redrawSortHeader();
}

int GridCore::CompareCellTexts(const CGridCellBase* a, const CGridCellBase* b, LParam)
{
    // A missing cell compares equal to anything; otherwise the case-sensitive result is brought to
    // -1, 0 or 1.
    if (!a || !b)
        return 0;
    const int result = QString::compare(a->GetText(), b->GetText(), Qt::CaseSensitive);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Sorts the non-fixed rows by the text of displayed column col, after ending any edit and clearing
// selection and focus.
BOOL GridCore::SortByColumn(int col, BOOL ascending, LParam data)
{
    if (col < 0 || col >= m_nCols)
        return 0;
    EndEditing();
    SetSortColumn(col);
    m_bAscending = ascending != 0;
    ResetSelectedRange();
    SetFocusedCell(-1, -1);
    // A high of -1 means the last row.
    const BOOL sorted = QuickSortRows(CompareCellTexts, col, ascending, data, m_nFixedRows, -1);
    Refresh();
    return sorted;
}

// Sorts rows low to high; in virtual mode it fails, since the owner holds the data.
BOOL GridCore::QuickSortRows(CompareFunction compare, int col, BOOL ascending, LParam data, int low, int high)
{
    if (!compare || col < 0 || col >= m_nCols || m_bVirtualMode)
        return 0;
    if (high == -1)
        high = m_nRows - 1;
    // At least two rows are needed: low 1 and high 1 returns 0.
    if (low < 0 || high >= m_nRows || high <= low)
        return 0;
    EndEditing();
    // The built-in text comparer takes the keyed path below; any other function is called on the
    // stored cells for every comparison.
    if (compare == CompareCellTexts) {
        sortRowsByText(col, ascending != 0, low, high);
        return 1;
    }
    // The comparison reads the stored column that displayed column col maps to.
    const std::size_t stored = std::size_t(m_arColOrder[std::size_t(col)]);
    std::vector<int> order(static_cast<std::size_t>(high - low + 1));
    std::iota(order.begin(), order.end(), low);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int result =
            compare(m_RowData[std::size_t(a)][stored].get(), m_RowData[std::size_t(b)][stored].get(), data);
        // Descending flips the test, so equal rows keep their order either way.
        return ascending ? result < 0 : result > 0;
    });
    permuteRows(low, order);
    return 1;
}

void GridCore::sortRowsByText(int col, bool ascending, int low, int high)
{
    // The texts are taken once, so that comparing rows costs no more than comparing strings.
    struct Key
    {
        QString text;
        int row;
    };
    const std::size_t stored = std::size_t(m_arColOrder[std::size_t(col)]);
    std::vector<Key> keys;
    keys.reserve(std::size_t(high - low + 1));
    for (int r = low; r <= high; ++r) {
        const CGridCellBase* cell = m_RowData[std::size_t(r)][stored].get();
        // A missing cell sorts as an empty text.
        keys.push_back(Key{cell ? cell->GetText() : QString(), r});
    }
    // QString's operator< compares case-sensitively, in the same order CompareCellTexts gives.
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.text < b.text; });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return b.text < a.text; });
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].row;
    permuteRows(low, order);
}

// order[i] is the old row that goes to low + i; rows and heights move together, and newIndex maps
// each old row to its new one. With low 1 and order {3, 1, 2}, newIndex becomes {0, 2, 3, 1}.
void GridCore::permuteRows(int low, const std::vector<int>& order)
{
    std::vector<int> newIndex(static_cast<std::size_t>(m_nRows));
    std::iota(newIndex.begin(), newIndex.end(), 0);
    std::vector<GridRow> rows(order.size());
    std::vector<int> heights(order.size());
    // Rows are moved out to temporaries first, since a destination may still hold a row not yet
    // read.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t from = std::size_t(order[i]);
        rows[i] = std::move(m_RowData[from]);
        heights[i] = m_arRowHeights[from];
        newIndex[from] = low + int(i);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t to = std::size_t(low) + i;
        m_RowData[to] = std::move(rows[i]);
        m_arRowHeights[to] = heights[i];
        // Cells whose row changed are given their new position, with c the stored column.
        if (order[i] != int(to))
            for (std::size_t c = 0; c < m_RowData[to].size(); ++c)
                if (m_RowData[to][c])
                    m_RowData[to][c]->SetPosition(int(to), int(c));
    }
    // Selection and focus follow their rows.
    if (!m_SelectedCellMap.empty()) {
        std::unordered_map<std::uint64_t, CCellID> moved;
        for (const auto& entry : m_SelectedCellMap) {
            const CCellID id(newIndex[std::size_t(entry.second.row)], entry.second.col);
            moved.emplace(cellKey(id.row, id.col), id);
        }
        m_SelectedCellMap.swap(moved);
    }
    // The kept selection is dropped rather than remapped; m_arRowOrder is untouched, since the
    // rows themselves moved.
    m_PrevSelectedCellMap.clear();
    // The focus follows its row.
    if (IsValid(m_idCurrentCell))
        m_idCurrentCell.row = newIndex[std::size_t(m_idCurrentCell.row)];
    m_viewport.DropTopleftCache();
}

// Moves only the order entry, so the owner's row shows at display position `to` while stored cells
// and heights stay: order {0, 1, 2, 3} moved from 1 to 3 gives {0, 2, 3, 1}.
BOOL GridCore::MoveRowInOrder(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_nRows || to >= m_nRows || from == to)
        return 0;
    const int value = m_arRowOrder[std::size_t(from)];
    m_arRowOrder.erase(m_arRowOrder.begin() + from);
    m_arRowOrder.insert(m_arRowOrder.begin() + to, value);
    Refresh();
    return 1;
}

// Works like MoveRowInOrder; widths follow their stored column, so the scroll bars are computed
// again.
BOOL GridCore::MoveColumnInOrder(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_nCols || to >= m_nCols || from == to)
        return 0;
    const int value = m_arColOrder[std::size_t(from)];
    m_arColOrder.erase(m_arColOrder.begin() + from);
    m_arColOrder.insert(m_arColOrder.begin() + to, value);
    m_viewport.DropTopleftCache();
    ResetScrollBars();
    Refresh();
    return 1;
}

// --- Editing ---

BOOL GridCore::CheckCellEdit(int row, int col, const QString& text)
{
    // With no cell the text is accepted.
    CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->AcceptEditText(text) : 1;
}

// The owner may refuse at the start (a negative answer); unchanged text stops there.
void GridCore::CommitCellEdit(int row, int col, const QString& text)
{
    if (!m_behaviour.editable)
        return;
    CGridCellBase* cell = GetCell(row, col);
    if (cell && cell->IsReadOnly())
        return;
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    const QString old = GetItemText(row, col);
    if (old == text)
        return;
    // The text is set before validation so that the end record and the cell's check see it; either
    // refusal restores the old text. In virtual mode nothing is stored and the text reaches the
    // owner only in the record.
    SetItemText(row, col, text);
    GRIDCELLNOTIFY record;
    record.hdr.code = GVN_ENDLABELEDIT;
    record.iRow = row;
    record.iColumn = col;
    record.mask = GVIF_TEXT;
    record.strText = text;
    if (CheckCellEdit(row, col, text) && SendCellNotify(record) >= 0) {
        SetModifiedFlag(1, row, col);
        RedrawCell(row, col);
    } else {
        SetItemText(row, col, old);
    }
}

// Opens the in-place editor on a valid, editable cell, scrolling it into view first; if it still
// is not visible, or the owner refuses, no editor opens.
void GridCore::OnEditCell(int row, int col, QPoint point, unsigned nChar)
{
    if (m_window)
        m_window->hideTitleTip();
    if (!IsValid(row, col) || !m_behaviour.editable)
        return;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell || cell->IsReadOnly())
        return;
    EnsureVisible(row, col);
    if (!IsCellVisible(row, col))
        return;
    QRect rect;
    if (!GetCellRect(row, col, &rect))
        return;
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    // Another cell's edit is ended first; a cell already editing is left as it is.
    if (!cell->IsEditing())
        EndEditing();
    // Recorded before BeginEdit; if the cell did not start editing, the record is cleared, unless
    // BeginEdit moved it to another cell.
    m_editingCell = CCellID(row, col);
    cell->BeginEdit(row, col, rect, point, IDC_INPLACE_EDIT, nChar);
    if (!cell->IsEditing() && m_editingCell == CCellID(row, col))
        m_editingCell = CCellID();
}

// The record is cleared here only when the cell is no longer editing; otherwise OnEndInPlaceEdit
// clears it when the end record arrives.
void GridCore::EndEditing()
{
    if (!IsValid(m_editingCell))
        return;
    CGridCellBase* cell = GetCell(m_editingCell.row, m_editingCell.col);
    if (cell && cell->IsEditing())
        cell->StopEdit();
    else
        m_editingCell = CCellID();
}

void GridCore::OnEndInPlaceEdit(const GRIDCELLNOTIFY& record)
{
    // Only end-of-edit records from the in-place editor are handled.
    if (record.hdr.idFrom != IDC_INPLACE_EDIT || record.hdr.code != GVN_ENDLABELEDIT)
        return;
    const int row = record.iRow;
    const int col = record.iColumn;
    if (m_editingCell == CCellID(row, col))
        m_editingCell = CCellID();
    if (!IsValid(row, col))
        return;
    CommitCellEdit(row, col, record.strText);
    if (CGridCellBase* cell = GetCell(row, col))
        cell->EditingEnded();
    // lParam holds the key that ended the edit: Tab and the navigation keys let the input handler
    // move on, and any other key stops here.
    const unsigned key = unsigned(record.lParam);
    switch (key) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        m_input.ContinueAfterEdit(key);
        break;
    default:
        break;
    }
}

// --- Clipboard text and commands ---

QString GridCore::CopyTextFromGrid()
{
    return GridTextTransfer::copyText(*this);
}

BOOL GridCore::PasteTextToGrid(const CCellID& target, const QString& text, BOOL selectPasted)
{
    return GridTextTransfer::pasteText(*this, target, text, selectPasted != 0);
}

// Needs a focus cell that is writable, an editable grid, a window and text on the clipboard.
BOOL GridCore::CanPaste() const
{
    if (!IsValid(m_idCurrentCell) || !m_behaviour.editable || !m_window)
        return 0;
    const CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col);
    QString text;
    return cell && !cell->IsReadOnly() && m_window->clipboardText(text);
}

void GridCore::OnEditCopy()
{
    const QString text = CopyTextFromGrid();
    // A null text means there was nothing to copy, and the clipboard is left as it is.
    if (!text.isNull() && m_window)
        m_window->setClipboardText(text);
}

void GridCore::OnEditCut()
{
    if (!m_behaviour.editable)
        return;
    const QString text = CopyTextFromGrid();
    if (text.isNull())
        return;
    if (m_window)
        m_window->setClipboardText(text);
    // Cells are emptied through CommitCellEdit, so owner refusals and read-only cells apply.
    ClearSelectedText();
}

void GridCore::OnEditPaste()
{
    if (!m_behaviour.editable)
        return;
    // The target is the selection's top-left, else the focus cell, else the first visible
    // non-fixed cell.
    CCellID target = GetSelectedCellRange().GetTopLeft();
    if (!IsValid(target))
        target = m_idCurrentCell;
    if (!IsValid(target))
        target = m_viewport.GetTopleftNonFixedCell();
    if (!IsValid(target))
        return;
    CGridCellBase* cell = GetCell(target.row, target.col);
    // A cell being edited takes the paste into its editor instead.
    if (cell && cell->IsEditing()) {
        if (GridEditor* editor = cell->GetEditor())
            editor->PasteText();
        return;
    }
    QString text;
    if (!m_window || !m_window->clipboardText(text))
        return;
    PasteTextToGrid(target, text);
}

void GridCore::OnEditSelectAll()
{
    // The owner is told before and after, but cannot stop the selection.
    SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGING);
    SelectAllCells();
    SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
}

void GridCore::RunCommand(GridCommand command)
{
    // None, EditFocusCell and NextControl do nothing here.
    switch (command) {
    case GridCommand::Copy:
        OnEditCopy();
        break;
    case GridCommand::Cut:
        OnEditCut();
        break;
    case GridCommand::Paste:
        OnEditPaste();
        break;
    case GridCommand::SelectAll:
        OnEditSelectAll();
        break;
    case GridCommand::AutoSizeColumns:
        AutoSizeColumns();
        Refresh();
        break;
    case GridCommand::ClearSelection:
        ClearSelectedText();
        break;
    default:
        break;
    }
}

void GridCore::ClearSelectedText()
{
    if (!m_behaviour.editable)
        return;
    // CommitCellEdit calls out to the owner, so the cells are copied before any of them is
    // changed.
    std::vector<CCellID> cells;
    cells.reserve(m_SelectedCellMap.size());
    for (const auto& entry : m_SelectedCellMap)
        cells.push_back(entry.second);
    for (const CCellID& id : cells)
        CommitCellEdit(id.row, id.col, QString());
}

// --- Painting ---

void GridCore::OnDraw(QPainter& painter, const QRect& clip)
{
    GridPainter::paint(*this, painter, clip);
}

void GridCore::InvalidateCellRect(int row, int col)
{
    if (!m_window || !m_bAllowDraw || !IsValid(row, col) || !IsCellVisible(row, col))
        return;
    QRect rect;
    // Grown one pixel right and down so that the grid lines on the cell's far edges are repainted
    // too.
    if (GetCellRect(row, col, &rect))
        m_window->invalidate(rect.adjusted(0, 0, 1, 1));
}

void GridCore::RedrawCell(int row, int col)
{
    // The window paints the cell, its grid lines included, on its next paint.
    InvalidateCellRect(row, col);
}

// Invalidates the whole window, but only with a window attached and drawing allowed.
void GridCore::Refresh()
{
    if (m_window && m_bAllowDraw)
        m_window->invalidateAll();
}

// Returns the previous setting.
BOOL GridCore::SetRedraw(BOOL allowDrawing, BOOL resetScrollBars)
{
    const BOOL was = m_bAllowDraw;
    m_bAllowDraw = allowDrawing != 0;
    if (m_bAllowDraw && resetScrollBars)
        ResetScrollBars();
    // Runs after the flag changes, so turning drawing off invalidates nothing and turning it on
    // repaints everything.
    Refresh();
    return was;
}

// The viewport moves the position; redraw then invalidates the whole window.
void GridCore::SetScrollPosition(int bar, int position, BOOL redraw)
{
    m_viewport.ScrollTo(bar, position);
    if (redraw)
        Refresh();
}

// --- Fonts and colours ---

void GridCore::OnSetFont(const LOGFONTW& font)
{
    // Sets the font of all four defaults; cells with a font of their own keep it.
    for (CGridDefaultCell* def :
         {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef})
        def->SetFont(&font);
    Refresh();
}

// Each default colour that still equals the old system colour takes the new one, so colours set by
// the program stay.
void GridCore::OnSysColorChange()
{
    const COLORREF windowText = SystemColours::colour(COLOR_WINDOWTEXT);
    const COLORREF window = SystemColours::colour(COLOR_WINDOW);
    const COLORREF face = SystemColours::colour(COLOR_3DFACE);
    const COLORREF shadow = SystemColours::colour(COLOR_3DSHADOW);
    for (CGridDefaultCell* def :
         {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef}) {
        if (def->GetTextColour() == m_crWindowText)
            def->SetTextColour(windowText);
        const bool ordinary = def == &m_cellDefault;
        if (def->GetBackColour() == (ordinary ? m_crWindow : m_cr3DFace))
            def->SetBackColour(ordinary ? window : face);
    }
    if (m_crWindowColour == m_crShadow)
        m_crWindowColour = shadow;
    // The stored system colours are replaced only after all the comparisons above.
    m_crWindowText = windowText;
    m_crWindow = window;
    m_cr3DFace = face;
    m_crShadow = shadow;
    Refresh();
}

// Keeps up to 32 fonts in a list; when it is full, the oldest added is dropped, however recently
// it was used. Holders keep a font alive after it is dropped.
std::shared_ptr<const Font> GridCore::FontFor(const LOGFONTW& font) const
{
    for (const CachedFont& entry : m_fontCache)
        if (entry.logFont == font)
            return entry.font;
    if (!qGuiApp)
        return nullptr;
    // Without a GUI application nothing is built or cached, and the result is null.
    if (m_fontCache.size() >= kFontCacheSize)
        m_fontCache.erase(m_fontCache.begin());
    m_fontCache.push_back(CachedFont{font, std::make_shared<const Font>(font)});
    return m_fontCache.back().font;
}

// --- Virtual mode ---

void GridCore::SetVirtualMode(BOOL on)
{
    // Switching clears every count as well, so rows and columns must be set again afterwards.
    if ((on != 0) == m_bVirtualMode)
        return;
    // Stored cells and shared cells do not mix: the grid starts empty in the new mode.
    DeleteAllItems();
    m_bVirtualMode = on != 0;
}

// A callback set here replaces the display-information notification in GetCell and gets `data` as
// its second argument.
void GridCore::SetCallbackFunc(GRIDCALLBACK callback, LParam data)
{
    m_pfnCallback = callback;
    m_lParam = data;
}
