// The bundled web fonts activate, draw in their own faces, embed in PDFs,
// and the substitution table resolves.
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/FontFaces.h"
#include "app/WelcomeEdition.h"
#include "app/WelcomeWindowController.h"
#include "edition/DataCentre.h"
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

namespace {

// The web font list's families as their files name them; Tulpen One is not
// available from any package.
const QStringList kFamilies = {
    "Actor", "Alef", "Amatic SC", "Anton", "Arimo", "Arvo", "Bangers", "Berkshire Swash", "Bitter", "Cabin", "Candal",
    "Codystar", "Dancing Script", "Ewert", "Goudy Bookletter 1911", "Great Vibes", "Indie Flower", "Josefin Sans",
    "Josefin Slab", "Lato", "Lobster Two", "Lora", "Mate SC", "Monoton", "Montserrat", "Noto Sans", "Old Standard TT",
    "Orbitron", "Oswald", "Oxygen", "Pacifico", "Passion One", "Paytone One", "Poiret One", "PT Mono", "PT Sans",
    "Quicksand", "Qwigley", "Raleway", "Roboto", "Sail", "Shadows Into Light", "Source Sans Pro", "Titan One",
    "Titillium Web", "Ubuntu Mono", "Vast Shadow", "Vollkorn"};

const QStringList &activated()
{
    static const QStringList families = [] {
        const QStringList families = FontActivation::activateBundleFonts();
        FontActivation::installBundleSubstitutions();
        return families;
    }();
    return families;
}

} // namespace

TEST(Fonts, All48FamiliesActivateAndDrawInTheirOwnFace)
{
    ASSERT_EQ(kFamilies.size(), 48);
    const QStringList families = activated();
    for (const QString &family : kFamilies) {
        EXPECT_TRUE(families.contains(family)) << family.toStdString() << " not activated; got "
                                               << families.join(", ").toStdString();
        // Drawn in the bundled face: the family itself or its weight cut ("Raleway Thin").
        EXPECT_TRUE(QFontInfo(QFont(family)).family().startsWith(family)) << family.toStdString() << " drawn in "
                                                                       << QFontInfo(QFont(family)).family().toStdString();
    }
}

TEST(Fonts, WebDesignerTextStylesResolveExactly)
{
    activated();
    // The web designer's ten text styles: five faces in two colour schemes.
    const QStringList faces = EditionTables::categoryFontSet(1);
    ASSERT_EQ(faces.size(), 10);
    for (const QString &face : faces)
        EXPECT_TRUE(QFontInfo(QFont(face, 30)).family().startsWith(face)) << face.toStdString();
}

TEST(Fonts, PdfEmbedsPoiretOne)
{
    activated();
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter p(&writer);
        p.setFont(QFont("Poiret One", 24));
        p.drawText(QPointF(100, 200), "Poiret One in a PDF");
    }
    EXPECT_TRUE(pdf.contains("PoiretOne")) << "no embedded Poiret One font";
    EXPECT_TRUE(pdf.contains("/FontFile2")) << "the font is named but not embedded";
}

TEST(Fonts, EverySubstitutionResolvesToABundledFamily)
{
    activated();
    const QJsonObject table =
        QJsonDocument::fromJson(testsupport::readFile(Bundle::resourcePath() + "/fontSubstitutions.json")).object();
    ASSERT_TRUE(table.contains("Passion"));
    ASSERT_TRUE(table.contains("Heiti TC"));
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString first = it.value().toArray().first().toString();
        EXPECT_TRUE(kFamilies.contains(first)) << it.key().toStdString() << " -> " << first.toStdString();
        EXPECT_TRUE(QFontInfo(QFont(it.key())).family().startsWith(first))
            << it.key().toStdString() << " drawn in " << QFontInfo(QFont(it.key())).family().toStdString();
    }
}

TEST(Fonts, ActivationTakesWoff2Files)
{
    const QString file = Bundle::resourcePath() + "/fonts/poiret-one-latin-400-normal.woff2";
    ASSERT_TRUE(QFileInfo(file).isFile());
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(file, dir.path() + "/only.woff2"));
    EXPECT_EQ(FontActivation::activateFontsInFolder(dir.path()), QStringList{"Poiret One"});
    // Known as activated in any case, and only what was activated.
    EXPECT_TRUE(FontActivation::isActivated(QStringLiteral("Poiret One")));
    EXPECT_TRUE(FontActivation::isActivated(QStringLiteral("poiret one")));
    EXPECT_FALSE(FontActivation::isActivated(QStringLiteral("Poiret")));
    EXPECT_FALSE(FontActivation::isActivated(QStringLiteral("No Such Family Anywhere")));
}

// A name is asked for by the family it is drawn in: itself when a font has it,
// else its substitute, else fontconfig's match, never a name no font has (Qt
// lists "Sans Serif", "Serif" and "Monospace" though no font has them). The
// face drawn is the one the name itself gets.
TEST(Fonts, EveryNameIsAskedForByTheFamilyItIsDrawnIn)
{
    activated();
    const struct {
        const char *name;
        const char *drawn; // null: a family fontconfig has, other than the name
    } cases[] = {
        {"Poiret One", "Poiret One"},
        {"poiret one", "poiret one"},
        {"DejaVu Serif", "DejaVu Serif"},
        {"Heiti TC", "Noto Sans"},
        {"heiti tc", "Noto Sans"},
        {"Futura", "Montserrat Thin"},
        {"Sans Serif", nullptr},
        {"Serif", nullptr},
        {"Monospace", nullptr},
        {"No Such Family Anywhere", nullptr},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString drawn = FontActivation::drawnFamily(name);
        if (c.drawn) {
            EXPECT_EQ(drawn, QString::fromUtf8(c.drawn)) << c.name;
        } else {
            EXPECT_NE(drawn.toLower(), name.toLower()) << c.name;
            EXPECT_FALSE(QFontDatabase::styles(drawn).isEmpty()) << c.name << " -> " << drawn.toStdString();
        }
        EXPECT_EQ(FontActivation::drawnFamily(name), drawn) << c.name << " asked again";
        if (name.isEmpty())
            continue;
        // The same face: its name and header tables.
        auto face = [](const QFont &font) {
            const QRawFont raw = QRawFont::fromFont(font);
            return raw.fontTable("name") + raw.fontTable("head");
        };
        const QFont font = FontActivation::font(name, 17);
        EXPECT_EQ(font.pointSize(), 17);
        EXPECT_FALSE(face(font).isEmpty()) << c.name;
        EXPECT_EQ(face(font), face(QFont(name, 17))) << c.name;
    }
}

// A kept font set whose unpacked copy was cleaned away holds a dead link: the
// next start makes the set again and still activates the font.
TEST(Fonts, AKeptSetWithADeadLinkIsMadeAgain)
{
    const QString childHome = qEnvironmentVariable("ZIB_TEST_FONT_SET_HOME");
    if (childHome.isEmpty()) {
        QTemporaryDir home;
        ASSERT_TRUE(QDir().mkpath(home.path() + "/fonts"));
        ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/poiret-one-latin-400-normal.woff2",
                                home.path() + "/fonts/only.woff2"));
        // Two starts that share the cache folder.
        ASSERT_TRUE(testsupport::ranInOwnProcess("ZIB_TEST_FONT_SET_HOME", QFile::encodeName(home.path())));
        QStringList unpacked;
        QDirIterator it(home.path() + "/cache/zib/unpacked-fonts", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            unpacked << it.next();
        ASSERT_EQ(unpacked.size(), 1);
        ASSERT_TRUE(QFile::remove(unpacked.first()));
        ASSERT_TRUE(testsupport::ranInOwnProcess("ZIB_TEST_FONT_SET_HOME", QFile::encodeName(home.path())));
        EXPECT_TRUE(QFileInfo::exists(unpacked.first()));
        return;
    }
    testsupport::TemporaryHome home;
    home.use(childHome);
    EXPECT_EQ(FontActivation::activateFontsInFolder(childHome + "/fonts"), QStringList{"Poiret One"});
}

// The copies the build unpacked beside a folder are activated as its faces
// text names them, with nothing unpacked into the user cache; a copy cut
// short since is not used: its font is unpacked there instead.
TEST(Fonts, PreparedCopiesAreUsedOnlyAtTheSizesTheBuildWroteDown)
{
    const QString childHome = qEnvironmentVariable("ZIB_TEST_PREPARED_COPIES_HOME");
    const QStringList names = {"arvo-latin-400-normal", "poiret-one-latin-400-normal"};
    if (childHome.isEmpty()) {
        for (const bool cut : {false, true}) {
            QTemporaryDir home;
            const QString folder = home.path() + "/fonts";
            ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(folder + "-unpacked"));
            QStringList prepared;
            for (const QString &name : names) {
                const QString file = folder + '/' + name + ".woff2";
                ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/" + name + ".woff2", file));
                prepared << FontActivation::preparedFile(folder, file);
                ASSERT_TRUE(testsupport::writeFile(prepared.last(), FontActivation::unpackedWebFont(file)));
            }
            ASSERT_TRUE(testsupport::writeFile(FontActivation::preparedFacesFile(folder),
                                               FontFaces::describe(home.path(), prepared)));
            if (cut) {
                ASSERT_TRUE(QFile(prepared.last()).resize(QFileInfo(prepared.last()).size() / 2));
            }
            ASSERT_TRUE(testsupport::ranInOwnProcess("ZIB_TEST_PREPARED_COPIES_HOME", QFile::encodeName(home.path())))
                << (cut ? "cut short" : "whole");
            QStringList unpacked;
            QDirIterator it(home.path() + "/cache/zib/unpacked-fonts", QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                unpacked << QFileInfo(it.next()).fileName();
            EXPECT_EQ(unpacked.size(), cut ? 1 : 0) << unpacked.join(' ').toStdString();
        }
        return;
    }
    testsupport::TemporaryHome home;
    home.use(childHome);
    const QStringList families = FontActivation::activateFontsInFolder(childHome + "/fonts");
    EXPECT_EQ(families, (QStringList{"Arvo", "Poiret One"}));
    for (const QString &family : families)
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
}

// Fonts activated after Qt has read its font list (text was drawn first) are
// among its families and draw in their own faces, as when activated first.
TEST(Fonts, FontsActivatedAfterTextWasDrawnAreKnownToQt)
{
    if (testsupport::ranInOwnProcess("ZIB_TEST_LATE_FONTS"))
        return;
    const QStringList families = {"Arvo", "Oxygen", "Poiret One"};
    QTemporaryDir dir;
    for (const char *file : {"arvo-latin-400-normal.woff2", "oxygen-latin-400-normal.woff2",
                             "poiret-one-latin-400-normal.woff2"})
        ASSERT_TRUE(QFile::copy(Bundle::resourcePath() + "/fonts/" + file, dir.path() + '/' + file)) << file;
    // Qt reads its list, and none of these fonts is on it yet.
    for (const QString &family : families)
        ASSERT_FALSE(QFontDatabase::families().contains(family)) << family.toStdString();
    EXPECT_EQ(FontActivation::activateFontsInFolder(dir.path()), families);
    for (const QString &family : families) {
        EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
    }
}

// The build wrote down every bundled font's faces as fontconfig reads the
// files a start activates, so a start reads none of them.
TEST(Fonts, TheBuildWroteDownEachFaceAsFontconfigReadsIt)
{
    const QString folder = Bundle::resourcePath() + "/fonts";
    const QStringList activation =
        FontActivation::activationFiles(folder, FontActivation::fontFilesInFolder(folder));
    ASSERT_EQ(activation.size(), 48);
    QList<FontFaces::Face> faces;
    ASSERT_TRUE(FontFaces::read(testsupport::readFile(FontActivation::preparedFacesFile(folder)),
                                QFileInfo(folder).absolutePath(), activation, &faces));
    QList<int> facesOfFile(activation.size(), 0);
    for (const FontFaces::Face &face : faces)
        ++facesOfFile[face.file];
    for (qsizetype i = 0; i < activation.size(); ++i) {
        FcFontSet *read = FcFontSetCreate();
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8 *>(QFile::encodeName(activation.at(i)).constData()), uint(-1),
                           nullptr, nullptr, read);
        EXPECT_EQ(facesOfFile.at(i), read->nfont) << activation.at(i).toStdString();
        int n = 0;
        for (const FontFaces::Face &face : faces)
            if (face.file == i && n < read->nfont) {
                EXPECT_TRUE(FcPatternEqual(face.pattern, read->fonts[n++])) << activation.at(i).toStdString();
            }
        FcFontSetDestroy(read);
    }
    for (const FontFaces::Face &face : faces)
        FcPatternDestroy(face.pattern);
}

// The welcome title sizes the build fitted are those a start fits with the
// bundled fonts, for every edition.
TEST(Fonts, TheBuildFittedEachEditionsWelcomeTitle)
{
    activated();
    const QList<QByteArray> lines =
        testsupport::readFile(Bundle::resourcePath() + '/' + WelcomeEdition::kFittedTitlesFile).split('\n');
    const QStringList editions = DataCentre::editionDisplayNames();
    ASSERT_GT(editions.size(), 40);
    for (const QString &edition : editions) {
        const QByteArray line = WelcomeEdition::fittedTitleLine(edition, QStringLiteral("Heiti TC"),
                                                                WelcomeWindowController::titleFieldSize());
        EXPECT_TRUE(lines.contains(line.chopped(1))) << line.constData();
    }
}

// The names the start learnt from the written-down faces are those the
// fonts give when read: a copy of each file, unknown to the process, is read.
TEST(Fonts, FamiliesKnownFromTheStartAreThoseTheFilesGive)
{
    ASSERT_FALSE(activated().isEmpty());
    const QString folder = Bundle::resourcePath() + "/fonts";
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    int compared = 0;
    for (const QString &file : FontActivation::fontFilesInFolder(folder)) {
        const QString copy = copies.path() + u'/' + QFileInfo(file).fileName();
        ASSERT_TRUE(QFile::copy(file, copy)) << file.toStdString();
        const QStringList read = FontActivation::familiesOfFile(copy);
        EXPECT_FALSE(read.isEmpty()) << file.toStdString();
        EXPECT_EQ(FontActivation::familiesOfFile(file), read) << file.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 48);
}
