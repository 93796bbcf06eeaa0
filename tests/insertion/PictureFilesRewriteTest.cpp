// A page written again keeps the picture files this process wrote from the
// same picture, and writes them anew when the picture or the file changed.
#include "InsertionTestSupport.h"

#include "htmlgen/PageGenerator.h"
#include "model/SKTImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <sys/stat.h>

namespace {

// Every write goes to a new file renamed over the old one: a new inode.
struct FileState
{
    ino_t inode = 0;
    // A real size is at least 0, so -1 keeps a missing file apart from an empty one.
    qint64 size = -1;
    bool operator==(const FileState &) const = default;
};

// A failed stat gives the default state and no error, so a file that appears or vanishes between
// two calls counts as changed.
FileState stateOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, qint64(st.st_size)};
}

QImage camera(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(PictureFilesRewrite, UnchangedPicturesAreNotWrittenAgain)
{
    instest::Page p;
    p.doc.setTempSavePathLocal(p.temp.path() + QStringLiteral("/pw"));
    ImageRequest r;
    r.image = camera({800, 600}, Qt::darkGreen);
    r.imageType = QStringLiteral("JPG");
    // The picture has 800 x 600 pixels but is drawn at 200 x 150, so the retina copy checked
    // below, at two pixels a point, measures 400 x 300.
    r.pixelSize = r.displaySize = QSizeF(200, 150);
    r.frame = QRectF(100, 110, 200, 150);
    auto image = std::dynamic_pointer_cast<SKTImage>(p.inserter.addImageIntoArray(r));
    ASSERT_TRUE(image);
    const QString original = p.pageFolder() + u'/' + image->imageName() + QStringLiteral("o.JPG");
    const QString retina = p.pageFolder() + u'/' + image->imageName() + QStringLiteral("@2x.JPG");
    ASSERT_TRUE(QFileInfo::exists(original));
    const FileState inserted = stateOf(original);
    EXPECT_EQ(QImageReader(original).size(), QSize(800, 600));

    // The next write keeps the inserter's original and makes the retina copy.
    PageGenerator::generateSourceCode(p.doc, p.doc.pageName(), false, true);
    EXPECT_EQ(stateOf(original), inserted);
    ASSERT_TRUE(QFileInfo::exists(retina));
    EXPECT_EQ(QImageReader(retina).size(), QSize(400, 300));

    // The cases share one page and run in order: each starts from the picture, bounds and files
    // the one before it left. Reordering them would change the sizes expected after the loop.
    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool originalWritten, retinaWritten;
    } const cases[] = {
        {"nothing changed", [] {}, false, false},
        {"original damaged on disk",
         [&] {
             // A failed ASSERT in here leaves the lambda, not the test. Truncating works in place,
             // so the inode stays and the size drops to 6 bytes.
             QFile f(original);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("broken");
         },
         true, false},
        {"drawn wider", [&] { image->setBounds(QRectF(100, 110, 300, 225)); }, false, true},
        {"another picture", [&] { image->setInputImage(camera({640, 480}, Qt::darkRed)); }, true, true},
    };
    for (const Case &c : cases) {
        c.change();
        // Both states are taken after the change, so the test's own damage to the file is not
        // counted, just what the generator writes next.
        const FileState o = stateOf(original), two = stateOf(retina);
        PageGenerator::generateSourceCode(p.doc, p.doc.pageName(), false, true);
        EXPECT_EQ(stateOf(original) != o, c.originalWritten) << c.what;
        EXPECT_EQ(stateOf(retina) != two, c.retinaWritten) << c.what;
        EXPECT_TRUE(QImageReader(original).canRead()) << c.what;
    }
    EXPECT_EQ(QImageReader(original).size(), QSize(640, 480));
    // The 300 x 225 bounds of the third case outlive the new picture, which gives 2 x 300 by 2 x
    // 225.
    EXPECT_EQ(QImageReader(retina).size(), QSize(600, 450));
}
