// What drawing a table's picture takes in memory beyond the picture, counted through the
// allocation functions of this executable (its own, so nothing else is counted this way).
#include "CountedAllocations.h"
#include "TableItemFile.h"
#include "TableItemGrid.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A table file of `rows` x `columns` cells of the given sizes whose cells are all empty (the
// file leaves them out), with a picture of 400 x 300 and `cells` as its list of cells.
QByteArray tableFile(int rows, int columns, int height, int width, const QByteArray& cells = "[]")
{
    const auto sizes = [](int count, int size) {
        QByteArray list = "[";
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + QByteArray::number(size);
        return list + "]";
    };
    return R"({"format":"corvane-table","version":1,"rows":)" + QByteArray::number(rows) + R"(,"columns":)" +
           QByteArray::number(columns) + R"(,"fixedRows":1,"fixedColumns":1,"rowHeights":)" +
           sizes(rows, height) + R"(,"columnWidths":)" + sizes(columns, width) +
           R"(,"cellTextColour":16777215,"cellBackColour":0,"textColour":16777215,"backColour":0,)"
           R"("pictureWidth":400,"pictureHeight":300,"cells":)" +
           cells + "}";
}

} // namespace

// A table file names its rows' and columns' sizes but may leave out every empty cell, so a
// file of a few kilobytes can claim a million cells. Its picture is drawn from what the file
// holds: beside the picture, the drawing takes a small multiple of the file, not memory for
// every cell claimed.
TEST(TableRenderMemory, APictureTakesMemoryForWhatTheFileHoldsNotForEveryCellItClaims)
{
    // Fonts and text drawing set themselves up once, on the first table drawn.
    TableContent warmUp;
    ASSERT_EQ(TableItemFile::decode(tableFile(3, 3, 25, 75,
                                              R"([{"row":1,"column":1,"text":"warm","format":37,)"
                                              R"("textColour":4278190080,"backColour":4278190080}])"),
                                    warmUp)
                  .status,
              TableItemFile::Status::Read);
    ASSERT_FALSE(TableItemGrid::render(warmUp).isNull());

    const struct
    {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"1000 x 1000 cells", tableFile(1000, 1000, 25, 75)},
        {"10000 x 100 cells of no height", tableFile(10000, 100, 0, 75)},
        {"1000 x 1000 cells, one of them written",
         tableFile(1000, 1000, 25, 75,
                   R"([{"row":999,"column":999,"text":"last","format":37,)"
                   R"("textColour":4278190080,"backColour":4278190080}])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableContent table;
        ASSERT_EQ(TableItemFile::decode(c.file, table).status, TableItemFile::Status::Read);
        ASSERT_EQ(qint64(table.rows) * table.columns, 1000000);
        QImage picture;
        const long long peak = CountedAllocations::peakOf([&] { picture = TableItemGrid::render(table); });
        EXPECT_EQ(picture.size(), QSize(400, 300));
        EXPECT_LE(peak, 4LL * c.file.size() + 256 * 1024) << "file of " << c.file.size() << " bytes";
    }
}
