// The picture rows of the canvas's context menu, reached by right clicks on
// a real document window: slides, replacing and cropping a picture, click
// to enlarge, photo-grid and cell pictures, and the "Slides" window.
#include "window/WindowSheets.h"
#include "SheetsTestSupport.h"
#include "../window/CanvasMenuClicks.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "ChromiumPages.h"
#include "ZibBuildPaths.h"
#include "pagefile/PreviewStaging.h"
#include "platform/FilePanel.h"
#include "platform/Bundle.h"
#include "publish/OfflinePages.h"
#include "publish/PublishList.h"
#include "window/media/VideoBackgroundWindowController.h"
#include "window/SKTCanvasContextMenu.h"
#include "widgets/ZibNSTextField.h"
#include "window/choosers/HyperLinkWindowController.h"
#include "widgets/ZibNSTextField.h"
#include "window/choosers/HyperLinkWindowController.h"
#include "window/media/CropImageSheet.h"
#include "window/media/SlideShow.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Drives the context menu the way a user does: rightClick() selects and opens the menu, offered()
// reads a row's state, and choose() runs it. Commands that ask for files take an answer queued in
// FilePanel beforehand. The helpers share w, so a test that works in another window must assign it
// to w first.
class MediaRows : public sheetstest::SheetsTest
{
protected:
    void SetUp() override
    {
        SheetsTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
        // The panel's records are static and outlive a single test, so they are cleared here and
        // again in TearDown; otherwise recorded() could show entries of an earlier test.
        FilePanel::clearRecorded();
        w = makeWindow();
        w->resize(1400, 1000);
        QCoreApplication::processEvents();
        // A saved page has a folder for the originals.
        savePage(w, QStringLiteral("media"));
    }
    void TearDown() override
    {
        // The publishing test clears windows before it ends, so w is used only while some window
        // is still held.
        if (!windows.empty())
            w->canvasMenu()->menu()->hide();
        FilePanel::clearRecorded();
        SheetsTest::TearDown();
    }
    // Writes a picture of one colour into the temporary folder and returns its path. The suffix of
    // the name picks the format; tests that compare exact pixels use PNG, as JPEG may shift
    // colours.
    QString picture(const QString &name, QSize size, QColor colour = QColor(0x30, 0x70, 0xA0))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = temp.path() + u'/' + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Goes through the view's own canvas mapping, with a rectangle of one unit standing for the
    // point, so clicks land right whatever mapping the view applies.
    QPoint widgetPoint(const QPointF &canvas) const
    {
        return w->graphicView()->widgetRectFromCanvas(QRectF(canvas, QSizeF(1, 1))).topLeft();
    }
    // A click that selects, then a right click that opens the menu there.
    void rightClick(const QPointF &canvas, bool select = true)
    {
        QMenu *menu = w->canvasMenu()->menu();
        // A menu left open by an earlier click would satisfy the wait below at once, with rows
        // that belong to the earlier state.
        menu->hide();
        SKTGraphicView *view = w->graphicView();
        if (select)
            QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(canvas));
        QTest::mouseClick(view, Qt::RightButton, {}, widgetPoint(canvas));
        // A synthetic right click does not have to produce a context menu event, which normally
        // comes from the platform, so one is sent by hand if the menu has not opened.
        if (!menu->isVisible()) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, widgetPoint(canvas), view->mapToGlobal(widgetPoint(canvas)));
            QApplication::sendEvent(view, &event);
        }
        // This ASSERT leaves only the helper; the calling test goes on and fails at its next
        // check.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, testsupport::scaledMs(2000))) << "waited for: menu->isVisible()";
    }
    bool offered(const char *action) const
    {
        // A row that does not exist counts as not offered, so EXPECT_FALSE(offered(...)) also
        // passes for a misspelt action name.
        QAction *a = w->canvasMenu()->item(QString::fromLatin1(action));
        return a && a->isVisible() && a->isEnabled();
    }
    // Pending events run after the command, so that work it has queued is done before the test
    // looks at the result.
    void choose(const char *action)
    {
        canvasmenu::choose(w, action);
        QCoreApplication::processEvents();
    }
    // The window that the helpers above act on.
    SKTWindowController *w = nullptr;
};

// The slideshow's next arrow shows slide 2: only the shown slide has a box.
// The arrow's slide has settled once no slide is on its way in.
testsupport::ChromiumPage nextArrowPage(const QString &pagePath)
{
    const QString items = QStringLiteral(".carousel-inner .item");
    testsupport::ChromiumPage page(pagePath, 1280, 1600);
    QJsonObject before, after;
    // The first step only measures and the second clicks, waits and measures again, so the results
    // hold the state before and after the click at indexes 0 and 1.
    before.insert(QStringLiteral("boxes"), QJsonArray{items});
    after.insert(QStringLiteral("click"), QStringLiteral(".right.carousel-control"));
    // arg() puts the selector into all three places marked %1. The next and prev classes are what
    // Bootstrap's carousel gives a slide while it moves in.
    after.insert(QStringLiteral("waitFor"), QStringLiteral("document.querySelector('%1.active:not(:first-child)') && "
                                                           "!document.querySelector('%1.next, %1.prev')")
                                                .arg(items));
    after.insert(QStringLiteral("boxes"), QJsonArray{items});
    page.steps = QJsonArray{before, after};
    return page;
}

// Reads the two results asked for by nextArrowPage and compares slide widths: a hidden slide has
// width 0, so before the click only the first may be wide, and afterwards only the second of the
// two. The page must hold exactly three slides.
void nextArrowShowsTheSecondSlide(const testsupport::ChromiumPageResult &got)
{
    const QString items = QStringLiteral(".carousel-inner .item");
    const QString all = QString::fromUtf8(QJsonDocument(got.steps).toJson(QJsonDocument::Compact));
    ASSERT_EQ(got.steps.size(), 2) << all.toStdString();
    const QJsonObject clicked = got.steps.at(1).toObject();
    ASSERT_TRUE(clicked.value(QStringLiteral("clicked")).toBool()) << all.toStdString();
    // The third number of each box is its width; the selector that was asked for is the key of the
    // boxes in the result.
    auto widths = [&](int step) {
        QList<double> out;
        for (const QJsonValue &b : got.steps.at(step).toObject().value(QStringLiteral("boxes")).toObject().value(items).toArray())
            out << b.toArray().at(2).toDouble();
        return out;
    };
    const QList<double> before = widths(0), after = widths(1);
    ASSERT_EQ(before.size(), 3) << all.toStdString();
    ASSERT_EQ(after.size(), 3);
    EXPECT_GT(before[0], 0);
    EXPECT_EQ(before[1], 0);
    EXPECT_EQ(after[0], 0) << all.toStdString();
    EXPECT_GT(after[1], 0) << all.toStdString();
    EXPECT_TRUE(clicked.value(QStringLiteral("waited")).toBool()) << "waited for the second slide to settle: "
                                                                  << all.toStdString();
}

// The responsive photo grid viewer in one page, several clicks: picture 2 of
// the first grid opens that grid's viewer, "next" shows its picture 3 and
// hides there, "previous" hides on the first; the second grid's viewer shows
// only its own pictures.
struct Viewer
{
    // The names belong together by index: grids[0] is shown by modals[0] and grids[1] by
    // modals[1]. The steps are kept so that the check can compare how many were asked for and how
    // many came back.
    QString grids[2], modals[2];
    QJsonArray steps;
};

// Reads the names of the grids and viewers out of the written HTML, then builds the clicks from
// them. It returns through pointers because ASSERT needs a void function; callers must look at
// HasFatalFailure() before using the results.
void viewerPage(const QString &pagePath, Viewer *v, testsupport::ChromiumPage *page)
{
    const QString html = QString::fromUtf8(testsupport::readFile(pagePath));
    // The lazy part stays inside the class attribute: from ul class="row x_galleryGrid1" it skips
    // "row " and captures x_galleryGrid1.
    static const QRegularExpression gridClass(QStringLiteral("ul class=\"[^\"]*?(\\w+_galleryGrid\\d+)"));
    static const QRegularExpression modalId(QStringLiteral("id=\"(\\w+_myModal\\d+)\""));
    QStringList grids, modals;
    for (auto m = gridClass.globalMatch(html); m.hasNext();)
        grids << m.next().captured(1);
    for (auto m = modalId.globalMatch(html); m.hasNext();)
        modals << m.next().captured(1);
    // A name may occur several times in the page. removeDuplicates keeps the first of each, so
    // document order is preserved, and the pairing of grid and viewer by position relies on that.
    grids.removeDuplicates();
    modals.removeDuplicates();
    ASSERT_EQ(grids.size(), 2) << html.toStdString();
    ASSERT_EQ(modals.size(), 2);
    // One click, and what to report after it: the picture in the viewer, the pictures of the grid,
    // and whether the two arrows show. The wait is asked for only where the click opens a closed
    // viewer.
    auto step = [](const QString &click, const QString &modal, const QString &grid, bool wait) {
        QJsonObject o;
        o.insert(QStringLiteral("click"), click);
        if (wait)
            o.insert(QStringLiteral("waitVisible"), u'#' + modal + QStringLiteral(" .modal-body img"));
        o.insert(QStringLiteral("src"), u'#' + modal + QStringLiteral(" .modal-body img"));
        o.insert(QStringLiteral("list"), QStringLiteral("ul.row.") + grid + QStringLiteral(" li img"));
        o.insert(QStringLiteral("shown"), QJsonArray{u'#' + modal + QStringLiteral(" a.controls.next"),
                                                     u'#' + modal + QStringLiteral(" a.controls.previous")});
        return o;
    };
    const QString a = grids[0], b = grids[1], ma = modals[0], mb = modals[1];
    v->grids[0] = a;
    v->grids[1] = b;
    v->modals[0] = ma;
    v->modals[1] = mb;
    // The check below refers to these steps by number: 0 to 3 are in the first viewer, 4 closes
    // it, 5 to 7 are in the second. Inserting or moving a step means changing the expectation
    // table too.
    v->steps = QJsonArray{
        step(QStringLiteral("ul.row.") + a + QStringLiteral(" li:nth-child(2) img"), ma, a, true),
        step(u'#' + ma + QStringLiteral(" a.controls.next"), ma, a, false),
        step(u'#' + ma + QStringLiteral(" a.controls.previous"), ma, a, false),
        step(u'#' + ma + QStringLiteral(" a.controls.previous"), ma, a, false),
        [&] {
            // Closing reports no picture and no arrows, which is why step 4 is absent from the
            // expectations. The first viewer has to be gone before the second grid can be clicked.
            QJsonObject close;
            close.insert(QStringLiteral("click"), u'#' + ma + QStringLiteral(" button.close"));
            return close;
        }(),
        step(QStringLiteral("ul.row.") + b + QStringLiteral(" li:nth-child(1) img"), mb, b, true),
        step(u'#' + mb + QStringLiteral(" a.controls.next"), mb, b, false),
        step(u'#' + mb + QStringLiteral(" a.controls.next"), mb, b, false),
    };
    *page = testsupport::ChromiumPage(pagePath, 1280, 900);
    page->steps = v->steps;
}

// Compares what the browser reported with the order of pictures in each grid. The expected sources
// come from the page itself, so the check does not depend on how files are named.
void viewerPagesThroughEachGridOnItsOwn(const Viewer &v, const testsupport::ChromiumPageResult &got)
{
    const QJsonArray &done = got.steps;
    const QString all = QString::fromUtf8(QJsonDocument(done).toJson(QJsonDocument::Compact));
    // Must hold before anything is read by index, since steps 0 to 7 are used directly below.
    ASSERT_EQ(done.size(), v.steps.size()) << all.toStdString();
    for (int i = 0; i < done.size(); ++i) {
        EXPECT_TRUE(done.at(i).toObject().value(QStringLiteral("clicked")).toBool()) << "step " << i;
        // Steps that set no wait condition are expected to report waited as true as well.
        EXPECT_TRUE(done.at(i).toObject().value(QStringLiteral("waited")).toBool()) << "step " << i;
    }
    // Uncaught script errors, up to the last step.
    for (const QJsonValue &e : done.last().toObject().value(QStringLiteral("errors")).toArray())
        EXPECT_FALSE(e.toString().startsWith(QLatin1String("error: "))) << e.toString().toStdString();
    auto list = [&](int i) {
        QStringList out;
        for (const QJsonValue &x : done.at(i).toObject().value(QStringLiteral("list")).toArray())
            out << x.toString();
        return out;
    };
    // Steps 0 and 5 are the first ones taken in each grid, so their lists give the two grids'
    // pictures in page order.
    const QStringList pa = list(0), pb = list(5);
    ASSERT_EQ(pa.size(), 3);
    ASSERT_EQ(pb.size(), 3);
    // One row for each reporting step: the picture shown and whether next and previous are
    // visible. Step 1 shows pa[2], the last of three, so next is hidden; step 3 shows pa[0], so
    // previous is hidden.
    struct Expect
    {
        int step;
        QString src;
        bool next, previous;
    } const expect[] = {
        {0, pa[1], true, true}, {1, pa[2], false, true}, {2, pa[1], true, true}, {3, pa[0], true, false},
        {5, pb[0], true, false}, {6, pb[1], true, true}, {7, pb[2], false, true},
    };
    for (const Expect &x : expect) {
        const QJsonObject st = done.at(x.step).toObject();
        const QJsonObject shown = st.value(QStringLiteral("shown")).toObject();
        const QString modal = x.step < 5 ? v.modals[0] : v.modals[1];
        EXPECT_EQ(st.value(QStringLiteral("src")).toString(), x.src) << "step " << x.step;
        EXPECT_EQ(shown.value(u'#' + modal + QStringLiteral(" a.controls.next")).toBool(), x.next) << "step " << x.step;
        EXPECT_EQ(shown.value(u'#' + modal + QStringLiteral(" a.controls.previous")).toBool(), x.previous)
            << "step " << x.step;
        // A viewer that ran over from one grid into the other would show a picture of the first
        // grid here.
        if (x.step >= 5) {
            EXPECT_FALSE(pa.contains(st.value(QStringLiteral("src")).toString())) << "step " << x.step;
        }
    }
}

} // namespace

// Works on one slideshow twice, first through the context menu and then through the separate
// "Slides" window, and checks that both change the same array of slides. It ends with the empty
// slideshow, which has to survive drawing, saving and reopening.
TEST_F(MediaRows, SlideRowsAndTheSlidesWindow)
{
    auto show = w->inserter()->addSlideshow_drag(QPointF(20, 20));
    ASSERT_TRUE(show);
    const QPointF inside = show->bounds().center() + QPointF(0, 60);
    // Down to no slide through the menu: then only adding is offered.
    rightClick(inside);
    // The menu is opened again after each deletion so that its rows reflect the slides that are
    // left; the loop ends when the delete row is withdrawn.
    while (offered("deleteSlide:")) {
        choose("deleteSlide:");
        rightClick(inside);
    }
    EXPECT_TRUE(show->imageArray().isEmpty());
    EXPECT_TRUE(offered("addSlideshowImage:"));
    EXPECT_FALSE(offered("replaceSlide:"));

    // The answer has to be queued before the command that asks for it. Three paths in one answer
    // become three slides, in this order.
    FilePanel::queueAnswer(QStringList{picture("one.png", {400, 200}, Qt::red), picture("two.jpg", {400, 200}, Qt::green),
                                       picture("three.png", {400, 200}, Qt::blue)});
    choose("addSlideshowImage:");
    ASSERT_EQ(show->imageArray().size(), 3);
    // Adding moves on to the last new slide: index 2 of three, which is the one replaced and
    // deleted next.
    EXPECT_EQ(show->currentImageIndex(), 2);

    rightClick(inside);
    ASSERT_TRUE(offered("replaceSlide:"));
    ASSERT_TRUE(offered("deleteSlide:"));
    FilePanel::queueAnswer(picture("four.png", {400, 200}, Qt::yellow));
    choose("replaceSlide:");
    ASSERT_EQ(show->imageArray().size(), 3);
    // Same count and a yellow pixel at index 2 together show that the slide was exchanged in
    // place, not appended.
    EXPECT_EQ(show->imageArray().at(2)->image().pixelColor(3, 3), QColor(Qt::yellow));
    EXPECT_EQ(FilePanel::recorded().last().prompt, QStringLiteral("Add New"));

    rightClick(inside);
    choose("deleteSlide:");
    ASSERT_EQ(show->imageArray().size(), 2);
    // Deleting the last slide pulls the current index back from 2 to 1, so it still points at a
    // slide.
    EXPECT_EQ(show->currentImageIndex(), 1);

    // The slides in a window of their own.
    rightClick(inside);
    ASSERT_TRUE(offered("showSlidesWindow:"));
    choose("showSlidesWindow:");
    SlideShow *slides = w->slidesWindow();
    ASSERT_NE(slides, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(slides));
    EXPECT_EQ(slides->windowTitle(), QStringLiteral("Slides"));
    // The window keeps a position of its own: it opens at slide 1, although the slideshow's
    // current index was 1, which is the second slide.
    EXPECT_EQ(slides->textView->text(), QStringLiteral("Right click to edit slideshow (1/2)"));
    EXPECT_TRUE(slides->nextButton->isVisible());
    EXPECT_FALSE(slides->previousButton->isVisible());
    QTest::mouseClick(slides->nextButton, Qt::LeftButton);
    EXPECT_EQ(slides->textView->text(), QStringLiteral("Right click to edit slideshow (2/2)"));
    EXPECT_FALSE(slides->nextButton->isVisible());
    EXPECT_TRUE(slides->previousButton->isVisible());
    sheetstest::SheetsTest::shot(slides, QStringLiteral("slides-window"));
    // Its own menu adds to the same slideshow, and its link lands on the slide shown.
    FilePanel::queueAnswer(picture("five.png", {400, 200}, Qt::magenta));
    slides->addNewSlide();
    ASSERT_EQ(show->imageArray().size(), 3);
    // The window jumps to the slide just added, and the link and the deletion below act on that
    // one.
    EXPECT_EQ(slides->textView->text(), QStringLiteral("Right click to edit slideshow (3/3)"));
    slides->linkCurrentSlide();
    ASSERT_NE(w->sheets().hyperLinkWindowController(), nullptr);
    type(w->sheets().hyperLinkWindowController()->linkTextbox, QStringLiteral("https://example.org/five"));
    click(w->sheets().hyperLinkWindowController()->saveLinkButton);
    EXPECT_EQ(show->imageArray().at(2)->link(), QStringLiteral("https://example.org/five"));
    EXPECT_TRUE(show->imageArray().at(0)->link().isEmpty());
    slides->deleteCurrentSlide();
    EXPECT_EQ(show->imageArray().size(), 2);
    EXPECT_EQ(slides->textView->text(), QStringLiteral("Right click to edit slideshow (2/2)"));

    // Down to none from the window: an empty slideshow that still draws,
    // saves, reopens and is offered slides again.
    slides->deleteCurrentSlide();
    slides->deleteCurrentSlide();
    // Two slides were left before these three calls, so this one meets an empty slideshow and must
    // do nothing.
    slides->deleteCurrentSlide();
    EXPECT_TRUE(show->imageArray().isEmpty());
    EXPECT_EQ(slides->textView->text(), QStringLiteral("Right click to edit slideshow (0/0)"));
    EXPECT_TRUE(slides->placeholder->isVisible());
    EXPECT_FALSE(slides->nextButton->isVisible());
    EXPECT_FALSE(slides->previousButton->isVisible());
    // Grabbing the view paints the canvas, so this runs the drawing of a slideshow without slides.
    EXPECT_FALSE(w->graphicView()->grab().isNull());
    const QString path = savePage(w, QStringLiteral("media"));
    SKTWindowController *again = makeWindow();
    QString error;
    ASSERT_TRUE(again->openPage(path, &error)) << error.toStdString();
    std::shared_ptr<SKTSlideshow> reopened;
    // The type of a reopened object is known only at run time, so the slideshow is found by a cast
    // over the document's graphics.
    for (const SKTGraphicPtr &g : again->document()->graphics())
        if (auto s = std::dynamic_pointer_cast<SKTSlideshow>(g))
            reopened = s;
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->imageArray().isEmpty());
    // This click goes to w, the first window, not to the reopened page, and so do the checks after
    // it.
    rightClick(inside);
    EXPECT_TRUE(offered("addSlideshowImage:"));
    EXPECT_FALSE(offered("deleteSlide:"));
    FilePanel::queueAnswer(picture("six.png", {400, 200}, Qt::cyan));
    slides->addNewSlide();
    EXPECT_EQ(show->imageArray().size(), 1);
    EXPECT_EQ(slides->textView->text(), QStringLiteral("Right click to edit slideshow (1/1)"));
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Follows one picture through replace, undo, redo, crop and the enlarge settings. Each part starts
// from the state the one before left, so the order matters: the crop, for instance, needs the
// redone four-colour picture.
TEST_F(MediaRows, PictureRowsReplaceCropAndEnlarge)
{
    ImageRequest r;
    r.image = QImage(300, 200, QImage::Format_RGB32);
    r.image.fill(Qt::gray);
    r.pixelSize = r.image.size();
    r.displaySize = r.pixelSize;
    r.frame = QRectF(40, 40, 300, 200);
    auto image = std::dynamic_pointer_cast<SKTImage>(w->inserter()->addImageIntoArray(r));
    ASSERT_TRUE(image);
    // Lies inside the first frame, which spans 40 to 340 across and 40 to 240 down, and also
    // inside the taller one after the replacement.
    const QPointF inside(100, 100);

    rightClick(inside);
    ASSERT_TRUE(offered("launchReplaceImage:"));
    // Four quadrants: red, green / blue, yellow.
    QImage quads(200, 200, QImage::Format_RGB32);
    quads.fill(Qt::red);
    // Both borders run at 100, so pixels 100 to 199 in each direction are yellow; the crop below
    // relies on this.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            quads.setPixelColor(x, y, x < 100 ? (y < 100 ? Qt::red : Qt::blue) : (y < 100 ? Qt::green : Qt::yellow));
    const QString quadsPath = temp.path() + QStringLiteral("/quads.png");
    ASSERT_TRUE(quads.save(quadsPath));
    FilePanel::queueAnswer(quadsPath);
    choose("launchReplaceImage:");
    // The width of 300 is kept and the height follows the new picture: 200 by 200 is square, so
    // 300 wide gives 300 high. Only the frame is scaled; the picture itself stays 200 by 200.
    EXPECT_EQ(image->bounds(), QRectF(40, 40, 300, 300));
    EXPECT_EQ(image->inputImage().size(), QSize(200, 200));
    // One step named for the command takes the picture back with its frame.
    w->validateActions();
    EXPECT_EQ(w->action(QStringLiteral("Undo"))->text().toStdString(), "Undo Replace Image");
    // A single undo has to bring back both picture and frame. If they were separate steps, one of
    // the checks below would still see the replacement.
    w->action(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(image->bounds(), QRectF(40, 40, 300, 200));
    EXPECT_EQ(image->inputImage().size(), QSize(300, 200));
    EXPECT_EQ(image->inputImage().pixelColor(10, 10), QColor(Qt::gray));
    // Redo is needed by the crop that follows, not just tested for itself.
    w->action(QStringLiteral("Redo"))->trigger();
    EXPECT_EQ(image->inputImage().pixelColor(10, 10), QColor(Qt::red));

    // Crop: a drag over the lower right quadrant keeps only yellow.
    rightClick(inside);
    ASSERT_TRUE(offered("showClickToEnlargeOptions:"));
    choose("launchCropImagePanel:");
    CropImageSheet *sheet = w->cropImageSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    CropImageView *view = sheet->cropView;
    // The drag is given in picture pixels and mapped to the view. Starting at 110 leaves ten
    // pixels to the colour border at 100, so rounding cannot bring in another quadrant; the extra
    // (1, 1) also moves the start inwards.
    const QPoint from = view->viewPointOf(QPoint(110, 110)).toPoint() + QPoint(1, 1);
    const QPoint to = view->viewPointOf(QPoint(190, 190)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(20, 20));
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    const QRect crop = view->cropRect();
    // Two pixels of tolerance cover the rounding between view points and picture pixels.
    EXPECT_NEAR(crop.left(), 110, 2);
    EXPECT_NEAR(crop.right(), 190, 2);
    sheetstest::SheetsTest::shot(sheet, QStringLiteral("crop-sheet"));
    click(sheet->useButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, testsupport::scaledMs(2000))) << "waited for: !sheet->isVisible()";
    const QImage cropped = image->inputImage();
    // 190 - 110 gives a width of about 80.
    EXPECT_NEAR(cropped.width(), 80, 3);
    // The corners are the first pixels to show another colour if the crop strays over a border.
    for (const QPoint p : {QPoint(0, 0), QPoint(cropped.width() - 1, 0), QPoint(0, cropped.height() - 1),
                           QPoint(cropped.width() - 1, cropped.height() - 1)})
        EXPECT_EQ(cropped.pixelColor(p), QColor(Qt::yellow)) << p.x() << "," << p.y();
    // The original beside the page is the cropped picture too.
    const QImage original(image->originalImagePath());
    // A file that is absent or cannot be read loads as a null image with an empty size, so this
    // also proves that it was written.
    EXPECT_EQ(original.size(), cropped.size());

    // Cancel changes nothing.
    rightClick(inside);
    choose("launchCropImagePanel:");
    // The sheet is fetched again rather than assuming that the pointer from the first crop is
    // still the current one.
    sheet = w->cropImageSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    const QRectF bounds = image->bounds();
    // A real selection is dragged first, so that cancelling has something to throw away.
    QTest::mousePress(sheet->cropView, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(sheet->cropView, QPoint(60, 60));
    QTest::mouseRelease(sheet->cropView, Qt::LeftButton, {}, QPoint(60, 60));
    click(sheet->cancelButton);
    EXPECT_EQ(image->inputImage(), cropped);
    EXPECT_EQ(image->bounds(), bounds);

    // Click to enlarge on a dark backdrop, then off again with the style kept.
    rightClick(inside);
    choose("setClickToEnlargeDark:");
    EXPECT_EQ(image->imageEnlargeFlag(), 1);
    // Two separate flags: one says whether a click enlarges, the other holds the backdrop, 1 for
    // dark and 0 for light. Switching enlarging off must leave the second one at 1.
    EXPECT_EQ(image->backdropLightingFlag(), 1);
    rightClick(inside);
    choose("disableClickToEnlarge:");
    EXPECT_EQ(image->imageEnlargeFlag(), 0);
    EXPECT_EQ(image->backdropLightingFlag(), 1);
    rightClick(inside);
    choose("setClickToEnlargeLight:");
    EXPECT_EQ(image->backdropLightingFlag(), 0);

    // With a text box selected too, only the image changes.
    w->canvasMenu()->menu()->hide();
    TextBoxRequest box;
    box.text = QStringLiteral("words");
    box.frame = QRectF(500, 40, 120, 40);
    auto text = w->inserter()->addTextBox(box);
    // The text box's flags are read beforehand, so the test does not depend on the values a new
    // text box starts with.
    const int textFlag = text->imageEnlargeFlag();
    const int textBackdrop = text->backdropLightingFlag();
    w->editor()->changeSelectionIndexes(
        {w->document()->indexOfGraphic(image.get()), w->document()->indexOfGraphic(text.get())});
    // Called on the editor directly, with both objects selected; style 1 sets the image's flags
    // just as the dark row did.
    w->editor()->setClickToEnlargeStyle(1);
    EXPECT_EQ(image->imageEnlargeFlag(), 1);
    EXPECT_EQ(image->backdropLightingFlag(), 1);
    EXPECT_EQ(text->imageEnlargeFlag(), textFlag);
    EXPECT_EQ(text->backdropLightingFlag(), textBackdrop);
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// A grid's pictures are addressed by row and column, so the test clicks cells and looks the
// pictures up by spot, not by their place in the array.
TEST_F(MediaRows, GridAndCellPictureRows)
{
    auto grid = w->inserter()->addImageGallery_drag(QPointF(20, 20));
    ASSERT_EQ(grid->imageArray().size(), 3);
    // Row 0, column 1, the middle one of the three cells filled at the start.
    const QPointF second = QRectF(grid->cellRect(0, 1)).center();
    rightClick(second);
    ASSERT_TRUE(offered("galleryEditMenu:"));
    ASSERT_TRUE(offered("deleteGalleryImage:"));
    choose("deleteGalleryImage:");
    EXPECT_EQ(grid->imageArray().size(), 2);
    // Deleting leaves a gap: two pictures remain, and the others do not move up into the empty
    // cell.
    EXPECT_FALSE(grid->grabSelectedImageAtSpot(0, 1));
    // An empty cell offers adding, not deleting.
    rightClick(second);
    EXPECT_FALSE(offered("deleteGalleryImage:"));
    EXPECT_TRUE(offered("addGalleryImage:"));
    FilePanel::queueAnswer(picture("red.png", {90, 90}, Qt::red));
    choose("addGalleryImage:");
    // The new picture has to land in the cell that was clicked.
    ASSERT_TRUE(grid->grabSelectedImageAtSpot(0, 1));
    EXPECT_EQ(grid->grabSelectedImageAtSpot(0, 1)->image().pixelColor(4, 4), QColor(Qt::red));
    rightClick(QRectF(grid->cellRect(0, 0)).center());
    FilePanel::queueAnswer(picture("green.png", {90, 90}, Qt::green));
    choose("replaceGalleryImage:");
    // Replacing keeps the count at three; an added picture would make it four.
    EXPECT_EQ(grid->imageArray().size(), 3);
    EXPECT_EQ(grid->grabSelectedImageAtSpot(0, 0)->image().pixelColor(4, 4), QColor(Qt::green));

    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Deletes and adds a picture in a table cell, again by right clicks, but in a second window
// because the edition is changed first.
TEST_F(MediaRows, CellPictureRowsOnATableInTheWindow)
{
    // An edition whose tables hold pictures.
    useEdition(QStringLiteral("Brask"));
    // Assigned to the fixture's member, not to a local, so that rightClick, offered and choose act
    // on this window.
    w = makeWindow();
    w->resize(1400, 1000);
    savePage(w, QStringLiteral("cells"));
    ObjectInserter *ins = w->inserter();
    auto table = ins->addTable_drag(ins->makeSectionForDrop(QPointF(30, 200)));
    ASSERT_TRUE(table);
    QCoreApplication::processEvents();
    const QRectF cell = table->grabSelectedCellRect(0, 0);
    // Accepts a cell rectangle given either on the canvas or relative to the table. With a table
    // at (30, 200), a cell centre of (50, 20) lies outside its bounds and becomes (80, 220).
    const QPointF inCell =
        table->bounds().contains(cell.center()) ? cell.center() : cell.center() + table->bounds().topLeft();
    rightClick(inCell);
    ASSERT_TRUE(offered("addGalleryImageToTable:"));
    EXPECT_FALSE(offered("deleteTableImage:"));
    FilePanel::queueAnswer(QStringList{picture("cell.png", {120, 80}, Qt::red)});
    choose("addGalleryImageToTable:");
    ASSERT_EQ(table->imageArray().size(), 1);
    EXPECT_EQ(table->imageArray().first()->image().pixelColor(3, 3), QColor(Qt::red));
    // The panel was opened in its mode for several files, although the answer holds just one path.
    EXPECT_EQ(FilePanel::recorded().last().mode, FilePanel::OpenFiles);

    rightClick(inCell);
    ASSERT_TRUE(offered("deleteTableImage:"));
    choose("deleteTableImage:");
    EXPECT_TRUE(table->imageArray().isEmpty());
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Tests the slide view with no document window behind it: a Host of callbacks works on a local
// array, so buttons, caption and placeholder can be checked against known slides.
TEST(SlideShowView, ButtonsAndCaptionFollowTheSlides)
{
    // Declared before the view because the host's callbacks hold references to these two locals;
    // they must outlive the view.
    TransformViewArray slides;
    int automatic = 0;
    SlideShow view(QRect(0, 0, 400, 250));
    SlideShow::Host host;
    host.slides = [&slides] { return slides; };
    // The paths serve as labels and no file is opened: "a" gives a red picture, anything else a
    // blue one.
    host.addSlides = [&slides](const QStringList &paths) {
        for (const QString &p : paths) {
            auto slide = TransformView::initWithFrame(QRectF());
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(p == QLatin1String("a") ? Qt::red : Qt::blue);
            slide->setImage(image);
            slides.append(slide);
        }
    };
    host.deleteSlide = [&slides](int i) { slides.removeAt(i); };
    host.slideShowAutomaticFlag = [&automatic] { return automatic; };
    host.setSlideShowAutomaticFlag = [&automatic](int v) { automatic = v; };
    view.setHost(host);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Empty: the placeholder, no buttons, nothing counted.
    EXPECT_TRUE(view.placeholder->isVisible());
    EXPECT_FALSE(view.nextButton->isVisible());
    EXPECT_FALSE(view.previousButton->isVisible());
    EXPECT_EQ(view.textView->text(), QStringLiteral("Right click to edit slideshow (0/0)"));

    // These two strings travel from the panel's answer through addNewSlide() into the addSlides
    // callback above.
    FilePanel::queueAnswer(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    view.addNewSlide();
    // The second slide shown: "<" only.
    EXPECT_FALSE(view.placeholder->isVisible());
    EXPECT_TRUE(view.previousButton->isVisible());
    EXPECT_FALSE(view.nextButton->isVisible());
    EXPECT_EQ(view.textView->text(), QStringLiteral("Right click to edit slideshow (2/2)"));
    // The slides lie side by side, each as wide as the 400 pixel view: 2 * 400 = 800.
    EXPECT_EQ(view.clipView()->width(), 800);
    // "<" shows the first; there "<" does nothing more.
    QTest::mouseClick(view.previousButton, Qt::LeftButton);
    // slideNumber() counts from 0, while the caption counts from 1.
    EXPECT_EQ(view.slideNumber(), 0);
    EXPECT_FALSE(view.previousButton->isVisible());
    // Called directly because the button is hidden by now; the number must not fall below 0.
    view.showPrevious();
    EXPECT_EQ(view.slideNumber(), 0);
    // The flag lives with the host, so the switch has to come back through the setter to turn 0
    // into 1.
    view.switchSlideshowAsAutomatic();
    EXPECT_EQ(automatic, 1);
    // A plain TEST has no fixture to clear the panel's records, so it does that itself.
    FilePanel::clearRecorded();
}

// Builds the same page in two editions and follows it through saving, reopening and the list of
// files to publish. The browser comes last, in one run for all pages, so what its checks need is
// collected in published and pages along the way.
TEST_F(MediaRows, APageOfSlidesGridsAndAVideoSectionIsSavedReopenedAndPublished)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    // What has to be remembered about an edition until the browser's results arrive; its windows
    // are gone by then.
    struct Published
    {
        QString edition, page, video;
        bool responsive;
        Viewer viewer;
    };
    QList<Published> published;
    // Filled in the same order as published, but with three entries for a responsive edition and
    // one for the other kind. The loop at the end counts through it on that basis.
    QList<testsupport::ChromiumPage> pages;
    for (const char *edition : {"HTML Zib Pro", "Brask"}) {
        SCOPED_TRACE(edition);
        useEdition(QString::fromLatin1(edition));
        // A folder per edition: both pages stay until the browser loads them.
        docs = temp.path() + QStringLiteral("/docs-%1").arg(published.size());
        ASSERT_TRUE(QDir().mkpath(docs));
        SKTWindowController *maker = makeWindow();
        // The page is saved once while still empty, so that it has its folder before pictures are
        // added.
        const QString path = savePage(maker, QStringLiteral("album"));
        ObjectInserter *ins = maker->inserter();
        const bool responsive = EditionSettings::shared().responsiveMode;
        // In responsive mode an object needs a section to sit in, so one is made at that height
        // and its drop point used; otherwise the plain point will do.
        auto spot = [&](double y) { return responsive ? ins->makeSectionForDrop(QPointF(30, y)) : QPointF(30, y); };

        // Three slides, the second linked.
        auto show = ins->addSlideshow_drag(spot(40));
        ASSERT_TRUE(show);
        ins->setSelectedSlideshow(show);
        // deleteSlide() returns false once nothing is left to delete, which ends the loop; the
        // three slides added next are then the only ones.
        while (ins->deleteSlide()) {
        }
        ins->proceedsToAddSlideshowImage({picture("s1.png", {400, 200}, Qt::red), picture("s2.jpg", {400, 200}, Qt::green),
                                          picture("s3.png", {400, 200}, Qt::blue)});
        // saveSlideLink acts on the current slide, so index 1 sends the link to the second.
        show->setCurrentImageIndex(1);
        ASSERT_TRUE(ins->saveSlideLink(QStringLiteral("https://example.org/second")));
        // Taken before saving, so that the reopened page can be compared with it name by name and
        // in order.
        QStringList slideNames;
        for (const TransformViewPtr &s : show->imageArray())
            slideNames << s->imageName();

        // Two photo grids with captions.
        QList<std::shared_ptr<SKTGalleryGrid>> grids;
        for (int g = 0; g < 2; ++g) {
            // The grids go at heights 400 and 700.
            auto grid = ins->addImageGallery_drag(spot(400 + g * 300));
            ASSERT_TRUE(grid);
            ins->setSelectedGalleryGrid(grid);
            // Says which cell the pictures are added from. After reopening, exactly three pictures
            // in row 0 are expected in each grid, so these must not come on top of ones a new grid
            // starts with.
            ins->setLastTouchPoint(QRectF(grid->cellRect(0, 0)).center());
            ins->proceedsToAddGalleryImages({picture(QStringLiteral("g%1a.jpg").arg(g), {300, 200}, Qt::darkCyan),
                                             picture(QStringLiteral("g%1b.png").arg(g), {200, 300}, Qt::darkYellow),
                                             picture(QStringLiteral("g%1c.png").arg(g), {250, 250}, Qt::darkRed)});
            // The caption carries the column, for example "Grid 1 spot 2", so that after reopening
            // each picture can be checked against its own place.
            for (const TransformViewPtr &p : grid->imageArray())
                p->setAltText(QStringLiteral("Grid %1 spot %2").arg(g).arg(p->columnSpot()));
            grids << grid;
        }

        // A section with a background picture and video.
        auto section = ins->addSection({QStringLiteral("12")}, 1, QPointF(0, 1100));
        ASSERT_TRUE(section);
        maker->sheets().launchVideoBackgroundWindowController(section);
        const QString clip = temp.path() + QStringLiteral("/clip.mp4");
        // The length is given because the data holds a zero byte: 11 letters and spaces plus \0
        // and \1 make 13. Without it the array would end at the zero.
        ASSERT_TRUE(testsupport::writeFile(clip, QByteArray("video bytes\0\1", 13)));
        maker->sheets().selectVideoBackground(clip);
        maker->sheets().selectImageBackground(picture("still.png", {1600, 400}, Qt::darkGreen));
        // The two choices above are made in the window; the section is read for its video only
        // after this click saves them.
        click(maker->sheets().videoBackgroundWindowController()->saveBackgroundButton);
        ASSERT_FALSE(section->videoBackground().isEmpty());
        EXPECT_TRUE(Alert::recorded().isEmpty());
        const QString video = section->videoBackground();
        savePage(maker, QStringLiteral("album"));

        // Reopened: slides in order, spots and captions, files present.
        SKTWindowController *w = makeWindow();
        QString error;
        ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
        // The local w hides the fixture's member here, so doc is the reopened page and not the one
        // from SetUp.
        SKTDocument *doc = w->document();
        const QString folder = QFileInfo(doc->pagePath()).path() + QStringLiteral("/album");
        std::shared_ptr<SKTSlideshow> reShow;
        QList<std::shared_ptr<SKTGalleryGrid>> reGrids;
        std::shared_ptr<SKTTable> reSection;
        for (const SKTGraphicPtr &g : doc->graphics()) {
            if (auto s = std::dynamic_pointer_cast<SKTSlideshow>(g))
                reShow = s;
            if (auto s = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
                reGrids << s;
            // Sections are tables as well, so the video background tells the wanted one from those
            // made to hold the slideshow and the grids.
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && !t->videoBackground().isEmpty())
                reSection = t;
        }
        ASSERT_TRUE(reShow);
        QStringList reNames;
        for (const TransformViewPtr &s : reShow->imageArray())
            reNames << s->imageName();
        // Comparing whole lists checks the order as well as the names.
        EXPECT_EQ(reNames, slideNames);
        ASSERT_EQ(reShow->imageArray().size(), 3);
        EXPECT_EQ(reShow->imageArray().at(1)->link(), QStringLiteral("https://example.org/second"));
        EXPECT_TRUE(reShow->imageArray().at(0)->link().isEmpty());
        ASSERT_EQ(reGrids.size(), 2);
        // Collects the names of all pictures, three slides and then six from the grids, for the
        // checks on disk and in the upload list.
        QStringList pictures = slideNames;
        for (const auto &grid : reGrids) {
            ASSERT_EQ(grid->imageArray().size(), 3);
            for (const TransformViewPtr &p : grid->imageArray()) {
                EXPECT_EQ(p->rowSpot(), 0);
                EXPECT_TRUE(p->altText().endsWith(QStringLiteral("spot %1").arg(p->columnSpot())))
                    << p->altText().toStdString();
                pictures << p->imageName();
            }
        }
        ASSERT_TRUE(reSection);
        EXPECT_EQ(reSection->videoBackground(), video);
        ASSERT_TRUE(reSection->tableBackgroundImage());
        EXPECT_FALSE(reSection->tableBackgroundImage()->image().isNull());
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + video));
        // A picture counts as present if either its plain file or the one with an "o" after the
        // name exists, whatever the suffix.
        for (const QString &name : pictures)
            EXPECT_FALSE(QDir(folder).entryList({name + QStringLiteral(".*"), name + QStringLiteral("o.*")}).isEmpty())
                << name.toStdString();

        // Published: every slide, grid picture and the video are sent.
        {
            // The mode object lives only inside these braces, so it has ended by the time the
            // upload list is built.
            PreviewStaging::PresentationMode offline(*doc);
            ASSERT_TRUE(PreviewStaging::prepForPresentation(*doc, true, &error)) << error.toStdString();
        }
        PublishList::transferJquery(QFileInfo(doc->pagePath()).path());
        // As the preview window does: the style sheet's icon font beside the page.
        ASSERT_TRUE(OfflinePages::makeSelfContained(QFileInfo(doc->pagePath()).path(), {}, Bundle::resourcePath()));
        const QList<UploadItem> items = PublishList::singlePage(*doc, true, PublishEnvironment::current(), &error);
        QStringList sent;
        for (const UploadItem &item : items)
            sent << item.remoteFileName;
        // The character after the name is part of the test: without it, image1 would be satisfied
        // by image12.PNG.
        for (const QString &name : pictures)
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&name](const QString &f) {
                return f.startsWith(name + u'.') || f.startsWith(name + u'@') || f.startsWith(name + QStringLiteral("o."));
            })) << name.toStdString() << " not in " << sent.join(u' ').toStdString();
        EXPECT_TRUE(sent.contains(video)) << sent.join(u' ').toStdString();

        // Every file the page links is written and sent.
        const QString page = QString::fromUtf8(testsupport::readFile(doc->pagePath()));
        static const QRegularExpression linked(QStringLiteral("album/(image[0-9]+(?:@2x|o)?\\.(?:PNG|JPG))"));
        for (auto m = linked.globalMatch(page); m.hasNext();) {
            const QString file = m.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(folder + u'/' + file)) << file.toStdString();
            EXPECT_TRUE(sent.contains(file)) << file.toStdString() << " not in " << sent.join(u' ').toStdString();
        }

        // Loaded in a browser below, one start for both editions.
        Published p{QString::fromLatin1(edition), doc->pagePath(), video, responsive, {}};
        if (responsive) {
            testsupport::ChromiumPage viewer;
            viewerPage(doc->pagePath(), &p.viewer, &viewer);
            // An ASSERT inside viewerPage returns only from that function, so the failure has to
            // be looked for here before its half-filled results are used.
            if (HasFatalFailure())
                return;
            // The plain load, the viewer's clicks and the arrow's click are three separate loads
            // of the same page; the order must match the reading at the end.
            pages << testsupport::ChromiumPage(doc->pagePath(), 1280, 1600) << viewer << nextArrowPage(doc->pagePath());
        } else {
            pages << testsupport::ChromiumPage(doc->pagePath(), 1280, 1600);
        }
        published << p;
        // The next edition starts without this one's windows. After the last round the list stays
        // empty, which is the case TearDown allows for.
        windows.clear();
    }

    // Each page loads in a browser with every picture, script and style.
    QString why;
    const auto loaded = testsupport::loadInChromium(pages, &why);
    // Results are read by position from here on, so a shortfall has to stop the test.
    ASSERT_EQ(loaded.size(), pages.size()) << why.toStdString();
    // Moves on by one for each result read: three times for a responsive edition, once otherwise,
    // in step with how pages was filled.
    qsizetype at = 0;
    for (const Published &p : published) {
        SCOPED_TRACE(p.edition.toStdString());
        const testsupport::ChromiumPageResult &page = loaded.at(at++);
        EXPECT_TRUE(page.loaded);
        // The test's video is bytes, not a movie a browser can play.
        for (const QString &e : page.errors)
            EXPECT_TRUE(e.startsWith(QLatin1String("console.log")) || e.endsWith(p.video)) << e.toStdString();
        if (p.responsive) {
            viewerPagesThroughEachGridOnItsOwn(p.viewer, loaded.at(at++));
            nextArrowShowsTheSecondSlide(loaded.at(at++));
        }
    }
}
