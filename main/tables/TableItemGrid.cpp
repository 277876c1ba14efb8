/*
 * Moves a table between a GridCore and TableContent, and draws the table's picture. capture walks
 * every cell and keeps only those that differ from an empty one. apply clears the grid and sets
 * those cells back. render paints into an image through a virtual-mode grid that looks up each
 * cell it draws in a map keyed by place. renderMissing loads the table file of each grid item
 * without a live bitmap. It gets that item's picture through the shared played-pictures cache,
 * keyed by the file's digest, and stores it in the item.
 */
#include "TableItemGrid.h"

#include "CGridCellBase.h"
#include "DrawingObjects.h"
#include "GridCore.h"
#include "ItemResources.h"
#include "ProgramData.h"
#include "TablesLog.h"
#include "TextPagePictures.h"

#include <QPainter>

#include <unordered_map>

namespace {

// Also the sentinel the file format documents. fillFromFile leaves a record's colour untouched
// when a cell holds it.
constexpr COLORREF kDefaultColour = 0xFF000000u; // a cell colour taken from its default cell

// The format is compared with the default cell for that row and column, not with a fixed value;
// the colours are compared with the sentinel.
bool differsFromEmpty(const GridCore& grid, int row, int col, const CGridCellBase& cell)
{
    return !cell.GetText().isEmpty() || cell.GetFormat() != grid.DefaultCellFor(row, col)->GetFormat() ||
           cell.GetTextColour() != kDefaultColour || cell.GetBackColour() != kDefaultColour ||
           !cell.UsesDefaultFont();
}

// The grid's shape, sizes and default colours.
void applyShape(const TableContent& content, GridCore& grid)
{
    grid.SetRowCount(content.rows);
    grid.SetColumnCount(content.columns);
    grid.SetFixedRowCount(content.fixedRows);
    grid.SetFixedColumnCount(content.fixedColumns);
    // Each loop stops at the shorter of the count and its vector, so content with fewer sizes than
    // rows or columns leaves the rest at the grid's own sizes.
    for (int row = 0; row < content.rows && row < int(content.rowHeights.size()); ++row)
        grid.SetRowHeight(row, content.rowHeights[std::size_t(row)]);
    for (int col = 0; col < content.columns && col < int(content.columnWidths.size()); ++col)
        grid.SetColumnWidth(col, content.columnWidths[std::size_t(col)]);
    // Uses the same default cell capture reads its colours from, so a capture followed by apply
    // restores them.
    CGridDefaultCell* cells = grid.GetDefaultCell(0, 0);
    cells->SetTextColour(content.cellTextColour);
    cells->SetBackColour(content.cellBackColour);
}

qint64 cellKey(int row, int column)
{
    // The row goes in the high 32 bits and the column in the low 32 bits, as unsigned. For
    // example, row 1, column 2 gives 0x0000000100000002, so distinct non-negative places never
    // share a key.
    return (qint64(row) << 32) | std::uint32_t(column);
}

// What a virtual grid asks of a cell, from the file's cell at its place; a cell the file
// leaves out keeps its default cell's values, as an empty cell of a grid does.
void fillFromFile(const std::unordered_map<qint64, const TableContent::Cell*>& cells, GRIDCELLNOTIFY& record)
{
    const auto found = cells.find(cellKey(record.iRow, record.iColumn));
    // A place the file leaves out keeps whatever the grid already put in the record.
    if (found == cells.end())
        return;
    const TableContent::Cell& cell = *found->second;
    // Text and format are always replaced, while colours and font are replaced only where the cell
    // has its own.
    record.strText = cell.text;
    record.nFormat = cell.format;
    if (cell.textColour != kDefaultColour)
        record.crFgClr = cell.textColour;
    if (cell.backColour != kDefaultColour)
        record.crBkClr = cell.backColour;
    if (cell.hasFont)
        record.lfFont = cell.font;
}

} // namespace

namespace TableItemGrid {

TableContent capture(const GridCore& grid, COLORREF textColour, COLORREF backColour, QSize picture)
{
    TableContent content;
    content.rows = grid.GetRowCount();
    content.columns = grid.GetColumnCount();
    content.fixedRows = grid.GetFixedRowCount();
    content.fixedColumns = grid.GetFixedColumnCount();
    for (int row = 0; row < content.rows; ++row)
        content.rowHeights.push_back(grid.GetRowHeight(row));
    for (int col = 0; col < content.columns; ++col)
        content.columnWidths.push_back(grid.GetColumnWidth(col));
    const CGridDefaultCell* cells = grid.GetDefaultCell(0, 0);
    content.cellTextColour = cells->GetTextColour();
    content.cellBackColour = cells->GetBackColour();
    content.textColour = textColour;
    content.backColour = backColour;
    content.picture = picture;
    for (int row = 0; row < content.rows; ++row)
        for (int col = 0; col < content.columns; ++col) {
            const CGridCellBase* cell = grid.GetCell(row, col);
            // Skips places with no cell object as well as cells equal to an empty one, so the file
            // lists only cells that differ.
            if (!cell || !differsFromEmpty(grid, row, col, *cell))
                continue;
            TableContent::Cell kept;
            kept.row = row;
            kept.column = col;
            kept.text = cell->GetText();
            kept.format = cell->GetFormat();
            kept.textColour = cell->GetTextColour();
            kept.backColour = cell->GetBackColour();
            // A cell counts as having a font only when it uses its own and GetFont returns one;
            // otherwise the null pointer is never dereferenced.
            kept.hasFont = !cell->UsesDefaultFont() && cell->GetFont();
            if (kept.hasFont)
                kept.font = *cell->GetFont();
            content.cells.push_back(std::move(kept));
        }
    return content;
}

void apply(const TableContent& content, GridCore& grid)
{
    // Clearing first makes every cell that content leaves out an empty one again, which mirrors
    // what capture skipped.
    grid.DeleteAllItems();
    applyShape(content, grid);
    for (const TableContent::Cell& cell : content.cells) {
        CGridCellBase* target = grid.GetCell(cell.row, cell.column);
        // A cell whose place lies outside the shape just set has no target and is dropped.
        if (!target)
            continue;
        target->SetText(cell.text);
        target->SetFormat(cell.format);
        target->SetTextColour(cell.textColour);
        target->SetBackColour(cell.backColour);
        // A null font returns the cell to its default cell's font, the state capture records as
        // hasFont false.
        target->SetFont(cell.hasFont ? &cell.font : nullptr);
    }
}

QImage render(const TableContent& content)
{
    // decode never yields an empty size, but content built by capture can; the result is then a
    // null image.
    if (content.picture.isEmpty())
        return QImage();
    // The grid draws from the file's cells as it needs them: a table of many empty cells makes
    // no cell of its own, and only the cells the picture shows are asked for.
    std::unordered_map<qint64, const TableContent::Cell*> cells;
    cells.reserve(content.cells.size());
    for (const TableContent::Cell& cell : content.cells)
        cells[cellKey(cell.row, cell.column)] = &cell;
    GridCore grid;
    grid.SetVirtualMode(1);
    // The handler refers to the local map. The grid is local too and draws before render returns,
    // so the reference stays valid for every call.
    grid.SetNotifyHandler([&cells](GRIDCELLNOTIFY& record) -> LResult {
        if (record.hdr.code == GVN_GETDISPINFO)
            fillFromFile(cells, record);
        return 0;
    });
    applyShape(content, grid);
    grid.Viewport().SetClientSize(content.picture);
    QImage picture(content.picture, QImage::Format_RGB32);
    // A failed image allocation returns the null image, which is not painted.
    if (picture.isNull())
        return picture;
    // Areas the grid does not paint stay black.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    grid.OnDraw(painter, picture.rect());
    return picture;
}

int renderMissing(CProgramData& program, int page, int window, const QString& folder)
{
    PLAYWINDOWINFO info;
    program.GetWindow(info, page, window);
    // Only grid windows hold tables; any other kind makes nothing and returns 0.
    if (info.nKind != KindGrid)
        return 0;
    int made = 0;
    for (const PlayItemRef& ref : info.vecItems) {
        if (!ref)
            continue;
        const std::shared_ptr<const PLAYITEMINFO> item = ref->load();
        // Items that already hold a live bitmap are skipped, so repeated calls draw only what is
        // missing.
        if (item->hBitmap && DrawingObjects::bitmap(item->hBitmap))
            continue;
        const QString path = TableItemFile::pathFor(folder, item->strReserved);
        TableContent content;
        const TableItemFile::ReadResult read = TableItemFile::load(path, content);
        // Only a refused file is logged; a missing file skips its item silently.
        if (read.status == TableItemFile::Status::Refused)
            qCWarning(lcTables) << "the table file" << path
                                << "cannot be read, the table plays empty:" << read.reason;
        if (read.status != TableItemFile::Status::Read)
            continue;
        // Every window that plays this table shares one picture of it, within the bound of
        // all pictures held.
        const PictureCache::Picture picture =
            ItemResources::playedPictures().draw(QByteArrayLiteral("table ") + read.digest, path,
                                                 content.picture, [&content] { return render(content); });
        if (!picture.held) {
            qCWarning(lcTables).noquote() << "the table plays without its picture:" << picture.note;
            continue;
        }
        const HBITMAP bitmap = ItemResources::bitmapSharing(picture);
        // Sets the item's background to the editor's background colour of the table; made counts
        // only the items where a picture was stored.
        if (TextPagePictures::storeUnlessShown(
                *ref, bitmap, [&](PLAYITEMINFO& edited) { edited.crBack = content.backColour; }))
            ++made;
    }
    return made;
}

int renderMissing(CProgramData& program, const QString& folder)
{
    int made = 0;
    // Sums the pictures made over every window of every page.
    for (int page = 0; page < program.GetPageCount(); ++page)
        for (int window = 0; window < program.GetWindowCount(page); ++window)
            made += renderMissing(program, page, window, folder);
    return made;
}

} // namespace TableItemGrid
