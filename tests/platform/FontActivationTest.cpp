/*
 * Follows font files from a folder to families Qt can use. Activation searches a folder, swaps a
 * WOFF2 file for an unpacked copy, and registers the result for this process; a written
 * description of the faces can stand in for reading the files. The tests work on copies in
 * temporary folders, so they can damage or exchange files and see which source is used next.
 * Resource path and cache folder are settings of the whole process and are put back after use.
 */
#include <gtest/gtest.h>
#include "platform/FontActivation.h"
#include "platform/FontFaces.h"
#include "platform/Bundle.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

TEST(FontActivation, ActivatesFontFilesOfAFolderForThisProcess)
{
    const QString source = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!QFile::exists(source)) {
        // On the build server a missing font package is an error, so the test cannot drop out
        // unnoticed; elsewhere it is only skipped.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "fonts-dejavu-core is not installed";
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/fonts/sub");
    // A renamed copy, so the family cannot come from the system's font folders by file name.
    ASSERT_TRUE(QFile::copy(source, dir.path() + "/fonts/sub/Mono.TTF"));
    // Neither file may add a family: one has a font's suffix without a font inside, the other is
    // plain text. The exact list below also shows that subfolders and the upper-case suffix TTF
    // are accepted.
    testsupport::writeFile(dir.path() + "/fonts/broken.otf", "not a font");
    testsupport::writeFile(dir.path() + "/fonts/readme.txt", "text");

    const QString saved = Bundle::resourcePath();
    Bundle::setResourcePath(dir.path());
    const QStringList families = FontActivation::activateBundleFonts();
    // Put back at once, because other tests here copy their fonts from the real resource folder.
    Bundle::setResourcePath(saved);

    EXPECT_EQ(families, QStringList{"DejaVu Sans Mono"});
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Sans Mono"));
    // QFont only repeats the name asked for; QFontInfo tells which family was really matched, so a
    // substitute font would show here.
    EXPECT_EQ(QFontInfo(QFont("DejaVu Sans Mono")).family(), "DejaVu Sans Mono");
}

TEST(FontActivation, MissingOrEmptyFolderActivatesNothing)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FontActivation::activateFontsInFolder(dir.path() + "/missing").isEmpty());
    EXPECT_TRUE(FontActivation::activateFontsInFolder(dir.path()).isEmpty());
}

// A WOFF2 file is activated from the unpacked font kept in the user cache
// folder: the same face and outlines, reused at the next start, made again
// when the kept copy was cut short; any other file is activated as it is.
TEST(FontActivation, WebFontIsActivatedFromItsUnpackedCopy)
{
    const QString source = Bundle::resourcePath() + "/fonts/poiret-one-latin-400-normal.woff2";
    ASSERT_TRUE(QFileInfo(source).isFile());
    QTemporaryDir dir;
    const QString cacheHome = dir.path() + "/cache";
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The end of the test uses that difference to unset it or set it again.
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cacheHome.toUtf8());
    const QString file = dir.path() + "/web.woff2";
    ASSERT_TRUE(QFile::copy(source, file));

    const QString unpacked = FontActivation::activationFile(file);
    EXPECT_TRUE(unpacked.startsWith(cacheHome + "/zib/unpacked-fonts/")) << unpacked.toStdString();
    const QByteArray bytes = testsupport::readFile(unpacked);
    // Both fonts are opened at the same size of 48 pixels, so that their glyph outlines can be
    // compared point for point.
    const QRawFont original(testsupport::readFile(file), 48), copy(bytes, 48);
    ASSERT_TRUE(original.isValid());
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.familyName(), "Poiret One");
    EXPECT_EQ(copy.styleName(), original.styleName());
    // Equal indexes mean the unpacked copy kept the glyph order, which lets one index fetch the
    // outline from either font.
    const QList<quint32> glyphs = original.glyphIndexesForString("Poiret One 123");
    ASSERT_EQ(copy.glyphIndexesForString("Poiret One 123"), glyphs);
    for (quint32 glyph : glyphs)
        EXPECT_EQ(copy.pathForGlyph(glyph), original.pathForGlyph(glyph)) << glyph;

    EXPECT_EQ(FontActivation::activationFile(file), unpacked);
    {
        // Half the file stays under the same name, so a check that the copy merely exists would
        // accept it. The next call has to notice and write the full bytes again.
        QFile cut(unpacked);
        ASSERT_TRUE(cut.resize(bytes.size() / 2));
    }
    EXPECT_EQ(testsupport::readFile(FontActivation::activationFile(file)), bytes);

    // The copy the build prepared comes first while it is whole.
    EXPECT_EQ(FontActivation::preparedFile("/r/fonts", "/r/fonts/sub/web.woff2"), "/r/fonts-unpacked/sub/web.ttf");
    // A font that is not WOFF2 has no prepared copy, so the path is empty. For a web font the
    // folder name gains "-unpacked", the subfolder is kept and the suffix becomes ttf, as in the
    // line above.
    EXPECT_EQ(FontActivation::preparedFile("/r/fonts", "/r/fonts/plain.ttf"), QString());
    const QString prepared = dir.path() + "/prepared.ttf";
    ASSERT_TRUE(testsupport::writeFile(prepared, bytes));
    EXPECT_EQ(FontActivation::activationFile(file, prepared), prepared);
    {
        QFile cut(prepared);
        ASSERT_TRUE(cut.resize(bytes.size() / 2));
    }
    // With the prepared copy cut short, the choice falls back to the one in the cache, which was
    // made whole again above.
    EXPECT_EQ(FontActivation::activationFile(file, prepared), unpacked);

    const QString fake = dir.path() + "/fake.woff2";
    // The text starts with the WOFF2 signature but cannot be unpacked, so the original path comes
    // back instead of an empty one.
    testsupport::writeFile(fake, "wOF2 but no font");
    EXPECT_EQ(FontActivation::activationFile(fake), fake);
    // Here woff2 stands only in the middle of the name and the content is an ordinary TrueType
    // font, so no copy is made.
    const QString plain = dir.path() + "/plain.woff2.ttf";
    ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/Arimo-Regular.ttf", plain));
    EXPECT_EQ(FontActivation::activationFile(plain), plain);

    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
}

// What the build writes down of a font folder's faces is read back as
// fontconfig reads the files, and only while the files are those it named.
TEST(FontActivation, PreparedFacesAreReadBackOnlyForTheFilesTheyName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/fonts"));
    for (const char *file : {"Arimo-Regular.ttf", "Cabin-Regular.otf"})
        ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/" + file, dir.path() + "/fonts/" + file)) << file;
    const QStringList files = FontActivation::fontFilesInFolder(dir.path() + "/fonts");
    ASSERT_EQ(files.size(), 2);
    const QByteArray text = FontFaces::describe(dir.path(), files);
    QList<FontFaces::Face> faces;
    ASSERT_TRUE(FontFaces::read(text, dir.path(), files, &faces));
    ASSERT_EQ(faces.size(), 2);
    // Faces come in the order of the file list, and each face's file member is an index into that
    // list.
    EXPECT_EQ(faces.at(0).families, QStringList{"Arimo"});
    EXPECT_EQ(faces.at(1).families, QStringList{"Cabin"});
    for (const FontFaces::Face &face : faces) {
        // The same pattern fontconfig makes when it reads the file.
        FcFontSet *read = FcFontSetCreate();
        // The index -1 asks fontconfig for every face in the file; these fonts hold one each, so
        // the set must have exactly one pattern.
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8 *>(QFile::encodeName(files.at(face.file)).constData()),
                           uint(-1), nullptr, nullptr, read);
        ASSERT_EQ(read->nfont, 1);
        EXPECT_TRUE(FcPatternEqual(face.pattern, read->fonts[0])) << files.at(face.file).toStdString();
        FcFontSetDestroy(read);
        // The patterns filled in by read belong to the caller and are freed one by one here, while
        // destroying the font set above frees its own pattern with it.
        FcPatternDestroy(face.pattern);
    }

    const QString arimo = files.at(0), cabin = files.at(1);
    // Each row spoils one thing in an otherwise matching pair of text and file list. For the
    // format row, "font faces 0" is 12 characters long and replaces the first 12 of the real text,
    // so only the number after the words differs. The last row adds a bad line after good ones, so
    // faces already read must be dropped too.
    const struct {
        const char *what;
        QByteArray text;
        QStringList files;
    } refused[] = {
        {"a file of another size",
         QByteArray(text).replace('\t' + QByteArray::number(QFileInfo(cabin).size()) + '\n', "\t12\n"), files},
        {"a file more", FontFaces::describe(dir.path(), files), files + QStringList{cabin}},
        {"a file less", FontFaces::describe(dir.path(), files), {arimo}},
        {"another file", FontFaces::describe(dir.path(), files), {arimo, dir.path() + "/fonts/Other.otf"}},
        {"another format", QByteArray("font faces 0") + FontFaces::describe(dir.path(), files).mid(12), files},
        {"a value of no known kind", FontFaces::describe(dir.path(), files) + "V\tfamily\tx\tArimo\n", files},
    };
    for (const auto &c : refused) {
        // The patterns in the list were freed above, so the old entries must go before the next
        // read.
        faces.clear();
        EXPECT_FALSE(FontFaces::read(c.text, dir.path(), c.files, &faces)) << c.what;
        EXPECT_TRUE(faces.isEmpty()) << c.what;
    }
}

// A folder with its faces written down activates without a font set kept in
// the user cache; when a file changed since, the files are read instead, so
// the faces activated are the files' own.
TEST(FontActivation, AFolderWithItsFacesWrittenDownActivatesWithoutReadingTheFonts)
{
    // The variable carries the home folder to the child and also tells the two roles apart: empty
    // means the parent, which prepares a folder and starts a child for each case.
    const QString childHome = qEnvironmentVariable("ZIB_TEST_PREPARED_FACES_HOME");
    if (childHome.isEmpty()) {
        for (const bool changed : {false, true}) {
            QTemporaryDir home;
            ASSERT_TRUE(QDir().mkpath(home.path() + "/fonts"));
            for (const char *file : {"Arimo-Regular.ttf", "Cabin-Regular.otf"})
                ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/" + file, home.path() + "/fonts/" + file));
            const QString folder = home.path() + "/fonts";
            const QStringList files = FontActivation::fontFilesInFolder(folder);
            // Written before the exchange below, so in the changed case the description still
            // names Cabin's size and no longer fits the file.
            ASSERT_TRUE(testsupport::writeFile(FontActivation::preparedFacesFile(folder),
                                               FontFaces::describe(home.path(), files)));
            if (changed) {
                // Another font in Cabin's place since the faces were written.
                ASSERT_TRUE(QFile::remove(folder + "/Cabin-Regular.otf"));
                ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/LobsterTwo-Regular.otf",
                                        folder + "/Cabin-Regular.otf"));
            }
            ASSERT_TRUE(testsupport::ranInOwnProcess("ZIB_TEST_PREPARED_FACES_HOME", QFile::encodeName(home.path())))
                << (changed ? "changed" : "as written");
            // Only reading the files keeps a font set for fontconfig's cache.
            EXPECT_EQ(QFileInfo::exists(home.path() + "/cache/zib/font-sets"), changed);
        }
        return;
    }
    testsupport::TemporaryHome home;
    home.use(childHome);
    // The child is not told which case it runs; it finds out by comparing the size of its Cabin
    // file with that of the original.
    const bool changed = QFileInfo(childHome + "/fonts/Cabin-Regular.otf").size()
        != QFileInfo(Bundle::resourcePath() + "/fonts/Cabin-Regular.otf").size();
    const QStringList families = FontActivation::activateFontsInFolder(childHome + "/fonts");
    // In the changed case the file is still called Cabin-Regular.otf, yet the family must be
    // Lobster Two, since that is what the file holds.
    EXPECT_EQ(families, (QStringList{"Arimo", changed ? "Lobster Two" : "Cabin"}));
    for (const QString &family : families)
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
}
