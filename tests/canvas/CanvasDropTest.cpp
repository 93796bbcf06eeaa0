// Drags over the real canvas widget: which drops are taken where, and what
// a drop of colours, palette items and picture files does.
#include "CanvasFixture.h"

#include "canvas/SKTCanvasDropHandler.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"

#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// Adds an inserter, a drop handler and a temporary folder to the real view of CanvasFixture. Most
// tests send Qt drag events to that view and then look at the page, so the whole path from event
// to inserted graphic is run.
class CanvasDrop : public CanvasFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it saves the shared settings before they are changed below, and it
        // creates the view that the handler needs.
        CanvasFixture::SetUp();
        EditionSettings &e = EditionSettings::shared();
        e.defaultSectionWidth = 1000;
        e.defaultSectionHeight = 200;
        e.defaultCanvasWidth = 1200;
        e.defaultCanvasHeight = 1600;
        e.dragAndDropEditor = false;
        e.tempWorkFolderPath = folder.filePath(QStringLiteral("work"));
        QDir().mkpath(e.tempWorkFolderPath);
        // The base fixture's page is only 800 x 600; drops below go as far down as y 800.
        view->setCanvasSize(QSizeF(1200, 1600));
        QDir().mkpath(folder.filePath(QStringLiteral("page")));
        document.setPagePath(folder.filePath(QStringLiteral("page.varudid")));
        inserter = std::make_unique<ObjectInserter>(&document);
        // The inserter reads and sets the selection through these functions, so it works on the
        // same selection as the editor. The last one reports no page tiles.
        inserter->setHooks({[this] { return editor.selectionIndexes(); },
                            [this](const QList<int> &i) { editor.changeSelectionIndexes(i); },
                            [] { return QList<PageTile>(); }});
        handler = new SKTCanvasDropHandler(view, &editor, inserter.get());
        // The recorded alerts outlive a single test, so they are cleared before and after;
        // otherwise the checks for exactly one alert could count another test's.
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        Alert::clearRecorded();
        // The view goes before the inserter, because the handler attached to it was given a plain
        // pointer to the inserter.
        CanvasFixture::TearDown();
        inserter.reset();
    }

    static std::unique_ptr<QMimeData> paletteItem(const QString &name)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(SKTCanvasDropHandler::paletteItemMimeType(), name.toUtf8());
        return data;
    }
    // Builds the data through Pasteboard, as a list of file names. Tests pass real picture paths
    // this way and also palette item names, several at once. The caller owns the result.
    static std::unique_ptr<QMimeData> names(const QStringList &list)
    {
        Pasteboard drag;
        drag.setFileNames(list);
        return std::unique_ptr<QMimeData>(drag.takeMimeData());
    }
    static std::unique_ptr<QMimeData> colour(const QColor &c)
    {
        auto data = std::make_unique<QMimeData>();
        data->setColorData(c);
        return data;
    }
    // Writes a real picture file and returns its path. QImage picks the format from the name's
    // ending, so "slide.jpg" becomes a JPEG.
    QString picture(const QString &name, const QSize &size = QSize(120, 80))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        const QString path = folder.filePath(name);
        image.save(path);
        return path;
    }

    // The drag enters at a canvas point: taken or not.
    bool offered(const QMimeData &data, const QPointF &point)
    {
        // As Qt delivers a drag: the enter, and at once a move at the same
        // point, whose answer is the one the pointer shows.
        QDragEnterEvent enter(at(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Accepted beforehand, so a refusal shows only if the view explicitly ignores the move;
        // sendEvent() returns after the event has been handled, and the answer can be read at
        // once.
        move.setAccepted(true);
        QCoreApplication::sendEvent(view, &move);
        return move.isAccepted();
    }
    // Enter, then drop at the same point: whether the drop changed the page.
    bool drop(const QMimeData &data, const QPointF &point)
    {
        // A refused drag gets no drop event, so false here means either that the offer was refused
        // or that the drop itself was not accepted.
        if (!offered(data, point))
            return false;
        QDropEvent event(QPointF(at(point)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    }

    std::shared_ptr<SKTTable> section(double y, const QStringList &spans = {QStringLiteral("12")})
    {
        auto s = inserter->addSection(spans, int(spans.size()), QPointF(0, y));
        settle();
        return s;
    }

    QTemporaryDir folder;
    std::unique_ptr<ObjectInserter> inserter;
    SKTCanvasDropHandler *handler = nullptr;
};

} // namespace

TEST_F(CanvasDrop, ColoursRecolourTheGraphicUnderThePointer)
{
    auto rect = addRect(100, 100, 200, 100, Qt::blue);
    const auto green = colour(QColor(0, 200, 0, 80));
    EXPECT_FALSE(offered(*green, QPointF(500, 500)));
    // Asks the handler directly, without an event, which kind of operation it would report for the
    // colour over the rectangle.
    EXPECT_EQ(handler->dragOperationForDraggingInfo(green.get(), QPointF(150, 150)),
              SKTCanvasDropHandler::DragOperation::Generic);
    ASSERT_TRUE(drop(*green, QPointF(150, 150)));
    // Opaque, whatever alpha the colour came with.
    EXPECT_EQ(rect->fillColor(), QColor(0, 200, 0));
    EXPECT_TRUE(rect->drawingFill());
}

TEST_F(CanvasDrop, ResponsiveRulesDecideWhereDropsAreTaken)
{
    EditionSettings &e = EditionSettings::shared();
    e.responsiveMode = true;
    auto s = section(100);
    s->drawBoxModel();
    const QRectF content = s->contentRect();
    auto textItem = paletteItem(QStringLiteral("zib_textbox"));
    auto sectionItem = paletteItem(QStringLiteral("zib_section2"));

    // Beside the sections: only the band from 5 % of the section width.
    EXPECT_FALSE(offered(*textItem, QPointF(0.04 * e.defaultSectionWidth, 800)));
    // With a section width of 1000 the band runs from 50 to 950: x 500 is inside, while 40 and 960
    // in the neighbouring checks fall just outside.
    EXPECT_TRUE(offered(*textItem, QPointF(0.5 * e.defaultSectionWidth, 800)));
    EXPECT_FALSE(offered(*textItem, QPointF(0.96 * e.defaultSectionWidth, 800)));
    // Section items anywhere, also over a section.
    EXPECT_TRUE(offered(*sectionItem, QPointF(10, 800)));
    EXPECT_TRUE(offered(*sectionItem, content.center()));
    EXPECT_TRUE(offered(*textItem, content.topLeft() + QPointF(5, 5)));

    // Pictures onto graphics in a section: only into grids, tables and
    // slideshows (laid out as on a fixed page, so they do not overlap).
    e.responsiveMode = false;
    const QRectF cell = s->grabSelectedCellRect(0, 0);
    TextBoxRequest box;
    box.text = QStringLiteral("in the section");
    // The text box, table, slideshow and gallery grid are spread out from the cell's corner, at
    // 10, 300 and 600 across and the grid 120 down, so that each point tried below meets the
    // graphic it is meant for.
    box.frame = QRectF(cell.x() + 10, cell.y() + 10, 150, 40);
    auto text = inserter->addTextBox(box);
    auto table = inserter->addTable_drag(QPointF(cell.x() + 300, cell.y() + 10));
    auto show = inserter->addSlideshow_drag(QPointF(cell.x() + 600, cell.y() + 10));
    settle();
    auto grid = std::make_shared<SKTGalleryGrid>();
    grid->setBounds(QRectF(cell.x() + 10, cell.y() + 120, 100, 60));
    document.addInGraphics(grid);
    settle();
    e.responsiveMode = true;
    auto photo = names({picture(QStringLiteral("photo.png"))});
    // Only a name; no such file is written. The table that takes the photo refuses this one, so
    // the answer depends on the file as well as on the target.
    auto notes = names({folder.filePath(QStringLiteral("notes.txt"))});
    EXPECT_FALSE(offered(*photo, text->bounds().center()));
    EXPECT_TRUE(offered(*photo, table->bounds().topLeft() + QPointF(5, 5)));
    EXPECT_TRUE(offered(*photo, show->bounds().topLeft() + QPointF(5, 5)));
    EXPECT_TRUE(offered(*photo, grid->bounds().center()));
    EXPECT_FALSE(offered(*notes, table->bounds().topLeft() + QPointF(5, 5)));
}

TEST_F(CanvasDrop, PictureFilesLandFiftyPointsApartAndSnapToAForcedGrid)
{
    const QStringList files = {picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png")),
                               picture(QStringLiteral("c.png"))};
    ASSERT_TRUE(drop(*names(files), QPointF(200, 300)));
    ASSERT_EQ(document.graphics().size(), 3);
    QList<QPointF> origins;
    for (const SKTGraphicPtr &g : document.graphics()) {
        ASSERT_TRUE(std::dynamic_pointer_cast<SKTImage>(g));
        // New graphics go to the front of the list, so the last file comes first; prepending
        // brings the origins back into the order of the files.
        origins.prepend(g->bounds().topLeft());
    }
    EXPECT_EQ(origins, QList<QPointF>({QPointF(200, 300), QPointF(250, 300), QPointF(300, 300)}));

    EditionSettings::shared().forcedGridFlag = true;
    EditionSettings::shared().forcedGridSpacing = 50;
    // Each coordinate goes to the nearest multiple of 50: 74 / 50 = 1.48 gives 50, and 126 / 50 =
    // 2.52 gives 150.
    ASSERT_TRUE(drop(*paletteItem(QStringLiteral("zib_textbox")), QPointF(74, 126)));
    EXPECT_EQ(document.graphics().first()->bounds().topLeft(), QPointF(50, 150));
}

TEST_F(CanvasDrop, PicturesGoIntoTheGridTableOrSlideshowUnderThePointer)
{
    auto table = inserter->addTable_drag(QPointF(100, 100));
    auto show = inserter->addSlideshow_drag(QPointF(100, 400));
    settle();
    table->layoutCells();
    // Counted before the drop, so the check holds whatever slides a new slideshow starts with.
    const int slides = int(show->imageArray().size());
    // Aims at row 0, column 1; the picture must then carry column spot 1, which shows that the
    // cell under the pointer was used and not simply the first.
    ASSERT_TRUE(drop(*names({picture(QStringLiteral("cell.png"))}), table->grabSelectedCellRect(0, 1).center()));
    ASSERT_EQ(table->imageArray().size(), 1);
    EXPECT_EQ(table->imageArray().first()->columnSpot(), 1);
    ASSERT_TRUE(drop(*names({picture(QStringLiteral("slide.jpg"))}), show->bounds().center()));
    EXPECT_EQ(show->imageArray().size(), slides + 1);
    // Still just the table and the slideshow: the pictures went into them and did not become
    // graphics of the page.
    EXPECT_EQ(document.graphics().size(), 2);
}

TEST_F(CanvasDrop, AResponsiveTextBoxOnEmptySpaceMakesItsSection)
{
    EditionSettings::shared().responsiveMode = true;
    auto list = names({QStringLiteral("zib_textbox"), QStringLiteral("zib_textbox_red")});
    ASSERT_TRUE(drop(*list, QPointF(400, 700)));
    std::shared_ptr<SKTTable> made;
    SKTGraphicList texts;
    for (const SKTGraphicPtr &g : document.graphics()) {
        // A section is an SKTTable too, so the type alone is not enough and isSection() decides.
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection())
            made = t;
        else if (std::dynamic_pointer_cast<SKTText>(g))
            texts.append(g);
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(made->numOfColumns(), 1);
    ASSERT_EQ(texts.size(), 2);
    made->drawBoxModel();
    const QPointF inside = made->contentRect().topLeft() + QPointF(3, 3);
    for (const SKTGraphicPtr &t : texts) {
        // Lying inside the section is not enough: each text box must also carry the section's
        // number.
        EXPECT_EQ(t->sectionNumber(), made->sectionNumber());
        EXPECT_TRUE(made->contentRect().contains(t->bounds().topLeft()));
    }
    // The first text box lands 3 points inside the new section's content.
    EXPECT_EQ(texts.last()->bounds().topLeft(), inside);
    // `made` keeps only the last section found, so a separate count is needed to show that the
    // second text box joined the first one's section and did not make another.
    int sections = 0;
    for (const SKTGraphicPtr &g : document.graphics())
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection())
            ++sections;
    EXPECT_EQ(sections, 1);
}

TEST_F(CanvasDrop, OneMenuPerPageStopsTheRestOfTheList)
{
    ASSERT_TRUE(inserter->addNavbar(QPointF(0, 0), ObjectInserter::Navbar::Dropdown));
    settle();
    EXPECT_TRUE(handler->isThereAlreadyAMenu(QStringLiteral("zib_navbar_fixed")));
    // The page does have a menu by now, but the question is about the item being added, and a text
    // box is no second menu.
    EXPECT_FALSE(handler->isThereAlreadyAMenu(QStringLiteral("zib_textbox")));
    const int before = int(document.graphics().size());
    auto list = names({QStringLiteral("zib_textbox"), QStringLiteral("zib_navbar"), QStringLiteral("zib_textbox_red")});
    EXPECT_TRUE(drop(*list, QPointF(300, 400)));
    // The first text box is added, the navbar is refused with an alert, and the red text box after
    // it is never reached. The drop still counts as accepted, since one item went in.
    EXPECT_EQ(int(document.graphics().size()), before + 1);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Page already contains menu"));
    EXPECT_EQ(Alert::recorded().first().text, QStringLiteral("Please remove existing menu before adding a new one."));
}

TEST_F(CanvasDrop, APictureDraggedFromAnotherProgramBecomesAnImage)
{
    // Carries pixels only, no file name. The image is placed at the drop point, one canvas point
    // for each pixel: 300 x 200.
    auto data = std::make_unique<QMimeData>();
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    data->setImageData(image);
    ASSERT_TRUE(drop(*data, QPointF(60, 70)));
    ASSERT_EQ(document.graphics().size(), 1);
    auto placed = std::dynamic_pointer_cast<SKTImage>(document.graphics().first());
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->bounds(), QRectF(60, 70, 300, 200));
    EXPECT_EQ(placed->imageType(), QStringLiteral("PNG"));
    // Plain text is no picture: refused.
    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_FALSE(offered(text, QPointF(60, 70)));
}

TEST_F(CanvasDrop, AFileThatIsNoPictureIsSaidAndAddsNothing)
{
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are words, not pixels");
    // Closing writes the text out before the drop reads the file.
    file.close();
    // The name ends like a picture, so only reading the content shows that it is none. The result
    // of the drop is left open; what counts is the empty page and the single alert.
    drop(*names({broken}), QPointF(200, 300));
    EXPECT_TRUE(document.graphics().isEmpty());
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Image Not Read"));
}
