// Saving pages: compare-before-write, Save As, picture files, thumbnails,
// failed writes that keep the previous page document, published copies.
#include <gtest/gtest.h>
#include "ChromiumPages.h"
#include "PageFileTestUtil.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/OriginalPictureBytes.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PagePictureFiles.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"

#include <sys/stat.h>
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <unistd.h>

using namespace pagefiletest;

namespace {

QImage solid(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Pixels no encoder can shrink much.
QImage noisy(int w, int h, quint32 startValue)
{
    // The start value fixes the pixels, so two calls with the same arguments give equal images.
    // The lossless check on image2o.PNG relies on this when it compares the file with a fresh
    // noisy(640, 480, 2). RGB32 takes 32 bits a pixel, so each scan line has room for exactly w
    // values.
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(startValue);
    for (int y = 0; y < h; ++y)
        rng.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), w);
    return image;
}

std::shared_ptr<SKTImage> picture(const QString &name, const QString &type, const QImage &pixels, const QRectF &bounds)
{
    auto image = std::make_shared<SKTImage>();
    image->setInputImage(pixels);
    image->set_contents(pixels);
    image->setBounds(bounds);
    image->setImageName(name);
    image->setImageType(type);
    image->setSlideShowNumber(-99);
    image->setGalleryNumber(-99);
    return image;
}

std::shared_ptr<SKTText> textBox(const QString &text, const QRectF &bounds)
{
    auto box = std::make_shared<SKTText>();
    box->setTextType(QStringLiteral("Text"));
    box->setTextString(text);
    box->setBounds(bounds);
    return box;
}

QDateTime savedModified(const QString &path)
{
    // A new QFileInfo for each call reads the time from disk; one kept across a save could answer
    // with a cached value.
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Sorted names of the files in a folder.
QStringList filesIn(const QString &folder)
{
    // Hidden files are listed as well, because temporary files such as .Home.varudid.a1B2c3 start
    // with a dot. The failed-write tests use this list to show that none is left behind.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// "FORMAT WIDTH HEIGHT" of a picture file as ImageMagick reads it.
QString identify(const QString &path)
{
    // A failed run returns the program's error text instead of a size, so a comparison in a test
    // fails and shows the reason. Callers ask for the program with ZIB_REQUIRE_PROGRAM first.
    const auto r = testsupport::run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QStringLiteral("error: ") + QString::fromUtf8(r.err);
}

// Gives each test an edition setup, a folder for page documents (root) and a page work folder
// (work), both inside one temporary directory. EditionSettings and NotificationCenter are shared
// by the whole process, so what SetUp changes there TearDown must undo, or later tests would run
// with this test's edition.
class PageSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to be taken before the first assignment below, as TearDown writes it back
        // as a whole. Tests may therefore change further settings, such as responsiveMode, without
        // resetting them.
        m_saved = EditionSettings::shared();
        EditionSettings &s = EditionSettings::shared();
        // The edition is selected before the single fields are set, so the values below hold
        // whatever the selection puts in place.
        s.selectEdition(QStringLiteral("HTML Zib Pro"));
        s.pageDocumentExtension = QStringLiteral("varudid");
        s.legacyPageDocumentExtension = QStringLiteral("zib");
        s.tempWorkFolderPath = m_temp.path() + QStringLiteral("/work");
        s.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        s.tempSavePath = s.tempWorkFolderPath + QStringLiteral("/0000Received_Pages/tempSave000000");
        s.thumbnailWidth = 300;
        s.responsiveMode = false;
        s.readOnlyDocuments = false;
        s.separateCSSFile = false;
        s.skipBackgroundImageSave = false;
        s.logoAsPageThumbnail = false;
        s.printCanvasWidth = 0;
        s.printCanvasHeight = 0;
        s.tablesHoldImages = false;
        s.plainDocumentNaming = false;
        s.usesPageTitles = true;
        // The published copy of a page without a name is expected in tempFiles at the end of the
        // Cyrillic test.
        QDir().mkpath(s.tempWorkFolderPath + QStringLiteral("/tempFiles"));
        root = m_temp.path() + QStringLiteral("/docs");
        QDir().mkpath(root);
        work = m_temp.path() + QStringLiteral("/pw");
        QDir().mkpath(work);
        // The observer captures this fixture, so it must be removed in TearDown before the fixture
        // goes away.
        m_token = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("websiteUpdated"), nullptr, [this](const NotificationCenter::Notification &) { ++websiteUpdated; });
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(m_token);
        EditionSettings::shared() = m_saved;
    }

    // A page "Home" in its own work folder: a text box, a JPEG and a PNG picture.
    void buildPage(SKTDocument &doc)
    {
        doc.setTempSavePathLocal(work);
        doc.setPageName(QStringLiteral("Home"));
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setPagePath(work + QStringLiteral("/Home.html"));
        doc.setPageOfficialName(QStringLiteral("Home"));
        doc.setEncodingType(QStringLiteral("UTF-8"));
        // Each graphic goes in at index 0 and pushes the earlier ones back. The order ends up as
        // image2, image1, text box, so tests reach image2 with at(0), image1 with at(1) and the
        // text with last(). Changing the order here breaks those lookups.
        doc.insertGraphic(textBox(QStringLiteral("Welcome to our shop"), QRectF(20, 20, 300, 60)), 0);
        doc.insertGraphic(picture(QStringLiteral("image1"), QStringLiteral("JPG"), noisy(800, 600, 1), QRectF(20, 100, 200, 150)), 0);
        doc.insertGraphic(picture(QStringLiteral("image2"), QStringLiteral("PNG"), noisy(640, 480, 2), QRectF(240, 100, 160, 120)), 0);
    }

    QString root;
    // Counts websiteUpdated notifications. The tests expect one when a page is saved to a path it
    // did not have before, and none when it is saved to the same path again, whether or not
    // anything was written.
    QString work;
    int websiteUpdated = 0;

private:
    QTemporaryDir m_temp;
    EditionSettings m_saved;
    NotificationCenter::Token m_token = 0;
};

// Goes through the cases in which a save to the same path must or must not touch the disk. It
// looks at the package, the page file and a retina picture separately, since each of them could be
// rewritten on its own.
TEST_F(PageSaveTest, SecondSaveWithoutChangeWritesNothing)
{
    SKTDocument doc;
    buildPage(doc);
    const QString package = root + QStringLiteral("/Home.varudid");
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_EQ(doc.fileURL(), package);
    EXPECT_EQ(websiteUpdated, 1);
    EXPECT_EQ(doc.documentChangedCounter(), 0);
    // The times are moved back so that a rewrite shows as a changed time even when it follows the
    // first save at once.
    for (const QString &written : {package, work + QStringLiteral("/Home.html"), work + QStringLiteral("/Home/image1@2x.JPG")})
        ASSERT_TRUE(testsupport::backdate(written)) << written.toStdString();
    const QByteArray firstBytes = testsupport::readFile(package);
    const QDateTime firstTime = savedModified(package);
    const QDateTime pageFileTime = savedModified(work + QStringLiteral("/Home.html"));
    const QDateTime retinaTime = savedModified(work + QStringLiteral("/Home/image1@2x.JPG"));
    ASSERT_FALSE(firstBytes.isEmpty());

    // Marks the document as having unsaved changes although its content is the same. This alone
    // must not cause a write, while the change counter set to 1 further down must.
    doc.updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_EQ(testsupport::readFile(package), firstBytes);
    EXPECT_EQ(savedModified(package), firstTime);
    EXPECT_EQ(savedModified(work + QStringLiteral("/Home.html")), pageFileTime);
    EXPECT_EQ(savedModified(work + QStringLiteral("/Home/image1@2x.JPG")), retinaTime);
    EXPECT_EQ(websiteUpdated, 1);
    EXPECT_FALSE(doc.hasUnsavedChanges()); // the change count is cleared all the same
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // A pending change writes even when the text is the same; a changed
    // text writes; neither posts for the same path.
    doc.setDocumentChangedCounter(1);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_NE(savedModified(package), firstTime);
    ASSERT_TRUE(testsupport::backdate(package));
    const QDateTime secondTime = savedModified(package);
    // last() is the text box, the first graphic buildPage put in. The changed text has to reach
    // the page file in the work folder as well as the package.
    std::dynamic_pointer_cast<SKTText>(doc.graphics().last())->setTextString(QStringLiteral("Closed on Sundays"));
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_NE(savedModified(package), secondTime);
    EXPECT_TRUE(testsupport::readFile(work + QStringLiteral("/Home.html")).contains("Closed on Sundays"));
    EXPECT_EQ(websiteUpdated, 1);

    // A page document removed behind the page's back is written again.
    ASSERT_TRUE(QFile::remove(package));
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_TRUE(QFileInfo(package).isFile());
}

// Round trip through PageFileSave and PageFileRead: texts and full picture sizes must survive, and
// a page that was only opened must save without a write.
TEST_F(PageSaveTest, SavedPageOpensWithItsPictures)
{
    SKTDocument doc;
    buildPage(doc);
    const QString package = root + QStringLiteral("/Home.varudid");
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));

    SKTDocument opened;
    QString error;
    ASSERT_TRUE(PageFileRead(opened).readFromURL(package, &error)) << error.toStdString();
    QStringList texts;
    QMap<QString, QSize> pictures;
    for (const auto &g : opened.graphics()) {
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            texts << t->textString();
        if (auto i = std::dynamic_pointer_cast<SKTImage>(g)) {
            pictures.insert(i->imageName(), i->fullInputImage().size());
            // Held at no more than twice the size the page shows them.
            EXPECT_LE(i->contents().width(), std::max(2 * int(i->bounds().width()), 1)) << i->imageName().toStdString();
            // The full size has to stay known although the contents are held smaller. For image1
            // the box is 200 wide, so the contents may be at most 400 wide, while the full picture
            // is 800 x 600.
            EXPECT_EQ(i->fullPictureSize(), i->fullInputImage().size());
        }
    }
    EXPECT_EQ(texts, QStringList({"Welcome to our shop"}));
    // The pictures come back from their original files.
    EXPECT_EQ(pictures.value(QStringLiteral("image1")), QSize(800, 600));
    EXPECT_EQ(pictures.value(QStringLiteral("image2")), QSize(640, 480));
    // A page as the reader leaves it, saved and opened again, saves with no
    // change without writing anything.
    ASSERT_TRUE(PageFileSave(opened).saveThisPage(opened.fileURL(), false));
    // Opened in the same second, the page would land in the same received-
    // pages folder and be renamed (Home4), which a save rightly writes.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    // Waits for the clock to reach the next second, so this loop takes about a second at the
    // longest.
    while (QDateTime::currentSecsSinceEpoch() == second)
        QThread::msleep(20);
    SKTDocument reopened;
    ASSERT_TRUE(PageFileRead(reopened).readFromURL(package, &error)) << error.toStdString();
    // Done after the reading and right before the bytes and time are taken, so that the save that
    // follows is the one thing they are compared across.
    ASSERT_TRUE(testsupport::backdate(package));
    const QByteArray bytes = testsupport::readFile(package);
    const QDateTime time = savedModified(package);
    ASSERT_TRUE(PageFileSave(reopened).saveThisPage(reopened.fileURL(), false));
    EXPECT_EQ(savedModified(package), time);
    EXPECT_EQ(testsupport::readFile(package), bytes);
    EXPECT_EQ(reopened.graphics().size(), opened.graphics().size());
    // The one notification comes from the first save of the new page. Both opened documents were
    // saved to the path they were read from, and the Save As below has not run yet.
    EXPECT_EQ(websiteUpdated, 1);

    // After Save As the page lives in the new file.
    const QString copy = root + QStringLiteral("/Copy.varudid");
    ASSERT_TRUE(PageFileSave(reopened).saveThisPage(copy, false));
    EXPECT_EQ(reopened.loadedFileURL(), QFileInfo(copy).absoluteFilePath());
}

// Covers the two ways to a new path: the save panel, passed in as a function that returns the
// chosen path, and saveToURL. Both packages must list the same files, and the archive must pass
// the check of an independent unzip program.
TEST_F(PageSaveTest, SaveAsWritesTheListedPackage)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    SKTDocument doc;
    buildPage(doc);
    // A page without a file asks the save panel; cancelling saves nothing.
    QList<bool> outcomes;
    // An empty path from the panel means the user cancelled. The delegate is told in that case
    // too, which is why outcomes holds false and then true.
    EXPECT_FALSE(PageFileSave(doc, [] { return QString(); }).saveDocumentWithDelegate([&outcomes](bool saved) { outcomes.append(saved); }));
    EXPECT_TRUE(PageFileSave(doc, [this] { return root + QStringLiteral("/Home.varudid"); })
                    .saveDocumentWithDelegate([&outcomes](bool saved) { outcomes.append(saved); }));
    EXPECT_EQ(outcomes, QList<bool>({false, true}));
    EXPECT_EQ(doc.windowTitle(), QStringLiteral("Home (Home.varudid)"));
    const QString other = root + QStringLiteral("/copies/Shop.varudid");
    QDir().mkpath(root + QStringLiteral("/copies"));
    ASSERT_TRUE(PageFileSave(doc).saveToURL(other));
    EXPECT_EQ(doc.fileURL(), other);
    EXPECT_EQ(doc.windowTitle(), QStringLiteral("Home (Shop.varudid)"));
    // One for Home.varudid and one for Shop.varidud's new path; the cancelled panel posts nothing.
    EXPECT_EQ(websiteUpdated, 2);
    // Picture names stand here without the Home/ folder they have in the work folder. In this
    // edition the page is Home.html at the top of the package, and the two Home*.png files are its
    // thumbnails. A set is used because the order inside the archive does not matter.
    const QSet<QString> expected = {QStringLiteral("Home.html"),      QStringLiteral("Home.png"),
                                    QStringLiteral("Home@2x.png"),    QStringLiteral("image1@2x.JPG"),
                                    QStringLiteral("image1o.JPG"),    QStringLiteral("image2@2x.PNG"),
                                    QStringLiteral("image2o.PNG")};
    EXPECT_EQ(unzipListNames(other), expected);
    EXPECT_EQ(unzipListNames(root + QStringLiteral("/Home.varudid")), expected);
    // With -t unzip reads every entry and checks it against its stored checksum, so a damaged
    // entry gives an exit code other than 0.
    const auto test = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), other});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    // The packed page file is the design form on disk, byte for byte.
    const auto page = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), other, QStringLiteral("Home.html")});
    EXPECT_EQ(page.out, testsupport::readFile(work + QStringLiteral("/Home.html")));
    EXPECT_TRUE(page.out.contains("Welcome to our shop"));
}

// A placed photo's original is the file it came from, whichever writer
// writes it (a page save, a generation that writes its files), until its
// picture changes; a changed picture is encoded anew.
TEST_F(PageSaveTest, APhotoKeepsItsOwnBytesAsItsOriginalUntilItChanges)
{
    // Quality 70: an encode at full quality gives other bytes.
    QByteArray camera;
    {
        QBuffer buffer(&camera);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(noisy(120, 90, 11).save(&buffer, "JPEG", 70));
    }
    // Four rounds: each of the two writers with the picture as placed and with it changed. Both
    // writers must come to the same answer for the original file.
    for (const bool generator : {false, true}) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE((generator ? "generator, " : "page save, ") + std::string(changed ? "changed" : "as placed"));
            const QImage placed = QImage::fromData(camera, "JPEG");
            auto photo = picture(QStringLiteral("image1"), QStringLiteral("JPG"), placed, QRectF(0, 0, 120, 90));
            // Ties the file's bytes to the pixels decoded from them, so that a writer can find out
            // whether the picture is still the one the bytes belong to.
            photo->setOriginalImageData(OriginalPictureBytes::of(camera, placed));
            photo->setSelectable(true);
            if (changed) {
                QImage edited = placed;
                // A single changed pixel must be enough. The size stays 120 x 90, so a comparison
                // of sizes alone would not notice the change. QImage copies its data at this
                // write, so placed keeps its old pixels.
                edited.setPixel(0, 0, qRgb(255, 0, 0));
                photo->setInputImage(edited);
                photo->set_contents(edited);
            }
            SKTDocument doc;
            doc.insertGraphic(photo, 0);
            // Gives p00, p01, p10 and p11. Each round thus has its own folder in the shared work
            // folder and cannot pick up image1o.JPG from an earlier round.
            const QString name = QStringLiteral("p%1%2").arg(int(generator)).arg(int(changed));
            doc.setTempSavePathLocal(work);
            doc.setPageName(name);
            if (generator)
                PageGenerator::generateSourceCode(doc, name, true, true);
            else
                ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + u'/' + name + QStringLiteral(".varudid"), false));
            const QByteArray original = testsupport::readFile(work + u'/' + name + QStringLiteral("/image1o.JPG"));
            ASSERT_FALSE(original.isEmpty());
            // As placed, the file must equal the camera bytes; once changed, it must differ. The
            // size check after it makes sure the newly encoded file is still a whole picture.
            EXPECT_EQ(original == camera, !changed) << original.size() << " bytes for " << camera.size();
            EXPECT_EQ(QImage::fromData(original, "JPEG").size(), QSize(120, 90));
        }
    }
}

// Follows one page through several saves and checks which picture files exist, their pixel sizes
// and their content. The saves build on each other: later steps rely on files and graphics left by
// earlier ones, so a step cannot be moved on its own.
TEST_F(PageSaveTest, PictureFilesOfAJpegAndAPngPicture)
{
    ZIB_REQUIRE_PROGRAM("identify");
    SKTDocument doc;
    buildPage(doc);
    // image1: box 200 x 150 less margins, paddings and a border of 2.
    auto jpeg = std::dynamic_pointer_cast<SKTImage>(doc.graphics().at(1));
    jpeg->setLeftMargin(5);
    jpeg->setLeftMarginType(QStringLiteral("px"));
    jpeg->setRightPadding(7);
    jpeg->setRightPaddingType(QStringLiteral("px"));
    jpeg->setTopMargin(3);
    jpeg->setTopMarginType(QStringLiteral("px"));
    jpeg->setBottomPadding(1);
    jpeg->setBottomPaddingType(QStringLiteral("px"));
    jpeg->setBorderWidth(2);
    auto png = std::dynamic_pointer_cast<SKTImage>(doc.graphics().at(0));
    // The mask gets a file of its own, image2_mask.png, in the mask's own size. Its extension is a
    // lower-case png, unlike the PNG of the picture's other files.
    png->setMaskImage(solid(160, 120, Qt::black));
    // An enlargeable picture keeps a retina copy for the page as well as its
    // original for the enlarged view; a forced plain copy stays.
    auto enlarge = picture(QStringLiteral("image3"), QStringLiteral("PNG"), noisy(100, 100, 3), QRectF(0, 300, 50, 50));
    enlarge->setImageEnlargeFlag(1);
    doc.insertGraphic(enlarge, 0);
    auto plain = picture(QStringLiteral("image4"), QStringLiteral("JPG"), noisy(100, 80, 4), QRectF(60, 300, 50, 40));
    plain->setForceNonRetinaFlag(true);
    doc.insertGraphic(plain, 0);
    // Leftovers: our own unused files go, the user's own files stay.
    const QString folder = work + QStringLiteral("/Home");
    for (const char *name : {"image9@2x.JPG", "image9o.JPG", "image1.JPG", "holiday.jpg", "notes.txt", "image9.mp4"})
        ASSERT_TRUE(put(folder + u'/' + QLatin1String(name), "x"));
    ASSERT_TRUE(put(work + QStringLiteral("/Home.html"), "old"));

    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    EXPECT_EQ(filesIn(folder), QStringList({"holiday.jpg", "image1@2x.JPG", "image1o.JPG", "image2@2x.PNG",
                                            "image2_mask.png", "image2o.PNG", "image3@2x.PNG", "image3o.PNG",
                                            "image4.JPG", "image4@2x.JPG", "image4o.JPG", "image9.mp4", "notes.txt"}));
    // Width: 200 - 5 - 7 - 2 * 2 = 184, doubled 368. Height: 150 - 3 - 1 - 2 * 2 = 142, doubled
    // 284. The border counts on both sides. image2 has none of these, so its 160 x 120 box simply
    // doubles to 320 x 240.
    EXPECT_EQ(identify(folder + QStringLiteral("/image1@2x.JPG")), QStringLiteral("JPEG 368 284"));
    EXPECT_EQ(identify(folder + QStringLiteral("/image2@2x.PNG")), QStringLiteral("PNG 320 240"));
    EXPECT_EQ(identify(folder + QStringLiteral("/image1o.JPG")), QStringLiteral("JPEG 800 600"));
    EXPECT_EQ(identify(folder + QStringLiteral("/image2o.PNG")), QStringLiteral("PNG 640 480"));
    EXPECT_EQ(identify(folder + QStringLiteral("/image2_mask.png")), QStringLiteral("PNG 160 120"));
    EXPECT_EQ(identify(folder + QStringLiteral("/image4.JPG")), QStringLiteral("JPEG 100 80"));
    // The PNG original is lossless.
    QImage original(folder + QStringLiteral("/image2o.PNG"));
    EXPECT_EQ(original.convertToFormat(QImage::Format_RGB32), noisy(640, 480, 2));

    // A picture smaller than its retina copy: from the second writing save
    // on, the retina file is the original's bytes.
    auto small = picture(QStringLiteral("image5"), QStringLiteral("PNG"), solid(40, 30, Qt::blue), QRectF(0, 400, 200, 150));
    doc.insertGraphic(small, 0);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    // The first save scales the 40 x 30 picture up to twice its 200 x 150 box.
    EXPECT_EQ(identify(folder + QStringLiteral("/image5@2x.PNG")), QStringLiteral("PNG 400 300"));
    // Nothing on the page has changed, so without the counter this save would write nothing and
    // the retina file would keep its scaled-up pixels.
    doc.setDocumentChangedCounter(1);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/image5@2x.PNG")),
              testsupport::readFile(folder + QStringLiteral("/image5o.PNG")));

    // New pixels under the same name, and a retina file spoilt on disk, are
    // both written again.
    const QByteArray retinaBefore = testsupport::readFile(folder + QStringLiteral("/image2@2x.PNG"));
    // Replaces the contents but not the input image, and the size stays the same. The retina file
    // must follow the contents, so neither an unchanged name nor an unchanged size may count as
    // "already written".
    png->set_contents(noisy(640, 480, 12));
    ASSERT_TRUE(put(folder + QStringLiteral("/image1@2x.JPG"), "spoilt"));
    doc.setDocumentChangedCounter(1);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    EXPECT_NE(testsupport::readFile(folder + QStringLiteral("/image2@2x.PNG")), retinaBefore);
    EXPECT_EQ(identify(folder + QStringLiteral("/image1@2x.JPG")), QStringLiteral("JPEG 368 284"));

    // A removed picture takes its files with it at the next save.
    ASSERT_TRUE(doc.removeGraphicAtIndex(doc.indexOfGraphic(png.get())));
    // The counter is not set here: taking the picture off the page must be enough to make the save
    // write and clean up.
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/image2o.PNG")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/image2_mask.png")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/image1o.JPG")));
}

// The editions that keep no retina or plain copies show a picture from its
// original: one that came in without it gets it at the save (the page would
// name a file its package lacks), and one written when it came in is kept.
TEST_F(PageSaveTest, EditionsThatKeepNoCopiesStillWriteAMissingOriginal)
{
    // Two cases turn the copies off, one through responsiveMode and one through
    // skipBackgroundImageSave, and expect originals alone. The last has both off and expects a
    // retina copy beside each original.
    struct Case
    {
        const char *edition;
        bool responsive;
        bool skipCopies;
        QStringList files;
    } const cases[] = {
        {"Hierra Pro", false, true, {"image1o.JPG", "image2o.PNG"}},
        {"Brask 2", true, false, {"image1o.JPG", "image2o.PNG"}},
        {"HTML Zib Pro", false, false, {"image1@2x.JPG", "image1o.JPG", "image2@2x.PNG", "image2o.PNG"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition);
        EditionSettings &s = EditionSettings::shared();
        // Selected before the two flags are set, so that the values of the case are the ones in
        // force.
        s.selectEdition(QString::fromLatin1(c.edition));
        s.responsiveMode = c.responsive;
        s.skipBackgroundImageSave = c.skipCopies;
        // The cases share one work folder; files of the case before would otherwise show up in the
        // list and hide a missing original.
        QDir(work + QStringLiteral("/Home")).removeRecursively();
        SKTDocument doc;
        buildPage(doc);
        // image2's original was written when it came in; image1's was not.
        const QByteArray kept = DataCentre::PNGRepresentationOfImage(solid(64, 48, Qt::green));
        // A green 64 x 48 picture, quite unlike image2's noise of 640 x 480. If the save wrote
        // this original again, the bytes compared at the end of the loop would differ.
        ASSERT_TRUE(put(work + QStringLiteral("/Home/image2o.PNG"), kept));
        QString error;
        // Calls the picture writer directly, without a page save around it, so the folder holds
        // picture files and no package is made.
        ASSERT_TRUE(PagePictureFiles(doc).saveAllImageFiles(&error)) << error.toStdString();
        EXPECT_EQ(filesIn(work + QStringLiteral("/Home")), c.files);
        const QImage original(work + QStringLiteral("/Home/image1o.JPG"));
        EXPECT_EQ(original.size(), QSize(800, 600));
        EXPECT_EQ(testsupport::readFile(work + QStringLiteral("/Home/image2o.PNG")), kept);
    }
}

// Checks first which file names count as belonging to the page, then that background files are
// written and removed to match.
TEST_F(PageSaveTest, InUseAnswersAndBackgroundFiles)
{
    SKTDocument doc;
    buildPage(doc);
    struct Case { const char *base, *ext; bool inUse; };
    // The type must match (image1.PNG is not in use, as image1 is a JPG), and the suffix must be a
    // known one (image1x is not). A mask name counts as in use even though image1 has no mask
    // here. The background does not count until its flag is set below.
    const Case cases[] = {{"image1", "JPG", true},    {"image1o", "JPG", true},      {"image1@2x", "JPG", true},
                          {"image1", "PNG", false},   {"image1_mask", "png", true},  {"image2o", "PNG", true},
                          {"image7", "PNG", false},   {"background", "PNG", false}, {"image1x", "JPG", false}};
    for (const Case &c : cases)
        EXPECT_EQ(PagePictureFiles(doc).isImageInUse(QLatin1String(c.base), QLatin1String(c.ext), {}), c.inUse) << c.base << "." << c.ext;

    doc.setBackgroundImageFlag(1);
    doc.setBackgroundImageType(QStringLiteral("JPG"));
    doc.setBackgroundImage(noisy(64, 64, 9));
    EXPECT_TRUE(PagePictureFiles(doc).isImageInUse(QStringLiteral("backgroundo"), QStringLiteral("JPG"), {}));
    // With the base template in use, the page's own background does not count. The page named
    // basetemplate is the exception, as the next check shows. Name and flag are set back
    // afterwards because the saves below need the page's own background.
    doc.setUseBaseTemplateFlag(1);
    EXPECT_FALSE(PagePictureFiles(doc).isImageInUse(QStringLiteral("background"), QStringLiteral("JPG"), {}));
    doc.setPageName(QStringLiteral("basetemplate"));
    EXPECT_TRUE(PagePictureFiles(doc).isImageInUse(QStringLiteral("background"), QStringLiteral("JPG"), {}));
    doc.setPageName(QStringLiteral("Home"));
    doc.setUseBaseTemplateFlag(0);

    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    const QString folder = work + QStringLiteral("/Home");
    EXPECT_EQ(QImage(folder + QStringLiteral("/background.JPG")).size(), QSize(64, 64));
    const QByteArray original = testsupport::readFile(folder + QStringLiteral("/backgroundo.JPG"));
    EXPECT_FALSE(original.isEmpty());
    // The original is written once; the background follows the page.
    doc.setBackgroundImage(noisy(32, 32, 10));
    // Sets a pending change so that the save does write; the second background is 32 x 32 in place
    // of 64 x 64, which makes the two files easy to tell apart.
    doc.setDocumentChangedCounter(1);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    EXPECT_EQ(QImage(folder + QStringLiteral("/background.JPG")).size(), QSize(32, 32));
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/backgroundo.JPG")), original);
    // Without its own background the page drops the files.
    doc.setBackgroundImageFlag(0);
    doc.setDocumentChangedCounter(1);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/background.JPG")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/backgroundo.JPG")));
}

// Checks size and content of both thumbnails for wide, tall and square pages. thumbnailWidth
// limits the longer side, not always the width: 1200 x 600 gives 300 x 150, and 600 x 1200 gives
// 150 x 300. The @2x file doubles both.
TEST_F(PageSaveTest, ThumbnailsFollowTheLongerSide)
{
    struct Case { int w, h; QSize small, large; };
    const Case cases[] = {{1200, 600, {300, 150}, {600, 300}}, {600, 1200, {150, 300}, {300, 600}},
                          {900, 900, {300, 300}, {600, 600}}};
    for (const Case &c : cases) {
        SKTDocument doc;
        doc.setTempSavePathLocal(work);
        doc.setPageName(QStringLiteral("Thumb"));
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setDocSpecificFixedCanvasFlag(1);
        doc.setDocSpecificPageWidth(c.w);
        doc.setDocSpecificPageHeight(c.h);
        doc.setPageColor(Qt::white);
        // A red picture over the left half of the canvas, and one beyond the
        // fixed canvas that the snapshot leaves out.
        doc.insertGraphic(picture(QStringLiteral("image1"), QStringLiteral("PNG"), solid(10, 10, Qt::red), QRectF(0, 0, c.w / 2, c.h)), 0);
        // Lies wholly to the right of the canvas. If the snapshot took it in, the image would
        // become wider than the canvas and the expected sizes and colours would no longer fit.
        doc.insertGraphic(picture(QStringLiteral("image2"), QStringLiteral("PNG"), solid(10, 10, Qt::red), QRectF(c.w + 100, 0, 300, 300)), 0);
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Thumb.varudid"), false));
        const QImage small(work + QStringLiteral("/Thumb.png"));
        const QImage large(work + QStringLiteral("/Thumb@2x.png"));
        EXPECT_EQ(small.size(), c.small) << c.w << "x" << c.h;
        EXPECT_EQ(large.size(), c.large) << c.w << "x" << c.h;
        // The samples are taken in the middle of each half, away from the edge where scaling mixes
        // colours. For the 600 x 300 thumbnail these are x = 150, inside the red half, and x =
        // 450, on the white page colour.
        EXPECT_EQ(QColor(large.pixel(large.width() / 4, large.height() / 2)).red(), 255);
        EXPECT_EQ(QColor(large.pixel(large.width() / 4, large.height() / 2)).green(), 0);
        EXPECT_EQ(QColor(large.pixel(large.width() * 3 / 4, large.height() / 2)), QColor(Qt::white));
        EXPECT_TRUE(unzipNames(root + QStringLiteral("/Thumb.varudid")).contains(QStringLiteral("Thumb@2x.png")));
    }
    // Custom thumbnails replace both and tell the page icon.
    SKTDocument doc;
    doc.setTempSavePathLocal(work);
    doc.setPageName(QStringLiteral("Thumb"));
    int refreshed = 0;
    // The handler holds a reference to the local counter, so it is removed right after the one
    // call it is meant to watch.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("refreshDocIcon"), nullptr, [&refreshed](const NotificationCenter::Notification &) { ++refreshed; });
    ASSERT_TRUE(PageThumbnails(doc).saveCustomScreenshot(solid(100, 400, Qt::green)));
    NotificationCenter::defaultCenter().removeObserver(token);
    // The longer side is now the height: 100 x 400 becomes 75 x 300, and 150 x 600 for the @2x
    // file, which is larger than the given picture.
    EXPECT_EQ(QImage(work + QStringLiteral("/Thumb.png")).size(), QSize(75, 300));
    EXPECT_EQ(QImage(work + QStringLiteral("/Thumb@2x.png")).size(), QSize(150, 600));
    EXPECT_EQ(refreshed, 1);
}

// In responsive mode a Save As also renames the page after the new file, with the blank taken out:
// "Shop Page" gives ShopPage. Outside this mode the page keeps its name, as the window title "Home
// (Shop.varudid)" in the earlier Save As test shows.
TEST_F(PageSaveTest, ResponsiveSaveAsRenamesThePage)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    EditionSettings::shared().responsiveMode = true;
    SKTDocument doc;
    buildPage(doc);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Home.varudid"), false));
    // The design form lives inside the page folder, the published page
    // beside it; the save writes no copies of the pictures in this edition,
    // only the originals they came without.
    EXPECT_EQ(unzipNames(root + QStringLiteral("/Home.varudid")),
              QSet<QString>({"Home/Home.html", "Home.html", "Home.png", "Home@2x.png", "Home/image1o.JPG",
                             "Home/image2o.PNG"}));
    const QString other = root + QStringLiteral("/Shop Page.varudid");
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(other, false));
    EXPECT_EQ(doc.pageName(), QStringLiteral("ShopPage"));
    EXPECT_EQ(unzipNames(other),
              QSet<QString>({"ShopPage/ShopPage.html", "ShopPage.html", "ShopPage.png", "ShopPage@2x.png",
                             "ShopPage/image1o.JPG", "ShopPage/image2o.PNG"}));
    const auto page = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), other, QStringLiteral("ShopPage/ShopPage.html")});
    EXPECT_TRUE(page.out.contains("Welcome to our shop"));
    // The page path must follow the new name, and the old Home folder must be gone from the work
    // folder. Otherwise the next save could mix files of both names.
    EXPECT_EQ(doc.pagePath(), work + QStringLiteral("/ShopPage.html"));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/Home")));
}

// A refused save must leave the document's path, its change state and the file on disk as they
// were, and give a reason through the error text.
TEST_F(PageSaveTest, RefusedSavesChangeNothing)
{
    SKTDocument doc;
    buildPage(doc);
    const QString package = root + QStringLiteral("/Home.varudid");
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    const QByteArray before = testsupport::readFile(package);
    // Marks the document as changed, so that the checks below can tell whether a refused save
    // wrongly cleared the mark.
    doc.updateChangeCount(SKTDocument::ChangeType::Done);

    // No path, and a page name that cannot be a file name.
    QString error;
    EXPECT_FALSE(PageFileSave(doc).saveThisPage(QString(), false, &error));
    EXPECT_FALSE(error.isEmpty());
    // Used as a file name, this would lead out of the work folder. The save must refuse it before
    // it writes, so neither the package nor anything at the outer path may exist afterwards.
    doc.setPageName(QStringLiteral("../escape"));
    error.clear();
    EXPECT_FALSE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/Other.varudid"), false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("../escape"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Other.varudid")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/../escape")));
    EXPECT_EQ(doc.fileURL(), package);
    EXPECT_TRUE(doc.hasUnsavedChanges());
    EXPECT_GT(doc.documentChangedCounter(), 0);
    EXPECT_EQ(testsupport::readFile(package), before);
    // The save answers why; the window tells the user.
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Read-only editions write nothing and clear the change count.
    doc.setPageName(QStringLiteral("Home"));
    // Unlike the refusals above, this counts as success: the save returns true and clears the
    // change mark, although no file appears.
    EditionSettings::shared().readOnlyDocuments = true;
    EXPECT_TRUE(PageFileSave(doc).saveThisPage(root + QStringLiteral("/ReadOnly.varudid"), false));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/ReadOnly.varudid")));
    EXPECT_FALSE(doc.hasUnsavedChanges());
}

// --- Failed writes on a real read-only or full file system ---
//
// The scenario runs in a child process of this test executable inside its
// own mount namespace (`unshare -rm`), on a tmpfs that the child may make
// read-only or fill; nothing is mounted in the test's own namespace.

constexpr const char *kChildFolderVariable = "ZIB_SAVE_CHILD_FOLDER";

// Finding the program is not enough, as the system may forbid new user namespaces. So the same
// options are tried with the harmless command true. With -r the child is root inside its
// namespace, and -m gives it its own mounts.
bool namespacesWork()
{
    if (!testsupport::haveProgram(QStringLiteral("unshare")))
        return false;
    return testsupport::run(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}, 20000).exitCode == 0;
}

// Runs the current test again in a child on a fresh tmpfs of `size`.
void runInChild(const QString &size)
{
    // Builds a filter such as PageSaveTest.FullDiskKeepsThePreviousDocument from the running test,
    // so the child runs just that one.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    // Declared before the process, so it is destroyed after it. The tmpfs is mounted in the
    // child's namespace alone; in this process the folder stays empty.
    QTemporaryDir mountPoint;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A set variable is how the child knows that it is the child. Without it the child would take
    // the parent's branch and start yet another process.
    env.insert(QLatin1String(kChildFolderVariable), mountPoint.path());
    child.setProcessEnvironment(env);
    // The words after the script become $0 to $3: sh, the mount point, the test program and the
    // filter. Passed this way, paths need no quoting inside the script. If the mount fails, &&
    // keeps the test from running on the ordinary disk.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" && exec \"$2\" --gtest_filter=\"$3\"").arg(size),
                 QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath(), filter});
    // Fatal assertions need a function that returns void, which is why the tests can write "return
    // runInChild(...)" and leave at once.
    ASSERT_TRUE(testsupport::waitStarted(child, QStringLiteral("the child test process on a small disk")));
    ASSERT_TRUE(testsupport::waitFinished(child, QStringLiteral("the child test process on a small disk"), 120000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is also 0 when the child's test is skipped or the filter matches nothing. This
    // line demands that one test ran and passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// Empty in the parent and the mount point in the child; the failed-write tests choose their branch
// by it.
QString childFolder()
{
    return qEnvironmentVariable(kChildFolderVariable);
}

// Runs in one of two ways: in a child on a tmpfs that is remounted read-only, or, where namespaces
// do not work, in a folder whose write permission is taken away. The second way is no use to the
// superuser, who is not held back by permission bits.
TEST_F(PageSaveTest, ReadOnlyFolderKeepsThePreviousDocument)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    QString folder = childFolder();
    bool remount = true;
    if (folder.isEmpty()) {
        if (namespacesWork())
            return runInChild(QStringLiteral("4m"));
        if (::geteuid() == 0)
            GTEST_SKIP() << "no mount namespace, and the superuser writes into read-only folders";
        folder = root + QStringLiteral("/locked");
        QDir().mkpath(folder);
        remount = false;
    }
    SKTDocument doc;
    buildPage(doc);
    const QString package = folder + QStringLiteral("/Home.varudid");
    // Has to come before the folder is locked, since the test is about keeping a document that
    // already exists. The work folder lies elsewhere and stays writable, so the later failure
    // comes from writing the package.
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    const QByteArray before = testsupport::readFile(package);
    if (remount) {
        const auto r = testsupport::run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    } else {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }

    std::dynamic_pointer_cast<SKTText>(doc.graphics().last())->setTextString(QStringLiteral("New opening hours"));
    doc.updateChangeCount(SKTDocument::ChangeType::Done);
    QString error;
    EXPECT_FALSE(PageFileSave(doc).saveThisPage(package, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(PageFileSave(doc).saveThisPage(folder + QStringLiteral("/Copy.varudid"), false));
    // Neither the failed save nor the failed Save As to Copy.varudid may move the document to
    // another path or clear its changes.
    EXPECT_EQ(doc.fileURL(), package);
    EXPECT_TRUE(doc.hasUnsavedChanges());
    EXPECT_GT(doc.documentChangedCounter(), 0);
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_EQ(testsupport::readFile(package), before);
    EXPECT_EQ(filesIn(folder), QStringList({"Home.varudid"}));
    const auto test = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), package});
    EXPECT_EQ(test.exitCode, 0);
    // The package must still hold the old text, although the page in memory already has the new
    // one.
    const auto page = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, QStringLiteral("Home.html")});
    EXPECT_TRUE(page.out.contains("Welcome to our shop"));
    SKTDocument previous;
    QString readError;
    EXPECT_TRUE(PageFileRead(previous).readFromURL(package, &readError)) << readError.toStdString();
    EXPECT_FALSE(previous.graphics().isEmpty());
    // Without write permission on the folder, the temporary directory could not delete the file
    // inside it at the end.
    if (!remount)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Needs a file system of its own that is small enough to fill, so there is no way to run it
// without a namespace, and it is skipped there. The parent's part ends with the call that starts
// the child.
TEST_F(PageSaveTest, FullDiskKeepsThePreviousDocument)
{
    const QString folder = childFolder();
    if (folder.isEmpty()) {
        if (!namespacesWork())
            GTEST_SKIP() << "no mount namespace for a small file system";
        return runInChild(QStringLiteral("96k"));
    }
    // buildPage is not used, because its noisy pictures would not fit on a disk of 96 KiB even for
    // the first save.
    SKTDocument doc;
    doc.setTempSavePathLocal(work);
    doc.setPageName(QStringLiteral("Home"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.insertGraphic(textBox(QStringLiteral("Small page"), QRectF(20, 20, 200, 40)), 0);
    const QString package = folder + QStringLiteral("/Home.varudid");
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    const QByteArray before = testsupport::readFile(package);
    // Makes sure the first document is small, so that the next save fails because of the picture
    // and not because the disk was nearly full before.
    ASSERT_LT(before.size(), 40000);

    // A picture that cannot fit into what is left.
    doc.insertGraphic(picture(QStringLiteral("image1"), QStringLiteral("PNG"), noisy(200, 150, 7), QRectF(0, 80, 100, 75)), 0);
    // The picture has 200 x 150 pixels of noise, about 90,000 bytes that PNG can hardly shrink.
    // Its original and its retina copy, also 200 x 150 for the 100 x 75 box, come to about 180,000
    // bytes, against 98,304 on the whole disk.
    doc.updateChangeCount(SKTDocument::ChangeType::Done);
    EXPECT_FALSE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_TRUE(doc.hasUnsavedChanges());
    EXPECT_GT(doc.documentChangedCounter(), 0);
    EXPECT_EQ(testsupport::readFile(package), before);
    EXPECT_EQ(filesIn(folder), QStringList({"Home.varudid"})); // no temporary file left behind
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// --- Published copies ---

TEST_F(PageSaveTest, CyrillicPageInWindows1251AndUtf8)
{
    ZIB_REQUIRE_PROGRAM("iconv");
    // All the letters exist in code page 1251, but the check mark does not. The one text thus
    // covers both the direct encoding and the fallback for characters the page's encoding lacks.
    const QString words = QStringLiteral("Привет, мир! Ёжик в тумане ✓");
    SKTDocument doc;
    doc.setTempSavePathLocal(work);
    doc.setPageName(QStringLiteral("Privet"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.insertGraphic(textBox(words, QRectF(20, 20, 500, 60)), 0);

    const QString win = root + QStringLiteral("/win.html");
    const QString utf = root + QStringLiteral("/utf.html");
    // The encoding is read at export time, so one document gives both files when it is changed
    // between the two calls.
    doc.setEncodingType(QStringLiteral("Win-1251"));
    ASSERT_TRUE(PageFileSave(doc).exportPublishVersion(win));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    ASSERT_TRUE(PageFileSave(doc).exportPublishVersion(utf));

    const QByteArray winBytes = testsupport::readFile(win);
    EXPECT_TRUE(winBytes.contains("charset=windows-1251"));
    // Cyrillic as single bytes; the check mark as a character reference.
    EXPECT_TRUE(winBytes.contains("\xcf\xf0\xe8\xe2\xe5\xf2")) << "Привет in code page 1251";
    // 10003 is the decimal value of U+2713, the check mark.
    EXPECT_TRUE(winBytes.contains("&#10003;"));
    // iconv stops with an error on bytes that are invalid in the source encoding. That makes even
    // the UTF-8 to UTF-8 run useful: it shows that the file is valid UTF-8.
    const auto fromWin = testsupport::run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1251"),
                                                                     QStringLiteral("-t"), QStringLiteral("UTF-8"), win});
    const auto fromUtf = testsupport::run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                                     QStringLiteral("-t"), QStringLiteral("UTF-8"), utf});
    ASSERT_EQ(fromWin.exitCode, 0) << fromWin.err.toStdString();
    ASSERT_EQ(fromUtf.exitCode, 0) << fromUtf.err.toStdString();
    // iconv converts bytes and knows nothing of HTML, so the reference stays as it is in this
    // text. In the browser's DOM below it has turned into the check mark, and there both files
    // must show the same words.
    EXPECT_TRUE(QString::fromUtf8(fromWin.out).contains(QStringLiteral("Привет, мир! Ёжик в тумане &#10003;")));
    EXPECT_TRUE(QString::fromUtf8(fromUtf.out).contains(words));

    // What a browser shows: the same words from both files, both read in one browser start.
    ZIB_REQUIRE_PROGRAM("chromium");
    testsupport::ChromiumPage winPage(win, 1280, 800), utfPage(utf, 1280, 800);
    winPage.dom = utfPage.dom = true;
    QString why;
    const QList<testsupport::ChromiumPageResult> shown = testsupport::loadInChromium({winPage, utfPage}, &why);
    // Fatal, because the lines below read entries 0 and 1.
    ASSERT_EQ(shown.size(), 2) << why.toStdString();
    const QString winDom = shown.at(0).dom;
    const QString utfDom = shown.at(1).dom;
    EXPECT_TRUE(winDom.contains(words)) << winDom.toStdString();
    EXPECT_TRUE(utfDom.contains(words)) << utfDom.toStdString();

    // Without a name the published copy takes the document's own name.
    SKTDocument unnamed;
    unnamed.setEncodingType(QStringLiteral("UTF-8"));
    // The file URL is the sole source for a name here: Contact.varudid without its extension gives
    // the page name and the name of the HTML file.
    unnamed.setFileURL(root + QStringLiteral("/Contact.varudid"));
    ASSERT_TRUE(PageFileSave(unnamed).generatePublishVersion());
    EXPECT_EQ(unnamed.pageName(), QStringLiteral("Contact"));
    EXPECT_TRUE(QFileInfo::exists(EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/tempFiles/Contact.html")));
}

} // namespace

// Two rules about files next to a document: a save keeps the permission bits of the file it
// replaces, and opening a document removes the temporary files that belong to it.
TEST_F(PageSaveTest, SaveKeepsTheDocumentModeAndOpenClearsLeftoverTemporaries)
{
    SKTDocument doc;
    buildPage(doc);
    const QString package = root + QStringLiteral("/Home.varudid");
    // The umask belongs to the whole process, so the old one is put back once the modes are
    // checked. With 022 a new file gets 0666 less 022, which is 0644.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(package).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0644)) << "a new document gets what the umask gives";
    // 0664 is a mode that a new file cannot get under this umask. If it is still there after the
    // next save, it was taken over from the old document.
    ASSERT_EQ(::chmod(QFile::encodeName(package).constData(), 0664), 0);
    // The page has to change, or the save would write nothing and the mode would stay without
    // proving anything.
    doc.insertGraphic(textBox(QStringLiteral("Changed"), QRectF(20, 300, 200, 40)), 0);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    ASSERT_EQ(::stat(QFile::encodeName(package).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
    ::umask(oldMask);

    // What killed saves leave: ours and the library's temporary names.
    const QStringList leftovers{QStringLiteral(".Home.varudid.a1B2c3"), QStringLiteral(".Home.varudid.Zz9Yy8.q1W2e3")};
    // Both names begin with a dot and the document's full name, followed by one or two endings of
    // six characters.
    for (const QString &name : leftovers)
        testsupport::writeFile(root + u'/' + name, QByteArray(30000, 'x'));
    // Has the same pattern but belongs to another document, so opening Home.varudid must leave it
    // alone.
    testsupport::writeFile(root + QStringLiteral("/.Other.varudid.a1B2c3"), "not ours");
    SKTDocument opened;
    QString error;
    ASSERT_TRUE(PageFileRead(opened).readFromURL(package, &error)) << error.toStdString();
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(root + u'/' + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/.Other.varudid.a1B2c3")));
}
