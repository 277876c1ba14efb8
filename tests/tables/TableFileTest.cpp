// The table file: what it reads from a file written by hand, what it refuses, and a table taken
// from a grid, written, read and put into another grid.
#include "GridCore.h"
#include "StandInFiles.h"
#include "SystemColours.h"
#include "TableItemFile.h"
#include "TableItemGrid.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small table as the file holds it: two rows and three columns, one of each fixed.
const char* const kSmallTable = R"({
  "format": "corvane-table", "version": 1,
  "rows": 2, "columns": 3, "fixedRows": 1, "fixedColumns": 1,
  "rowHeights": [25, 30], "columnWidths": [30, 75, 80],
  "cellTextColour": 16777215, "cellBackColour": 0,
  "textColour": 65280, "backColour": 255,
  "pictureWidth": 200, "pictureHeight": 60,
  "cells": [
    { "row": 0, "column": 1, "text": "A", "format": 37, "textColour": 4278190080, "backColour": 4278190080 },
    { "row": 1, "column": 1, "text": "价格", "format": 2085, "textColour": 65280, "backColour": 255,
      "font": { "face": "宋体", "height": -16, "weight": 700, "italic": 1, "underline": 0, "charSet": 134 } }
  ]
})";

// Finds the first occurrence of the quoted key followed by a colon; each top-level field comes
// before "cells", so that is the top-level one. When the key is absent, the new field is put right
// after "format". Otherwise the value is scanned to its end and swapped for the new one.
QByteArray withField(const char* field, const char* value)
{
    // The small table with one top-level field replaced (or added).
    QByteArray json(kSmallTable);
    const QByteArray key = QByteArray("\"") + field + "\":";
    const int at = json.indexOf(key);
    if (at < 0)
        return json.replace("\"format\": \"corvane-table\"",
                            QByteArray("\"format\": \"corvane-table\", ") + key + " " + value);
    // The scan starts just after the colon and counts brackets, so a nested list or object is
    // taken whole. It stops at a comma at depth zero, or at the closing brace of the whole object,
    // where the depth drops below zero. Commas or brackets inside a string value are not told
    // apart, so the fixture's top-level strings must hold none.
    int end = at + key.size();
    int depth = 0;
    for (; end < json.size(); ++end) {
        const char c = json[end];
        if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
        if (depth < 0 || (depth == 0 && c == ','))
            break;
    }
    // For withField("version", "2"), the span from "version": up to the comma before "rows"
    // becomes "version": 2, leaving the rest of the text untouched.
    return json.replace(at, end - at, key + " " + value);
}

TEST(TableFile, AFileWrittenByHandIsReadFieldByField)
{
    TableContent table;
    // kSmallTable converts to QByteArray here, and decode fills the table only when the status is
    // Read.
    const TableItemFile::ReadResult read = TableItemFile::decode(kSmallTable, table);
    ASSERT_EQ(read.status, TableItemFile::Status::Read) << read.reason.toStdString();
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.columns, 3);
    EXPECT_EQ(table.fixedRows, 1);
    EXPECT_EQ(table.fixedColumns, 1);
    EXPECT_EQ(table.rowHeights, (std::vector<int>{25, 30}));
    EXPECT_EQ(table.columnWidths, (std::vector<int>{30, 75, 80}));
    // The file writes colours in decimal, and these are the same values in hex: 16777215 is
    // 0xFFFFFF, 65280 is 0x00FF00 and 255 is 0x0000FF.
    EXPECT_EQ(table.cellTextColour, 0xFFFFFFu);
    EXPECT_EQ(table.cellBackColour, 0u);
    EXPECT_EQ(table.textColour, 0x00FF00u);
    EXPECT_EQ(table.backColour, 0x0000FFu);
    EXPECT_EQ(table.picture, QSize(200, 60));
    ASSERT_EQ(table.cells.size(), 2u);
    const TableContent::Cell& heading = table.cells[0];
    EXPECT_EQ(heading.text, QStringLiteral("A"));
    EXPECT_EQ(heading.format, 37u);
    // The heading's textColour of 4278190080 in the file reads back as CLR_DEFAULT.
    EXPECT_EQ(heading.textColour, CLR_DEFAULT);
    EXPECT_FALSE(heading.hasFont);
    const TableContent::Cell& price = table.cells[1];
    EXPECT_EQ(price.row, 1);
    EXPECT_EQ(price.column, 1);
    EXPECT_EQ(price.text, QStringLiteral("价格"));
    // 2085 in the file is 0x825, because 2048 + 32 + 5 = 0x800 + 0x20 + 0x5.
    EXPECT_EQ(price.format, 0x825u);
    EXPECT_EQ(price.backColour, 0x0000FFu);
    ASSERT_TRUE(price.hasFont);
    EXPECT_EQ(price.font.face(), QStringLiteral("宋体"));
    EXPECT_EQ(price.font.lfHeight, -16);
    EXPECT_EQ(price.font.lfWeight, 700);
    EXPECT_EQ(price.font.lfItalic, 1);
    EXPECT_EQ(price.font.lfCharSet, 134);
    EXPECT_EQ(price.font.lfWidth, 0) << "an absent font field is 0";
}

TEST(TableFile, DamagedOrOversizedFilesAreRefusedWhole)
{
    // Every case but the first three is the sound fixture with one field changed. For example,
    // "more cells than the table" lists seven cells against the 2 x 3 = 6 that the shape allows,
    // and "a colour beyond 32 bits" is 4294967296, one past the largest unsigned 32-bit value.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not JSON", "{ \"format\": \"corvane-table\", "},
        {"an array", "[1, 2, 3]"},
        {"another format", withField("format", "\"corvane-page\"")},
        {"a later version", withField("version", "2")},
        {"a fractional count", withField("rows", "2.5")},
        {"too many rows", withField("rows", "10001")},
        {"too many columns", withField("columns", "1001")},
        {"more fixed rows than rows", withField("fixedRows", "3")},
        {"a height for each row missing", withField("rowHeights", "[25]")},
        {"a negative width", withField("columnWidths", "[30, -75, 80]")},
        {"a width beyond a screen", withField("columnWidths", "[30, 75, 10001]")},
        {"a colour beyond 32 bits", withField("textColour", "4294967296")},
        {"a colour as text", withField("backColour", "\"red\"")},
        {"no picture", withField("pictureWidth", "0")},
        {"a picture too large", withField("pictureHeight", "8193")},
        {"cells not a list", withField("cells", "{}")},
        {"more cells than the table", withField("cells", "[{}, {}, {}, {}, {}, {}, {}]")},
        {"a cell outside the table",
         withField("cells", R"([{"row": 2, "column": 0, "format": 0, "textColour": 0, "backColour": 0}])")},
        {"a cell that is no object", withField("cells", "[7]")},
        {"a text too long",
         withField(
             "cells",
             QByteArray(
                 R"([{"row": 1, "column": 1, "format": 0, "textColour": 0, "backColour": 0, "text": ")") +
                 QByteArray(TableItemFile::kMaxTextLength + 1, 'x') + "\"}]")},
        {"a face too long",
         withField("cells", R"([{"row": 1, "column": 1, "format": 0, "textColour": 0, "backColour": 0,
                                 "font": {"face": "abcdefghijklmnopqrstuvwxyzabcdefg"}}])")},
        {"a font weight beyond 32 bits",
         withField("cells", R"([{"row": 1, "column": 1, "format": 0, "textColour": 0, "backColour": 0,
                                 "font": {"face": "x", "weight": 3000000000}}])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableContent kept;
        // A value that decode never writes from these cases, so a changed rows after a refusal
        // would show the output was partly filled.
        kept.rows = 7;
        const TableItemFile::ReadResult read = TableItemFile::decode(c.bytes, kept);
        EXPECT_EQ(read.status, TableItemFile::Status::Refused);
        EXPECT_FALSE(read.reason.isEmpty());
        EXPECT_EQ(kept.rows, 7) << "a refused file changes nothing";
    }
    // The fixture itself is sound, so each case fails for its own change.
    TableContent table;
    // Replacing rows with the 2 it already holds should rebuild the same table, which shows the
    // splicing in withField leaves valid JSON.
    EXPECT_EQ(TableItemFile::decode(withField("rows", "2"), table).status, TableItemFile::Status::Read);
}

TEST(TableFile, FilesAreNamedByTheTablesKeyOnly)
{
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(TableItemFile::pathFor(QStringLiteral("/shows"), key),
              QStringLiteral("/shows/_table-") + key + ".json");
    // An empty key, dot segments, a path with slashes, uppercase hex and a 16-character key all
    // give an empty path, so no key can steer the file outside the folder.
    for (const char* bad :
         {"", "..", "../../etc/passwd", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef"})
        EXPECT_TRUE(TableItemFile::pathFor(QStringLiteral("/shows"), QLatin1String(bad)).isEmpty()) << bad;

    QTemporaryDir dir;
    TableContent table;
    // The folder is new, so the file does not exist, and load reports that as Missing rather than
    // Refused.
    EXPECT_EQ(TableItemFile::load(TableItemFile::pathFor(dir.path(), key), table).status,
              TableItemFile::Status::Missing);
    QString error;
    // An empty path is the value pathFor returns for a bad key, and save must fail on it and say
    // why.
    EXPECT_FALSE(TableItemFile::save(QString(), table, &error));
    EXPECT_FALSE(error.isEmpty());

    // A file larger than any table is refused before it is read.
    QFile big(TableItemFile::pathFor(dir.path(), key));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize extends the file without writing data, so the size is over the bound while almost
    // nothing is on disk.
    ASSERT_TRUE(big.resize(TableItemFile::kMaxFileBytes + 1));
    big.close();
    const TableItemFile::ReadResult read = TableItemFile::load(big.fileName(), table);
    EXPECT_EQ(read.status, TableItemFile::Status::Refused);
}

// A FIFO in a table's place is refused at once, naming it, instead of holding the thread that
// plays or edits the table; a table whose file the reader would refuse as too large is not
// written, and the old file stays.
TEST(TableFile, OnlyWhatTheReaderTakesIsReadOrWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo =
        TableItemFile::pathFor(dir.path(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(makeFifo(fifo));
    TableContent table;
    TableItemFile::ReadResult read;
    // Opening a FIFO for reading waits for a writer, and none comes here. If load opened it, the
    // call would overstay the ten seconds and the assertion would fail instead of hanging the
    // suite. read and table are captured by reference.
    ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] { read = TableItemFile::load(fifo, table); }))
        << "the read was held";
    EXPECT_EQ(read.status, TableItemFile::Status::Refused);
    EXPECT_TRUE(read.reason.contains(QLatin1String("FIFO"))) << read.reason.toStdString();

    const QString path =
        TableItemFile::pathFor(dir.path(), QStringLiteral("fedcba9876543210fedcba9876543210"));
    TableContent small;
    ASSERT_EQ(TableItemFile::decode(kSmallTable, small).status, TableItemFile::Status::Read);
    // Saved first, so that a refused save later can be checked against an existing file on disk.
    ASSERT_TRUE(TableItemFile::save(path, small));
    // 300 cells of the longest text: more bytes than a table file may hold.
    TableContent large = small;
    // The shape is 20 x 15 = 300 slots, each filled below with a text of kMaxTextLength
    // characters. Row is cell / 15 and column is cell % 15, so cell 299 lands at 19, 14.
    large.rows = 20;
    large.columns = 15;
    large.rowHeights.assign(20, 25);
    large.columnWidths.assign(15, 30);
    large.cells.clear();
    for (int cell = 0; cell < 300; ++cell) {
        TableContent::Cell filled;
        filled.row = cell / 15;
        filled.column = cell % 15;
        filled.text = QString(TableItemFile::kMaxTextLength, QLatin1Char('x'));
        large.cells.push_back(filled);
    }
    QString error;
    // The save must fail with an error naming the bound ("more than") and must not touch the file
    // at path.
    EXPECT_FALSE(TableItemFile::save(path, large, &error));
    EXPECT_TRUE(error.contains(QLatin1String("more than"))) << error.toStdString();
    TableContent back;
    ASSERT_EQ(TableItemFile::load(path, back).status, TableItemFile::Status::Read);
    // The file loaded is the small table saved above, so rows is still 2.
    EXPECT_EQ(back.rows, 2) << "the old file stays";
}

TEST(TableFile, AGridIsKeptWithItsShapeSizesCellsAndFormats)
{
    // Six rows and four columns, with one fixed row and one fixed column.
    GridCore grid(6, 4, 1, 1);
    grid.SetRowHeight(2, 40);
    grid.SetColumnWidth(3, 120);
    // The default cell at 0, 0 carries colours that apply must carry across, as checked at the
    // copy's default cell below.
    grid.GetDefaultCell(0, 0)->SetTextColour(0x00FFFF);
    grid.GetDefaultCell(0, 0)->SetBackColour(0x202020);
    grid.SetItemText(0, 1, QStringLiteral("A"));
    grid.SetItemText(2, 3, QStringLiteral("Äpfel 3,50"));
    grid.SetItemFormat(2, 3, 0x826);
    grid.SetItemTextColor(2, 3, 0x00FF00);
    grid.SetItemBackColor(4, 1, 0x0000FF);
    LOGFONTW font;
    font.setFace(QStringLiteral("DejaVu Sans"));
    font.lfHeight = -20;
    font.lfWeight = 700;
    font.lfUnderline = 1;
    grid.SetItemFont(2, 3, font);

    QTemporaryDir dir;
    const QString path =
        TableItemFile::pathFor(dir.path(), QStringLiteral("00000000000000000000000000000001"));
    // capture takes the grid together with the table's own text and back colours and its picture
    // size, and save writes all of it.
    ASSERT_TRUE(TableItemFile::save(path, TableItemGrid::capture(grid, 0x112233, 0x445566, QSize(300, 150))));
    TableContent read;
    ASSERT_EQ(TableItemFile::load(path, read).status, TableItemFile::Status::Read);
    EXPECT_EQ(read.textColour, 0x112233u);
    EXPECT_EQ(read.backColour, 0x445566u);
    EXPECT_EQ(read.picture, QSize(300, 150));

    // A grid of another shape takes the table's.
    GridCore copy(14, 7, 1, 1);
    // Cell 5, 5 lies outside the 6 x 4 shape that apply brings, so it must not survive as part of
    // the table.
    copy.SetItemText(5, 5, QStringLiteral("left over"));
    TableItemGrid::apply(read, copy);
    ASSERT_EQ(copy.GetRowCount(), 6);
    ASSERT_EQ(copy.GetColumnCount(), 4);
    EXPECT_EQ(copy.GetFixedRowCount(), 1);
    EXPECT_EQ(copy.GetFixedColumnCount(), 1);
    EXPECT_EQ(copy.GetRowHeight(2), 40);
    EXPECT_EQ(copy.GetColumnWidth(3), 120);
    EXPECT_EQ(copy.GetDefaultCell(0, 0)->GetTextColour(), 0x00FFFFu);
    EXPECT_EQ(copy.GetDefaultCell(0, 0)->GetBackColour(), 0x202020u);
    // Each of the 24 cells is compared against the source grid: text, format, both colours,
    // whether it uses the default font, and the font itself.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            EXPECT_EQ(copy.GetItemText(row, col), grid.GetItemText(row, col));
            EXPECT_EQ(copy.GetCell(row, col)->GetFormat(), grid.GetCell(row, col)->GetFormat());
            EXPECT_EQ(copy.GetCell(row, col)->GetTextColour(), grid.GetCell(row, col)->GetTextColour());
            EXPECT_EQ(copy.GetCell(row, col)->GetBackColour(), grid.GetCell(row, col)->GetBackColour());
            EXPECT_EQ(copy.GetCell(row, col)->UsesDefaultFont(), grid.GetCell(row, col)->UsesDefaultFont());
            EXPECT_EQ(copy.GetItemFont(row, col), grid.GetItemFont(row, col));
        }

    // The picture drawn from the file is the grid's own picture.
    const QImage drawn = TableItemGrid::render(read);
    ASSERT_EQ(drawn.size(), QSize(300, 150));
    QImage own(QSize(300, 150), QImage::Format_RGB32);
    own.fill(Qt::black);
    {
        QPainter painter(&own);
        // The grid is given the picture's size as its client size, so it lays itself out in the
        // same 300 x 150 area as render does.
        grid.Viewport().SetClientSize(own.size());
        grid.OnDraw(painter, own.rect());
    }
    // Both pictures start from black and must match pixel for pixel.
    EXPECT_EQ(drawn, own);
    QRect red;
    grid.GetCellRect(4, 1, &red);
    // Cell 4, 1 was given 0x0000FF, which puts 255 in the lowest byte, and its centre must show
    // qRgb(255, 0, 0), so the lowest byte of a stored colour is red.
    EXPECT_EQ(drawn.pixel(red.center()), qRgb(255, 0, 0));
}

} // namespace
