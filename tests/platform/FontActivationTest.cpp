#include <gtest/gtest.h>
#include "platform/FontActivation.h"
#include "platform/Bundle.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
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
