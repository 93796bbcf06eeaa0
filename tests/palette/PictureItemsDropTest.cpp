// The side bar's picture items dragged onto the canvas: image files and the
// pages of a PDF chosen in their panels, a photo gallery and an
// enlargeable photo.
#include "PaletteTestSupport.h"

#include "canvas/SKTCanvasDropHandler.h"
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "platform/UndoManager.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace palettetest;

namespace {

// Drives the picture items from the drag out of the side bar to the graphics left on the page. A
// test makes a saved page, queues the answer its file panel will give, and only then drops the
// item, since the panel is asked during the drop. Afterwards it reads what the panel was asked,
// any alert, the placed graphics and the undo stack. Panel requests are recorded in one place for
// the whole program, so they are cleared before each test.
class PictureItems : public SideBarWindow
{
protected:
    void SetUp() override
    {
        SideBarWindow::SetUp();
        FilePanel::clearRecorded();
    }
    // A fixed-layout side-bar edition with a saved page, so pictures have a folder.
    SKTWindowController *fixedPage(const QString &edition = QStringLiteral("Pelorin Markup"))
    {
        // The settings are changed before the window is made, and the bounds expected in the tests
        // hold for exactly these values.
        EditionSettings &e = useEdition(edition);
        e.responsiveMode = false;
        e.defaultImageWidth = 0;
        SKTWindowController *w = makeWindow();
        const QString path = docs + QStringLiteral("/pics.") + e.pageDocumentExtension;
        w->document()->setPageName(QStringLiteral("pics"));
        // A failed save is reported with its own message, as later failures over missing picture
        // files would say little about the cause.
        QString error;
        EXPECT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        return w;
    }
    QString picture(const QString &name, QSize size, QColor colour = Qt::darkCyan)
    {
        // The suffix of the name picks the format QImage writes, so "small.jpg" becomes a real
        // JPEG and "big.png" a real PNG.
        const QString path = temp.path() + u'/' + name;
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    static QList<std::shared_ptr<SKTImage>> images(SKTWindowController *w)
    {
        // Keeps the order of the document's graphics, where the front one comes first, and skips
        // any graphic that isn't an image.
        QList<std::shared_ptr<SKTImage>> out;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto i = std::dynamic_pointer_cast<SKTImage>(g))
                out << i;
        return out;
    }
};

} // namespace

TEST_F(PictureItems, PhotoPlacesEveryChosenFileTwentyPointsApart)
{
    SKTWindowController *w = fixedPage();
    // Qt reads GIF files but doesn't write them, so this one comes from an outside program instead
    // of picture().
    ZIB_REQUIRE_PROGRAM("convert");
    const QString gif = temp.path() + QStringLiteral("/anim.gif");
    ASSERT_EQ(testsupport::run(QStringLiteral("convert"), {"-size", "40x40", "xc:red", gif}).exitCode, 0);
    FilePanel::queueAnswer(QStringList{picture("big.png", {1600, 1200}), picture("small.jpg", {500, 300}), gif});
    // The point is in canvas coordinates. dropItem multiplies it by the zoom factor for the event,
    // so the bounds below can be compared without scaling.
    ASSERT_TRUE(dropItem(w, "zib_photo", QPointF(100, 200)));
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    const FilePanel::Request asked = FilePanel::recorded().first();
    EXPECT_EQ(asked.title, QStringLiteral("Add image"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Select"));
    EXPECT_EQ(asked.mode, FilePanel::OpenFiles);
    EXPECT_EQ(asked.extensions, (QStringList{"jpg", "JPG", "png", "PNG", "jpeg", "JPEG", "gif", "GIF"}));
    EXPECT_TRUE(Alert::recorded().isEmpty());

    const QList<std::shared_ptr<SKTImage>> placed = images(w);
    ASSERT_EQ(placed.size(), 3);
    // The last one lies in front.
    EXPECT_EQ(placed.at(0)->bounds(), QRectF(140, 200, 40, 40));
    EXPECT_EQ(placed.at(1)->bounds(), QRectF(120, 200, 500, 300));
    // The large picture is reduced from 1600 x 1200 to 600 x 450, keeping its proportions, while
    // the one 500 wide keeps its size.
    EXPECT_EQ(placed.at(2)->bounds(), QRectF(100, 200, 600, 450));
    // Index 0 is the GIF, which is kept as a PNG.
    EXPECT_EQ(placed.at(0)->imageType(), QStringLiteral("PNG"));
    EXPECT_EQ(placed.at(1)->imageType(), QStringLiteral("JPG"));
    const QString folder = insertion::pageFolder(*w->document()) + u'/';
    EXPECT_TRUE(QFileInfo::exists(folder + placed.at(1)->imageName() + QStringLiteral("o.JPG")));

    // One undo step takes all three away.
    w->document()->undoManager()->undo();
    EXPECT_TRUE(images(w).isEmpty());
}

TEST_F(PictureItems, CancelledOrUnreadableChoicesPlaceNothing)
{
    SKTWindowController *w = fixedPage();
    // Nothing is queued, so the panel acts as cancelled. It must still have been shown once, and
    // no undo step may remain for a drop that changed nothing.
    dropItem(w, "zib_photo", QPointF(100, 200));
    EXPECT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_TRUE(w->document()->graphics().isEmpty());
    EXPECT_FALSE(w->document()->undoManager()->canUndo());

    const QString broken = temp.path() + QStringLiteral("/broken.png");
    // The name passes the panel's list of extensions, so only reading the content can show that it
    // is no picture.
    ASSERT_TRUE(testsupport::writeFile(broken, QByteArray("not a picture")));
    FilePanel::queueAnswer(broken);
    dropItem(w, "zib_photo", QPointF(100, 200));
    EXPECT_TRUE(w->document()->graphics().isEmpty());
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_TRUE(Alert::recorded().first().text.contains(QLatin1String("broken.png")));

    // Without clearing, the alert from the picture item would be counted along with the one from
    // the PDF item.
    Alert::clearRecorded();
    FilePanel::queueAnswer(broken);
    dropItem(w, "zib_pdf", QPointF(100, 200));
    EXPECT_TRUE(w->document()->graphics().isEmpty());
    EXPECT_EQ(Alert::recorded().size(), 1);
}

TEST_F(PictureItems, PdfPagesBecomeImagesTheFirstPageInFront)
{
    SKTWindowController *w = fixedPage();
    const QString pdf = temp.path() + QStringLiteral("/three.pdf");
    {
        // The block matters: the painter and then the writer are destroyed at its end, which
        // completes the PDF before the drop reads it.
        QPdfWriter writer(pdf);
        // At 72 dots per inch one painter unit is one point, so with no margins the 200 x 100
        // rectangle covers the whole page.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            // The writer starts out with a first page, so a new one is needed only from the second
            // colour on. Otherwise the file would have four pages.
            if (i)
                writer.newPage();
            painter.fillRect(QRect(0, 0, 200, 100), colours[i]);
        }
    }
    FilePanel::queueAnswer(pdf);
    ASSERT_TRUE(dropItem(w, "zib_pdf", QPointF(50, 80)));
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_EQ(FilePanel::recorded().first().title, QStringLiteral("Add PDF file"));
    EXPECT_EQ(FilePanel::recorded().first().mode, FilePanel::OpenFile);
    EXPECT_EQ(FilePanel::recorded().first().extensions, (QStringList{"pdf", "PDF"}));

    const QList<std::shared_ptr<SKTImage>> placed = images(w);
    ASSERT_EQ(placed.size(), 3);
    // Page 1 in front at x 150, page 3 at the drop point.
    const int xs[] = {150, 100, 50};
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(placed.at(i)->bounds(), QRectF(xs[i], 80, 200, 100)) << i;
        EXPECT_EQ(placed.at(i)->imageType(), QStringLiteral("JPG"));
        const QColor centre = placed.at(i)->inputImage().pixelColor(100, 50);
        const QColor want(colours[i]);
        // The pages are stored as JPEG, which alters colours slightly, so the channel differences
        // may add up to just under 40. Pure red, green and blue lie 510 apart, so pages in the
        // wrong order can't pass.
        EXPECT_LT(std::abs(centre.red() - want.red()) + std::abs(centre.green() - want.green())
                      + std::abs(centre.blue() - want.blue()),
                  40)
            << i << " " << centre.name().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/temp.jpg")));
}

TEST_F(PictureItems, GalleryAndEnlargeablePhotoGrids)
{
    SKTWindowController *w = fixedPage();
    ASSERT_TRUE(dropItem(w, "zib_gallery", QPointF(40, 90)));
    ASSERT_EQ(w->document()->graphics().size(), 1);
    auto grid = std::dynamic_pointer_cast<SKTGalleryGrid>(w->document()->graphics().first());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->bounds(), QRectF(40, 90, 500, 200));
    EXPECT_EQ(grid->numOfGalleryColumns(), 3);
    EXPECT_EQ(grid->numOfGalleryRows(), 1);
    // Asserted because the loop reads three cells. They fill the single row from left to right, so
    // cell i is in column i.
    ASSERT_EQ(grid->imageArray().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grid->imageArray().at(i)->rowSpot(), 0);
        EXPECT_EQ(grid->imageArray().at(i)->columnSpot(), i);
    }
    EXPECT_TRUE(QFileInfo::exists(EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/photo_placeholder.png")));

    // Each drop is one undo step.
    w->document()->undoManager()->undo();
    EXPECT_TRUE(w->document()->graphics().isEmpty());

    // No side bar lists the enlargeable photo; a drag that names it is taken.
    QMimeData named;
    named.setData(SKTCanvasDropHandler::paletteItemMimeType(), QByteArray("zib_enlargeable_photo"));
    // dropItem needs a row in the side bar, so the data is made by hand here and the zoom factor
    // is applied in the test itself.
    ASSERT_TRUE(dropOn(w->graphicView(), named, (QPointF(600, 90) * w->graphicView()->zoomFactor()).toPoint()));
    ASSERT_EQ(w->document()->graphics().size(), 1);
    auto photo = std::dynamic_pointer_cast<SKTGalleryGrid>(w->document()->graphics().first());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->bounds(), QRectF(600, 90, 100, 150));
    EXPECT_EQ(photo->numOfGalleryColumns(), 1);
    EXPECT_EQ(photo->shadowFlag(), 1);
    EXPECT_EQ(photo->backdropLightingFlag(), 2);
    // Unlike the gallery, which starts with three cells, this grid starts without any picture.
    EXPECT_TRUE(photo->imageArray().isEmpty());
    EXPECT_TRUE(Alert::recorded().isEmpty());
    w->document()->undoManager()->undo();
    EXPECT_TRUE(w->document()->graphics().isEmpty());
}
