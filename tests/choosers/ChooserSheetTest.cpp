// The shape and text-style chooser sheets of the document window, opened
// from the Insert menu and used with the mouse.
#include "../window/WindowTestSupport.h"
#include "ChooserTestSupport.h"

#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "edition/ShapeSelectionView.h"
#include "platform/UndoManager.h"
#include "window/choosers/FloatWindowController.h"
#include "window/choosers/ShapeChooser.h"
#include "window/choosers/TextStyleChooser.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>

namespace {

using choosertest::settle;

// Drives the shape and text-style sheets through a document window: each test triggers the menu
// command, takes the open sheet from the window and casts its main view to the chooser it expects.
// Swatches or the cancel button are then clicked with simulated mouse events, and the result is
// read from the document's graphics. The expected figures come partly from the shared edition
// settings, so the edition is set before the window is made. Events have to be processed after a
// click before the sheet and the document are checked.
class ChooserSheets : public windowtest::EditionWindowTest
{
protected:
    void SetUp() override
    {
        EditionWindowTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
        window = makeWindow();
    }
    FloatWindowController *openSheet(const QString &selector)
    {
        // The selector string is the only link to the menu command. EXPECT is used instead of
        // ASSERT because a gtest ASSERT returns without a value, which does not compile in a
        // method that returns a pointer; the null check below does the early exit.
        QAction *command = window->actionForSelector(selector);
        EXPECT_NE(command, nullptr) << selector.toStdString();
        if (!command)
            return nullptr;
        // The enabled state is refreshed here because the next expectation reads it.
        window->validateActions();
        EXPECT_TRUE(command->isEnabled());
        command->trigger();
        settle();
        FloatWindowController *sheet = window->floatWindowController();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_TRUE(sheet->isVisible());
            // Window modality blocks the document window under the sheet but leaves unrelated
            // windows of the application usable.
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        }
        return sheet;
    }
    // Tests compare this count before and after an action, so graphics that are already on the
    // page do not matter.
    int graphicCount() const { return int(window->document()->graphics().size()); }

    SKTWindowController *window = nullptr;
};

// Swatches are numbered row by row, and the tag equals the list index. Slots are 73 points apart
// across and 75 down: swatch 9 is row 1, column 2, so it sits at x = 5 + 73 * 2 = 151 and y = 75.
TEST_F(ChooserSheets, ShapeChooserShowsSixRowsOfSevenSwatches)
{
    ASSERT_EQ(EditionSettings::shared().defaultShapes.size(), 42);
    FloatWindowController *sheet = openSheet(QStringLiteral("showShapePopOver:"));
    ASSERT_NE(sheet, nullptr);
    auto *chooser = qobject_cast<ShapeChooser *>(sheet->mainView());
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->swatches().size(), 42);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            ChooserSwatch *s = chooser->swatches().at(7 * r + c);
            EXPECT_EQ(s->tag(), 7 * r + c);
            EXPECT_EQ(s->x(), 5 + 73 * c);
            EXPECT_EQ(s->y(), 75 * r);
        }
    }
    // Square, rounded square, circle, landscape, portrait, bars; 52.5 drawn 52.
    const QList<QSize> sizes = {{70, 70}, {70, 70}, {70, 70}, {70, 52}, {52, 70}, {70, 7}, {7, 70}};
    // Reads the second row, indexes 7 to 13, one swatch for each of the seven forms.
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(chooser->swatches().at(7 + c)->size(), sizes.at(c)) << c;
    // The radius-100 square shows as a circle, the plain one fills its corner.
    const QImage circle = chooser->swatches().at(2)->image();
    // The centre of a 70-point circle is about 48 points from this pixel, more than the radius of
    // 35, so nothing may be painted here.
    EXPECT_EQ(circle.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(circle.pixelColor(35, 35).rgb(), QColor(0x8B, 0, 0).rgb());
    EXPECT_EQ(chooser->swatches().at(0)->image().pixelColor(0, 0).rgb(), QColor(0x8B, 0, 0).rgb());
    choosertest::shoot(sheet, QStringLiteral("shape-chooser"));
    sheet->done(1);
}

TEST_F(ChooserSheets, ClickingTheOrangePortraitSwatchInsertsItsShape)
{
    FloatWindowController *sheet = openSheet(QStringLiteral("showShapePopOver:"));
    ASSERT_NE(sheet, nullptr);
    auto *chooser = qobject_cast<ShapeChooser *>(sheet->mainView());
    ASSERT_NE(chooser, nullptr);
    const int before = graphicCount();
    // Index 11 is 7 * 1 + 4: second row, fifth form, the portrait one.
    ChooserSwatch *swatch = chooser->swatches().at(11);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
    settle();
    EXPECT_EQ(window->floatWindowController(), nullptr) << "the sheet ends first";
    ASSERT_EQ(graphicCount(), before + 1);
    // An inserted graphic is expected at the front of the list, hence first() and not last().
    auto shape = std::dynamic_pointer_cast<SKTText>(window->document()->graphics().first());
    ASSERT_NE(shape, nullptr);
    // The shape is twice the swatch's exact size: 52.5 x 70 becomes 105 x 140.
    EXPECT_EQ(shape->bounds(), QRectF(100, 30, 105, 140));
    EXPECT_EQ(shape->backgroundHexColorString(), QStringLiteral("FF8C00"));
    EXPECT_EQ(shape->cornerRadius(), 20);
    // One undo step takes it away.
    window->document()->undoManager()->closeEventGroup();
    window->document()->undoManager()->undo();
    EXPECT_EQ(graphicCount(), before);
}

TEST_F(ChooserSheets, CancelInsertsNothing)
{
    for (const char *selector : {"showShapePopOver:", "showTextViewPopOver:"}) {
        FloatWindowController *sheet = openSheet(QString::fromLatin1(selector));
        ASSERT_NE(sheet, nullptr);
        // Counted while the sheet is already open, so the comparison covers the cancel alone.
        const int before = graphicCount();
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(window->floatWindowController(), nullptr) << selector;
        EXPECT_EQ(graphicCount(), before) << selector;
    }
}

TEST_F(ChooserSheets, TextChooserRowsAndInsertion)
{
    const int presets = int(EditionSettings::shared().defaultTextViews.size());
    // The test clicks the second row further down, so a single preset would not be enough.
    ASSERT_GT(presets, 1);
    FloatWindowController *sheet = openSheet(QStringLiteral("showTextViewPopOver:"));
    ASSERT_NE(sheet, nullptr);
    auto *chooser = qobject_cast<TextStyleChooser *>(sheet->mainView());
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->swatches().size(), presets);
    for (int i = 0; i < presets; ++i) {
        const ShapeSelectionView &preset = *EditionSettings::shared().defaultTextViews.at(i);
        ChooserSwatch *s = chooser->swatches().at(i);
        // Rows are 42 high with a gap of 5 before each: row 1 starts at 47 + 5 = 52 and row 2 at
        // 99.
        EXPECT_EQ(s->geometry(), QRect(0, 47 * i + 5, 400, 42)) << i;
        EXPECT_EQ(s->text(), preset.textString());
        EXPECT_EQ(s->background(), preset.fillColor());
    }
    choosertest::shoot(sheet, QStringLiteral("text-style-chooser"));
    const int before = graphicCount();
    ChooserSwatch *swatch = chooser->swatches().at(1);
    // The click is meant for a row the user could see, so the row is scrolled into the visible
    // part first.
    sheet->scrollView()->ensureWidgetVisible(swatch);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
    settle();
    EXPECT_EQ(window->floatWindowController(), nullptr);
    ASSERT_EQ(graphicCount(), before + 1);
    auto box = std::dynamic_pointer_cast<SKTText>(window->document()->graphics().first());
    ASSERT_NE(box, nullptr);
    // The box does not keep the 400 x 42 of its row; it is one and a half times as wide and three
    // times as high.
    EXPECT_EQ(box->bounds().size(), QSizeF(600, 126));
    EXPECT_EQ(box->bounds().topLeft(), QPointF(100, 30));
    EXPECT_TRUE(box->textString().contains(QStringLiteral("New text box"))) << box->textString().toStdString();
}

TEST_F(ChooserSheets, ManyTextStylesScrollInsteadOfFallingOffTheSheet)
{
    QList<std::shared_ptr<ShapeSelectionView>> many;
    for (int i = 0; i < 14; ++i) {
        auto v = std::make_shared<ShapeSelectionView>(QRectF(0, 0, 400, 42));
        v->setFillColor(Qt::white);
        v->setTextString(QStringLiteral("Style %1").arg(i));
        many.append(v);
    }
    // The presets are replaced before the sheet opens, so that the chooser is built from these
    // fourteen.
    EditionSettings::shared().defaultTextViews = many;
    FloatWindowController *sheet = openSheet(QStringLiteral("showTextViewPopOver:"));
    ASSERT_NE(sheet, nullptr);
    auto *chooser = qobject_cast<TextStyleChooser *>(sheet->mainView());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(sheet->scrollView()->height(), TextStyleChooser::kHeight);
    ChooserSwatch *last = chooser->swatches().last();
    // With fourteen rows the last one starts at 47 * 13 + 5 = 616 and its bottom is 657. It must
    // lie below the visible height, otherwise the test would pass without scrolling.
    EXPECT_GT(last->geometry().bottom(), TextStyleChooser::kHeight);
    const int before = graphicCount();
    sheet->scrollView()->ensureWidgetVisible(last);
    settle();
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    settle();
    EXPECT_EQ(graphicCount(), before + 1);
}

} // namespace
