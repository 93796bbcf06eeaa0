// The window that links a slideshow's current slide.
#include "window/WindowSheets.h"
#include "SheetsTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTSlideshow.h"
#include "model/TransformView.h"
#include "window/choosers/HyperLinkViewController.h"
#include "window/choosers/HyperLinkWindowController.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// Runs the slide link command through a real document window: select the slideshow, choose the
// command, type a link, save. The slide concerned is picked by the slideshow's current index, not
// by the selection, so the test moves that index between two openings of the window.
class SmallWindows : public sheetstest::SheetsTest
{
protected:
    void SetUp() override
    {
        SheetsTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
    }
};

TEST_F(SmallWindows, TheSlideLinkWindowLinksTheCurrentSlide)
{
    SKTWindowController *w = makeWindow();
    const std::shared_ptr<SKTSlideshow> show = w->inserter()->addSlideshow();
    ASSERT_TRUE(show);
    // After the slides the new slideshow starts with.
    const int first = int(show->imageArray().size());
    for (int i = 0; i < 2; ++i) {
        auto slide = TransformView::initWithFrame(QRectF(0, 0, 100, 60));
        // Only the first added slide has a link, so an opening that reads the wrong slide shows in
        // the text box.
        slide->setLink(i == 0 ? QStringLiteral("first.html") : QString());
        show->addIntoImageArray(slide);
    }
    show->setCurrentImageIndex(first + 1);
    const int index = w->document()->indexOfGraphic(show.get());
    // The command depends on the selection: it has to be off here, before the slideshow is
    // selected by its index in the document.
    w->validateActions();
    EXPECT_FALSE(w->actionForSelector(QStringLiteral("linkCurrentSlide:"))->isEnabled());
    w->editor()->changeSelectionIndexes({index});

    choose(w, "linkCurrentSlide:");
    HyperLinkWindowController *win = w->sheets().hyperLinkWindowController();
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
    // The neighbour is checked as well, since a link saved one index too low would land there.
    EXPECT_EQ(show->imageArray().at(first)->link(), QStringLiteral("first.html"));
    EXPECT_TRUE(w->document()->isDocumentEdited());

    // The first slide shows its own link at the next opening.
    show->setCurrentImageIndex(first);
    choose(w, "linkCurrentSlide:");
    // The window object is reused, so its text box must be filled again from the slide that is
    // current now.
    EXPECT_EQ(w->sheets().hyperLinkWindowController(), win);
    EXPECT_EQ(win->linkTextbox->text(), QStringLiteral("first.html"));
}

} // namespace
