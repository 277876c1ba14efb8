#pragma once

#include "AtomicFile.h"
#include "LogFont.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// What a table of a table window keeps between runs: its grid's shape, row heights and column
// widths, the cells that differ from an empty cell (text, format, colours, font), the colours of
// the data cells' default cell, the two colours chosen in its editor, and the size of its
// picture. Plain data; any thread.
struct TableContent
{
    struct Cell
    {
        int row = 0;
        int column = 0;
        QString text;
        std::uint32_t format = 0;
        COLORREF textColour = 0;
        COLORREF backColour = 0;
        bool hasFont = false; // false: the cell uses its default cell's font
        LOGFONTW font;
    };

    int rows = 0;
    int columns = 0;
    int fixedRows = 0;
    int fixedColumns = 0;
    std::vector<int> rowHeights;   // one per row
    std::vector<int> columnWidths; // one per column
    COLORREF cellTextColour = 0;   // the default cell of the data cells
    COLORREF cellBackColour = 0;
    COLORREF textColour = 0; // the editor's text and background colours
    COLORREF backColour = 0;
    QSize picture;
    std::vector<Cell> cells;
};

// The table file: one file a table in the program folder, "_table-<key>.json", <key> being the
// 32 lower-case hex digits the table's item keeps in `strReserved`. The file is UTF-8 JSON:
//
//   { "format": "corvane-table", "version": 1,
//     "rows": 14, "columns": 7, "fixedRows": 1, "fixedColumns": 1,
//     "rowHeights": [25, ...], "columnWidths": [30, 75, ...],
//     "cellTextColour": 16777215, "cellBackColour": 0, "textColour": ..., "backColour": ...,
//     "pictureWidth": 508, "pictureHeight": 318,
//     "cells": [ { "row": 1, "column": 1, "text": "...", "format": 2084,
//                  "textColour": ..., "backColour": ...,
//                  "font": { "face": "...", "height": -16, "width": 0, "escapement": 0,
//                            "orientation": 0, "weight": 700, "italic": 0, "underline": 0,
//                            "strikeOut": 0, "charSet": 134, "outPrecision": 0,
//                            "clipPrecision": 0, "quality": 0, "pitchAndFamily": 0 } } ] }
//
// Colours are COLORREF values (0x00BBGGRR; 0xFF000000 "the default cell's"); "font" is absent
// for a cell that uses its default cell's font. Reading is bounded: the file's size, the
// counts, sizes and texts are checked before use, and a file that fails any check is refused
// whole. Any thread.
namespace TableItemFile {

constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxRows = 10000;
constexpr int kMaxColumns = 1000;
constexpr int kMaxCells = 1000000;
constexpr int kMaxCellSize = 10000;   // a row's height, a column's width, in pixels
constexpr int kMaxPictureSide = 8192; // pixels
constexpr int kMaxTextLength = 65536; // characters of one cell

enum class Status
{
    Read,
    Missing,
    Refused,
};

struct ReadResult
{
    Status status = Status::Missing;
    QString reason; // why a file was refused or could not be read
    // The permission bits of the file read (Read); AnySource otherwise.
    mode_t permissions = AnySource;
    // The SHA-256 of the file's bytes (Read by load()): files of one digest hold one table.
    QByteArray digest;
};

QByteArray encode(const TableContent& content);
// Reads `bytes`; `content` changes only when the result is Read.
ReadResult decode(const QByteArray& bytes, TableContent& content);

// The file of the table with `key` in `folder`; empty for a malformed key (keys come from
// program files: anything else names no file).
QString pathFor(const QString& folder, const QString& key);
// The key of a table file's name ("_table-<key>.json"); empty for any other name.
QString keyOfFileName(const QString& name);
// Reads the file at `path`: Missing when there is none, Refused when it is not a regular
// file, cannot be read or fails a check.
ReadResult load(const QString& path, TableContent& content);
// Writes the file whole or not at all; false with the reason in `error`, also for a table
// whose file would be larger than kMaxFileBytes (which load() refuses). A table read from
// another file passes that file's permissions (ReadResult): the file written grants the group
// and others nothing that file did not.
bool save(const QString& path, const TableContent& content, QString* error = nullptr,
          mode_t sourcePermissions = AnySource);

} // namespace TableItemFile
