/*
 * Keeps a table as flat lists of cell and image records, which are looked up by their row and
 * column spots and not by list position. Properties go out as cloned records and come back through
 * one list reader that takes live records or maps, after which the first cell supplies the table's
 * style. Hit tests turn a point into a row and column by walking the cell rectangles, while
 * section moves depend on two squares at the table's right edge.
 */
#include "model/SKTTable.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTPropertyForms.h"

#include <QTextDocument>

namespace {
const QString kCellArray = QStringLiteral("cellArray");
const QString kImageArray = QStringLiteral("imageArray");
const QString kBackgroundArray = QStringLiteral("tableBackgroundArray");

// The side of the section move squares (set at start-up; 30 points).
int sectionButtonSide()
{
    const int s = EditionSettings::shared().sectionButtonSize;
    // A setting of zero or less falls back to 30.
    return s > 0 ? s : 30;
}

template <class Ptr>
QList<Ptr> listFromValue(const QVariant &value)
{
    using Record = typename Ptr::element_type;
    // A list of the exact pointer type is returned as it stands, so the result holds the same
    // records as the value; only the map form below makes new ones.
    if (value.metaType() == QMetaType::fromType<QList<Ptr>>())
        return value.value<QList<Ptr>>();
    QList<Ptr> out;
    if (value.typeId() != QMetaType::QVariantList)
        return out;
    // Entries that are not maps are skipped, so the result can be shorter than the input. A value
    // that is no list at all has already given an empty result.
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            out.append(Record::fromVariantMap(entry.toMap()));
    }
    return out;
}

// Clones the records so that the dictionary holds its own and not the table's; null entries are
// dropped.
template <class Ptr>
QVariant copiedList(const QList<Ptr> &list)
{
    QList<Ptr> out;
    out.reserve(list.size());
    for (const Ptr &p : list) {
        if (p)
            out.append(p->clone());
    }
    return QVariant::fromValue(out);
}
} // namespace

myTextViewList SKTTable::cellListFromValue(const QVariant &value)
{
    return listFromValue<myTextViewPtr>(value);
}

TransformViewList SKTTable::imageListFromValue(const QVariant &value)
{
    return listFromValue<TransformViewPtr>(value);
}

PropertyDictionary SKTTable::properties() const
{
    PropertyDictionary d = SKTGraphic::properties();
    d.insert(QStringLiteral("numOfColumns"), SKTForms::intString(numOfColumns()));
    d.insert(QStringLiteral("numOfRows"), SKTForms::intString(numOfRows()));
    d.insert(QStringLiteral("padding"), SKTForms::intString(m_padding));
    // A null grid type is left out and reads back as "table", while an empty one that is not null
    // is written and kept.
    if (!m_gridType.isNull())
        d.insert(QStringLiteral("gridType"), m_gridType);
    d.insert(kCellArray, copiedList(m_cellHelperArray));
    d.insert(kImageArray, copiedList(m_imageArray));
    if (!m_tableBackgroundArray.isEmpty())
        d.insert(kBackgroundArray, copiedList(m_tableBackgroundArray));
    return d;
}

void SKTTable::initWithProperties(const PropertyDictionary &dict)
{
    // The base form is read first so that the style taken from the first cell further down has the
    // last word.
    SKTGraphic::initWithProperties(dict);
    m_numOfColumns = SKTForms::boundGridCount(SKTForms::toInt(dict.value(QStringLiteral("numOfColumns"))));
    m_numOfRows = SKTForms::boundGridCount(SKTForms::toInt(dict.value(QStringLiteral("numOfRows"))));
    m_padding = SKTForms::toInt(dict.value(QStringLiteral("padding")));
    const auto grid = dict.constFind(QStringLiteral("gridType"));
    m_gridType = grid != dict.constEnd() ? grid->toString() : QStringLiteral("table");

    m_tableBackgroundImage.reset();
    if (dict.contains(kBackgroundArray)) {
        m_tableBackgroundArray = imageListFromValue(dict.value(kBackgroundArray));
        // The background image is the list's first record itself, not a clone of it.
        if (!m_tableBackgroundArray.isEmpty())
            m_tableBackgroundImage = m_tableBackgroundArray.first();
    }
    m_cellHelperArray = cellListFromValue(dict.value(kCellArray));
    m_imageArray = imageListFromValue(dict.value(kImageArray));

    // Without a first cell there is nothing to take a style from, so the values read by the base
    // form stay.
    if (m_cellHelperArray.isEmpty() || !m_cellHelperArray.first())
        return;
    // The table takes its style from its first cell record.
    myTextView &cell = *m_cellHelperArray.first();
    const QString bg = cell.backgroundHexColorString();
    // An empty string and "CLEAR0" both give a transparent fill, and the string itself is still
    // stored unchanged on the next line.
    m_fillColor = (bg.isEmpty() || bg == QLatin1String("CLEAR0")) ? QColor(Qt::transparent)
                                                                  : DataCentre::colorWithHexString(bg);
    m_backgroundHexColorString = bg;
    // An opacity of exactly 0 counts as 1 and is written back into the cell. If the dictionary
    // held live records, its record changes too. A small value such as 0.01 is kept.
    if (cell.backgroundOpacity() == 0.0f)
        cell.setBackgroundOpacity(1.0f);
    m_backgroundOpacity = cell.backgroundOpacity();
    m_opacity = cell.alphaValue();
    m_fontColor = DataCentre::colorWithHexString(cell.textColorString());
    m_fontFamily = cell.familyName();
    m_fontSize = cell.fontSize();
    m_shadowFlag = cell.shadowFlag() ? 1 : 0;
    m_hoverTextColorString = cell.hoverTextColorString();
    m_hoverColorString = cell.hoverColorString();
    m_textHexColorString = cell.textColorString();
    m_cornerRadius = cell.cornerRadius();
    m_borderStyle = cell.borderLine();
    m_borderWidth = cell.borderWidth();
    m_borderHexColorString = cell.borderHexColorString();
    m_borderColor = DataCentre::colorWithHexString(cell.borderHexColorString());
    const QString align = cell.textAlignment();
    // Alignment text that matches none of the three names, an empty string included, gives 0.
    m_fontAlignment = align == QLatin1String("center") ? 1
                      : align == QLatin1String("right") ? 2
                      : align == QLatin1String("justify") ? 3
                                                          : 0;
    m_lineSpacing = cell.lineSpacing();
    m_responsiveResizeFlag = cell.responsiveResizeFlag();
    m_responsiveAlignment = cell.responsiveAlignment();
    m_sectionNumber = cell.sectionNumber();
    m_sectionRowSpot = cell.sectionRowSpot();
    m_sectionColumnSpot = cell.sectionColumnSpot();
    m_verticalAlignment = cell.verticalAlignment();
}

QSet<QString> SKTTable::keyPathsForValuesAffectingDrawingContents() const
{
    // The set is built on the first call and shared by every table after that, so keys that differ
    // between instances cannot go in here.
    static const QSet<QString> keys = [this] {
        QSet<QString> k = SKTGraphic::keyPathsForValuesAffectingDrawingContents();
        k.unite({kImageArray, QStringLiteral("numOfRows"), QStringLiteral("numOfColumns"), QStringLiteral("padding"),
                QStringLiteral("borderStyle"), QStringLiteral("borderWidth"), QStringLiteral("borderHexColorString"),
                QStringLiteral("topPadding"), QStringLiteral("bottomPadding"), QStringLiteral("leftPadding"),
                QStringLiteral("rightPadding"), QStringLiteral("backgroundOpacity")});
        return k;
    }();
    return keys;
}

QRectF SKTTable::drawingBounds(float zoom) const
{
    return SKTGraphic::drawingBounds(zoom).united(bounds().adjusted(-1, -1, 1, 1));
}

bool SKTTable::isDropdownMenuShowingBrand() const
{
    return m_gridType == QLatin1String("dropdownmenu") && dropdownMenuShowBrandFlag() != 0;
}

// If two cells carry the same spot, the first in the list wins; an empty pointer means that no
// cell has it.
myTextViewPtr SKTTable::grabSelectedTableCellHelper(int row, int column) const
{
    for (const myTextViewPtr &c : m_cellHelperArray) {
        if (c && c->rowSpot() == row && c->columnSpot() == column)
            return c;
    }
    return {};
}

myTextViewPtr SKTTable::grabCurrentTableCellHelper() const
{
    const QPointF p = getLastTouchPoint();
    // The casts drop the fraction, as the cell rectangles are compared in whole units. A touch
    // outside the cells gives SKTNone for both spots, and the lookup then finds a cell only if a
    // record carries those values.
    const int x = int(p.x());
    const int y = int(p.y());
    return grabSelectedTableCellHelper(grabRowSpot(x, y), grabColumnSpot(x, y));
}

std::shared_ptr<QTextDocument> SKTTable::grabCurrentTextStorage() const
{
    const myTextViewPtr cell = grabCurrentTableCellHelper();
    return cell ? cell->textStorage() : nullptr;
}

bool SKTTable::isThereACellCurrentlySelected() const
{
    // Null entries count as not selected, and an empty list gives false.
    return std::any_of(m_cellHelperArray.begin(), m_cellHelperArray.end(),
                       [](const myTextViewPtr &c) { return c && c->selected(); });
}

namespace {
// The left and top edges belong to a rectangle, the right and bottom do not.
bool rectHolds(const QRect &r, int x, int y)
{
    return r.width() > 0 && r.height() > 0 && x >= r.x() && x < r.x() + r.width() && y >= r.y()
           && y < r.y() + r.height();
}

bool cellHolds(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
} // namespace

int SKTTable::grabRowSpot(int x, int y) const
{
    // Where cell rectangles overlap, the first cell in the list wins. grabColumnSpot() walks the
    // same list with the same test, so for one point the row and column come from the same cell;
    // keep the two loops alike.
    for (const myTextViewPtr &c : m_cellHelperArray) {
        if (c && rectHolds(grabSelectedCellRect(c->rowSpot(), c->columnSpot()), x, y))
            return c->rowSpot();
    }
    return SKTNone;
}

int SKTTable::grabColumnSpot(int x, int y) const
{
    for (const myTextViewPtr &c : m_cellHelperArray) {
        if (c && rectHolds(grabSelectedCellRect(c->rowSpot(), c->columnSpot()), x, y))
            return c->columnSpot();
    }
    return SKTNone;
}

// The QPoint carries the row in x and the column in y. With three columns, row 1 column 2 is
// followed by row 2 column 0. The row is not compared with numOfRows(), so after the last cell the
// result names a row past the end.
QPoint SKTTable::grabNextSpot(int row, int column) const
{
    if (column < numOfColumns() - 1)
        return QPoint(row, column + 1);
    return QPoint(row + 1, 0);
}

int SKTTable::grabMaxNumToAdd(const QPointF &point) const
{
    const int x = int(point.x());
    const int y = int(point.y());
    const int row = grabRowSpot(x, y);
    const int column = grabColumnSpot(x, y);
    // A point in no cell has no place to start from.
    if (row == SKTNone || column == SKTNone)
        return 0;
    // Counts the cells from the hit one to the end, itself included: with 3 rows of 4, row 1
    // column 2 gives 12 - 6 = 6.
    return numOfRows() * numOfColumns() - (row * numOfColumns() + column);
}

TransformViewPtr SKTTable::grabSelectedImageAtSpot(int row, int column) const
{
    for (const TransformViewPtr &i : m_imageArray) {
        if (i && i->rowSpot() == row && i->columnSpot() == column)
            return i;
    }
    return {};
}

QRectF SKTTable::grabTransformViewBounds(int row, int column) const
{
    const TransformViewPtr image = grabSelectedImageAtSpot(row, column);
    // A spot without an image gives an empty rectangle, so callers need no null test.
    return image ? image->galleryDimension() : QRectF();
}

bool SKTTable::clickedOnTopButton(const QPointF &point) const
{
    const int s = sectionButtonSide();
    const QRectF b = bounds();
    // With x = 0, a width of 200 and a side of 30, the square runs from 170 up to but not
    // including 200.
    return cellHolds(QRectF(b.x() + b.width() - s, b.y(), s, s), point);
}

bool SKTTable::clickedOnBottomButton(const QPointF &point) const
{
    const int s = sectionButtonSide();
    const QRectF b = bounds();
    return cellHolds(QRectF(b.x() + b.width() - s, b.y() + b.height() - s, s, s), point);
}

int SKTTable::sectionStepperAt(const QPointF &point) const
{
    if (!isSection())
        return 0;
    // The top square is tested first, so it wins where the two overlap in a table lower than two
    // sides.
    if (clickedOnTopButton(point))
        return 1;
    if (clickedOnBottomButton(point))
        return 2;
    return 0;
}

void SKTTable::activateSectionSteppers(const QPointF &point)
{
    // A table that is not a section gets 0 here, so a click in its corners moves nothing.
    switch (sectionStepperAt(point)) {
    case 1: swapWithAboveSection(); break;
    case 2: swapWithBelowSection(); break;
    default: break;
    }
}
