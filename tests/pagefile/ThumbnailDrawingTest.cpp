// A save draws the canvas for the page thumbnails only when something the
// thumbnails show changed since the last drawing; each such change draws it
// again, and the thumbnails then show the page as it is.
#include <gtest/gtest.h>
#include "PageFileTestUtil.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageWorkFolder.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using namespace pagefiletest;

namespace {

// Identifies the file itself rather than its content: a file replaced by a new one under the same
// path normally shows another inode, even when the bytes are equal. The result is 0 when stat
// fails, for example on a missing file.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Both sides of a comparison get one pixel format, so that QImage's operators compare colours and
// size and not how the file happened to be decoded. A file that can't be loaded gives a null
// image.
QImage pixels(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The 160 x 120 size equals the bounds the test gives its picture.
QImage filled(const QColor &colour)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ThumbnailDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object is shared by the whole process, so the copy has to be taken before
        // the next line changes it; TearDown puts it back for later tests.
        m_saved = EditionSettings::shared();
        EditionSettings &e = usePageDocumentEdition(m_temp.path() + QStringLiteral("/work"));
        e.thumbnailWidth = 300;
        e.logoAsPageThumbnail = false;
        e.printCanvasWidth = 0;
        e.printCanvasHeight = 0;
        work = m_temp.path() + QStringLiteral("/pw");
        QDir().mkpath(work);
        package = m_temp.path() + QStringLiteral("/Home.varudid");
    }
    void TearDown() override { EditionSettings::shared() = m_saved; }

    QString work;
    QString package;

private:
    // Created with the fixture, before SetUp builds paths from it, and deletes the directory with
    // its content on destruction.
    QTemporaryDir m_temp;
    EditionSettings m_saved;
};

TEST_F(ThumbnailDrawingTest, SavesDrawTheCanvasOnlyWhenTheDrawingChanged)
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
    picture->setInputImage(filled(Qt::green));
    picture->set_contents(filled(Qt::green));
    picture->setBounds(QRectF(40, 120, 160, 120));
    picture->setImageName(QStringLiteral("image1"));
    picture->setImageType(QStringLiteral("PNG"));
    picture->setSlideShowNumber(SKTNone);
    doc.insertGraphic(picture, 0);
    // This first save gives the baseline: one drawing, and thumbnails for the first case to
    // compare against.
    ASSERT_TRUE(doc.saveThisPage(package, false));
    ASSERT_EQ(doc.thumbnailDrawCount(), 1);

    const PageWorkFolder folder(work, QStringLiteral("Home"), QStringLiteral("html"));
    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool drawn;
    };
    // The cases run in order on one document and their changes add up. The last one repeats the
    // empty change after the width went from 300 to 200, so it fails if a save keeps treating an
    // already drawn change as new.
    const Case cases[] = {
        {"nothing the thumbnails show", [] {}, false},
        {"the text of a box", [&] { box->setTextString(QStringLiteral("Closed on Sundays and on holidays")); }, true},
        {"a box moved", [&] { box->setBounds(box->bounds().translated(200, 0)); }, true},
        // Same name, same page text: only the pixels differ.
        {"the pixels of a picture",
         [&] {
             picture->setInputImage(filled(Qt::blue));
             picture->set_contents(filled(Qt::blue));
         },
         true},
        {"the page colour", [&] { doc.setPageColor(QColor(255, 240, 200)); }, true},
        {"the thumbnail width", [] { EditionSettings::shared().thumbnailWidth = 200; }, true},
        {"nothing again", [] {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs on across cases, so only its difference counts. Count and pixels must
        // be read before the save, which may rewrite both files.
        const int drawsBefore = doc.thumbnailDrawCount();
        const QImage largeBefore = pixels(folder.thumbnail2x());
        const QImage smallBefore = pixels(folder.thumbnail());
        c.change();
        // Set in the empty cases too, so that the cases differ only in what their change did.
        doc.setDocumentChangedCounter(1);
        ASSERT_TRUE(doc.saveThisPage(package, false));
        EXPECT_EQ(doc.thumbnailDrawCount() - drawsBefore, c.drawn ? 1 : 0);
        const QImage large = pixels(folder.thumbnail2x());
        const QImage small = pixels(folder.thumbnail());
        // Images of different sizes also compare unequal, which covers the width case.
        EXPECT_EQ(large != largeBefore, c.drawn);
        EXPECT_EQ(small != smallBefore, c.drawn);
        // A drawing of the page as it now is finds both thumbnails showing it
        // and leaves them as they are.
        const ino_t largeInode = inodeOf(folder.thumbnail2x());
        const ino_t smallInode = inodeOf(folder.thumbnail());
        ASSERT_TRUE(doc.saveScreenshot());
        // An equal inode rules out a replacement with identical pixels, which a pixel comparison
        // can't notice; the pixel check below covers a rewrite in place, which keeps the inode.
        EXPECT_EQ(inodeOf(folder.thumbnail2x()), largeInode);
        EXPECT_EQ(inodeOf(folder.thumbnail()), smallInode);
        EXPECT_EQ(pixels(folder.thumbnail2x()), large);
    }
}

} // namespace
