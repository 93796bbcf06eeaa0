// Page thumbnails are encoded again only when the drawing, their size or the
// files on disk changed; an unchanged drawing leaves both files as they are.
#include <gtest/gtest.h>
#include "PageFileTestUtil.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PageWorkFolder.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using namespace pagefiletest;

namespace {

// The file's identity: a replaced file (written and renamed over) has a new one.
ino_t inodeOf(const QString &path)
{
    // A file that cannot be examined counts as inode 0. A thumbnail that a save failed to write
    // therefore compares as changed against the number taken while it still existed.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QImage pixels(const QString &path)
{
    // QImage treats pictures of different formats as unequal, so both sides are brought to one
    // format before they are compared. A file that does not load gives a null image, and two null
    // images are equal; the tests check for that where it matters.
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

QImage filledPicture(const QColor &colour)
{
    // The size matches the 160 by 120 bounds that the last test gives its picture, so two fills of
    // different colours differ in pixels and in nothing else.
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ThumbnailReuseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one shared object that is changed in place through a reference. The
        // copy must be taken before the edition is set up, or TearDown would hand this fixture's
        // values on to later tests.
        m_saved = EditionSettings::shared();
        EditionSettings &e = usePageDocumentEdition(m_temp.path() + QStringLiteral("/work"));
        // This is the width of the small thumbnail; the large one has twice that. The end of the
        // first test shows the relation, where a width of 200 gives files 200 and 400 pixels wide.
        e.thumbnailWidth = 300;
        e.logoAsPageThumbnail = false;
        e.printCanvasWidth = 0;
        e.printCanvasHeight = 0;
        work = m_temp.path() + QStringLiteral("/pw");
        QDir().mkpath(work);
        package = m_temp.path() + QStringLiteral("/Home.varudid");
    }
    void TearDown() override { EditionSettings::shared() = m_saved; }

    // The document works in the same folder that the tests later read the thumbnails from. The
    // boxes start at y 20, 140 and 260 and are 80 high, so they do not overlap and moving one
    // changes the picture.
    void buildPage(SKTDocument &doc)
    {
        doc.setTempSavePathLocal(work);
        doc.setPageName(QStringLiteral("Home"));
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setPagePath(work + QStringLiteral("/Home.html"));
        doc.setPageColor(Qt::white);
        for (int i = 0; i < 3; ++i) {
            auto box = std::make_shared<SKTText>();
            box->setTextType(QStringLiteral("Text"));
            box->setTextString(QStringLiteral("Opening hours %1").arg(i));
            box->setBackgroundHexColorString(QStringLiteral("3366CC"));
            box->setBounds(QRectF(20, 20 + i * 120, 400, 80));
            doc.insertGraphic(box, 0);
        }
    }

    QString work;
    QString package;

private:
    QTemporaryDir m_temp;
    EditionSettings m_saved;
};

TEST_F(ThumbnailReuseTest, SavesRewriteThumbnailsOnlyWhenTheirPictureChanges)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    SKTDocument doc;
    buildPage(doc);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    const PageWorkFolder folder(work, QStringLiteral("Home"), QStringLiteral("html"));
    const QString small = folder.thumbnail();
    const QString large = folder.thumbnail2x();
    const QImage firstLarge = pixels(large);
    const QImage firstSmall = pixels(small);
    // Without these checks two unreadable thumbnails would pass as the same picture in the
    // comparisons below.
    ASSERT_FALSE(firstLarge.isNull());
    ASSERT_FALSE(firstSmall.isNull());

    struct Case
    {
        const char *what;
        std::function<void()> change;
        // Holds for both files together: damage to either thumbnail is expected to bring back the
        // pair, so the inodes of both must change even if one was intact.
        bool rewritten;
        bool samePictures; // the pictures are those of the first save
    };
    // The cases run in order on one document and one folder, and each starts from what the one
    // before left. The moved box comes last because from then on the pictures no longer equal
    // those of the first save.
    const Case cases[] = {
        {"a change that leaves the drawing as it was", [] {}, false, true},
        {"the small thumbnail removed", [&] { QFile::remove(small); }, true, true},
        {"the large thumbnail replaced by another picture",
         [&] {
             // The replacement is a readable PNG with the dimensions of the real one, so neither a
             // missing file nor a wrong size can give it away. Its content has to be noticed.
             QImage other(firstLarge.size(), QImage::Format_ARGB32);
             other.fill(Qt::red);
             ASSERT_TRUE(other.save(large, "PNG"));
         },
         true, true},
        {"the small thumbnail replaced by an empty file", [&] { ASSERT_TRUE(put(small, QByteArray())); }, true, true},
        {"a text box moved",
         [&] {
             const SKTGraphicPtr g = doc.graphics().first();
             g->setBounds(g->bounds().translated(300, 200));
         },
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ino_t smallBefore = inodeOf(small);
        const ino_t largeBefore = inodeOf(large);
        // Held open, the old files keep their inodes, so a file written
        // anew can never be given the same number.
        QFile holdSmall(small);
        QFile holdLarge(large);
        ASSERT_TRUE(holdSmall.open(QIODevice::ReadOnly));
        ASSERT_TRUE(holdLarge.open(QIODevice::ReadOnly));
        c.change();
        // The counter is set in the unchanged case too, so what is tested there is a save of a
        // document marked as changed whose drawing is the same.
        doc.setDocumentChangedCounter(1);
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
        // The comparison works both ways: a rewritten file must have a new inode, and one that
        // should be left alone must keep its old one.
        EXPECT_EQ(inodeOf(large) != largeBefore, c.rewritten);
        EXPECT_EQ(inodeOf(small) != smallBefore, c.rewritten);
        EXPECT_EQ(pixels(large) == firstLarge, c.samePictures);
        EXPECT_EQ(pixels(small) == firstSmall, c.samePictures);
        EXPECT_TRUE(unzipNames(package).contains(QStringLiteral("Home@2x.png")));
        EXPECT_TRUE(unzipNames(package).contains(QStringLiteral("Home.png")));
    }
    // Another thumbnail width draws both again at their new sizes.
    EditionSettings::shared().thumbnailWidth = 200;
    doc.setDocumentChangedCounter(1);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    EXPECT_EQ(QImage(large).width(), 400);
    EXPECT_EQ(QImage(small).width(), 200);
}

// The thumbnails are written beside the save's other work; the package packed
// at its end holds the ones this save drew, whole.
TEST_F(ThumbnailReuseTest, ThePackageHoldsTheThumbnailsEachSaveDrew)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    SKTDocument doc;
    buildPage(doc);
    // As a regeneration's document: every save draws.
    PageThumbnails(doc).setKeepsThumbnailDrawingKey(false);
    const PageWorkFolder folder(work, QStringLiteral("Home"), QStringLiteral("html"));
    QImage previous;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const SKTGraphicPtr g = doc.graphics().first();
        g->setBounds(g->bounds().translated(37, 11));
        // Each PageThumbnails here is a temporary object, yet the setting made above and this
        // count carry over from one to the next. The count is therefore compared as a difference
        // around the save.
        const int draws = PageThumbnails(doc).thumbnailDrawCount();
        doc.setDocumentChangedCounter(1);
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
        EXPECT_EQ(PageThumbnails(doc).thumbnailDrawCount(), draws + 1);
        for (const QString &name : {QStringLiteral("Home.png"), QStringLiteral("Home@2x.png")}) {
            // With -p unzip sends the entry's bare bytes to its output, so they can be compared
            // directly with the file in the work folder.
            const auto packed = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, name});
            ASSERT_EQ(packed.exitCode, 0) << name.toStdString();
            EXPECT_EQ(packed.out, testsupport::readFile(work + u'/' + name)) << name.toStdString();
            // A white page: no alpha channel in the file.
            EXPECT_EQ(int(uchar(packed.out.at(25))), 2) << name.toStdString();
        }
        const QImage large = pixels(folder.thumbnail2x());
        // In round 0 the previous picture is null, so the check then only shows that the thumbnail
        // loads. From round 1 on it shows that the move by 37 and 11 reached the file.
        EXPECT_NE(large, previous);
        previous = large;
    }
}

// A save draws the canvas only when something the thumbnails show changed
// since the last drawing; each such change draws it again, and the
// thumbnails then show the page as it is.
TEST_F(ThumbnailReuseTest, SavesDrawTheCanvasOnlyWhenTheDrawingChanged)
{
    SKTDocument doc;
    doc.setTempSavePathLocal(work);
    doc.setPageName(QStringLiteral("Home"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setPagePath(work + QStringLiteral("/Home.html"));
    doc.setPageColor(Qt::white);
    auto box = std::make_shared<SKTText>();
    box->setTextType(QStringLiteral("Text"));
    box->setTextString(QStringLiteral("Opening hours"));
    box->setBackgroundHexColorString(QStringLiteral("3366CC"));
    box->setBounds(QRectF(20, 20, 600, 300));
    doc.insertGraphic(box, 0);
    auto picture = std::make_shared<SKTImage>();
    picture->setInputImage(filledPicture(Qt::green));
    picture->set_contents(filledPicture(Qt::green));
    picture->setBounds(QRectF(40, 120, 160, 120));
    picture->setImageName(QStringLiteral("image1"));
    picture->setImageType(QStringLiteral("PNG"));
    picture->setSlideShowNumber(SKTNone);
    doc.insertGraphic(picture, 0);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
    // The first save has nothing to reuse and draws once; the cases below count from here.
    ASSERT_EQ(PageThumbnails(doc).thumbnailDrawCount(), 1);

    const PageWorkFolder folder(work, QStringLiteral("Home"), QStringLiteral("html"));
    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool drawn;
    };
    // The order matters here too. The last case repeats the first after the page colour and the
    // thumbnail width have changed, so it fails if a drawing is not remembered together with the
    // width it was made for.
    const Case cases[] = {
        {"nothing the thumbnails show", [] {}, false},
        {"the text of a box", [&] { box->setTextString(QStringLiteral("Closed on Sundays and on holidays")); }, true},
        {"a box moved", [&] { box->setBounds(box->bounds().translated(200, 0)); }, true},
        // Same name, same page text: only the pixels differ.
        {"the pixels of a picture",
         [&] {
             picture->setInputImage(filledPicture(Qt::blue));
             picture->set_contents(filledPicture(Qt::blue));
         },
         true},
        {"the page colour", [&] { doc.setPageColor(QColor(255, 240, 200)); }, true},
        {"the thumbnail width", [] { EditionSettings::shared().thumbnailWidth = 200; }, true},
        {"nothing again", [] {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int drawsBefore = PageThumbnails(doc).thumbnailDrawCount();
        const QImage largeBefore = pixels(folder.thumbnail2x());
        const QImage smallBefore = pixels(folder.thumbnail());
        c.change();
        doc.setDocumentChangedCounter(1);
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false));
        EXPECT_EQ(PageThumbnails(doc).thumbnailDrawCount() - drawsBefore, c.drawn ? 1 : 0);
        const QImage large = pixels(folder.thumbnail2x());
        const QImage small = pixels(folder.thumbnail());
        EXPECT_EQ(large != largeBefore, c.drawn);
        EXPECT_EQ(small != smallBefore, c.drawn);
        // A drawing of the page as it now is finds both thumbnails showing it
        // and leaves them as they are.
        const ino_t largeInode = inodeOf(folder.thumbnail2x());
        const ino_t smallInode = inodeOf(folder.thumbnail());
        // The call reports success although it writes nothing. The inodes prove that, since equal
        // pixels alone could also come from drawing the same picture again.
        ASSERT_TRUE(PageThumbnails(doc).saveScreenshot());
        EXPECT_EQ(inodeOf(folder.thumbnail2x()), largeInode);
        EXPECT_EQ(inodeOf(folder.thumbnail()), smallInode);
        EXPECT_EQ(pixels(folder.thumbnail2x()), large);
    }
}

} // namespace
