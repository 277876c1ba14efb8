/*
 * Turns the grid's selection into tab- and line-separated text and writes such text back into
 * cells. Copying walks the bounding rectangle of the selection, skipping hidden rows and columns.
 * Pasting walks lines and fields from a target cell, skipping hidden ones and committing each
 * field through the grid's edit path.
 */
#include "GridTextTransfer.h"

#include "GridCore.h"

#include <QStringList>

#include <algorithm>

namespace {

// Splits at every tab and every comma, with no quoting: "a,,b" gives "a", "", "b", and an empty
// line gives one empty field.
QStringList splitFields(const QString& line)
{
    QStringList fields;
    int start = 0;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char(',')) {
            fields.append(line.mid(start, i - start));
            start = i + 1;
        }
    }
    fields.append(line.mid(start));
    return fields;
}

} // namespace

namespace GridTextTransfer {

QString copyText(GridCore& grid)
{
    const CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid())
        return QString();
    // In virtual mode the grid is told the range about to be read, and told with an empty range
    // once reading is done.
    if (grid.GetVirtualMode())
        grid.SendCacheHint(range);
    // Starts as an empty but not null string, so a valid selection whose cells hold no text is
    // still told apart from the null result above.
    QString text(QLatin1String(""));
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        if (grid.GetRowHeight(row) == 0)
            continue;
        for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
            if (grid.GetColumnWidth(col) == 0)
                continue;
            if (grid.IsCellSelected(row, col))
                text += grid.GetItemText(row, col);
            if (col != range.GetMaxCol())
                text += QLatin1Char('\t');
        }
        if (row != range.GetMaxRow())
            text += QLatin1String("\r\n");
    }
    if (grid.GetVirtualMode())
        grid.SendCacheHint(CCellRange());
    return text;
}

bool pasteText(GridCore& grid, const CCellID& target, const QString& text, bool selectPasted)
{
    if (!grid.IsEditable() || !grid.IsValid(target))
        return false;
    const CGridCellBase* targetCell = grid.GetCell(target.row, target.col);
    if (!targetCell || targetCell->IsReadOnly())
        return false;

    // Only '\n' splits lines; the '\r' left by "\r\n" ends the line's last field and is removed by
    // trimmed() below.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing line end would leave an empty last line; it is dropped, but a text that is just
    // empty stays one line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    int maxRow = target.row;
    int maxCol = target.col;
    int row = target.row;
    for (const QString& line : lines) {
        // Hidden rows (height 0) are skipped, so each line lands on the next visible row.
        while (row < grid.GetRowCount() && grid.GetRowHeight(row) == 0)
            ++row;
        if (row >= grid.GetRowCount())
            break;
        int col = target.col;
        for (const QString& field : splitFields(line)) {
            while (col < grid.GetColumnCount() && grid.GetColumnWidth(col) == 0)
                ++col;
            if (col >= grid.GetColumnCount())
                break;
            grid.CommitCellEdit(row, col, field.trimmed());
            // Each written cell loses its selected state; the selection is rebuilt below only when
            // asked for.
            grid.SetCellState(row, col, grid.GetItemState(row, col) & ~GVIS_SELECTED);
            // maxRow and maxCol track the written block's far corner for the selection below.
            maxCol = std::max(maxCol, col);
            ++col;
        }
        maxRow = std::max(maxRow, row);
        ++row;
    }
    if (selectPasted) {
        grid.SelectCellRange(target.row, target.col, maxRow, maxCol, 1, 1);
        grid.Refresh();
    }
    return true;
}

} // namespace GridTextTransfer
