// Photos chosen in Add New: each one held reduced keeps its file, byte for
// byte, as its original in the page folder, which holds nothing else the
// insert made, whether a photo of the batch could be read or not.
#include "WindowTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/UndoManager.h"
#include "canvas/SKTCanvasEditor.h"
#include "pagefile/PageFileSave.h"
#include "window/SKTWindowController.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainter>

namespace {

// One parameter of PlacedPhotoOriginals: the edition to run in and the files to place, in the
// order the file panel returns them.
struct PlacedBatch
{
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores, as googletest demands.
    const char *name;
    const char *edition;
    // Files of the batch: "jpg" or "png" for a photo of 1600x1200, "bad"
    // for a PNG whose header reads but whose pixels do not.
    std::vector<const char *> kinds;
};

// Draws a picture, saves it at `path` and returns the bytes read back from disk, or an empty array
// when saving or opening fails, which callers assert against. `number` shifts the colours and the
// ellipses, so photos of one batch differ in content: number 1 gives background hue 53, number 2
// gives 106. The tests need that, since they tell originals apart by bytes alone.
QByteArray placedPhotoFile(const QString &path, const char *kind, int number)
{
    QImage photo(QSize(1600, 1200), QImage::Format_RGB32);
    photo.fill(QColor::fromHsv(number * 53 % 360, 160, 210));
    QPainter p(&photo);
    for (int k = 0; k < 30; ++k) {
        // With number 1 and k 1 this is hue 48 and value 111, drawn at (126, 67) with radii 41 and
        // 26.
        p.setBrush(QColor::fromHsv((number * 17 + k * 31) % 360, 200, 110 + k));
        p.drawEllipse(QPoint((k * 89 + number * 37) % 1600, (k * 67) % 1200), 40 + k, 25 + k);
    }
    p.end();
    const bool bad = qstrcmp(kind, "bad") == 0;
    // Only "jpg" selects JPEG, so a "bad" photo starts out as a complete PNG and is damaged
    // afterwards.
    if (!photo.save(path, qstrcmp(kind, "jpg") == 0 ? "JPG" : "PNG", 85))
        return {};
    QFile f(path);
    // ReadWrite does not truncate, so the saved bytes are still there to be overwritten in part
    // and read back.
    if (!f.open(QIODevice::ReadWrite))
        return {};
    if (bad) {
        // The header stays; the compressed pixels become noise.
        f.seek(200);
        // Writing from offset 200 for size minus 220 bytes spares the first 200 and the last 20
        // and leaves the length as it was. In a file of 10000 bytes, offsets 200 to 9979 are
        // replaced. A PNG's signature and header chunk take the first 33 bytes, so the picture's
        // size can still be read.
        f.write(QByteArray(int(f.size()) - 220, '\x5A'));
        // Without going back to the start, readAll below would return only the 20 bytes after the
        // overwritten part.
        f.seek(0);
    }
    return f.readAll();
}

// Hidden and system entries are listed too, so a leftover whose name starts with a dot is seen.
// The order by name has to agree with the sorted list it is compared with.
QStringList allEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class PlacedPhotoOriginals : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<PlacedBatch>
{
};

} // namespace

TEST_P(PlacedPhotoOriginals, AreTheirFilesAndLeaveNothingElseInThePageFolder)
{
    // The edition is chosen first because the page's file extension below is read from the shared
    // settings.
    useEdition(QString::fromLatin1(GetParam().edition));
    SKTWindowController *w = makeWindow();
    const QString folder = docs + QStringLiteral("/Photos");
    QDir().mkpath(folder + QStringLiteral("/Photos"));
    // The page is given a path but this test never saves it, so what is found in the page folder
    // later comes from the insert.
    w->document()->setPagePath(folder + QStringLiteral("/Photos/Photos.")
                               + EditionSettings::shared().pageDocumentExtension);

    const QString camera = temp.path() + QStringLiteral("/camera");
    QDir().mkpath(camera);
    QStringList paths;
    // The bytes still waiting to be found as an original; each match further down takes one out.
    QList<QByteArray> readable;
    int bad = 0;
    for (const char *kind : GetParam().kinds) {
        const bool broken = qstrcmp(kind, "bad") == 0;
        // The size is read before the path is appended and again after it, so the first photo is
        // IMG_0 drawn with number 1. "bad" is no file type, hence the png suffix for it.
        paths << camera + QStringLiteral("/IMG_%1.%2").arg(paths.size()).arg(broken ? "png" : kind);
        const QByteArray bytes = placedPhotoFile(paths.last(), kind, int(paths.size()));
        ASSERT_FALSE(bytes.isEmpty());
        if (broken)
            ++bad;
        else
            readable << bytes;
    }
    // Alerts are cleared and the panel's answer is queued before the insert, so that the count
    // below covers this insert alone.
    Alert::clearRecorded();
    FilePanel::queueAnswer(paths);
    ASSERT_TRUE(w->inserter()->addNewImage());
    // One alert is expected for each unreadable photo: two in the batch jpg, bad, jpg, bad, and
    // none where all can be read.
    EXPECT_EQ(Alert::recorded().size(), bad);

    const SKTGraphicList images = w->document()->images();
    ASSERT_EQ(images.size(), readable.size());
    // Guards the call to first() below, which must not be made on an empty list.
    ASSERT_FALSE(images.isEmpty());
    const QString pageFolder =
        QFileInfo(std::dynamic_pointer_cast<SKTImage>(images.first())->originalImagePath()).absolutePath();
    QStringList made;
    for (const SKTGraphicPtr &g : images) {
        const auto image = std::dynamic_pointer_cast<SKTImage>(g);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->holdsReduced());
        EXPECT_EQ(image->fullPictureSize(), QSize(1600, 1200));
        const QString original = image->originalImagePath();
        EXPECT_EQ(QFileInfo(original).absolutePath(), pageFolder);
        made << QFileInfo(original).fileName();
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << original.toStdString();
        // removeAll returns how many entries it took out. A photo encoded again matches nothing
        // and gives 0, and so does a second original with the bytes of one already claimed. As the
        // counts were equal above, every readable photo is matched exactly once.
        EXPECT_EQ(readable.removeAll(file.readAll()), 1) << original.toStdString() << " was written anew";
    }
    made.sort();
    QStringList left;
    // Only dot files and names starting with "image" are compared, so other entries of the folder
    // do not matter, while an original named otherwise would be missing from `left`.
    for (const QString &name : allEntries(pageFolder))
        if (name.startsWith(u'.') || name.startsWith(QLatin1String("image")))
            left << name;
    EXPECT_EQ(left, made) << "the insert left files of its own in the page folder";
}

INSTANTIATE_TEST_SUITE_P(
    Batches, PlacedPhotoOriginals,
    ::testing::Values(PlacedBatch{"JpegsAndAPng", "HTML Zib Pro", {"jpg", "png", "jpg"}},
                      PlacedBatch{"AnUnreadablePngAmongJpegs", "HTML Zib Pro", {"jpg", "bad", "jpg", "bad"}},
                      PlacedBatch{"JpegsOfALabel", "Pelorin Label Maker", {"jpg", "jpg", "bad"}}),
    [](const ::testing::TestParamInfo<PlacedBatch> &info) { return std::string(info.param.name); });

namespace {

// How the photos leave the page after the first save and come back.
enum class TakenOff { DeletedThenUndone, InsertUndoneThenRedone };

struct TakenOffCase
{
    const char *name;
    const char *edition;
    TakenOff road;
};

class PhotosTakenOff : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<TakenOffCase>
{
};

QMap<QString, QByteArray> packagedOriginals(const QString &package)
{
    QMap<QString, QByteArray> found;
    const auto names = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package});
    for (const QByteArray &line : names.out.split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed());
        if (!QFileInfo(name).fileName().startsWith(QLatin1String("image")) || name.contains(QLatin1String("@2x")))
            continue;
        // The -p option writes the entry's bare content to standard output, so the result can be
        // compared byte for byte.
        found.insert(name, testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, name}).out);
    }
    return found;
}

} // namespace

// A photo taken off the page and saved without it, then brought back by
// Undo or Redo, is saved again as its own file, even once the card it was
// placed from is gone.
TEST_P(PhotosTakenOff, AndBroughtBackAfterASaveKeepTheirOriginals)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const TakenOffCase &c = GetParam();
    useEdition(QString::fromLatin1(c.edition));
    SKTWindowController *w = makeWindow();
    const QString name = QStringLiteral("Taken");
    const QString path = docs + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension;
    w->document()->setPageName(name);

    const QString camera = temp.path() + QStringLiteral("/card");
    QDir().mkpath(camera);
    QStringList paths;
    QList<QByteArray> originals;
    for (int n = 0; n < 2; ++n) {
        paths << camera + QStringLiteral("/IMG_%1.jpg").arg(n);
        originals << placedPhotoFile(paths.last(), "jpg", n + 1);
        ASSERT_FALSE(originals.last().isEmpty());
    }
    FilePanel::queueAnswer(paths);
    ASSERT_TRUE(w->inserter()->addNewImage());
    ASSERT_EQ(w->document()->images().size(), 2);
    QString error;
    // The comparison after this save uses contains, which leaves `originals` whole for the last
    // check of the test.
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    {
        const QMap<QString, QByteArray> first = packagedOriginals(path);
        ASSERT_EQ(first.size(), 2);
        for (const QByteArray &bytes : first)
            ASSERT_TRUE(originals.contains(bytes)) << "the first save did not keep the placed files";
    }
    // From here on the chosen files cannot be read again, so later saves must get the bytes from
    // somewhere else.
    ASSERT_TRUE(QDir(camera).removeRecursively());


    // Both photos came in with one insert, and a single undo has to take both off, as the check
    // for an empty page shows.
    UndoManager *undo = w->document()->undoManager();
    if (c.road == TakenOff::DeletedThenUndone) {
        w->editor()->selectAll();
        w->editor()->deleteSelection();
    } else {
        undo->undo();
    }
    ASSERT_TRUE(w->document()->images().isEmpty());
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    // The package no longer holds the photos either, so the last save cannot take them from it.
    EXPECT_TRUE(packagedOriginals(path).isEmpty());
    // Held in the work folder, which goes at quit, not in the shared temp folder.
    EXPECT_FALSE(QDir(EditionSettings::shared().tempWorkFolderPath).entryList({QStringLiteral("taken-off-*")}).isEmpty());

    // The step has to mirror the one above: a deletion is undone, an undone insert is redone.
    if (c.road == TakenOff::DeletedThenUndone)
        undo->undo();
    else
        undo->redo();
    ASSERT_EQ(w->document()->images().size(), 2);
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    const QMap<QString, QByteArray> saved = packagedOriginals(path);
    EXPECT_EQ(saved.size(), 2);
    // Each saved entry must claim a different placed file; together with the size of 2 this
    // accounts for both.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(originals.removeAll(it.value()), 1) << it.key().toStdString() << " is not a placed file";
}

// Both roads are run in each of the two editions.
INSTANTIATE_TEST_SUITE_P(
    Roads, PhotosTakenOff,
    ::testing::Values(TakenOffCase{"DeletedInHTMLZibPro", "HTML Zib Pro", TakenOff::DeletedThenUndone},
                      TakenOffCase{"InsertUndoneInHTMLZibPro", "HTML Zib Pro", TakenOff::InsertUndoneThenRedone},
                      TakenOffCase{"DeletedInHierraPro", "Hierra Pro", TakenOff::DeletedThenUndone},
                      TakenOffCase{"InsertUndoneInHierraPro", "Hierra Pro", TakenOff::InsertUndoneThenRedone}),
    [](const ::testing::TestParamInfo<TakenOffCase> &info) { return std::string(info.param.name); });
