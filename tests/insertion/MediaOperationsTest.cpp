// Slides, photo-grid and cell pictures, replaced pictures and the originals
// behind them, on a headless page with its own folder.
#include "InsertionTestSupport.h"

#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Recorded alerts, recorded panels and the image size limit all live outside the test object. They
// are reset around each test so that its counts and sizes do not depend on the test before it.
class MediaOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Alert::clearRecorded();
        FilePanel::clearRecorded();
        savedMax = UserDefaults::standard().objectForKey(QStringLiteral("TandelMaxImageSize"));
    }
    void TearDown() override
    {
        // An invalid value means the key was not set before the test, so it is removed again and
        // the default applies as before.
        if (savedMax.isValid())
            UserDefaults::standard().setObject(savedMax, QStringLiteral("TandelMaxImageSize"));
        else
            UserDefaults::standard().removeObjectForKey(QStringLiteral("TandelMaxImageSize"));
        Alert::clearRecorded();
        FilePanel::clearRecorded();
    }
    // A picture file of one colour.
    QString picture(instest::Page &page, const QString &name, QSize size, QColor colour = QColor(0x30, 0x70, 0xA0))
    {
        // QImage picks the file format from the suffix of the name, so "a.png" and "big.jpg" give
        // real PNG and JPEG files. The save is checked with EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = page.temp.path() + u'/' + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Qt writes no GIF: ImageMagick makes it from a PNG.
    QString gif(instest::Page &page, const QString &name, QSize size, QColor colour)
    {
        // The PNG source stays in the work folder under its own name, for example b.gif.src.png.
        // The exit code is also non-zero when the convert program cannot be started, so a machine
        // without it fails here.
        const QString png = picture(page, name + QStringLiteral(".src.png"), size, colour);
        const QString path = page.temp.path() + u'/' + name;
        EXPECT_EQ(QProcess::execute(QStringLiteral("convert"), {png, path}), 0);
        return path;
    }
    static QStringList alertTitles()
    {
        QStringList titles;
        for (const Alert::Record &r : Alert::recorded())
            titles << r.title;
        return titles;
    }
    // ImageMagick's word for the file's format and its size.
    static QString identify(const QString &path)
    {
        QProcess p;
        // The answer reads like "JPEG 1000x666". It comes from the content of the file and not
        // from its suffix, so a PNG saved under a .JPG name would be noticed.
        p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), path});
        EXPECT_TRUE(testsupport::waitFinished(p, QStringLiteral("identify ") + path, 20000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QVariant savedMax;
};

// The slide commands take no slideshow argument and work on the selected one, so it is selected
// here before a test uses them.
std::shared_ptr<SKTSlideshow> newSlideshow(instest::Page &page)
{
    auto show = page.inserter.addSlideshow_drag(QPointF(40, 40));
    page.inserter.setSelectedSlideshow(show);
    return show;
}

} // namespace

// One slideshow is carried through all the stages, so each stage starts from the slide count and
// current index that the one before it left.
TEST_F(MediaOperations, SlideCommandsFollowTheCurrentSlide)
{
    instest::Page page;
    auto show = newSlideshow(page);
    ASSERT_TRUE(show);
    // The number of slides a new show starts with is not assumed: the first added slide is at
    // index start and the second at start + 1.
    const int start = int(show->imageArray().size());

    // Two files added: consecutive names, originals beside the page, the last current.
    page.inserter.proceedsToAddSlideshowImage(
        {picture(page, "a.png", {300, 200}), gif(page, "b.gif", {320, 200}, QColor(200, 40, 40))});
    ASSERT_EQ(show->imageArray().size(), start + 2);
    EXPECT_EQ(show->currentImageIndex(), start + 1);
    const TransformViewPtr a = show->imageArray().at(start);
    const TransformViewPtr gif = show->imageArray().at(start + 1);
    // Dropping the five letters of "image" leaves the number: "image12" gives 12, and the next
    // slide must then be image13.
    const int n = a->imageName().mid(5).toInt();
    EXPECT_EQ(gif->imageName(), QStringLiteral("image%1").arg(n + 1));
    EXPECT_TRUE(QFile::exists(page.pageFolder() + u'/' + a->imageName() + QStringLiteral("o.PNG")));
    // A GIF slide becomes a JPEG original.
    EXPECT_EQ(gif->imageType(), QStringLiteral("JPG"));
    // The type field could say JPG over unconverted bytes, so the first word of the answer for the
    // file itself is checked too.
    EXPECT_EQ(identify(page.pageFolder() + u'/' + gif->imageName() + QStringLiteral("o.JPG")).section(u' ', 0, 0),
              QStringLiteral("JPEG"));

    // Replace slide 2 of 4: four slides, the new one at 2 with slide number 2.
    while (show->imageArray().size() > 4) {
        show->setCurrentImageIndex(0);
        ASSERT_TRUE(page.inserter.deleteSlide());
    }
    while (show->imageArray().size() < 4)
        page.inserter.proceedsToAddSlideshowImage({picture(page, "c.png", {200, 200})});
    // Kept as a pointer, so the check after the replacement proves that the slide at index 3 is
    // the same object and has not moved.
    const TransformViewPtr third = show->imageArray().at(3);
    show->setCurrentImageIndex(2);
    // The limit is set before the replacement. A 3000x2000 file shrinks to 1000 wide, and 2000 *
    // 1000 / 3000 = 666.67 is cut to 666, not rounded to 667.
    UserDefaults::standard().setObject(1000, QStringLiteral("TandelMaxImageSize"));
    ASSERT_TRUE(page.inserter.replaceSlideWithFile(picture(page, "big.jpg", {3000, 2000})));
    ASSERT_EQ(show->imageArray().size(), 4);
    const TransformViewPtr replaced = show->imageArray().at(2);
    EXPECT_EQ(replaced->slideNumber(), 2);
    EXPECT_EQ(show->imageArray().at(3), third);
    // The original is at most the user's image size wide.
    EXPECT_EQ(replaced->originalWidth(), 1000);
    EXPECT_EQ(replaced->originalHeight(), 666);
    // The size recorded in the slide and the size of the written file are checked separately,
    // since either could be wrong alone.
    EXPECT_EQ(identify(page.pageFolder() + u'/' + replaced->imageName() + QStringLiteral("o.JPG")),
              QStringLiteral("JPEG 1000x666"));

    // The link lands on the current slide only.
    ASSERT_TRUE(page.inserter.saveSlideLink(QStringLiteral("https://example.org/two")));
    EXPECT_EQ(replaced->link(), QStringLiteral("https://example.org/two"));
    EXPECT_TRUE(third->link().isEmpty());

    // Deleting the last slide makes the one before it current.
    show->setCurrentImageIndex(3);
    ASSERT_TRUE(page.inserter.deleteSlide());
    EXPECT_EQ(show->currentImageIndex(), 2);
    // Down to the only one, then nothing: the index is -1 and a further delete removes nothing.
    while (show->imageArray().size() > 1)
        ASSERT_TRUE(page.inserter.deleteSlide());
    // Makes the one remaining slide current, so that the deletion has a slide to act on.
    show->setCurrentImageIndex(0);
    ASSERT_TRUE(page.inserter.deleteSlide());
    EXPECT_TRUE(show->imageArray().isEmpty());
    EXPECT_EQ(show->currentImageIndex(), -1);
    EXPECT_FALSE(page.inserter.deleteSlide());
    // With no current slide the replacement is refused. The check below also covers both refusals,
    // which must return false without raising an alert.
    EXPECT_FALSE(page.inserter.replaceSlideWithFile(picture(page, "d.png", {20, 20})));
    EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
}

// The panel takes its answer from a queue, so the answer has to be queued before the command runs.
TEST_F(MediaOperations, SlidePanelAddsChosenFilesAndUndoTakesThemBack)
{
    instest::Page page;
    auto show = newSlideshow(page);
    const int start = int(show->imageArray().size());
    FilePanel::queueAnswer(QStringList{picture(page, "1.png", {100, 80}), picture(page, "2.jpg", {100, 80})});
    ASSERT_TRUE(page.inserter.addSlideshowImage());
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_EQ(FilePanel::recorded().first().title, QStringLiteral("Add one or more images to slideshow"));
    EXPECT_EQ(FilePanel::recorded().first().mode, FilePanel::OpenFiles);
    EXPECT_EQ(show->imageArray().size(), start + 2);
    // Two files were added in one command, so a single undo must take the count from start + 2
    // back to start.
    page.doc.undoManager()->undo();
    EXPECT_EQ(show->imageArray().size(), start);
}

// Every way of adding a picture has to write an original into the page folder. Each is run against
// a folder that cannot take one, and must give one alert and no half-made graphic, slide or grid
// picture.
TEST_F(MediaOperations, AFailedOriginalIsSaidAndLeavesThePageAsItWas)
{
    instest::Page page;
    auto show = newSlideshow(page);
    auto grid = page.inserter.addImageGallery_drag(QPointF(40, 400));
    ASSERT_TRUE(grid);
    // The counts are taken while the folder still works, after the slideshow and the grid are on
    // the page, so they are the baseline for all the cases.
    const int slides = int(show->imageArray().size());
    const int pictures = int(grid->imageArray().size());
    const int graphics = int(page.graphics().size());
    const QString png = picture(page, "p.png", {120, 90});
    // The page folder is a file now: no original can be written.
    QDir(page.pageFolder()).removeRecursively();
    testsupport::writeFile(page.pageFolder(), "not a folder");
    // Drops anything recorded during the set-up, so the alerts counted later come from the cases.
    Alert::clearRecorded();

    // The cases share the local page, show and grid by reference, so they must run before this
    // test body ends.
    struct Case
    {
        const char *what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"image", [&] {
             // The picture size, display size and frame all agree with the 120x90 file, so the
             // request itself is consistent and the folder is what makes it fail.
             ImageRequest r;
             r.image = QImage(png);
             r.pixelSize = r.image.size();
             r.displaySize = r.pixelSize;
             r.frame = QRectF(QPointF(10, 10), r.pixelSize);
             EXPECT_EQ(page.inserter.addImageIntoArray(r), nullptr);
         }},
        {"slide", [&] { page.inserter.proceedsToAddSlideshowImage({png}); }},
        {"grid", [&] {
             page.inserter.setSelectedGalleryGrid(grid);
             // The touch point is 10 points inside the corner of the grid, so the click falls
             // within it.
             page.inserter.setLastTouchPoint(grid->bounds().topLeft() + QPointF(10, 10));
             page.inserter.proceedsToAddGalleryImages({png});
         }},
        {"replaced slide", [&] {
             show->setCurrentImageIndex(0);
             EXPECT_FALSE(page.inserter.replaceSlideWithFile(png));
         }},
    };
    // Alerts are cleared for each case but the page is not rebuilt. Since every case must leave
    // the counts alone, the same baseline holds for the next one, and the trace names the case
    // that broke it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Alert::clearRecorded();
        c.run();
        EXPECT_EQ(Alert::recorded().size(), 1);
        EXPECT_EQ(show->imageArray().size(), slides);
        EXPECT_EQ(grid->imageArray().size(), pictures);
        EXPECT_EQ(page.graphics().size(), graphics);
    }
}

// In fixed layout the width of 300 stays and the height follows the picture, so a 1000x1000 file
// turns 300x200 into 300x300. In a responsive edition the frame stays 300x200.
TEST_F(MediaOperations, ReplacedPictureKeepsWidthInFixedLayoutAndBoundsInResponsive)
{
    for (const char *edition : {"HTML Zib Pro", "Brask"}) {
        SCOPED_TRACE(edition);
        instest::Page page{QString::fromLatin1(edition)};
        const bool responsive = EditionSettings::shared().responsiveMode;
        auto image = std::make_shared<SKTImage>();
        // The name and type set here decide the file looked for below: image7 with type PNG has
        // its original in image7o.PNG.
        image->setImageName(QStringLiteral("image7"));
        image->setImageType(QStringLiteral("PNG"));
        image->setBounds(QRectF(50, 60, 300, 200));
        page.doc.addInGraphics(image);
        // Forgets the step that added the image, so the undo below can only take back the
        // replacement.
        page.doc.undoManager()->removeAllActions();
        page.inserter.setSelectedImage(image);
        ASSERT_TRUE(page.inserter.replaceImageWithFile(picture(page, "square.png", {1000, 1000})));
        EXPECT_EQ(image->bounds(), responsive ? QRectF(50, 60, 300, 200) : QRectF(50, 60, 300, 300));
        EXPECT_EQ(image->inputImage().size(), QSize(1000, 1000));
        // The original has the picture's own size.
        EXPECT_EQ(identify(page.pageFolder() + QStringLiteral("/image7o.PNG")), QStringLiteral("PNG 1000x1000"));
        page.doc.undoManager()->undo();
        EXPECT_EQ(image->bounds(), QRectF(50, 60, 300, 200));
    }
    EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
}

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file, so a comparison means
// something only when one side is known to have content.
QByteArray fileBytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Within what a JPEG of a gradient keeps of a colour.
bool nearColour(const QColor &a, const QColor &b)
{
    // JPEG does not keep exact colours, so each channel may differ by up to 16. The two colours
    // used below, 200,40,40 and 30,160,90, are 170 apart in red and cannot be taken for each
    // other.
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 && std::abs(a.blue() - b.blue()) <= 16;
}

// The suffix of the file name also decides how the test makes the picture, and the type is used as
// the suffix of the expected original.
struct ReplacementCase
{
    const char *file;
    const char *type;    // the image's type after the replacement
    bool keepsBytes;     // the original is the chosen file byte for byte
};

} // namespace

// Replace Image... keeps the chosen file as the picture's original when it
// is a file of the image's new type (a GIF is written as JPEG), and one
// Undo named for it gives back the picture, its type, its frame and its
// original file; Redo the new ones.
TEST_F(MediaOperations, ReplacedPictureKeepsTheFilesBytesAndUndoesInOneStep)
{
    const ReplacementCase cases[] = {{"harbour.jpg", "JPG", true}, {"square.png", "PNG", true}, {"flag.gif", "JPG", false}};
    for (const ReplacementCase &c : cases) {
        SCOPED_TRACE(c.file);
        instest::Page page;
        const QColor before(200, 40, 40), after(30, 160, 90);
        ASSERT_TRUE(page.inserter.makeNewImageFromContentsOfFile(picture(page, "first.png", {400, 300}, before),
                                                                 QPointF(50, 60)));
        // Reading the first entry with value gives a null pointer on an empty page, which the next
        // check reports instead of the test crashing.
        auto image = std::dynamic_pointer_cast<SKTImage>(page.graphics().value(0));
        ASSERT_TRUE(image);
        const QString firstOriginal = image->originalImagePath();
        const QByteArray firstBytes = fileBytesOf(firstOriginal);
        ASSERT_FALSE(firstBytes.isEmpty());
        const QRectF firstBounds = image->bounds();
        // With an empty history, a single undo must use it up; that is how the check after the
        // undo proves the replacement is one step.
        page.doc.undoManager()->removeAllActions();

        const QString name = QString::fromLatin1(c.file);
        QString chosen;
        // None of the three sizes, 500x500, 600x800 and 1000x1000, has the 4:3 shape of the first
        // picture, so the frame has to change.
        if (name.endsWith(QLatin1String(".gif")))
            chosen = gif(page, name, {500, 500}, after);
        else if (name.endsWith(QLatin1String(".jpg")))
            ASSERT_TRUE(fixture::writeGradientPhoto(chosen = page.temp.path() + u'/' + name, {600, 800}, after, Qt::white));
        else
            chosen = picture(page, name, {1000, 1000}, after);
        const QByteArray chosenBytes = fileBytesOf(chosen);
        page.inserter.setSelectedImage(image);
        ASSERT_TRUE(page.inserter.replaceImageWithFile(chosen));
        const QString type = QString::fromLatin1(c.type);
        const QString replaced = page.pageFolder() + u'/' + image->imageName() + QStringLiteral("o.") + type;
        EXPECT_EQ(image->imageType().toStdString(), c.type);
        EXPECT_EQ(image->originalImagePath().toStdString(), replaced.toStdString());
        const QByteArray written = fileBytesOf(replaced);
        // The bytes are compared inside EXPECT_TRUE, so a failure prints two sizes and not two
        // whole files.
        if (c.keepsBytes)
            EXPECT_TRUE(written == chosenBytes) << written.size() << " bytes written of " << chosenBytes.size();
        else
            EXPECT_EQ(identify(replaced).section(u' ', 0, 0), QStringLiteral("JPEG"));
        EXPECT_TRUE(nearColour(image->inputImage().pixelColor(10, 10), after));
        const QRectF replacedBounds = image->bounds();
        // If the frame had not changed, the later check that undo restores it would prove nothing.
        EXPECT_NE(replacedBounds, firstBounds);
        EXPECT_EQ(page.doc.undoManager()->undoMenuItemTitle().toStdString(), "Undo Replace Image");

        page.doc.undoManager()->undo();
        EXPECT_FALSE(page.doc.undoManager()->canUndo()) << "more than one step";
        EXPECT_EQ(image->bounds(), firstBounds);
        EXPECT_EQ(image->imageType().toStdString(), "PNG");
        EXPECT_EQ(image->originalImagePath().toStdString(), firstOriginal.toStdString());
        EXPECT_TRUE(nearColour(image->inputImage().pixelColor(10, 10), before));
        // The bytes are read from disk again, because an original with the same name and type
        // would have been overwritten by the replacement.
        EXPECT_TRUE(fileBytesOf(firstOriginal) == firstBytes) << "the first original is not back";
        // The new original must be gone after the undo only when it has a path of its own. When a
        // PNG replaces a PNG the two paths can be the same, and then the file has to stay.
        if (replaced != firstOriginal) {
            EXPECT_FALSE(QFile::exists(replaced));
        }

        page.doc.undoManager()->redo();
        EXPECT_EQ(image->bounds(), replacedBounds);
        EXPECT_EQ(image->imageType(), type);
        EXPECT_TRUE(nearColour(image->inputImage().pixelColor(10, 10), after));
        // Redo must bring back the file as well as the frame, byte for byte as the replacement
        // first wrote it.
        EXPECT_TRUE(fileBytesOf(replaced) == written);
    }
    EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
}

// The two blocks keep their pages apart: the edition settings are shared by the process, so the
// first Page is destroyed before one for another edition is made.
TEST_F(MediaOperations, PanelsAndPlacementsOfPicturesAndPdfs)
{
    {
        instest::Page page;
        // A JPEG picture dropped between points lands on whole points; its original is real JPEG.
        FilePanel::queueAnswer(picture(page, "harbour.jpg", {400, 300}));
        ASSERT_TRUE(page.inserter.addNewImage_drag(QPointF(40.7, 90.2)));
        ASSERT_EQ(page.graphics().size(), 1);
        auto image = std::dynamic_pointer_cast<SKTImage>(page.graphics().first());
        // The drop at 40.7, 90.2 lands at 40, 90: the fractions are cut off, since rounding would
        // have given 41.
        EXPECT_EQ(image->bounds().topLeft(), QPointF(40, 90));
        EXPECT_EQ(identify(image->originalImagePath()), QStringLiteral("JPEG 400x300"));
        EXPECT_EQ(FilePanel::recorded().last().mode, FilePanel::OpenFiles);

        // An empty file and a text file named .pdf: one alert each, no image.
        const QString empty = page.temp.path() + QStringLiteral("/empty.pdf");
        testsupport::writeFile(empty, "");
        const QString text = page.temp.path() + QStringLiteral("/words.pdf");
        testsupport::writeFile(text, "these are words, not a PDF document");
        // Alerts are cleared for each file, so each must raise its own. The graphics count stays
        // at 1, the JPEG picture added above.
        for (const QString &path : {empty, text}) {
            Alert::clearRecorded();
            FilePanel::queueAnswer(path);
            EXPECT_FALSE(page.inserter.addNewPDF_drag(QPointF(10, 10)));
            EXPECT_EQ(Alert::recorded().size(), 1) << path.toStdString();
            EXPECT_EQ(page.graphics().size(), 1);
        }

        // A navigation bar's cell picture panel takes one file, a plain table's several.
        auto navbar = page.inserter.addNavbar(QPointF(20, 500), ObjectInserter::Navbar::Fixed);
        auto table = page.inserter.addTable_drag(QPointF(20, 700));
        // No answer is queued here; the test looks only at the mode of the panel that was asked
        // for.
        for (const auto &[t, mode] : {std::pair{navbar, FilePanel::OpenFile}, std::pair{table, FilePanel::OpenFiles}}) {
            FilePanel::clearRecorded();
            page.inserter.assignNewSelectedTable(t);
            page.inserter.addGalleryImageToTable();
            ASSERT_EQ(FilePanel::recorded().size(), 1);
            EXPECT_EQ(FilePanel::recorded().first().mode, mode) << t->gridType().toStdString();
        }
    }
    {
        // A responsive edition's photo panel takes one file.
        instest::Page page{QStringLiteral("Brask")};
        // The panels recorded in the first block are still there, so they are cleared to make the
        // count of one hold.
        FilePanel::clearRecorded();
        page.inserter.addNewImage_drag(QPointF(50, 50));
        ASSERT_EQ(FilePanel::recorded().size(), 1);
        EXPECT_EQ(FilePanel::recorded().first().mode, FilePanel::OpenFile);
    }
}

// The commands that delete or replace a picture are given no cell. They find it from the last
// touch point, so each step sets that point first.
TEST_F(MediaOperations, GridAndCellPicturesAreRemovedWhereTheClickWas)
{
    instest::Page page;
    auto grid = page.inserter.addImageGallery_drag(QPointF(20, 20));
    ASSERT_EQ(grid->imageArray().size(), 3);
    // The middle picture goes; the others stay in their cells.
    const QRect middle = grid->cellRect(0, 1);
    page.inserter.setSelectedGalleryGrid(grid);
    page.inserter.setLastTouchPoint(QPointF(middle.center()));
    ASSERT_TRUE(page.inserter.deleteGalleryImage());
    ASSERT_EQ(grid->imageArray().size(), 2);
    // After the deletion the index in the array no longer tells the column, so the column stored
    // in each picture is checked instead.
    for (const TransformViewPtr &p : grid->imageArray())
        EXPECT_NE(p->columnSpot(), 1);
    // A replacement lands in the clicked cell alone.
    const QRect first = grid->cellRect(0, 0);
    page.inserter.setLastTouchPoint(QPointF(first.center()));
    const QString red = picture(page, "red.png", {60, 60}, Qt::red);
    FilePanel::queueAnswer(red);
    ASSERT_TRUE(page.inserter.replaceGalleryImage());
    ASSERT_EQ(grid->imageArray().size(), 2);
    // Looked up by cell and not by index, because a replacement may be stored at another place in
    // the array.
    const TransformViewPtr atFirst = grid->grabSelectedImageAtSpot(0, 0);
    ASSERT_TRUE(atFirst);
    // An exact match works here because PNG keeps its colours unchanged.
    EXPECT_EQ(atFirst->image().pixelColor(5, 5), QColor(Qt::red));
    page.doc.undoManager()->undo();
    // The cell must hold a picture again after the undo, and not the red one.
    EXPECT_NE(grid->grabSelectedImageAtSpot(0, 0)->image().pixelColor(5, 5), QColor(Qt::red));

    auto table = page.inserter.addTable_drag(QPointF(20, 400));
    page.inserter.assignNewSelectedTable(table);
    const QRectF cell = table->grabSelectedCellRect(0, 0);
    // The cell rectangle may be relative to the page or to the table. If its centre is outside the
    // bounds, the table's origin is added: with a table at 20, 400 a centre of 50, 15 becomes 70,
    // 415.
    const QPointF inCell = table->bounds().contains(cell.center()) ? cell.center() : cell.center() + table->bounds().topLeft();
    page.inserter.setLastTouchPoint(inCell);
    page.inserter.proceedsToAddGalleryImagesToTable({red});
    ASSERT_EQ(table->imageArray().size(), 1);
    // The touch point has not moved since the picture was added, so the deletion aims at the same
    // cell.
    ASSERT_TRUE(page.inserter.deleteTableImage());
    EXPECT_TRUE(table->imageArray().isEmpty());
}
