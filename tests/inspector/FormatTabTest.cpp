// The side bar's Format tab in a real window: sections picked for the
// selection, colour buttons and the swatch popover, section controls.
#include "FormatTabFixture.h"

#include "canvas/SKTGraphicView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace inspectortest;

// Walks one window through four selections in turn, so each check also proves that the sections of
// the selection before it are gone. The titles are compared as ordered lists: a section in the
// wrong place fails as a missing one does.
TEST_F(FormatTab, SectionsFollowTheSelection)
{
    // Nothing selected: the page background alone, under a two-line header.
    expectSectionsOfCatalogue({});
    EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("Color - Background")});
    // The two 40s belong together: the first section starts where the header ends, so a change of
    // the header's height has to move both.
    EXPECT_EQ(window->sideBarEntries().formatIconViews().first()->y(), 40);
    EXPECT_EQ(window->formatPanelLabelTextField()->height(), 40);
    EXPECT_EQ(window->dragObjectsScrollView()->widget()->height(), 220);

    select({text});
    expectSectionsOfCatalogue({text});
    EXPECT_EQ(shownTitles().size(), 22);
    EXPECT_EQ(window->dragObjectsScrollView()->widget()->height(), 2260);
    EXPECT_EQ(window->formatPanelLabelTextField()->text(), QStringLiteral("1 object selected"));

    select({line});
    EXPECT_EQ(shownTitles(), (QStringList{"Color - Line", "Line Thickness", "Line Pattern", "Position Lock", "Opacity"}));

    select({text, image});
    expectSectionsOfCatalogue({text, image});
    EXPECT_EQ(window->formatPanelLabelTextField()->text(), QStringLiteral("2 objects selected"));
    // One scroll area shows the tab, whatever the number of rebuilds.
    EXPECT_EQ(window->inspectorView()->findChildren<QScrollArea *>().size(), 1);
}

TEST_F(FormatTab, BorderAndShapeColoursThroughTheSwatches)
{
    // Graphics of four kinds are selected at once because the two picks differ in reach: a border
    // colour goes to all four, a shape colour to the text box and the table alone.
    select({text, line, table, image});
    pickSwatch(openColors(ColorChoice::Border), 6);
    for (const SKTGraphicPtr &g : {SKTGraphicPtr(text), SKTGraphicPtr(line), SKTGraphicPtr(table), SKTGraphicPtr(image)})
        EXPECT_EQ(g->borderHexColorString(), QStringLiteral("112233")) << g->className().toStdString();
    // The popover stays open for another pick.
    ASSERT_NE(window->colors().colorSelectorPopover(), nullptr);
    EXPECT_TRUE(window->colors().colorSelectorPopover()->isVisible());
    EXPECT_TRUE(window->colors().colorSelectorPopover()->swatches().at(6)->marked());
    window->colors().colorSelectorPopover()->close();
    settle();

    // The line's own fill is kept for comparison, since the shape pick has to pass it by. Swatch 5
    // must be FF0000 and swatch 6 must be 112233 in the palette for this test to hold.
    const QString lineShape = line->backgroundHexColorString();
    pickSwatch(openColors(ColorChoice::Shape), 5);
    EXPECT_EQ(text->backgroundHexColorString(), QStringLiteral("FF0000"));
    EXPECT_EQ(table->backgroundHexColorString(), QStringLiteral("FF0000"));
    EXPECT_EQ(line->backgroundHexColorString(), lineShape);
    EXPECT_NE(image->backgroundHexColorString(), QStringLiteral("FF0000"));
    EXPECT_EQ(window->findChild<ColorButton *>(ColorChoice::buttonName(ColorChoice::Shape))->text(),
              QStringLiteral("FF0000"));

    // One pick, one step: Undo takes the fill back, again the borders.
    document()->undoManager()->undo();
    // Were a step recorded for each graphic, one Undo would bring back only one of these two
    // fills. The border still being 112233 shows that the first Undo stops at the second pick.
    EXPECT_NE(text->backgroundHexColorString(), QStringLiteral("FF0000"));
    EXPECT_NE(table->backgroundHexColorString(), QStringLiteral("FF0000"));
    EXPECT_EQ(text->borderHexColorString(), QStringLiteral("112233"));
    document()->undoManager()->undo();
    for (const SKTGraphicPtr &g : {SKTGraphicPtr(text), SKTGraphicPtr(line), SKTGraphicPtr(table), SKTGraphicPtr(image)})
        EXPECT_NE(g->borderHexColorString(), QStringLiteral("112233")) << g->className().toStdString();
}

TEST_F(FormatTab, SwatchGridOffersEveryEntryAndMarksTheCurrentColour)
{
    // Each pass swaps the shared palette for one of another length and opens the popover
    // afterwards, so that swatch count and grid height are measured against the new entries.
    for (int count : {140, 544, 551}) {
        EditionSettings::shared().colorPalette = palette(count);
        EditionSettings::shared().colorPalette[9] = QStringLiteral("FF0000");
        if (window->colors().colorSelectorPopover())
            window->colors().colorSelectorPopover()->close();
        ColorSelectorPopover *popover = openColors(ColorChoice::Canvas);
        ASSERT_NE(popover, nullptr);
        // A row of swatches is 20 high, and the number of rows comes from gridRows, so the grid
        // has to grow in whole rows with the palette.
        EXPECT_EQ(popover->grid()->height(), ColorChoice::gridRows(count) * 20) << count;
        // Stops the test on a mismatch, because the pick below uses count - 1 as an index: with
        // 140 entries that is swatch 139, which must match the palette's last colour.
        ASSERT_EQ(popover->swatches().size(), count);
        // The clear swatch is offered for the page.
        EXPECT_TRUE(popover->swatches().first()->isEnabled());
        // The last entry can be picked: the page takes it.
        pickSwatch(popover, count - 1);
        EXPECT_EQ(document()->pageColorHexString(), EditionSettings::shared().colorPalette.last()) << count;
        popover->close();
        settle();
    }
    // Opened from a button titled "FF0000", only that swatch is marked.
    if (window->colors().colorSelectorPopover())
            window->colors().colorSelectorPopover()->close();
    // Entry 9 is still the FF0000 written in the last pass of the loop. This first pick only gives
    // the button that title; the mark is looked at after the popover has been closed and opened
    // again.
    pickSwatch(openColors(ColorChoice::Canvas), 9);
    window->colors().colorSelectorPopover()->close();
    settle();
    ColorSelectorPopover *popover = openColors(ColorChoice::Canvas);
    // Counting over the whole grid catches a mark left on another swatch, which looking at swatch
    // 9 alone would not.
    int marked = 0;
    for (ColorSwatch *s : popover->swatches())
        marked += s->marked() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(popover->swatches().at(9)->marked());
    popover->close();
    settle();
    // Cleared page: the button says "Clear" and marks nothing.
    pickSwatch(openColors(ColorChoice::Canvas), 0);
    window->colors().colorSelectorPopover()->close();
    settle();
    EXPECT_EQ(window->findChild<ColorButton *>(ColorChoice::buttonName(ColorChoice::Canvas))->text(),
              QStringLiteral("Clear"));
    popover = openColors(ColorChoice::Canvas);
    for (ColorSwatch *s : popover->swatches())
        EXPECT_FALSE(s->marked());
    popover->close();
}

TEST_F(FormatTab, PageColourIsOneUndoableChangeOfTheDocument)
{
    // The starting colour is read and not assumed, so the test holds for whatever page colour the
    // document begins with.
    const QString before = document()->pageColorHexString();
    pickSwatch(openColors(ColorChoice::Canvas), 6);
    EXPECT_EQ(document()->pageColorHexString(), QStringLiteral("112233"));
    // Document and canvas view each answer for the page colour, so the view is checked after the
    // pick, after Undo and after Redo: a change that reached only the document would leave the
    // canvas with the old colour.
    EXPECT_EQ(window->graphicView()->pageColorHexString(), QStringLiteral("112233"));
    EXPECT_TRUE(document()->isDocumentEdited());
    document()->undoManager()->undo();
    EXPECT_EQ(document()->pageColorHexString(), before);
    EXPECT_EQ(window->graphicView()->pageColorHexString(), before);
    document()->undoManager()->redo();
    EXPECT_EQ(window->graphicView()->pageColorHexString(), QStringLiteral("112233"));
}

TEST_F(FormatTab, TextAndBorderCannotPickTheClearColour)
{
    select({text});
    ColorSelectorPopover *popover = openColors(ColorChoice::Text);
    ASSERT_NE(popover, nullptr);
    // Swatch 0 is the clear colour. It is disabled for text but enabled for the hover colour,
    // where picking it stores the marker CLEAR0 and not a hex value.
    EXPECT_FALSE(popover->swatches().first()->isEnabled());
    popover->close();
    settle();
    popover = openColors(ColorChoice::HoverText);
    EXPECT_TRUE(popover->swatches().first()->isEnabled());
    pickSwatch(popover, 0);
    EXPECT_EQ(text->hoverTextColorString(), QStringLiteral("CLEAR0"));
}

TEST_F(FormatTab, RowsFieldAndStepperRelayTheTables)
{
    EditionSettings::shared().editionTypeCode = QStringLiteral("Pelorin");
    // This second table is never selected: the edit of the first must leave it at 3 rows, while
    // its cells are still laid out.
    auto other = addTable(QRectF(250, 600, 200, 100), QStringLiteral("table"));
    other->setNumOfRows(3);
    select({table});
    QLineEdit *rows = controls()->textField(QStringLiteral("numOfTableRowTextField"));
    ASSERT_TRUE(rows->isVisibleTo(window.get()));
    rows->setFocus();
    // Selecting the old text first makes the typed 7 replace it; otherwise the digit would join
    // the number already there.
    rows->selectAll();
    QTest::keyClicks(rows, QStringLiteral("7"));
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    EXPECT_EQ(table->numOfRows(), 7);
    EXPECT_EQ(table->cellHelperArray().size(), 7);
    // Every table of the page is laid out again.
    EXPECT_EQ(other->cellHelperArray().size(), 3);

    QSpinBox *stepper = controls()->stepper(QStringLiteral("numOfTableRowStepper"));
    stepper->setFocus();
    // From 7 rows, 100 steps up would give 107, so the stepper has to stop at 99. The 120 steps
    // down would then lead to -21 and have to stop at 1, which keeps a table from losing its last
    // row.
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(stepper, Qt::Key_Up);
    settle();
    EXPECT_EQ(table->numOfRows(), 99);
    for (int i = 0; i < 120; ++i)
        QTest::keyClick(stepper, Qt::Key_Down);
    settle();
    EXPECT_EQ(table->numOfRows(), 1);
    EXPECT_EQ(table->cellHelperArray().size(), 1);
}

// Every section's description shows whole, or ends in an ellipsis and shows
// whole in its tooltip; none loses a line unmarked.
TEST_F(FormatTab, SectionDescriptionsAreNotCut)
{
    // Counts the descriptions really examined. Sections without a label or description are
    // skipped, so without the final check a tab with none of them would pass untested.
    int checked = 0;
    for (const SKTGraphicList &selection : {SKTGraphicList{text}, SKTGraphicList{image}, SKTGraphicList{table},
                                            SKTGraphicList{section}, SKTGraphicList{line}}) {
        select(selection);
        settle();
        for (FormatIconView *view : window->sideBarEntries().formatIconViews()) {
            QLabel *label = view->iconLabel;
            if (!label || view->objectDescription.isEmpty())
                continue;
            ++checked;
            const std::string name = view->objectTitle.toStdString();
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            EXPECT_LE(label->geometry().bottom(), view->height()) << name;
            // The description is looked for in its HTML escaped form, as the label's text holds
            // it. If it is not there whole, it was shortened, and the tooltip must carry the full,
            // unescaped wording.
            if (!label->text().contains(view->objectDescription.toHtmlEscaped())) {
                EXPECT_EQ(label->toolTip(), view->objectDescription) << name;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The colour grid opened from a button low on the screen stays on the screen.
TEST_F(FormatTab, ColourGridStaysOnTheScreen)
{
    select({text});
    settle();
    auto *button = window->findChild<ColorButton *>(ColorChoice::buttonName(ColorChoice::Shape));
    ASSERT_NE(button, nullptr);
    const QRect screen = button->screen()->availableGeometry();
    // The window's left edge on the screen's, its button near the bottom.
    const QPoint buttonAt = button->mapToGlobal(QPoint(0, 0));
    // Moves the window by a difference, not to a fixed point. With a screen bottom of 1079 and a
    // button 20 high at y 300, the button's top has to reach 1079 - 10 - 20 = 1049, so the window
    // goes down by 749. That leaves about 10 pixels below the button, too few for the grid.
    window->move(window->pos() + QPoint(screen.left() - window->frameGeometry().left(),
                                        screen.bottom() - 10 - button->height() - buttonAt.y()));
    settle();
    ColorSelectorPopover *popover = openColors(ColorChoice::Shape);
    ASSERT_NE(popover, nullptr);
    // The whole frame has to lie inside the available area, sideways as well as downwards; the
    // numbers printed on failure tell which edge went over.
    EXPECT_TRUE(screen.contains(popover->frameGeometry())) << popover->frameGeometry().y() << "+" << popover->frameGeometry().height() << " x " << popover->frameGeometry().x() << " in " << screen.bottom() << " " << screen.right();
}
