/*
 * Builds the objects that the responsive writer tests work on, with their fields set to neutral
 * values, and switches the edition settings over for the length of a test. The settings live in
 * one shared object, so a ResponsiveEdition has to be alive while a writer runs and gone before
 * the next test. The table and text box builders first run boxDefaults and then set their own
 * fields. What they return is held by shared pointer, and a test can change it further before
 * handing it to a writer.
 */
#pragma once
// Pages of the responsive editions for the generator tests: sections with
// Bootstrap columns, grids and widgets with cell texts, text boxes.
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QImage>
#include <QTextDocument>

namespace responsivetest {

// The responsive edition switched on for one test, put back afterwards.
struct ResponsiveEdition
{
    // The member initialiser runs before the constructor body, so this copy holds the settings as
    // they were before the switch. Several instances in one scope are destroyed in reverse order,
    // and the first one made restores the original state last.
    EditionSettings saved = EditionSettings::shared();
    explicit ResponsiveEdition(bool email = false)
    {
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = true;
        e.responsiveEmailCode = email;
        e.tablesHoldImages = true;
        e.separateCSSFile = false;
        e.selectEdition(QStringLiteral("Zib Responsive"));
        e.bundleVersion = QStringLiteral("1.0");
    }
    // Assigns the whole object back, so fields that a test changed on its own are restored too.
    ~ResponsiveEdition() { EditionSettings::shared() = saved; }
};

// Places a graphic outside groups, sections and forms and gives its eight padding and margin sides
// pixel units without a level. Run it before setting a test's own values, since it overwrites
// these fields.
inline void boxDefaults(SKTGraphic &g)
{
    g.setGroupNumber(SKTNone);
    g.setSectionNumber(SKTNone);
    g.setSectionRowSpot(SKTNone);
    g.setSectionColumnSpot(SKTNone);
    g.setFormTag(SKTNone);
    g.setFormOptionTag(SKTNone);
    g.setTemplateName(QStringLiteral("page"));
    // The type decides how a padding or margin number is read: the text box test sets both side
    // margins to % and gets a percentage width. The fields are addressed by name, so a misspelt
    // key here is not caught at compile time.
    for (const char *k : {"topPaddingType", "bottomPaddingType", "leftPaddingType", "rightPaddingType", "topMarginType",
                          "bottomMarginType", "leftMarginType", "rightMarginType"})
        g.setValue(QLatin1String(k), QStringLiteral("pixel"));
    for (const char *k : {"topPaddingLevelString", "bottomPaddingLevelString", "leftPaddingLevelString",
                          "rightPaddingLevelString", "topMarginLevelString", "bottomMarginLevelString",
                          "leftMarginLevelString", "rightMarginLevelString"})
        g.setValue(QLatin1String(k), QStringLiteral("None"));
}

inline std::shared_ptr<SKTText> textBox(const QRectF &r, const QString &text)
{
    auto t = std::make_shared<SKTText>();
    boxDefaults(*t);
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    t->setBounds(r);
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(15);
    t->setTextHexColorString(QStringLiteral("333333"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    // With "text" the box itself is not the link; the value "shape" wraps the whole box in the
    // anchor.
    t->setLinkType(QStringLiteral("text"));
    t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
    t->setBackgroundOpacity(1.0);
    t->setOpacity(1.0);
    t->setFormType(QStringLiteral(""));
    return t;
}

struct Column
{
    // Shares of the framework's twelve-column row: 12 fills it on the narrowest screens, 4 puts
    // three side by side from the small size up.
    int xs = 12, sm = 4, md = 4, lg = 4;
    int width = 100;
};

// A grid of `rows` x `widths.size()` cells with the given texts (row by row),
// laid out at `origin`. Sections are one row of columns.
inline std::shared_ptr<SKTTable> grid(const QString &gridType, const QPointF &origin, const QList<int> &widths,
                                      const QList<int> &heights, const QStringList &texts = {})
{
    auto t = std::make_shared<SKTTable>();
    boxDefaults(*t);
    t->setGridType(gridType);
    t->setNumOfRows(int(heights.size()));
    t->setNumOfColumns(int(widths.size()));
    t->setOpacity(1.0);
    t->setBackgroundOpacity(1.0);
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setBorderStyle(QStringLiteral("solid"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setParallaxScrollEffect(QStringLiteral("None"));
    myTextViewList cells;
    int k = 0;
    for (int r = 0; r < heights.size(); ++r) {
        for (int c = 0; c < widths.size(); ++c) {
            auto cell = myTextView::initWithFrame(QRectF());
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(widths.at(c));
            cell->setHeight(heights.at(r));
            cell->setTextStorage(std::make_shared<QTextDocument>());
            // Texts are used up in row order and the remaining cells get a null string: one text
            // for a 2 x 2 grid fills cell 0 and leaves cells 1 to 3 without.
            cell->setText(k < texts.size() ? texts.at(k) : QString());
            cell->setFamilyName(QStringLiteral("DejaVu Sans"));
            cell->setFontSize(13);
            cell->setTextColorString(QStringLiteral("222222"));
            cell->setTextHexColorString(QStringLiteral("222222"));
            cell->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
            cell->setColorString(QStringLiteral("CLEAR0"));
            cell->setBorderHexColorString(QStringLiteral("000000"));
            cell->setBorderStyle(QStringLiteral("solid"));
            cell->setTextAlignment(QStringLiteral("left"));
            cell->setLinkType(QStringLiteral("text"));
            cell->setGroupNumber(SKTNone);
            cell->setFormTag(SKTNone);
            cell->setFormOptionTag(SKTNone);
            cell->setTemplateName(QStringLiteral("page"));
            cell->setBackgroundOpacity(1.0f);
            cell->setAlphaValue(1.0);
            cell->setFormType(QStringLiteral(""));
            cell->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
            cell->setXsGridColumns(12);
            // Whole-number share of twelve: 3 columns get 4 each, 5 get 2 with two left over, 13
            // or more get 0. An empty width list does not divide by zero, as this loop body then
            // does not run.
            cell->setSmallGridColumns(12 / int(widths.size()));
            cell->setMediumGridColumns(12 / int(widths.size()));
            cell->setLargeGridColumns(12 / int(widths.size()));
            for (auto set : {&myTextView::setTopPaddingType, &myTextView::setBottomPaddingType, &myTextView::setLeftPaddingType,
                             &myTextView::setRightPaddingType, &myTextView::setTopMarginType, &myTextView::setBottomMarginType,
                             &myTextView::setLeftMarginType, &myTextView::setRightMarginType})
                ((*cell).*set)(QStringLiteral("pixel"));
            // As the table inserter leaves a new cell.
            for (auto set : {&myTextView::setTopPaddingLevelString, &myTextView::setBottomPaddingLevelString,
                             &myTextView::setLeftPaddingLevelString, &myTextView::setRightPaddingLevelString,
                             &myTextView::setTopMarginLevelString, &myTextView::setBottomMarginLevelString,
                             &myTextView::setLeftMarginLevelString, &myTextView::setRightMarginLevelString,
                             &myTextView::setXsGridColumns_shiftType, &myTextView::setSmallGridColumns_shiftType,
                             &myTextView::setMediumGridColumns_shiftType, &myTextView::setLargeGridColumns_shiftType})
                ((*cell).*set)(QStringLiteral("None"));
            cell->setLinkOption(QStringLiteral("_self"));
            // Cell (r, c) ends up at index r * columns + c; tests pick cells by this index.
            cells.append(cell);
            ++k;
        }
    }
    t->setCellHelperArray(cells);
    // Widths add up across and heights down: {80, 80, 80} by {40, 30, 30} gives a box of 240 x
    // 100.
    int w = 0, h = 0;
    for (int x : widths)
        w += x;
    for (int y : heights)
        h += y;
    // Bounds that fit the cells exactly, so the layout keeps their sizes.
    const QRectF box(origin, QSizeF(w, h));
    t->setNoPaddingNoMarginRect(box);
    t->setNoMarginRect(box);
    t->setBoundsWithoutHandle(box);
    // The qualified name calls the base class setter directly, past whatever SKTTable declares
    // under that name.
    t->SKTGraphic::setBounds(box);
    t->layoutCells();
    return t;
}

inline QImage pixels(int w, int h, QColor colour)
{
    // A new QImage holds undefined pixels until it is filled.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

inline TransformViewPtr picture(const QString &name, QColor colour)
{
    auto p = std::make_shared<TransformView>();
    p->setImageName(name);
    p->setImageType(QStringLiteral("PNG"));
    // The original size set below repeats this 40 x 30 by hand, so the numbers have to change
    // together.
    p->setImage(pixels(40, 30, colour));
    p->setOriginalWidth(40);
    p->setOriginalHeight(30);
    p->setSelectable(true);
    p->setOpacity(1.0);
    p->setAlphaValue(1.0);
    return p;
}

inline GeneratorInputs offlineInputs()
{
    GeneratorInputs in;
    in.internetConnection = false;
    in.preparingPresentationFlag = true;
    in.backgroundQualityPercentage = 0.0;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    in.cleanUpPageFolder = false;
    in.imageCompression = 0;
    return in;
}

} // namespace responsivetest
