// The floating choice sheet (default shapes and text styles) and the window
// that links a slideshow's current slide.
#include "SheetsTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTSlideshow.h"
#include "model/TransformView.h"
#include "window/FloatWindowController.h"
#include "window/HyperLinkViewController.h"
#include "window/HyperLinkWindowController.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace {

class SmallWindows : public sheetstest::SheetsTest
{
protected:
    void SetUp() override
    {
        SheetsTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
    }
};

TEST_F(SmallWindows, PickingADefaultShapeInsertsItAndEndsTheSheet)
{
    EditionSettings::shared().defaultShapes = DataCentre::createBatchOfShapes(QStringLiteral("B0171F"));
    const int presets = int(EditionSettings::shared().defaultShapes.size());
    ASSERT_GT(presets, 2);
    SKTWindowController *w = makeWindow();
    choose(w, "selectDefaultShapes:");
    FloatWindowController *sheet = w->floatWindowController();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->findChildren<QToolButton *>().size(), presets);
    sheetstest::SheetsTest::shot(sheet, QStringLiteral("float-sheet-shapes"));

    // Cancel adds nothing.
    click(sheet->cancelButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(w->document()->graphics().isEmpty());

    choose(w, "selectDefaultShapes:");
    FloatWindowController *fresh = w->floatWindowController();
    ASSERT_NE(fresh, nullptr);
    click(fresh->findChild<QToolButton *>(QStringLiteral("preset2")));
    EXPECT_FALSE(fresh->isVisible());
    ASSERT_EQ(w->document()->graphics().size(), 1);
}

TEST_F(SmallWindows, TheSlideLinkWindowLinksTheCurrentSlide)
{
    SKTWindowController *w = makeWindow();
    const std::shared_ptr<SKTSlideshow> show = w->inserter()->addSlideshow();
    ASSERT_TRUE(show);
    // After the slides the new slideshow starts with.
    const int first = int(show->imageArray().size());
    for (int i = 0; i < 2; ++i) {
        auto slide = TransformView::initWithFrame(QRectF(0, 0, 100, 60));
        slide->setLink(i == 0 ? QStringLiteral("first.html") : QString());
        show->addIntoImageArray(slide);
    }
    show->setCurrentImageIndex(first + 1);
    const int index = w->document()->indexOfGraphic(show.get());
    w->validateActions();
    EXPECT_FALSE(w->actionForSelector(QStringLiteral("linkCurrentSlide:"))->isEnabled());
    w->editor()->changeSelectionIndexes({index});

    choose(w, "linkCurrentSlide:");
    HyperLinkWindowController *win = w->hyperLinkWindowController();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Apply Hyper Link"));
    EXPECT_TRUE(win->linkTextbox->text().isEmpty());
    EXPECT_FALSE(win->selectPagePopButton->isVisible());
    sheetstest::SheetsTest::shot(win, QStringLiteral("slide-link-window"));
    type(win->linkTextbox, QStringLiteral("https://example.org/second"));
    click(win->saveLinkButton);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(show->imageArray().at(first + 1)->link(), QStringLiteral("https://example.org/second"));
    EXPECT_EQ(show->imageArray().at(first)->link(), QStringLiteral("first.html"));
    EXPECT_TRUE(w->document()->isDocumentEdited());

    // The first slide shows its own link at the next opening.
    show->setCurrentImageIndex(first);
    choose(w, "linkCurrentSlide:");
    EXPECT_EQ(w->hyperLinkWindowController(), win);
    EXPECT_EQ(win->linkTextbox->text(), QStringLiteral("first.html"));
}

} // namespace
