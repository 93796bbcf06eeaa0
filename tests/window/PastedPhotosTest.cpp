// Photos copied in a page of one edition and pasted into a page of another
// (or the same) family: each arrives as a picture of its own, its original
// in the new page's folder byte for byte the camera's file.
#include "WindowTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "window/SKTWindowController.h"

#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

// Writes JPEG files to a camera folder, adds them to a page of one edition through a queued file
// panel answer, copies them all and pastes them into a page of another edition. The source window
// is let go before the second edition is set up, so the paste cannot lean on that page being open.
// One test gives the target page a path beforehand and reads the originals from disk; the other
// pastes into a page without a path, saves it and reads them out of the package. Originals are
// matched by content, not by name.
constexpr int kPastedPhotos = 6;

// The order counts: the page of the first edition is copied, the second receives the paste, so a
// pair and its reverse are separate cases.
struct PastePair
{
    const char *from;
    const char *to;
};

// A photo of `size` with detail enough that a new encoding differs.
QByteArray writtenPhoto(const QString &path, const QSize &size, int number)
{
    QImage photo(size, QImage::Format_RGB32);
    // The hue steps by 47 for each number, so 0 to 5 give 0, 47, 94, 141, 188 and 235, and no two
    // photos of a test share a background.
    photo.fill(QColor::fromHsv(number * 47 % 360, 180, 200));
    QPainter p(&photo);
    for (int k = 0; k < 40; ++k) {
        p.setBrush(QColor::fromHsv((number * 13 + k * 29) % 360, 200, 120 + k));
        // The remainders keep each centre inside the picture: for number 5 and k 39 at 1600 by
        // 1200, x is 3938 % 1600 = 738 and y is 2379 % 1200 = 1179.
        p.drawEllipse(QPoint((k * 97 + number * 31) % size.width(), (k * 61) % size.height()), 30 + k, 20 + k);
    }
    // Painting has to end before the image is saved, while the painter no longer holds it.
    p.end();
    if (!photo.save(path, "JPG", 85))
        return {};
    QFile f(path);
    // The bytes come back from the disk, so later comparisons are with the file itself. An empty
    // array means that saving or opening failed, and callers assert against it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PastedPhotos : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<PastePair>
{
protected:
    // For the name "from" this makes the folder from/from under docs and sets the page path to
    // from/from plus the edition's extension. The page file itself is not written here. The
    // edition is set first because both the window and the extension depend on it.
    SKTWindowController *pageOf(const char *edition, const QString &name)
    {
        useEdition(QString::fromLatin1(edition));
        SKTWindowController *w = makeWindow();
        const QString folder = docs + u'/' + name;
        QDir().mkpath(folder + u'/' + name);
        w->document()->setPagePath(folder + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension);
        return w;
    }
    // A failed ASSERT leaves only this function, not the test that called it, so the caller goes
    // on and has to check the outcome for itself.
    static void trigger(SKTWindowController *w, const char *title)
    {
        QAction *a = w->action(QString::fromLatin1(title));
        ASSERT_NE(a, nullptr) << title;
        w->validateActions();
        ASSERT_TRUE(a->isEnabled()) << title;
        a->trigger();
    }
};

// Joins both names and drops the spaces GoogleTest does not allow: "HTML Zib Pro" and "Brask" give
// HTMLZibProToBrask.
std::string pastePairName(const ::testing::TestParamInfo<PastePair> &info)
{
    QString name = QString::fromLatin1(info.param.from) + QStringLiteral("To") + QString::fromLatin1(info.param.to);
    name.remove(u' ');
    return name.toStdString();
}

} // namespace

TEST_P(PastedPhotos, KeepTheirOriginalsByteForByte)
{
    const QString camera = temp.path() + QStringLiteral("/camera");
    QDir().mkpath(camera);
    QStringList paths;
    QList<QByteArray> files;
    for (int i = 0; i < kPastedPhotos; ++i) {
        paths << camera + QStringLiteral("/IMG_%1.jpg").arg(100 + i);
        files << writtenPhoto(paths.last(), QSize(1600, 1200), i);
        ASSERT_FALSE(files.last().isEmpty());
    }

    SKTWindowController *from = pageOf(GetParam().from, QStringLiteral("from"));
    // Queued before addNewImage, so that the answer is waiting when the files are asked for.
    FilePanel::queueAnswer(paths);
    ASSERT_TRUE(from->inserter()->addNewImage());
    ASSERT_EQ(from->document()->images().size(), kPastedPhotos);
    trigger(from, "Select All");
    trigger(from, "Copy");
    // The source window is given up here, and from is not used again.
    windows.clear();

    SKTWindowController *to = pageOf(GetParam().to, QStringLiteral("to"));
    trigger(to, "Paste");
    const SKTGraphicList pasted = to->document()->images();
    ASSERT_EQ(pasted.size(), kPastedPhotos) << "the photos did not arrive one by one";
    int identical = 0;
    for (const SKTGraphicPtr &g : pasted) {
        const auto image = std::dynamic_pointer_cast<SKTImage>(g);
        ASSERT_TRUE(image);
        // The full picture size must still be that of the camera's file, whatever size the photo
        // is drawn at.
        EXPECT_EQ(image->fullPictureSize(), QSize(1600, 1200));
        QFile original(image->originalImagePath());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << image->originalImagePath().toStdString();
        // contains compares whole files and adds 1 for a match, 0 otherwise; a photo encoded anew
        // has other bytes and leaves the count short of six.
        identical += files.contains(original.readAll());
    }
    EXPECT_EQ(identical, kPastedPhotos) << "originals were written anew";
}

// Four editions are paired with each other in both directions, which makes twelve cases; "HTML Zib
// Pro" to itself and to "Hierra Pro" bring them to fourteen.
INSTANTIATE_TEST_SUITE_P(
    Families, PastedPhotos,
    ::testing::Values(PastePair{"HTML Zib Pro", "HTML Zib Pro"}, PastePair{"HTML Zib Pro", "Hierra Pro"},
                      PastePair{"HTML Zib Pro", "Brask"}, PastePair{"HTML Zib Pro", "Pelorin Label Maker"},
                      PastePair{"HTML Zib Pro", "Ossel RED Email Designer"}, PastePair{"Brask", "HTML Zib Pro"},
                      PastePair{"Brask", "Pelorin Label Maker"}, PastePair{"Brask", "Ossel RED Email Designer"},
                      PastePair{"Pelorin Label Maker", "HTML Zib Pro"}, PastePair{"Pelorin Label Maker", "Brask"},
                      PastePair{"Pelorin Label Maker", "Ossel RED Email Designer"},
                      PastePair{"Ossel RED Email Designer", "HTML Zib Pro"},
                      PastePair{"Ossel RED Email Designer", "Brask"},
                      PastePair{"Ossel RED Email Designer", "Pelorin Label Maker"}),
    pastePairName);

// Pasted into a page never saved (no folder yet), then saved for the first
// time: the saved page still holds the camera's files.
class PastedIntoANewPage : public PastedPhotos
{
};

TEST_P(PastedIntoANewPage, KeepTheirOriginalsAtTheFirstSave)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString camera = temp.path() + QStringLiteral("/camera");
    QDir().mkpath(camera);
    QStringList paths;
    QList<QByteArray> files;
    for (int i = 0; i < 3; ++i) {
        paths << camera + QStringLiteral("/IMG_%1.jpg").arg(200 + i);
        // Numbers 7 to 9 give hues 329, 16 and 63, so these three photos differ from each other
        // too.
        files << writtenPhoto(paths.last(), QSize(1600, 1200), i + 7);
        ASSERT_FALSE(files.last().isEmpty());
    }
    SKTWindowController *from = pageOf(GetParam().from, QStringLiteral("from"));
    FilePanel::queueAnswer(paths);
    ASSERT_TRUE(from->inserter()->addNewImage());
    trigger(from, "Select All");
    trigger(from, "Copy");
    windows.clear();

    useEdition(QString::fromLatin1(GetParam().to));
    SKTWindowController *to = makeWindow();
    // Without this the test would only repeat the case of a page that already has its folder.
    ASSERT_TRUE(to->document()->pagePath().isEmpty());
    trigger(to, "Paste");
    ASSERT_EQ(to->document()->images().size(), files.size());
    const QString package = docs + QStringLiteral("/first.") + EditionSettings::shared().pageDocumentExtension;
    QString error;
    ASSERT_TRUE(PageFileSave(*to->document()).saveThisPage(package, false, &error)) << error.toStdString();

    // With -Z1 unzip lists the entry names alone, one to a line, which is what the split below
    // relies on.
    const auto listed = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package});
    int identical = 0;
    for (const QString &entry : QString::fromUtf8(listed.out).split(u'\n', Qt::SkipEmptyParts)) {
        if (!entry.endsWith(QLatin1String("o.JPG")))
            continue;
        // The -p option writes the bare contents of the entry to the output, so the bytes can be
        // compared with the camera's files directly.
        identical += files.contains(testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, entry}).out);
    }
    EXPECT_EQ(identical, files.size()) << "originals were written anew from the drawn copies";
}

// The derived fixture is a suite of its own, so it runs these two pairs and not the longer list
// above.
INSTANTIATE_TEST_SUITE_P(Families, PastedIntoANewPage,
                         ::testing::Values(PastePair{"HTML Zib Pro", "Hierra Pro"},
                                           PastePair{"Brask", "Pelorin Label Maker"}),
                         pastePairName);
