// Tables, navigation bars and menus, carousels, panels and hover captions,
// tables of contents and sitemaps, slideshows and HTML snippets.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"

#include <QFont>
#include <cmath>

using namespace insertion;

namespace {

// Builds ready-made objects for a document: tables, navigation bars, panels, carousels, page
// listings, a slideshow and HTML snippets. A table builder prepares its cells row by row with
// their row and column spots, works out a rectangle, packs both into a property dictionary and has
// makeGraphic turn that into an SKTTable. The result is then tied to a section or marked as having
// none, and goes into the document through insertFront. The slideshow and the snippets take the
// same path without cells. The building runs inside an UndoStepGuard, and sample pictures are
// added only after their object has been inserted.
void setUnitTypes(myTextView &c, const QString &unit)
{
    c.setTopMarginType(unit);
    c.setBottomMarginType(unit);
    c.setLeftMarginType(unit);
    c.setRightMarginType(unit);
    c.setTopPaddingType(unit);
    c.setBottomPaddingType(unit);
    c.setLeftPaddingType(unit);
    c.setRightPaddingType(unit);
}

// Table-level counterpart of setUnitTypes: the same eight margin and padding units, written as
// dictionary keys instead of set on a cell. A builder that wants one unit throughout has to cover
// both levels, as addWidget does for the photo caption.
void insertUnitKeys(PropertyDictionary &d, const QString &unit)
{
    for (const char *k : {"topPaddingType", "bottomPaddingType", "leftPaddingType", "rightPaddingType",
                          "topMarginType", "bottomMarginType", "leftMarginType", "rightMarginType"})
        d.insert(QLatin1String(k), unit);
}

// Gives a cell the link and form values of a plain, non-form cell. The builders that create
// myTextView directly instead of through createNewTableCell must call this themselves, as the
// navigation bars, the widgets and the two-width table do.
void setFormDefaults(myTextView &c)
{
    c.setLinkType(QStringLiteral("shape"));
    c.setFormType(QStringLiteral(""));
    c.setFormTag(0);
    c.setFormOptionTag(SKTNone);
    c.setFormRequiredFlag(0);
}

const QString kLongParagraph = QStringLiteral(
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Proin eget sem nec tellus blandit pellentesque. Fusce "
    "sit amet mi orci. Etiam malesuada, lorem in pellentesque mollis, turpis velit rhoncus orci, ac pretium enim urna "
    "nec nisl. Suspendisse feugiat mattis mi, a imperdiet neque hendrerit sed.");
const QString kCarouselBody = QStringLiteral(
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Proin eget sem nec tellus blandit pellentesque. Fusce "
    "sit amet mi orci.");

// A page width for responsive tables of the fixed layout: the page's own,
// else the edition's canvas width, never above 1000.
int responsiveTableWidth(const SKTDocument &doc)
{
    int w = doc.docSpecificPageWidth();
    if (w <= 0)
        w = doc.pageDefaultCanvasWidth();
    // The lower bound matters only if the canvas width is negative too: the table then becomes 0
    // wide instead of getting an inverted rectangle. A page width of 1280 comes out as 1000, and
    // one of 800 stays 800.
    return std::clamp(w, 0, 1000);
}

// Gives an empty pointer when the graphic is of another class. Several builders use the result
// straight away, so the class name they hand to makeGraphic must remain one that yields an
// SKTTable. The cast shares ownership with the pointer passed in.
std::shared_ptr<SKTTable> asTable(const SKTGraphicPtr &g)
{
    return std::dynamic_pointer_cast<SKTTable>(g);
}
} // namespace

// Supplies the common starting cell: empty text, size 25, solid black border of width 1 and pixel
// units. Row, column, width and height are left to the caller. Builders that want another look
// override single values afterwards, so a changed default here reaches every table whose builder
// does not set that value itself.
myTextViewPtr ObjectInserter::createNewTableCell()
{
    auto c = std::make_shared<myTextView>();
    c->setText(QStringLiteral(""));
    c->setFamilyName(QStringLiteral("Helvetica Neue"));
    c->setFontSize(25);
    // The font is built from the family and size just stored in the cell, so this line has to
    // follow both setters. A later setFontSize in a builder is paired with a new setFont for the
    // same reason: the two are set separately.
    c->textView().setFont(QFont(c->familyName(), c->fontSize()));
    c->setAlphaValue(1.0);
    c->setShadowFlag(false);
    c->setTextColorString(QStringLiteral("4f4c4c"));
    c->setTextHexColorString(QStringLiteral("4f4c4c"));
    c->setColorString(QStringLiteral("CLEAR0"));
    setFormDefaults(*c);
    c->setBorderLine(QStringLiteral("solid"));
    c->setBorderWidth(1);
    c->setBorderHexColorString(QStringLiteral("000000"));
    c->setTextAlignment(QStringLiteral("left"));
    c->setLineSpacing(1.2f);
    setUnitTypes(*c, QStringLiteral("pixel"));
    c->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
    return c;
}

// Only chooses the position. The undo guard is opened in addTable_drag, so none is needed here.
std::shared_ptr<SKTTable> ObjectInserter::addTable()
{
    const QPointF o = calculateOriginPoint();
    return addTable_drag(QPointF(whole(o.x()), whole(o.y())));
}

// Builds one row of four cells. In the free layout the rectangle is 600 wide, which is the four
// cell widths of 150 together, so the number of cells, their width and the rectangle have to
// change together. In the responsive layout the section manager decides the rectangle from a
// proposal of 1000 by 100.
std::shared_ptr<SKTTable> ObjectInserter::addTable_drag(const QPointF &point)
{
    UndoStepGuard step(m_document);
    QList<myTextViewPtr> cells;
    for (int i = 0; i < 4; ++i) {
        myTextViewPtr c = createNewTableCell();
        c->setRowSpot(0);
        c->setColumnSpot(i);
        c->setWidth(150);
        c->setHeight(100);
        cells.append(c);
    }
    QRectF rect(whole(point.x()), whole(point.y()), 600, 100);
    if (responsive())
        rect = m_sections->grabSectionRect(point, QRectF(point, QSizeF(1000, 100)));
    // tableKeys takes the column count before the row count, the reverse of the row-then-column
    // order in which the cells are built. Here that is 4 columns and 1 row; swapping the two would
    // still compile.
    PropertyDictionary d = tableKeys(rect, 4, 1, 5, cells, QStringLiteral("solid"), 1);
    d.insert(QStringLiteral("imageArray"), QVariant::fromValue(QList<TransformViewPtr>()));
    d.insert(QStringLiteral("gridType"), QStringLiteral("table"));
    d.insert(QStringLiteral("tableStyleFlag"), QStringLiteral("1"));
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    placeInSection(rect.topLeft(), table);
    insertFront(table);
    return table;
}

// Divides the table width among the cells in proportion to their spans. With spans "4" and "8" and
// a width of 960, the sum is 12, one unit is 80, and the cells become 320 and 640 wide. The count
// is first cut to the number of spans, so spans.at(i) stays in range, and a count below 1 returns
// an empty pointer that callers must expect.
std::shared_ptr<SKTTable> ObjectInserter::addTable_Responsive(const QStringList &spans, int count, const QPointF &point)
{
    // A table without cells cannot be laid out or edited.
    count = std::min<int>(count, int(spans.size()));
    if (count < 1)
        return {};
    // Opened only after the early return, so a refused request starts no undo step.
    UndoStepGuard step(m_document);
    const bool resp = responsive();
    QRectF rect(point, QSizeF(responsiveTableWidth(*m_document), 100));
    if (resp) {
        // The order matters: the section manager first turns the proposed rectangle into the one
        // to use, and the shift is then given that result, not the proposal.
        rect = m_sections->grabSectionRect(point, rect);
        m_sections->shiftObjectsInSection(point, rect);
    }
    // toInt gives 0 for text that is not a number, so such a span adds nothing to the sum and its
    // cell ends up with width 0, while the other cells share the full width.
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += spans.at(i).trimmed().toInt();
    // Must come after the section rectangle is known, because the unit is based on the final
    // width. The test on the sum avoids a division by zero when no span holds a usable number; the
    // cells then all get width 0.
    const float unit = sum > 0 ? float(rect.width()) / float(sum) : 0.0f;
    QList<myTextViewPtr> cells;
    for (int i = 0; i < count; ++i) {
        myTextViewPtr c = createNewTableCell();
        c->setRowSpot(0);
        c->setColumnSpot(i);
        c->setWidth(whole(float(spans.at(i).trimmed().toInt()) * unit));
        c->setHeight(100);
        c->setBorderLine(resp ? QStringLiteral("none") : QStringLiteral("solid"));
        c->setVerticalAlignment(1);
        cells.append(c);
    }
    // Only the free layout passes its rectangle through whole(). A rectangle from the section
    // manager is used exactly as returned, so that it agrees with the one given to
    // shiftObjectsInSection.
    if (!resp)
        rect = QRectF(whole(rect.x()), whole(rect.y()), whole(rect.width()), 100);
    PropertyDictionary d = tableKeys(rect, count, 1, 0, cells, resp ? QStringLiteral("none") : QStringLiteral("solid"), 15);
    d.insert(QStringLiteral("imageArray"), QVariant::fromValue(QList<TransformViewPtr>()));
    d.insert(QStringLiteral("gridType"), QStringLiteral("table"));
    insertUnitKeys(d, QStringLiteral("pixel"));
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    placeInSection(rect.topLeft(), table);
    insertFront(table);
    return table;
}

// Builds a single column of twelve rows in a rectangle of 300 by 1000. It does not ask for the
// responsive setting and marks the table as belonging to no section, so the drop point decides the
// position in both layouts.
std::shared_ptr<SKTTable> ObjectInserter::addTable_Strip(const QPointF &point, bool dark)
{
    UndoStepGuard step(m_document);
    QList<myTextViewPtr> cells;
    for (int i = 0; i < 12; ++i) {
        myTextViewPtr c = createNewTableCell();
        c->setText(QStringLiteral("Tevlin Karsway      123-456-7890"));
        c->setRowSpot(i);
        c->setColumnSpot(0);
        // createNewTableCell has already applied size 25, so the font of the text view and the
        // stored family and size are all replaced together. Changing only one of them would leave
        // the cell with two different sizes.
        c->textView().setFont(QFont(QStringLiteral("Helvetica Neue"), 28));
        c->setFamilyName(QStringLiteral("Helvetica Neue"));
        c->setFontSize(28);
        // The light branch repeats colours that createNewTableCell has set already. The dark
        // branch has to replace the plain and the hex form of both text and background, since the
        // cell keeps them as separate values.
        if (dark) {
            c->setTextColorString(QStringLiteral("FFFFFF"));
            c->setTextHexColorString(QStringLiteral("FFFFFF"));
            c->setColorString(QStringLiteral("555555"));
            c->setBackgroundHexColorString(QStringLiteral("555555"));
        } else {
            c->setTextColorString(QStringLiteral("4f4c4c"));
            c->setColorString(QStringLiteral("CLEAR0"));
        }
        c->setBorderLine(QStringLiteral("dashed"));
        c->setVerticalAlignment(1);
        cells.append(c);
    }
    const QRectF rect(whole(point.x()), whole(point.y()), 300, 1000);
    PropertyDictionary d = tableKeys(rect, 1, 12, 0, cells, QStringLiteral("solid"), 1);
    d.insert(QStringLiteral("gridType"), QStringLiteral("table"));
    d.insert(QStringLiteral("fontSize"), QStringLiteral("28"));
    d.insert(QStringLiteral("fontFamily"), QStringLiteral("Helvetica Neue"));
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    table->setSectionNumber(SKTNone);
    insertFront(table);
    return table;
}

// Builds five rows of two columns with different widths: the first is 300 wide, the second is 100
// wide and marked as fixed. The cells are made from scratch, so the defaults of
// createNewTableCell, such as its line spacing and units, are not applied to them.
std::shared_ptr<SKTTable> ObjectInserter::addTable_multiColumnWidth_drag(const QPointF &point)
{
    UndoStepGuard step(m_document);
    QList<myTextViewPtr> cells;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 2; ++col) {
            auto c = std::make_shared<myTextView>();
            c->setText(QStringLiteral("abc"));
            c->setRowSpot(row);
            c->setColumnSpot(col);
            c->setWidth(col == 0 ? 300 : 100);
            if (col == 1)
                c->setFixedWidthFlag(1);
            c->setHeight(50);
            c->textView().setFont(QFont(QStringLiteral("Helvetica Neue"), 25));
            c->setFamilyName(QStringLiteral("Helvetica Neue"));
            c->setFontSize(25);
            c->setAlphaValue(1.0);
            c->setShadowFlag(false);
            c->setTextColorString(QStringLiteral("4f4c4c"));
            c->setColorString(QStringLiteral("CLEAR0"));
            setFormDefaults(*c);
            c->setBorderLine(QStringLiteral("solid"));
            c->setBorderWidth(1);
            c->setBorderHexColorString(QStringLiteral("000000"));
            c->setVerticalAlignment(1);
            cells.append(c);
        }
    }
    // The rectangle depends on the cell sizes above. The width is 300 + 100 plus 15, the height is
    // five rows of 50 plus 30, and those extras equal three and six times the 5 passed to
    // tableKeys. Changing a cell size or the row count means recalculating both numbers.
    const QRectF rect(whole(point.x()), whole(point.y()), 415, 280);
    PropertyDictionary d = tableKeys(rect, 2, 5, 5, cells, QStringLiteral("solid"), 1);
    d.insert(QStringLiteral("gridType"), QStringLiteral("table"));
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    table->setSectionNumber(SKTNone);
    insertFront(table);
    return table;
}

// --- Navigation bars and the dropdown menu ---

std::shared_ptr<SKTTable> ObjectInserter::addNavbar(const QPointF &point, Navbar kind)
{
    // Works in three stages: the kind selects a Look, one loop builds the cells from it, and a few
    // keys that apply to a single kind are added to the dictionary at the end. What differs
    // between kinds belongs in the Look or in those keys, so that the loop stays common to all of
    // them.
    UndoStepGuard step(m_document);
    const EditionSettings &e = EditionSettings::shared();
    // Holds what differs between the kinds. The cases below fill it by position, so a new or moved
    // member needs the same change in each initialiser. Neighbouring members of the same type,
    // such as the three colour strings, can be swapped without a compile error.
    struct Look
    {
        int rows, columns, width, height;
        QString gridType;
        // When this is empty, as for the fixed bar, the cell's text view keeps the font it was
        // created with; the stored family and size are set regardless.
        std::optional<QFont> innerFont;
        QString family;
        int size;
        QString alignment;
        bool verticalAlignment;
        QString textHex, backgroundHex, colorString;
        bool hover;
        QString cellBorder;
        int cellBorderWidth;
        bool emptyLinks;
    };
    const QFont actor14(QStringLiteral("Actor"), 14);
    Look look;
    switch (kind) {
    case Navbar::Plain:
    case Navbar::Centered:
        // The plain and the centred bar share this entry and differ here only in grid type and
        // text alignment. The plain one also gets the equal-width key further down.
        look = {1, 4, 1200, 50, kind == Navbar::Plain ? QStringLiteral("navbar") : QStringLiteral("navbar_centered"),
                actor14, QStringLiteral("Helvetica Neue"), 15,
                kind == Navbar::Plain ? QStringLiteral("left") : QStringLiteral("center"), false,
                QStringLiteral("4f4c4c"), QStringLiteral("FFFFFF"), QStringLiteral("FFFFFF"), true,
                QStringLiteral("solid"), 1, false};
        break;
    case Navbar::Fixed:
        // The width comes from the edition settings instead of a constant. The null QString in the
        // place of colorString tells the cell loop to leave that colour alone.
        look = {1, 5, e.defaultSectionWidth, 70, QStringLiteral("navbar_fixed"), std::nullopt,
                QStringLiteral("Josefin Sans"), 20, QStringLiteral("center"), true, QStringLiteral("000000"),
                QStringLiteral("FFFFFF"), QString(), true, QStringLiteral("none"), 0, false};
        break;
    case Navbar::FixedCentered:
        look = {1, 4, 400, 50, QStringLiteral("navbar_fixed_centered"), actor14, QStringLiteral("Helvetica Neue"), 15,
                QStringLiteral("left"), false, QStringLiteral("FFFFFF"), QStringLiteral("000000"),
                QStringLiteral("CLEAR0"), true, QStringLiteral("solid"), 1, false};
        break;
    case Navbar::Dropdown:
        look = {5, 4, 1200, 250, QStringLiteral("dropdownmenu"), QFont(QStringLiteral("Actor"), 20),
                QStringLiteral("Josefin Sans"), 20, QStringLiteral("left"), false, QStringLiteral("000000"),
                QStringLiteral("FFFFFF"), QStringLiteral("CLEAR0"), false, QStringLiteral("none"), 0, true};
        break;
    }
    // Chooses the caption from the kind and the cell's place. Plain and centred bars count from
    // the first column, giving Item 0 to Item 3. In the fixed kinds column 0 holds the brand, so
    // the five-column bar reads Brand, Link 1 to Link 4. In the dropdown, the rows below the first
    // leave the brand column empty and fill the other three with submenu text.
    auto cellText = [kind](int row, int column) -> QString {
        switch (kind) {
        case Navbar::Plain:
        case Navbar::Centered:
            return QStringLiteral("Item %1").arg(column);
        case Navbar::Fixed:
        case Navbar::FixedCentered:
            return column == 0 ? QStringLiteral("Brand") : QStringLiteral("Link %1").arg(column);
        case Navbar::Dropdown:
            if (row == 0)
                return column == 0 ? QStringLiteral("Brand") : QStringLiteral("Main Menu Item %1").arg(column);
            return column == 0 ? QString() : QStringLiteral("Optional submenu item");
        }
        return {};
    };

    // Fetched once, before the loop, so that the cells and the table's own sectionNumber key carry
    // the same number. Asking again for each cell could split the bar over several sections.
    const int number = findNextSectionNumber();
    QList<myTextViewPtr> cells;
    for (int row = 0; row < look.rows; ++row) {
        for (int col = 0; col < look.columns; ++col) {
            auto c = std::make_shared<myTextView>();
            c->setText(cellText(row, col));
            c->setRowSpot(row);
            c->setColumnSpot(col);
            if (look.innerFont)
                c->textView().setFont(*look.innerFont);
            c->setAlphaValue(1.0);
            c->setShadowFlag(false);
            c->setTextColorString(look.textHex);
            c->setTextHexColorString(look.textHex);
            if (look.hover) {
                c->setHoverColorString(QStringLiteral("33A1C9"));
                c->setHoverTextColorString(QStringLiteral("FFFFFF"));
            }
            c->setBackgroundHexColorString(look.backgroundHex);
            // Tests for null, not for empty: an empty but non-null string would still be applied
            // as a colour.
            if (!look.colorString.isNull())
                c->setColorString(look.colorString);
            setFormDefaults(*c);
            c->setBorderLine(look.cellBorder);
            c->setBorderWidth(look.cellBorderWidth);
            c->setBorderHexColorString(QStringLiteral("000000"));
            c->setTextAlignment(look.alignment);
            if (look.verticalAlignment)
                c->setVerticalAlignment(1);
            c->setFamilyName(look.family);
            c->setFontSize(look.size);
            if (look.emptyLinks) {
                c->setLink(QStringLiteral(""));
                c->setLinkOption(QStringLiteral(""));
            }
            c->setSectionNumber(number);
            cells.append(c);
        }
    }
    // A bar starts at the left edge, so only the height of the drop point counts in the free
    // layout. The section manager receives the full point, because it needs to know where the drop
    // happened.
    QRectF rect(0, whole(point.y()), look.width, look.height);
    if (responsive()) {
        rect = m_sections->grabSectionRect(point, rect);
        m_sections->shiftObjectsInSection(point, rect);
    }
    // The table border follows the cell border: solid cells give a solid table border of width 1,
    // and anything else gives none with width 0. This keeps the two levels from disagreeing when a
    // Look is edited.
    const bool bordered = look.cellBorder == QLatin1String("solid");
    PropertyDictionary d = tableKeys(rect, look.columns, look.rows, 5, cells,
                                     bordered ? QStringLiteral("solid") : QStringLiteral("none"), bordered ? 1 : 0);
    d.insert(QStringLiteral("sectionNumber"), fmtInt(number));
    d.insert(QStringLiteral("gridType"), look.gridType);
    if (kind == Navbar::Plain)
        d.insert(QStringLiteral("sameWidthForAllColumnsFlag"), QStringLiteral("1"));
    if (kind == Navbar::Fixed)
        d.insert(QStringLiteral("verticalAlignment"), QStringLiteral("1"));
    if (kind == Navbar::Dropdown) {
        d.insert(QStringLiteral("navbarCenteredFlag"), QStringLiteral("Yes"));
        d.insert(QStringLiteral("dropdownMenuShowBrandFlag"), QStringLiteral("1"));
    }
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    // Only the responsive layout sends the bar through placeInSection. In the free layout its
    // section number is supplied by the dictionary alone.
    if (responsive())
        placeInSection(rect.topLeft(), table);
    insertFront(table);
    return table;
}

// --- Carousels, panels and hover captions ---

std::shared_ptr<SKTTable> ObjectInserter::addWidget(const QPointF &point, Widget kind)
{
    // The kind first fixes the grid and its size, then the cells are filled by kind and position,
    // and finally the kinds that show a picture receive a sample one. The picture step needs a
    // finished table in the document, so it cannot move up into the cell loop.
    UndoStepGuard step(m_document);
    // The first size is used as it stands in the free layout; the second is what gets proposed to
    // the section manager in the responsive one. They differ only for the text carousel, which is
    // 1200 wide when free but proposes 200.
    struct Shape
    {
        int rows, columns;
        QSizeF size, fallback;
        QString gridType;
    };
    Shape shape;
    switch (kind) {
    case Widget::TextCarousel:
        shape = {3, 4, QSizeF(1200, 200), QSizeF(200, 200), QStringLiteral("text_carousel")};
        break;
    case Widget::CollapsibleTextPanel:
        shape = {2, 1, QSizeF(400, 150), QSizeF(400, 150), QStringLiteral("collapsible_text_panel")};
        break;
    case Widget::CollapsibleImagePanel:
        shape = {3, 1, QSizeF(400, 450), QSizeF(400, 450), QStringLiteral("collapsible_image_panel")};
        break;
    case Widget::PhotoHoverCaption:
        shape = {2, 1, QSizeF(400, 400), QSizeF(400, 400), QStringLiteral("photo_hover_caption")};
        break;
    }
    // Every widget lands at the drop point's height, whatever its kind.
    QRectF rect(QPointF(0, whole(point.y())), shape.size);
    if (responsive()) {
        rect = m_sections->grabSectionRect(point, QRectF(point, shape.fallback));
        m_sections->shiftObjectsInSection(point, rect);
    }
    // Read only after the section manager has had its say, so that cells sized as a share of the
    // widget fit the rectangle really used and not the size in the Shape.
    const double W = rect.width();
    const double H = rect.height();
    QList<myTextViewPtr> cells;
    for (int row = 0; row < shape.rows; ++row) {
        for (int col = 0; col < shape.columns; ++col) {
            auto c = std::make_shared<myTextView>();
            c->setRowSpot(row);
            c->setColumnSpot(col);
            c->setAlphaValue(1.0);
            c->setShadowFlag(false);
            c->setTextColorString(QStringLiteral("4f4c4c"));
            c->setTextHexColorString(QStringLiteral("4f4c4c"));
            c->setColorString(QStringLiteral("CLEAR0"));
            setFormDefaults(*c);
            c->setBorderLine(QStringLiteral("none"));
            c->setBorderWidth(0);
            c->setBorderHexColorString(QStringLiteral("000000"));
            c->setFamilyName(QStringLiteral("Josefin Sans"));
            c->setFontSize(20);
            c->setTextAlignment(QStringLiteral("left"));
            // Has to stay below the shared setters, because some cases override them: the hover
            // caption replaces the left alignment, the colours and the opacity of 1.0.
            switch (kind) {
            case Widget::TextCarousel:
                if (row == 0) {
                    c->setText(QStringLiteral("Slide %1").arg(col + 1));
                    // The title and signature rows are held at 50 each, while the text row between
                    // them gets neither a height nor the fixed flag. Of a widget height of 200,
                    // that leaves 100 for the text.
                    c->setFixedHeightFlag(1);
                    c->setHeight(50);
                } else if (row == 1) {
                    c->setText(kCarouselBody);
                } else {
                    c->setText(QStringLiteral("Testimony signature"));
                    c->setFixedHeightFlag(1);
                    c->setHeight(50);
                }
                break;
            case Widget::CollapsibleTextPanel:
                c->setWidth(whole(W));
                if (row == 0) {
                    c->setText(QStringLiteral("Panel header title"));
                    c->setHeight(whole(H / 3));
                    c->setFixedHeightFlag(1);
                } else {
                    c->setText(kLongParagraph);
                    // Doubles the already converted third instead of converting two thirds of H,
                    // so the body is exactly twice the header. With H at 150 the header is 50 and
                    // the body 100.
                    c->setHeight(2 * whole(H / 3));
                }
                break;
            case Widget::CollapsibleImagePanel:
                c->setWidth(whole(W));
                if (row == 0) {
                    c->setText(QString());
                    // The three shares 0.7, 0.1 and 0.2 add up to the whole height: for 450 they
                    // give 315, 45 and 90. Altering one means altering another. This row has no
                    // text because the sample picture goes in here, and it is the only one of the
                    // three without the fixed-height flag.
                    c->setHeight(whole(0.7 * H));
                } else if (row == 1) {
                    c->setText(QStringLiteral("Panel header title"));
                    c->setHeight(whole(0.1 * H));
                    c->setFixedHeightFlag(1);
                } else {
                    c->setText(kLongParagraph);
                    c->setHeight(whole(0.2 * H));
                    c->setFixedHeightFlag(1);
                }
                break;
            case Widget::PhotoHoverCaption:
                c->setWidth(whole(W));
                c->setHeight(whole(0.5 * H));
                c->setTextAlignment(QStringLiteral("center"));
                setUnitTypes(*c, QStringLiteral("pixel"));
                if (row == 0) {
                    c->setText(QString());
                } else {
                    c->setText(QStringLiteral("Image hover caption."));
                    c->setTextColorString(QStringLiteral("FFFFFF"));
                    c->setTextHexColorString(QStringLiteral("FFFFFF"));
                    c->setColorString(QStringLiteral("4f4c4c"));
                    c->setBackgroundHexColorString(QStringLiteral("4f4c4c"));
                    // Lets a quarter of what lies behind the caption show through, while the
                    // picture cell above keeps the full opacity set before the switch.
                    c->setAlphaValue(0.75);
                }
                break;
            }
            cells.append(c);
        }
    }
    PropertyDictionary d = tableKeys(rect, shape.columns, shape.rows, 5, cells, QStringLiteral("none"), 0);
    d.insert(QStringLiteral("gridType"), shape.gridType);
    if (kind == Widget::TextCarousel) {
        d.insert(QStringLiteral("carouselIndicatorFlag"), QStringLiteral("1"));
        d.insert(QStringLiteral("carouselArrowFlag"), QStringLiteral("1"));
        d.insert(QStringLiteral("carouselAutoPlayFlag"), QStringLiteral("1"));
        d.insert(QStringLiteral("carouselSpeed"), QStringLiteral("10"));
        d.insert(QStringLiteral("carouselIndicatorColor"), QStringLiteral("Dark"));
        d.insert(QStringLiteral("carouselArrowColor"), QStringLiteral("Dark"));
    }
    if (kind == Widget::PhotoHoverCaption)
        insertUnitKeys(d, QStringLiteral("pixel"));
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    placeInSection(rect.topLeft(), table);
    insertFront(table);

    if (kind == Widget::CollapsibleImagePanel || kind == Widget::PhotoHoverCaption) {
        // Without its placeholder (reported) the widget still stands.
        const QString path = writeSamplePicture(QStringLiteral("photo_placeholder"), QStringLiteral("photo_placeholder.png"));
        // The call that adds the picture receives only the path, so the table to fill and the
        // touch point must be in place first. They are set even when no picture could be written,
        // which leaves the new table selected either way.
        assignNewSelectedTable(table);
        // A point 10 units inside the top left corner falls in the empty first-row cell, which is
        // the one meant for the picture. A point on the corner itself would sit on the edge of the
        // table.
        m_lastTouchPoint = table->bounds().topLeft() + QPointF(10, 10);
        if (!path.isEmpty())
            proceedsToAddGalleryImagesToTable({path});
    }
    return table;
}

// --- Tables of contents and sitemaps ---

namespace {
// Turns the standard cell into a borderless, linked entry for the page listings. The row and
// column spots are left to the caller. Font and size stay those of createNewTableCell unless the
// caller replaces them, as the sitemap does.
myTextViewPtr contentsCell(const QString &text, const QString &link, int width, int height)
{
    myTextViewPtr c = ObjectInserter::createNewTableCell();
    c->setText(text);
    c->setWidth(width);
    c->setHeight(height);
    c->setAlphaValue(1.0);
    c->setShadowFlag(false);
    c->setTextColorString(QStringLiteral("555555"));
    c->setHoverColorString(QStringLiteral("4682B4"));
    c->setColorString(QStringLiteral("CLEAR0"));
    c->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    c->setBorderLine(QStringLiteral("none"));
    c->setBorderWidth(1);
    c->setBorderHexColorString(QStringLiteral("000000"));
    c->setLink(link);
    return c;
}
} // namespace

// Lists the titled pages, one row each, with the title on the left and a number on the right, both
// linked to the page's publish file name. Pages without a title are skipped, but the number is the
// position in the site listing: for Home, an untitled page and About, the rows show 0 and 2.
std::shared_ptr<SKTTable> ObjectInserter::addTableOfContents(const QPointF &point)
{
    UndoStepGuard step(m_document);
    // The hook may be unset, and calling it then is avoided; the empty list leads to the single
    // empty row built below.
    const QList<PageTile> tiles = m_hooks.siteIconArray ? m_hooks.siteIconArray() : QList<PageTile>();
    QList<myTextViewPtr> cells;
    int rows = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles.at(i).pageTitle.isEmpty())
            continue;
        myTextViewPtr title = contentsCell(tiles.at(i).pageTitle, tiles.at(i).pagePublishFileName, 1000, 50);
        title->setRowSpot(rows);
        title->setColumnSpot(0);
        myTextViewPtr number = contentsCell(QString::number(i), tiles.at(i).pagePublishFileName, 50, 50);
        number->setRowSpot(rows);
        number->setColumnSpot(1);
        number->setFixedWidthFlag(1);
        // The title goes in before its number, which keeps the list in the same row-by-row order
        // as the column spots.
        cells << title << number;
        ++rows;
    }
    if (rows == 0) {
        // One empty row, so the table can be laid out and refreshed later.
        myTextViewPtr title = contentsCell(QString(), QString(), 1000, 50);
        myTextViewPtr number = contentsCell(QString(), QString(), 50, 50);
        number->setColumnSpot(1);
        number->setFixedWidthFlag(1);
        cells << title << number;
        rows = 1;
    }
    // Computed after the empty-row case has settled the row count, so the height is never 0. Three
    // listed pages give 150, and the width is the title's 1000 plus the number's 50.
    const QRectF rect(whole(point.x()), whole(point.y()), 1050, 50 * rows);
    PropertyDictionary d = tableKeys(rect, 2, rows, 5, cells, QStringLiteral("none"), 1);
    d.insert(QStringLiteral("gridType"), QStringLiteral("TableOfContents"));
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    table->setSectionNumber(SKTNone);
    insertFront(table);
    return table;
}

std::shared_ptr<SKTTable> ObjectInserter::addTableOfSitemapHorizontal()
{
    return addTableOfSitemap(true, m_hooks.siteIconArray ? m_hooks.siteIconArray() : QList<PageTile>());
}

std::shared_ptr<SKTTable> ObjectInserter::addTableOfSitemapVertical()
{
    return addTableOfSitemap(false, m_hooks.siteIconArray ? m_hooks.siteIconArray() : QList<PageTile>());
}

// Gives each page one cell of 350 by 40, side by side or stacked. Three pages make a rectangle of
// 1050 by 40 when horizontal and 350 by 120 when vertical. Unlike the table of contents, it keeps
// pages without a title, so the number of cells equals the number of tiles.
std::shared_ptr<SKTTable> ObjectInserter::addTableOfSitemap(bool horizontal, const QList<PageTile> &tilesIn)
{
    UndoStepGuard step(m_document);
    // Copied because the list passed in is const and an empty one must gain an entry. From here on
    // the size is at least 1, so neither the column nor the row count can be 0.
    QList<PageTile> tiles = tilesIn;
    // An empty listing still gives one (empty) cell to lay out.
    if (tiles.isEmpty())
        tiles.append(PageTile());
    const QPointF origin = visibleMenuPoint(QPointF(100, 80));
    QList<myTextViewPtr> cells;
    for (int i = 0; i < tiles.size(); ++i) {
        myTextViewPtr c = contentsCell(tiles.at(i).pageTitle, tiles.at(i).pagePublishFileName, 350, 40);
        // Replaces the size 25 font from createNewTableCell; the stored size is brought to 15 a
        // few lines further down, and the two must match.
        c->textView().setFont(QFont(QStringLiteral("Helvetica Neue"), 15));
        c->setTextColorString(QStringLiteral("FFFFFF"));
        c->setTextHexColorString(QStringLiteral("FFFFFF"));
        c->setColorString(QStringLiteral("555555"));
        c->setBackgroundHexColorString(QStringLiteral("555555"));
        c->setFontSize(15);
        c->setRowSpot(horizontal ? 0 : i);
        c->setColumnSpot(horizontal ? i : 0);
        cells.append(c);
    }
    const int columns = horizontal ? int(tiles.size()) : 1;
    const int rows = horizontal ? 1 : int(tiles.size());
    const QRectF rect(origin, QSizeF(350 * columns, 40 * rows));
    PropertyDictionary d = tableKeys(rect, columns, rows, 5, cells, QStringLiteral("none"), 1);
    auto table = asTable(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    table->setSectionNumber(SKTNone);
    insertFront(table);
    return table;
}

// --- Slideshow ---

std::shared_ptr<SKTSlideshow> ObjectInserter::addSlideshow()
{
    const QPointF o = calculateOriginPoint();
    return addSlideshow_drag(QPointF(whole(o.x()), whole(o.y())));
}

// Creates the slideshow without slides, inserts and selects it, and only then hands over the
// sample pictures. The free layout uses 500 by 250, while the responsive one proposes 500 by 500
// and takes whatever rectangle the section manager returns.
std::shared_ptr<SKTSlideshow> ObjectInserter::addSlideshow_drag(const QPointF &point)
{
    UndoStepGuard step(m_document);
    QRectF rect(whole(point.x()), whole(point.y()), 500, 250);
    if (responsive()) {
        rect = m_sections->grabSectionRect(point, QRectF(point, QSizeF(500, 500)));
        m_sections->shiftObjectsInSection(point, rect);
    }
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(rect));
    d.insert(QStringLiteral("fontAlignment"), QStringLiteral("1"));
    d.insert(QStringLiteral("cornerRadius"), fmtFloat(0));
    d.insert(QStringLiteral("fontColor"), QStringLiteral("DC143C"));
    d.insert(QStringLiteral("fillColor"), QStringLiteral("CLEAR0"));
    insertTextLook(d, fmtFloat(25), QStringLiteral("dashed"));
    d.insert(QStringLiteral("textString"), QStringLiteral("Right click to edit slideshow"));
    d.insert(QStringLiteral("textType"), QStringLiteral(""));
    d.insert(QStringLiteral("imageLastModDate"), QStringLiteral(""));
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    // The object starts with no slides, which is true at this point, since the sample pictures are
    // not written until it has been inserted.
    d.insert(QStringLiteral("totalNumofSlide"), QStringLiteral("0"));
    d.insert(QStringLiteral("moveLock"), QStringLiteral("0"));
    d.insert(QStringLiteral("textHexColorString"), QStringLiteral("000000"));
    d.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("CLEAR0"));
    d.insert(QStringLiteral("linkOption"), QStringLiteral("_self"));
    d.insert(QStringLiteral("carouselIndicatorFlag"), QStringLiteral("1"));
    d.insert(QStringLiteral("carouselArrowFlag"), QStringLiteral("1"));
    d.insert(QStringLiteral("carouselAutoPlayFlag"), QStringLiteral("1"));
    d.insert(QStringLiteral("carouselSpeed"), QStringLiteral("10"));
    d.insert(QStringLiteral("carouselIndicatorColor"), QStringLiteral("Light"));
    d.insert(QStringLiteral("carouselArrowColor"), QStringLiteral("Light"));
    auto show = std::dynamic_pointer_cast<SKTSlideshow>(makeGraphic(m_document, QStringLiteral("SKTSlideshow"), d));
    placeInSection(rect.topLeft(), show);
    insertFront(show);
    // Has to be set before proceedsToAddSlideshowImage, which is given only the paths and no
    // slideshow. The new show stays selected after the method returns.
    m_selectedSlideshow = show;

    QStringList paths;
    for (int i = 1; i <= 3; ++i) {
        const QString path =
            writeSamplePicture(QStringLiteral("slide%1").arg(i), QStringLiteral("slide%1.JPG").arg(i));
        // A picture that could not be written is left out and the others keep their order: if the
        // second fails, the list holds slide1 and slide3. If all three fail, the call below
        // receives an empty list and the slideshow itself is still returned.
        if (!path.isEmpty())
            paths.append(path);
    }
    proceedsToAddSlideshowImage(paths);
    return show;
}

// --- HTML snippets ---

QString ObjectInserter::snippetCode(Snippet kind, bool wideVideo)
{
    // Returns the HTML text for a kind; wideVideo has an effect only on the video snippet. A value
    // outside the listed kinds falls through to the empty string at the end.
    switch (kind) {
    case Snippet::Starter:
        return QStringLiteral("<b>Enter HTML code here</b>");
    case Snippet::Video:
        // The flag picks the aspect-ratio class and the video together, so the frame and its
        // content change as a pair. Passing both strings in one arg() call fills %1 and %2 in a
        // single pass, so a percent sign inside the first value could not be taken for a
        // placeholder.
        return QStringLiteral("<!---Please replace video URL with your own--->\n"
                              "<div class=\"embed-responsive embed-responsive-%1\">\n"
                              "<iframe class=\"embed-responsive-item\" src=\"https://www.youtube.com/embed/%2\"></iframe>\n"
                              "</div>")
            .arg(wideVideo ? QStringLiteral("16by9") : QStringLiteral("4by3"),
                 wideVideo ? QStringLiteral("aqz-KE-bpKQ") : QStringLiteral("YE7VzlLtp-4"));
    case Snippet::Payment:
        return QStringLiteral(
            "<form name=\"_xclick\" action=\"https://www.paypal.com/ca/cgi-bin/webscr\" method=\"post\">\n"
            "<input type=\"hidden\" name=\"cmd\" value=\"_xclick\">\n"
            "<input type=\"hidden\" name=\"business\" value=\"seller@example.com\">\n"
            "<input type=\"hidden\" name=\"currency_code\" value=\"USD\">\n"
            "<input type=\"hidden\" name=\"item_name\" value=\"Product Name\">\n"
            "<input type=\"hidden\" name=\"amount\" value=\"0.99\">\n"
            "<input type=\"image\" src=\"https://www.paypal.com/en_US/i/btn/x-click-but01.gif\" border=\"0\" "
            "name=\"submit\">\n"
            "</form>");
    }
    return {};
}

void ObjectInserter::showPaymentNotice()
{
    Alert::run(QStringLiteral("Looking for more Buy Button styles?"),
               QStringLiteral("The generic snippet here will help you quickly set up a simple Buy Button.\n\nFor more "
                              "advanced styles, please visit PayPal's website and use the button generator."),
               {QStringLiteral("OK")});
}

// Stores the code as the text of an SKTText object; the textType value is what marks it as HTML
// instead of ordinary text. The rectangle is used as given, so a caller that wants whole
// coordinates must convert them first, as addSnippet does.
SKTGraphicPtr ObjectInserter::addSnippet_drag(const QString &code, const QRectF &rect)
{
    UndoStepGuard step(m_document);
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(rect));
    d.insert(QStringLiteral("fontAlignment"), QStringLiteral("0"));
    d.insert(QStringLiteral("cornerRadius"), fmtFloat(0));
    d.insert(QStringLiteral("fontColor"), QStringLiteral("4F4C4C"));
    // The same grey is stored twice, archived here and as a hex string under
    // backgroundHexColorString, so a new colour has to be entered in both places.
    d.insert(QStringLiteral("fillColor"), archivedColor(QStringLiteral("DCDCDC")));
    insertTextLook(d, fmtFloat(14), QStringLiteral("dashed"), 0.9);
    d.insert(QStringLiteral("textString"), code);
    d.insert(QStringLiteral("textType"), QStringLiteral("HTMLSnippet"));
    d.insert(QStringLiteral("textHexColorString"), QStringLiteral("4F4C4C"));
    d.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("DCDCDC"));
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTText"), d);
    g->setSectionNumber(SKTNone);
    insertFront(g);
    return g;
}

// Picks a size to suit the kind, and any kind other than the starter and the video gets 700 by
// 200. The video is always requested in its wide form from here.
SKTGraphicPtr ObjectInserter::addSnippet(Snippet kind)
{
    const QPointF o = calculateOriginPoint();
    const QSizeF size = kind == Snippet::Starter ? QSizeF(250, 100)
                        : kind == Snippet::Video ? QSizeF(640, 480)
                                                 : QSizeF(700, 200);
    SKTGraphicPtr g = addSnippet_drag(snippetCode(kind, true), QRectF(QPointF(whole(o.x()), whole(o.y())), size));
    // Shown last, when the snippet is already in the document and the undo guard inside
    // addSnippet_drag has gone out of scope, so the step is not held open while the message is on
    // screen.
    if (kind == Snippet::Payment)
        showPaymentNotice();
    return g;
}
