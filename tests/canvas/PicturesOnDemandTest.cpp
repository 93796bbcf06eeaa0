// A page just opened reads its pictures when they are first drawn: those
// below the visible part of the canvas wait until the user scrolls to them,
// then draw as they were saved; a save in between still writes every
// original as it was.
#include "CanvasFixture.h"
#include "TestSupport.h"
#include "model/FreeObjectDefaults.h"
#include "model/SKTImage.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"

#include <QDir>
#include <QDirIterator>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

constexpr double kCanvasHeight = 2400;
// Three pictures at the top, three far below the 700-pixel window.
const double kTops[] = {20, 140, 260, 1900, 2050, 2200};

QColor colourOf(int i)
{
    return QColor::fromHsv(i * 60, 220, 230);
}

// A picture of one colour, saved as a user's JPEG photo is.
std::shared_ptr<SKTImage> photo(const QString &page, int i)
{
    auto image = std::make_shared<SKTImage>();
    giveFreeObjectDefaults(*image, page);
    image->setGalleryNumber(SKTNone);
    image->setSlideShowNumber(SKTNone);
    QImage px(240, 160, QImage::Format_RGB32);
    px.fill(colourOf(i));
    image->setInputImage(px);
    image->set_contents(px);
    image->setBounds(QRectF(100, kTops[i], 120, 80));
    image->setImageName(QStringLiteral("image%1").arg(i));
    image->setImageType(QStringLiteral("JPG"));
    return image;
}

// Every entry of a page document named like a picture, with its bytes.
QMap<QString, QByteArray> picturesIn(const QString &archive, const QString &scratch)
{
    QDir(scratch).removeRecursively();
    EXPECT_TRUE(PagePackage::unzipDocument(archive, scratch));
    QMap<QString, QByteArray> out;
    QDirIterator it(scratch, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1String("image")))
            out.insert(QDir(scratch).relativeFilePath(path), testsupport::readFile(path));
    }
    return out;
}

QList<std::shared_ptr<SKTImage>> imagesOf(const SKTDocument &doc)
{
    QList<std::shared_ptr<SKTImage>> out;
    for (const SKTGraphicPtr &g : doc.graphics())
        if (auto image = std::dynamic_pointer_cast<SKTImage>(g))
            out.append(image);
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a->bounds().y() < b->bounds().y(); });
    return out;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
           && std::abs(a.blue() - b.blue()) <= 12;
}

class PicturesOnDemandTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.legacyPageDocumentExtension = QStringLiteral("zib");
        e.tempWorkFolderPath = m_temp.path() + QStringLiteral("/work");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.tempSavePath = e.tempWorkFolderPath + QStringLiteral("/0000Received_Pages/tempSave000000");
        e.noReceivedPagesFolder = false;
        e.readOnlyDocuments = false;
        e.recordFieldNames.clear();
        e.defaultCanvasHeight = int(kCanvasHeight);
        QDir().mkpath(e.tempWorkFolderPath + QStringLiteral("/tempFiles"));
        QDir().mkpath(PagePackage::receivedPagesFolder());

        // The page as our own save writes it.
        archive = m_temp.path() + QStringLiteral("/Pictures.varudid");
        SKTDocument source;
        source.setPageName(QStringLiteral("Pictures"));
        source.setTempSavePathLocal(m_temp.path() + QStringLiteral("/made"));
        QDir().mkpath(source.tempSavePathLocal());
        for (int i = 0; i < int(std::size(kTops)); ++i)
            source.insertGraphic(photo(QStringLiteral("Pictures"), i), 0);
        QString error;
        ASSERT_TRUE(PageFileSave(source).saveThisPage(archive, false, &error)) << error.toStdString();
        saved = picturesIn(archive, m_temp.path() + QStringLiteral("/saved"));
        for (int i = 0; i < int(std::size(kTops)); ++i)
            ASSERT_TRUE(saved.contains(QStringLiteral("image%1o.JPG").arg(i))) << i;
    }

    // Opens `file` in the fixture's canvas, as a document window does.
    void open(const QString &file)
    {
        QString error;
        // The window's part of the canvas is read ahead, as a window's open does.
        document.setFirstShownArea(QRectF(0, 0, 900, 700));
        ASSERT_TRUE(PageFileRead(document).readFromURL(file, &error)) << error.toStdString();
        editor.setDocument(&document);
        view->setCanvasSize(QSizeF(800, kCanvasHeight));
        scroll->verticalScrollBar()->setValue(0);
    }

    // The colour the window shows at a canvas point.
    QColor shownAt(const QPointF &canvasPoint)
    {
        const QImage shot = scroll->viewport()->grab().toImage();
        const QPoint at = view->mapTo(scroll->viewport(), (canvasPoint * view->zoomFactor()).toPoint());
        return shot.pixelColor(at);
    }

    QString archive;
    QMap<QString, QByteArray> saved;
    QTemporaryDir m_temp;
};

} // namespace

TEST_F(PicturesOnDemandTest, PicturesBelowTheWindowAreReadWhenScrolledToAndDrawAsSaved)
{
    open(archive);
    const auto images = imagesOf(document);
    ASSERT_EQ(images.size(), qsizetype(std::size(kTops)));
    for (const auto &image : images)
        EXPECT_TRUE(image->waitsToReadItsPicture()) << "read before anything drew it: " << image->imageName().toStdString();

    // The first paint shows the top of the page.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(shownAt(images[i]->bounds().center()), colourOf(i))) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(images[i]->waitsToReadItsPicture()) << i;
    for (int i = 3; i < images.size(); ++i)
        EXPECT_TRUE(images[i]->waitsToReadItsPicture()) << "read though below the window: " << i;

    // Scrolled to, the rest are read and drawn.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    for (int i = 3; i < images.size(); ++i) {
        const QPointF centre = images[i]->bounds().center();
        ASSERT_TRUE(scroll->viewport()->rect().contains(view->mapTo(scroll->viewport(), centre.toPoint()))) << i;
        EXPECT_TRUE(near(shownAt(centre), colourOf(i)))
            << i << ": " << shownAt(centre).name().toStdString() << " for " << colourOf(i).name().toStdString();
        EXPECT_FALSE(images[i]->waitsToReadItsPicture()) << i;
        EXPECT_EQ(images[i]->inputImage().size(), QSize(240, 160)) << i;
    }
}

TEST_F(PicturesOnDemandTest, ASaveBeforeThePicturesAreDrawnWritesEveryOriginalAsItWas)
{
    open(archive);
    // The top ones drawn, the rest not yet read.
    scroll->viewport()->grab();
    const auto images = imagesOf(document);
    ASSERT_TRUE(images.last()->waitsToReadItsPicture());

    const QString again = m_temp.path() + QStringLiteral("/Again.varudid");
    QString error;
    ASSERT_TRUE(PageFileSave(document).saveThisPage(again, false, &error)) << error.toStdString();
    const QMap<QString, QByteArray> written = picturesIn(again, m_temp.path() + QStringLiteral("/again"));
    for (int i = 0; i < int(std::size(kTops)); ++i) {
        const QString name = QStringLiteral("image%1o.JPG").arg(i);
        ASSERT_TRUE(written.contains(name)) << name.toStdString();
        EXPECT_TRUE(written.value(name) == saved.value(name)) << name.toStdString() << " not written as it was";
        EXPECT_TRUE(written.contains(QStringLiteral("image%1@2x.JPG").arg(i))) << i;
    }
    // The copy opens with every picture.
    SKTDocument reopened;
    ASSERT_TRUE(PageFileRead(reopened).readFromURL(again, &error)) << error.toStdString();
    for (const auto &image : imagesOf(reopened))
        EXPECT_EQ(image->inputImage().size(), QSize(240, 160)) << image->imageName().toStdString();
}

TEST_F(PicturesOnDemandTest, APictureThatCannotBeReadShowsNothingAndTheOthersDraw)
{
    // One original damaged in the package: the page opens, that picture
    // holds nothing (as a page read whole holds it), and the rest draw.
    const QString folder = m_temp.path() + QStringLiteral("/damaged");
    ASSERT_TRUE(PagePackage::unzipDocument(archive, folder));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/image1o.JPG"), QByteArray("not a picture")));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/image1@2x.JPG"), QByteArray("not a picture")));
    QDir().mkpath(m_temp.path() + QStringLiteral("/elsewhere"));
    const QString damaged = m_temp.path() + QStringLiteral("/elsewhere/Pictures.varudid");
    ASSERT_TRUE(PagePackage::packageDocument(folder, damaged));
    open(damaged);
    const auto images = imagesOf(document);
    ASSERT_EQ(images.size(), qsizetype(std::size(kTops)));
    EXPECT_TRUE(near(shownAt(images[1]->bounds().center()), Qt::white))
        << shownAt(images[1]->bounds().center()).name().toStdString();
    EXPECT_TRUE(images[1]->inputImage().isNull());
    EXPECT_TRUE(images[1]->contents().isNull());
    EXPECT_TRUE(near(shownAt(images[0]->bounds().center()), colourOf(0)));
    EXPECT_TRUE(near(shownAt(images[2]->bounds().center()), colourOf(2)));
}
