/*
 * Computes the listing's grid and its search matches from plain values. layoutTiles() scales each
 * thumbnail with fitInSquare(), stacks the labels below it and moves down the column, recording
 * the lowest point as the height the view needs. Searching folds texts and query with
 * foldForSearch() before comparing, and returns positions rather than texts.
 */
#include "window/listing/PageListingLayout.h"

#include <algorithm>

namespace PageListingLayout {

namespace {
constexpr int kMinimumListingWidth = 50;
constexpr int kFirstRowY = 10;
constexpr int kTileTop = 5;
constexpr int kCellGap = 5;
} // namespace

int resolveColumns(int userChoice, int editionColumns)
{
    if (userChoice > 0)
        return userChoice;
    if (editionColumns > 0)
        return editionColumns;
    return 1;
}

QSize fitInSquare(const QSize &size, int side)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QSize(side, side);
    // The arithmetic is done in 64 bits so that side times a large dimension can't overflow. For a
    // side of 160, a 300 x 400 size gives 120 x 160 and a 400 x 300 size gives 160 x 120.
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w < h)
        return QSize(int(side * w / h), side);
    return QSize(side, int(side * h / w));
}

Grid layoutTiles(const QList<QSize> &thumbnails, int listingWidth, int columns, const LabelHeights &labels)
{
    Grid grid;
    grid.columns = std::max(1, columns);
    const int K = int(thumbnails.size());
    // Rounds up: 7 tiles in 3 columns need (7 + 2) / 3 = 3 rows, filled as 3, 3 and 1. With 4
    // tiles there are 2 rows, filled as 2 and 2, and the third column stays empty.
    grid.rows = (K + grid.columns - 1) / grid.columns;
    if (K < 1)
        return grid;
    // Integer division, so pixels left over stay unused at the right edge. A width of 600 in 3
    // columns gives 200 per column and 160 for the thumbnail.
    grid.columnWidth = std::max(kMinimumListingWidth, listingWidth) / grid.columns;
    grid.thumbnailWidth = int(0.8 * grid.columnWidth);
    const int CW = grid.columnWidth;
    int index = 0;
    for (int c = 0; c < grid.columns && index < K; ++c) {
        int y = kFirstRowY;
        for (int r = 0; r < grid.rows && index < K; ++r, ++index) {
            Cell cell;
            cell.column = c;
            const QSize fitted = fitInSquare(thumbnails[index], grid.thumbnailWidth);
            // Centred across the column: a tile 120 wide in a 200 column starts at x = 40.
            cell.tileFrame = QRect(int((CW - fitted.width()) * 0.5), kTileTop, fitted.width(), fitted.height());
            const int tileBottom = cell.tileFrame.y() + cell.tileFrame.height();
            // A label of height 0 also gets width 0, so its frame is empty and takes no room in
            // the stack. With a tile 160 high and labels of 18, the title starts at 165, the name
            // at 183 and the time at 201, making the cell 219 high.
            cell.titleFrame = QRect(0, tileBottom, labels.title > 0 ? CW : 0, labels.title);
            cell.nameFrame = QRect(0, tileBottom + labels.title, labels.name > 0 ? CW : 0, labels.name);
            cell.timeFrame = QRect(0, tileBottom + labels.title + labels.name, labels.time > 0 ? CW : 0, labels.time);
            const int height = cell.timeFrame.y() + cell.timeFrame.height();
            cell.cellFrame = QRect(c * CW, y, CW, height);
            grid.cells.append(cell);
            // After a first cell of height 219 the next one starts at 10 + 219 + 5 = 234. Heights
            // differ with the thumbnails, so rows need not line up across columns.
            y = y + height + kCellGap;
            grid.bottom = std::max(grid.bottom, y);
        }
    }
    return grid;
}

QString foldForSearch(const QString &text)
{
    // Compatibility decomposition splits an accented letter into its base and a mark, which the
    // loop then drops: "Café" becomes "cafe" after case folding. It also turns the
    // single-character "ﬁ" ligature into "fi".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        const QChar::Category cat = ch.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out.append(ch);
    }
    return out.toCaseFolded();
}

QList<int> filterFolded(const QList<QString> &foldedTexts, const QString &query)
{
    QList<int> out;
    out.reserve(foldedTexts.size());
    const QString q = foldForSearch(query);
    // The test is on the folded query, so one made up just of combining marks counts as empty and
    // keeps every position. Results stay in the order of the input.
    for (int i = 0; i < foldedTexts.size(); ++i)
        if (q.isEmpty() || foldedTexts[i].contains(q))
            out.append(i);
    return out;
}

QList<int> filter(const QList<QString> &texts, const QString &query)
{
    // Folds all the texts on each call. For repeated searches over the same texts, fold them once
    // and call filterFolded() directly.
    QList<QString> folded;
    folded.reserve(texts.size());
    for (const QString &t : texts)
        folded.append(foldForSearch(t));
    return filterFolded(folded, query);
}

} // namespace PageListingLayout
