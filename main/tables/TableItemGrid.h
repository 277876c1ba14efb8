#pragma once

#include "TableItemFile.h"

#include <QImage>

class CProgramData;
class GridCore;

// A table between its grid and its file: what a grid holds is taken into a TableContent and
// put back into a grid, and a table's picture is drawn from its content without a window, as
// its editor draws it. GUI thread (drawing text needs a QGuiApplication).
namespace TableItemGrid {

// The grid's shape, sizes and cells; `textColour` and `backColour` are the editor's chosen
// colours, `picture` the size of the picture the grid renders.
TableContent capture(const GridCore& grid, COLORREF textColour, COLORREF backColour, QSize picture);
// Gives `grid` the content's shape, sizes, default colours and cells; every other cell is
// empty.
void apply(const TableContent& content, GridCore& grid);
// The table's picture at the content's picture size. Only the cells the picture shows are
// made, one at a time from the content's cells, so the grid holds no cell for each cell of the
// table.
QImage render(const TableContent& content);

// Gives every table of the program's table windows that has no picture the picture of its
// table file in `folder` (the item's key names it), with the table's background colour. The
// tables of one content share one picture, held among the played pictures
// (ItemResources::playedPictures()) while an item keeps it. A missing file leaves the table
// without one; an unreadable file, or a picture that all pictures held would pass their bound
// with, is logged naming the file and the table is left as it is. Returns the number of
// tables given a picture.
int renderMissing(CProgramData& program, const QString& folder);
int renderMissing(CProgramData& program, int page, int window, const QString& folder);

} // namespace TableItemGrid
