#include "TableItemGrid.h"

#include "CGridCellBase.h"
#include "DrawingObjects.h"
#include "GridCore.h"
#include "ProgramData.h"
#include "Surface.h"
#include "TablesLog.h"
#include "TextPagePictures.h"

#include <QPainter>

namespace {

constexpr COLORREF kDefaultColour = 0xFF000000u; // a cell colour taken from its default cell

bool differsFromEmpty(const GridCore& grid, int row, int col, const CGridCellBase& cell)
{
    return !cell.GetText().isEmpty() || cell.GetFormat() != grid.DefaultCellFor(row, col)->GetFormat() ||
           cell.GetTextColour() != kDefaultColour || cell.GetBackColour() != kDefaultColour ||
           !cell.UsesDefaultFont();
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
            if (!cell || !differsFromEmpty(grid, row, col, *cell))
                continue;
            TableContent::Cell kept;
            kept.row = row;
            kept.column = col;
            kept.text = cell->GetText();
            kept.format = cell->GetFormat();
            kept.textColour = cell->GetTextColour();
            kept.backColour = cell->GetBackColour();
            kept.hasFont = !cell->UsesDefaultFont() && cell->GetFont();
            if (kept.hasFont)
                kept.font = *cell->GetFont();
            content.cells.push_back(std::move(kept));
        }
    return content;
}

void apply(const TableContent& content, GridCore& grid)
{
    grid.DeleteAllItems();
    grid.SetRowCount(content.rows);
    grid.SetColumnCount(content.columns);
    grid.SetFixedRowCount(content.fixedRows);
    grid.SetFixedColumnCount(content.fixedColumns);
    for (int row = 0; row < content.rows && row < int(content.rowHeights.size()); ++row)
        grid.SetRowHeight(row, content.rowHeights[std::size_t(row)]);
    for (int col = 0; col < content.columns && col < int(content.columnWidths.size()); ++col)
        grid.SetColumnWidth(col, content.columnWidths[std::size_t(col)]);
    CGridDefaultCell* cells = grid.GetDefaultCell(0, 0);
    cells->SetTextColour(content.cellTextColour);
    cells->SetBackColour(content.cellBackColour);
    for (const TableContent::Cell& cell : content.cells) {
        CGridCellBase* target = grid.GetCell(cell.row, cell.column);
        if (!target)
            continue;
        target->SetText(cell.text);
        target->SetFormat(cell.format);
        target->SetTextColour(cell.textColour);
        target->SetBackColour(cell.backColour);
        target->SetFont(cell.hasFont ? &cell.font : nullptr);
    }
}

QImage render(const TableContent& content)
{
    if (content.picture.isEmpty())
        return QImage();
    GridCore grid;
    apply(content, grid);
    grid.Viewport().SetClientSize(content.picture);
    QImage picture(content.picture, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::black);
    QPainter painter(&picture);
    grid.OnDraw(painter, picture.rect());
    return picture;
}

int renderMissing(CProgramData& program, int page, int window, const QString& folder)
{
    PLAYWINDOWINFO info;
    program.GetWindow(info, page, window);
    if (info.nKind != KindGrid)
        return 0;
    int made = 0;
    for (const PlayItemRef& ref : info.vecItems) {
        if (!ref)
            continue;
        const std::shared_ptr<const PLAYITEMINFO> item = ref->load();
        if (item->hBitmap && DrawingObjects::bitmap(item->hBitmap))
            continue;
        const QString path = TableItemFile::pathFor(folder, item->strReserved);
        TableContent content;
        const TableItemFile::ReadResult read = TableItemFile::load(path, content);
        if (read.status == TableItemFile::Status::Refused)
            qCWarning(lcTables) << "the table file" << path
                                << "cannot be read, the table plays empty:" << read.reason;
        if (read.status != TableItemFile::Status::Read)
            continue;
        const QImage picture = render(content);
        if (picture.isNull())
            continue;
        const HBITMAP bitmap = DrawingObjects::adoptBitmap(std::make_shared<Surface>(picture));
        if (TextPagePictures::storeUnlessShown(
                *ref, bitmap, [&](PLAYITEMINFO& edited) { edited.crBack = content.backColour; }))
            ++made;
    }
    return made;
}

int renderMissing(CProgramData& program, const QString& folder)
{
    int made = 0;
    for (int page = 0; page < program.GetPageCount(); ++page)
        for (int window = 0; window < program.GetWindowCount(page); ++window)
            made += renderMissing(program, page, window, folder);
    return made;
}

} // namespace TableItemGrid
