#include "TableItemFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Any byte string is read without a crash. A read table holds only what a grid can take: its
// counts, sizes and cells within the limits, one size per row and column, every cell inside
// the table; and written again it reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    TableContent table;
    const TableItemFile::ReadResult read = TableItemFile::decode(bytes, table);
    if (read.status != TableItemFile::Status::Read) {
        if (read.reason.isEmpty() || table.rows != 0 || !table.cells.empty())
            __builtin_trap();
        return 0;
    }
    if (table.rows > TableItemFile::kMaxRows || table.columns > TableItemFile::kMaxColumns ||
        table.fixedRows > table.rows || table.fixedColumns > table.columns ||
        table.rowHeights.size() != std::size_t(table.rows) ||
        table.columnWidths.size() != std::size_t(table.columns) ||
        table.cells.size() > std::size_t(table.rows) * std::size_t(table.columns) ||
        table.picture.isEmpty() || table.picture.width() > TableItemFile::kMaxPictureSide ||
        table.picture.height() > TableItemFile::kMaxPictureSide)
        __builtin_trap();
    for (const TableContent::Cell& cell : table.cells)
        if (cell.row < 0 || cell.row >= table.rows || cell.column < 0 || cell.column >= table.columns ||
            cell.text.size() > TableItemFile::kMaxTextLength)
            __builtin_trap();
    TableContent again;
    if (TableItemFile::decode(TableItemFile::encode(table), again).status != TableItemFile::Status::Read ||
        again.cells.size() != table.cells.size() || again.rows != table.rows ||
        again.columns != table.columns)
        __builtin_trap();
    return 0;
}
