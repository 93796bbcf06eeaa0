#include <gtest/gtest.h>
#include "platform/FontActivation.h"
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

TEST(FontActivation, ActivatesFontFilesOfAFolderForThisProcess)
{
    const QString source = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!QFile::exists(source)) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "fonts-dejavu-core is not installed";
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/fonts/sub");
    // A renamed copy, so the family cannot come from the system's font folders by file name.
    ASSERT_TRUE(QFile::copy(source, dir.path() + "/fonts/sub/Mono.TTF"));
    testsupport::writeFile(dir.path() + "/fonts/broken.otf", "not a font");
    testsupport::writeFile(dir.path() + "/fonts/readme.txt", "text");

    const QString saved = Bundle::resourcePath();
    Bundle::setResourcePath(dir.path());
    const QStringList families = FontActivation::activateBundleFonts();
    Bundle::setResourcePath(saved);

    EXPECT_EQ(families, QStringList{"DejaVu Sans Mono"});
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Sans Mono"));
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
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cacheHome.toUtf8());
    const QString file = dir.path() + "/web.woff2";
    ASSERT_TRUE(QFile::copy(source, file));

    const QString unpacked = FontActivation::activationFile(file);
    EXPECT_TRUE(unpacked.startsWith(cacheHome + "/zib/unpacked-fonts/")) << unpacked.toStdString();
    const QByteArray bytes = testsupport::readFile(unpacked);
    const QRawFont original(testsupport::readFile(file), 48), copy(bytes, 48);
    ASSERT_TRUE(original.isValid());
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.familyName(), "Poiret One");
    EXPECT_EQ(copy.styleName(), original.styleName());
    const QList<quint32> glyphs = original.glyphIndexesForString("Poiret One 123");
    ASSERT_EQ(copy.glyphIndexesForString("Poiret One 123"), glyphs);
    for (quint32 glyph : glyphs)
        EXPECT_EQ(copy.pathForGlyph(glyph), original.pathForGlyph(glyph)) << glyph;

    EXPECT_EQ(FontActivation::activationFile(file), unpacked);
    {
        QFile cut(unpacked);
        ASSERT_TRUE(cut.resize(bytes.size() / 2));
    }
    EXPECT_EQ(testsupport::readFile(FontActivation::activationFile(file)), bytes);

    // The copy the build prepared comes first while it is whole.
    EXPECT_EQ(FontActivation::preparedFile("/r/fonts", "/r/fonts/sub/web.woff2"), "/r/fonts-unpacked/sub/web.ttf");
    EXPECT_EQ(FontActivation::preparedFile("/r/fonts", "/r/fonts/plain.ttf"), QString());
    const QString prepared = dir.path() + "/prepared.ttf";
    ASSERT_TRUE(testsupport::writeFile(prepared, bytes));
    EXPECT_EQ(FontActivation::activationFile(file, prepared), prepared);
    {
        QFile cut(prepared);
        ASSERT_TRUE(cut.resize(bytes.size() / 2));
    }
    EXPECT_EQ(FontActivation::activationFile(file, prepared), unpacked);

    const QString fake = dir.path() + "/fake.woff2";
    testsupport::writeFile(fake, "wOF2 but no font");
    EXPECT_EQ(FontActivation::activationFile(fake), fake);
    const QString plain = dir.path() + "/plain.woff2.ttf";
    ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/Arimo-Regular.ttf", plain));
    EXPECT_EQ(FontActivation::activationFile(plain), plain);

    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
}
