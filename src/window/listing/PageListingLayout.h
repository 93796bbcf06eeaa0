#pragma once
// The page listing's arithmetic, free of widgets: which tiles a search text
// keeps, how many columns the listing has, and the frames of every cell,
// tile and label of the column-major grid.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace PageListingLayout {

// Heights of the three labels under a tile; 0 for a label that is not shown.
struct LabelHeights
{
    int title = 18;
    int name = 18;
    int time = 18;
};

struct Cell
{
    int column = 0;
    QRect cellFrame;  // in the clip view
    QRect tileFrame;  // in the cell
    QRect titleFrame; // in the cell; empty size when hidden
    QRect nameFrame;
    QRect timeFrame;
};

struct Grid
{
    int columns = 1;
    int rows = 0;
    int columnWidth = 0;    // CW
    int thumbnailWidth = 0; // TW
    int bottom = 0;         // height of the clip view
    QList<Cell> cells;      // in tile order
};

// Columns: the user's choice, else the edition's, else 1.
int resolveColumns(int userChoice, int editionColumns);

// A size fitted into a side x side square, the longer side becoming `side`;
// an empty size (no thumbnail) gives the whole square.
QSize fitInSquare(const QSize &size, int side);

// Lays out `thumbnails.size()` tiles in `columns` columns of a listing
// `listingWidth` wide, filling column 0 first from the top.
Grid layoutTiles(const QList<QSize> &thumbnails, int listingWidth, int columns, const LabelHeights &labels);

// The text folded for searching: decomposed, marks removed, case folded.
QString foldForSearch(const QString &text);

// Positions of the texts that contain `query`, ignoring case and
// diacritics; every position when the query is empty.
QList<int> filter(const QList<QString> &texts, const QString &query);
// The same over texts folded once beforehand with foldForSearch.
QList<int> filterFolded(const QList<QString> &foldedTexts, const QString &query);

} // namespace PageListingLayout
