// Hand-made stored pages, one per rule kind plus record, form and
// base-template pages, read into graphics and compared with reviewed dumps
// (<name>.expected.json beside each page). Set ZIB_UPDATE_GOLDEN=1 to write
// new dumps after a deliberate change, then review their diff.
//
// Besides the dumps, each page has a few direct checks of the values that
// matter most, so a wrong dump cannot be approved by accident.
#include "ReaderTestUtil.h"
#include "pagefile/PageMarkers.h"
#include "platform/SecretStore.h"

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace readertest;

namespace {

// One row ties a page fixture to the way it is read. DumpMatchesTheReviewedCopy runs over the rows
// as its parameter, and the named tests below pick a row by its index. A FixtureRead turns the row
// into a finished read.
struct GoldenCase
{
    // The part before the first dot also names the dump beside the page: "record-old.page.html" is
    // compared with "record-old.expected.json".
    const char *file;      // fixture file in tests/fixtures/pagefile
    // Also becomes the test's name once its hyphens are gone, so two rows must not differ in
    // hyphens alone.
    const char *pageName;  // page name (and page folder name)
    const char *extension; // page file extension
    // Handed to the reader unchanged. With no name given, the graphics of the text page carry
    // "text.html", page name plus extension, while the base template's carry plain "basetemplate".
    const char *templateName; // empty: the page name
    bool recordEdition;    // read in an edition of record pages
};

// Test names show the fixture, not the bytes of the case.
void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.file;
}

// The order is part of the contract: the tests below use fixed positions, from kCases[0] for the
// text page to kCases[11] for the duplicate. Add a new page at the end, because a row put in
// earlier would make the later tests read the wrong fixture.
const GoldenCase kCases[] = {
    {"text.page.html", "text", "html", "", false},
    {"slideshow.page.html", "slideshow", "html", "", false},
    {"gallery.page.html", "gallery", "html", "", false},
    {"table.page.html", "table", "html", "", false},
    {"line.page.html", "line", "html", "", false},
    {"image.page.html", "image", "html", "", false},
    {"snippet.page.html", "snippet", "html", "", false},
    {"record-old.page.html", "record-old", "html", "", true},
    {"record-new.page.html", "record-new", "html", "", true},
    {"form.page.php", "form", "php", "", false},
    {"basetemplate.page.html", "basetemplate", "html", "basetemplate", false},
    {"duplicate.page.html", "duplicate", "html", "", false},
};

// Serves for files and folders alike: with a file name it gives the stored page or its dump, with
// a page name the folder of pictures that belongs to that page.
QString fixture(const QString &name)
{
    return testsupport::fixturePath(QStringLiteral("pagefile/") + name);
}

// One read of a fixture page in a fresh site folder.
struct FixtureRead
{
    // The constructor may change a setting that is shared by the whole process and outlives this
    // object. As the first member, the guard is built before that change and destroyed after the
    // other members.
    EditionGuard edition;
    // The folder is deleted together with this object, so a test that looks for files on disk must
    // do so while its FixtureRead is alive.
    QTemporaryDir site;
    SKTDocument doc;
    PagePlace place;
    QString text;
    ReadOutcome read;

    // Sets up the edition, the place, the page text and the folder, and reads last. The page
    // itself is not written into the site folder; its text goes to the reader from memory. A
    // failed read is not reported here, so tests check read.ok before they look at the graphics.
    explicit FixtureRead(const GoldenCase &c)
    {
        // Only record rows change the setting. For other rows it keeps the value it had when the
        // guard was built.
        if (c.recordEdition)
            EditionSettings::shared().pageDocumentExtension = QStringLiteral("rvaprofile");
        place.siteFolder = site.path();
        place.pageName = QString::fromLatin1(c.pageName);
        place.extension = QString::fromLatin1(c.extension);
        text = QString::fromUtf8(testsupport::readFile(fixture(QString::fromLatin1(c.file))));
        // The pictures must be in place before the read: checks such as the 60 by 40 slide or the
        // copied files of a renamed image depend on what the reader finds in this folder.
        copyTree(fixture(place.pageName), place.pageFolder());
        // A picture beside the page folder that no page may reach.
        QImage outside(7, 7, QImage::Format_RGB32);
        // One flat colour at an unusual size makes this picture easy to recognise. The image test
        // compares the contents of the pictures it gets with it.
        outside.fill(QColor(0x12, 0x34, 0x56));
        outside.save(QDir(site.path()).filePath(QStringLiteral("outside.PNG")));
        // This must stay the last step, since it uses the edition setting, the place and the
        // folder prepared above.
        read = readStoredPage(doc, place, text, QString::fromLatin1(c.templateName));
    }
};

// Gives a property as text, so that numbers, strings and rectangles can be compared in one way. A
// missing key yields an empty string, which means that a check against an empty string cannot tell
// "missing" from "empty".
QString prop(const SKTGraphicPtr &g, const char *key)
{
    const QVariant v = g->properties().value(QLatin1String(key));
    // Floating-point values go through QString::number, which keeps six significant digits and
    // drops trailing zeros: 3.0 becomes "3" and 0.75 stays "0.75". The expected strings in the
    // tests are written in that form.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble());
    return v.toString();
}

// Returns the first text in page order whose string begins this way, or null. Callers assert the
// result before using it, and a prefix has to be distinct within its page, or an earlier text
// would be returned.
SKTGraphicPtr textStartingWith(const SKTGraphicList &all, const QString &startsWith)
{
    for (const SKTGraphicPtr &g : graphicsOfClass(all, QStringLiteral("SKTText")))
        if (g->value(QStringLiteral("textString")).toString().startsWith(startsWith))
            return g;
    return nullptr;
}

// Needs the exact name and stops at the first match. Where two rules share a name, as with
// "image3", the second one stays hidden, so that test walks the list itself.
SKTGraphicPtr imageGraphic(const SKTGraphicList &all, const QString &imageName)
{
    for (const SKTGraphicPtr &g : graphicsOfClass(all, QStringLiteral("SKTImage")))
        if (prop(g, "imageName") == imageName)
            return g;
    return nullptr;
}

// Adds no state of its own; it only gives the parameterised test a name and the type of its rows.
class ReaderGolden : public ::testing::TestWithParam<GoldenCase>
{
};

} // namespace

// Reads a page, proves that the dump is repeatable, and then either writes the dump as the new
// golden file or compares the two. The repeat check comes first, so it also runs when dumps are
// being updated.
TEST_P(ReaderGolden, DumpMatchesTheReviewedCopy)
{
    const GoldenCase &c = GetParam();
    FixtureRead f(c);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const QByteArray dump = dumpRead(f.doc, f.read, f.text, f.place.pageFolder());
    // Reading again gives the same dump: nothing depends on time or order of hashing.
    {
        // The second read has its own temporary folder while the first still exists. Equal dumps
        // therefore also show that no absolute path gets into them. The block ends this read, and
        // with it its edition guard, before the first one.
        FixtureRead again(c);
        EXPECT_EQ(dumpRead(again.doc, again.read, again.text, again.place.pageFolder()), dump);
    }
    const QString goldenPath = fixture(QString::fromLatin1(c.file).section(QLatin1Char('.'), 0, 0) +
                                       QStringLiteral(".expected.json"));
    // Being set is what counts, not the value: ZIB_UPDATE_GOLDEN=0 rewrites the dumps just as 1
    // does.
    if (qEnvironmentVariableIsSet("ZIB_UPDATE_GOLDEN")) {
        ASSERT_TRUE(testsupport::writeFile(goldenPath, dump));
        // Leaves the test as skipped, not passed, so an update run cannot be mistaken for a
        // successful comparison.
        GTEST_SKIP() << "wrote " << goldenPath.toStdString();
    }
    const QByteArray golden = testsupport::readFile(goldenPath);
    // An empty dump file stops the test here too, so the comparison below has real content on both
    // sides.
    ASSERT_FALSE(golden.isEmpty()) << "missing " << goldenPath.toStdString();
    // Compares the bytes as a plain truth value, so that a failure prints the first differing
    // place and not two complete dumps.
    EXPECT_TRUE(dump == golden) << "first difference at "
                                << firstDifference(QString::fromUtf8(dump), QString::fromUtf8(golden)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ReaderGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "record-old" becomes "recordold". The results must differ
                             // from each other, or the suite cannot be registered.
                             QString n = QString::fromLatin1(info.param.pageName);
                             n.remove(QLatin1Char('-'));
                             return n.toStdString();
                         });

// Each text is looked up by how it begins and then checked for the rule its fixture entry stands
// for: frame size, full width, indent, font fallback and odd spacing. The page settings kept in
// the document follow at the end.
TEST(ReaderPages, TextRulesSizesBordersLinksAndFonts)
{
    FixtureRead f(kCases[0]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    // This refers to the list inside f and copies nothing, so it is valid only as long as f is.
    const SKTGraphicList &g = f.read.graphics;

    // Width 200, padding 10, solid border 2 on a page without Bootstrap.
    const auto framed = textStartingWith(g, QStringLiteral("Fresh bread"));
    ASSERT_TRUE(framed);
    // Padding and border count on both sides: 200 + 2 * 10 + 2 * 2 gives the width of 224.
    EXPECT_EQ(prop(framed, "bounds"), QStringLiteral("{{20, 30}, {224, 64}}"));
    EXPECT_EQ(prop(framed, "borderWidth"), QStringLiteral("2"));
    EXPECT_EQ(prop(framed, "fontAlignment"), QStringLiteral("1"));
    EXPECT_EQ(prop(framed, "link"), QStringLiteral("https://example.com/menu?day=mon&kind=rye"));
    EXPECT_EQ(prop(framed, "linkOption"), QStringLiteral("_blank"));
    // Not all entities are decoded: the ampersand and the angle brackets are expected as plain
    // characters, while "&egrave;" stays as it was written.
    EXPECT_EQ(framed->value(QStringLiteral("textString")).toString(),
              QString::fromUtf8("Fresh bread & rolls <daily>\nCr&egrave;me: crème brûlée, “warm” ©"));
    EXPECT_EQ(prop(framed, "backgroundHexColorString"), QStringLiteral("FFEEDD"));
    EXPECT_EQ(prop(framed, "templateName"), QStringLiteral("text.html"));

    // "100%" width; the shape background comes before the background colour.
    const auto wide = textStartingWith(g, QStringLiteral("Prices"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->value(QStringLiteral("textString")).toString(),
              QString::fromUtf8("Prices £3 & up\n© Harbour Bakery ®"));
    // Looks only at a number that follows an opening brace, so the height that comes after it is
    // left open.
    EXPECT_TRUE(prop(wide, "bounds").contains(QLatin1String("{9999,"))) << prop(wide, "bounds").toStdString();
    EXPECT_EQ(prop(wide, "matchScreenFlag"), QStringLiteral("1"));
    EXPECT_EQ(prop(wide, "borderWidth"), QStringLiteral("3")); // dotted keeps its width
    EXPECT_EQ(prop(wide, "backgroundHexColorString"), QStringLiteral("CLEAR0"));
    EXPECT_EQ(prop(wide, "fontAlignment"), QStringLiteral("3"));
    EXPECT_EQ(prop(wide, "moveLock"), QStringLiteral("1"));
    // Exact comparison is fine here, because 0.75 has an exact binary form and survives the trip
    // through text.
    EXPECT_EQ(prop(wide, "opacity").toDouble(), 0.75);

    // A double border counts 0; the buffers come off the size; indent.
    const auto indented = textStartingWith(g, QStringLiteral("    Indented"));
    ASSERT_TRUE(indented);
    EXPECT_EQ(indented->value(QStringLiteral("textString")).toString(), QStringLiteral("    Indented line of text"));
    EXPECT_EQ(prop(indented, "borderWidth"), QStringLiteral("0"));
    EXPECT_EQ(prop(indented, "bounds"), QStringLiteral("{{20, 180}, {300, 56}}"));
    EXPECT_EQ(prop(indented, "scrollFlag"), QStringLiteral("1"));

    // "Solid" counts as no border and no padding; an unknown font falls back.
    const auto shadowed = textStartingWith(g, QStringLiteral("Shadowed"));
    ASSERT_TRUE(shadowed);
    EXPECT_EQ(prop(shadowed, "bounds"), QStringLiteral("{{20, 260}, {180, 30}}"));
    EXPECT_EQ(prop(shadowed, "fontFamily"), QStringLiteral("Helvetica Neue"));
    EXPECT_EQ(prop(shadowed, "shadowFlag"), QStringLiteral("1"));
    EXPECT_EQ(prop(shadowed, "fontAlignment"), QStringLiteral("2"));

    // A rule indented by a tab, with a blank before its brace, is read.
    const auto indentedRule = textStartingWith(g, QString::fromUtf8("Ünïcödé"));
    ASSERT_TRUE(indentedRule);
    EXPECT_EQ(indentedRule->value(QStringLiteral("textString")).toString(),
              QString::fromUtf8("Ünïcödé ÆØÅ Ελληνικά Кириллица"));

    // A rule after other text on its line is skipped; a base-template
    // object is left out of the page.
    EXPECT_FALSE(textStartingWith(g, QStringLiteral("never read")));
    EXPECT_FALSE(textStartingWith(g, QStringLiteral("Shared footer")));
    // The five texts found above have different beginnings, so they are five separate objects. The
    // total then proves that nothing else, of whatever class, reached the page.
    EXPECT_EQ(g.size(), 5);

    // The missing family once, though two rules use it; the window tells it.
    EXPECT_EQ(f.doc.notSupportedFontSet(), SKTFontNameSet{QStringLiteral("NoSuchFontZib")});
    EXPECT_TRUE(f.read.alerts.isEmpty());

    // Page settings of this page.
    EXPECT_EQ(f.doc.customHeaderCode(),
              QStringLiteral("<script>var bakery = \"open\";</script>\n<link rel=\"icon\" href=\"favicon.png\">"));
    EXPECT_EQ(f.doc.docSpecificFixedCanvasFlag(), 1);
    EXPECT_EQ(f.doc.docSpecificPageWidth(), 980);
    EXPECT_EQ(f.doc.docSpecificPageHeight(), 1200);
    EXPECT_EQ(f.doc.metaKeywords(), QStringLiteral("bread, rolls, harbour"));
    EXPECT_EQ(f.doc.encodingType(), QStringLiteral("UTF-8"));
    EXPECT_EQ(f.doc.webPageWidth(), 760);
    EXPECT_EQ(f.doc.pageColorHexString(), QStringLiteral("FAF0E6"));
    EXPECT_FALSE(f.doc.usingBootStrapFlag());
}

// The first slideshow shows how slides get their numbers and order, the second what applies when
// its carousel settings are left out.
TEST(ReaderPages, SlidesAreNumberedAndSorted)
{
    FixtureRead f(kCases[1]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList shows = graphicsOfClass(f.read.graphics, QStringLiteral("SKTSlideshow"));
    ASSERT_EQ(shows.size(), 2);
    EXPECT_TRUE(graphicsOfClass(f.read.graphics, QStringLiteral("SKTImage")).isEmpty())
        << "slides reach the page only inside their slideshow";
    const SKTGraphicPtr first = shows.at(0);
    EXPECT_EQ(prop(first, "bounds"), QStringLiteral("{{40, 60}, {300, 200}}"));
    EXPECT_EQ(prop(first, "carouselSpeed"), QStringLiteral("9"));
    EXPECT_EQ(prop(first, "moveLock"), QStringLiteral("1"));
    // The unnumbered slide takes its index in the holder list (2) and so
    // comes before slide 4.
    const TransformViewArray &slides = std::dynamic_pointer_cast<SKTSlideshow>(first)->imageArray();
    // Stops the test before the indexed reads below, which would run past the end of a shorter
    // list.
    ASSERT_EQ(slides.size(), 2);
    EXPECT_EQ(slides.at(0)->imageName(), QStringLiteral("image2"));
    EXPECT_EQ(slides.at(0)->slideNumber(), 2);
    EXPECT_EQ(slides.at(1)->imageName(), QStringLiteral("image1"));
    EXPECT_EQ(slides.at(1)->slideNumber(), 4);
    // The original copy is preferred over the plain file.
    EXPECT_EQ(slides.at(0)->image().size(), QSize(60, 40));
    // The second slideshow takes the carousel defaults.
    const SKTGraphicPtr second = shows.at(1);
    // The 9 set for the first slideshow must not carry over to this one.
    EXPECT_EQ(prop(second, "carouselSpeed"), QStringLiteral("5"));
    EXPECT_EQ(prop(second, "carouselArrowFlag"), QStringLiteral("1"));
    EXPECT_EQ(prop(second, "carouselArrowColor"), QStringLiteral("Light"));
    EXPECT_EQ(f.doc.encodingType(), QStringLiteral("ISO-8859-1"));
}

// Pictures are matched to grids by gallery number, and a grid without one takes a number by its
// place, counted from 0. The three grids are expected to hold two, no and one picture.
TEST(ReaderPages, GalleriesCountTheirNumbersAndKeepTheirPictures)
{
    FixtureRead f(kCases[2]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList grids = graphicsOfClass(f.read.graphics, QStringLiteral("SKTGalleryGrid"));
    ASSERT_EQ(grids.size(), 3);
    // The lambda returns the list by value, so the result stays usable after the temporary pointer
    // made by the cast is gone.
    auto pictures = [&grids](int i) { return std::dynamic_pointer_cast<SKTGalleryGrid>(grids.at(i))->imageArray(); };
    auto grid = [&grids](int i) { return std::dynamic_pointer_cast<SKTGalleryGrid>(grids.at(i)); };
    EXPECT_EQ(grid(0)->padding(), 8);
    EXPECT_EQ(prop(grids.at(0), "shadowFlag"), QStringLiteral("1"));
    EXPECT_EQ(pictures(0).size(), 2);
    EXPECT_EQ(pictures(1).size(), 0);
    // The third grid has no number and gets 2, so the picture numbered 2 is its.
    ASSERT_EQ(pictures(2).size(), 1);
    EXPECT_EQ(pictures(2).at(0)->imageName(), QStringLiteral("image3"));
    EXPECT_EQ(grid(2)->numOfGalleryRows(), -99);
    EXPECT_EQ(grid(1)->numOfGalleryRows(), 2);
    // Gallery pictures reach the page only inside their grid, as slides and
    // table pictures do: a second copy would be drawn and written twice.
    EXPECT_TRUE(graphicsOfClass(f.read.graphics, QStringLiteral("SKTImage")).isEmpty());
    // Gallery pictures keep their links; a pop-up link is not a link.
    EXPECT_EQ(pictures(0).at(0)->link(), QStringLiteral("https://example.com/photos/harbour.jpg"));
    EXPECT_EQ(pictures(0).at(0)->linkOption(), QStringLiteral("_blank"));
    // Qt treats a null and an empty string as equal, so this holds whichever of the two the reader
    // leaves.
    EXPECT_EQ(pictures(0).at(1)->link(), QString());
    EXPECT_EQ(pictures(0).at(1)->altText(), QStringLiteral("Boats"));
}

// A table owns its cells, its pictures and its background pictures in separate lists. The test
// covers one ordinary table and one section, which is the same class with another grid type.
TEST(ReaderPages, TablesCollectCellsPicturesAndSections)
{
    FixtureRead f(kCases[3]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList tables = graphicsOfClass(f.read.graphics, QStringLiteral("SKTTable"));
    ASSERT_EQ(tables.size(), 2);
    EXPECT_TRUE(graphicsOfClass(f.read.graphics, QStringLiteral("SKTText")).isEmpty())
        << "cells reach the page only inside their table";
    const SKTGraphicPtr table = tables.at(0);
    // The unchecked cast relies on graphicsOfClass having picked only SKTTable objects. The raw
    // pointer is owned by the list above and must not outlive it.
    const auto *grid = static_cast<const SKTTable *>(table.get());
    EXPECT_EQ(prop(table, "gridType"), QStringLiteral("table"));
    ASSERT_EQ(grid->cellHelperArray().size(), 2);
    EXPECT_EQ(grid->cellHelperArray().at(1)->text(), QStringLiteral("Closing & more"));
    // One picture on a spot, one background picture marked single-resolution.
    ASSERT_EQ(grid->imageArray().size(), 1);
    EXPECT_EQ(grid->imageArray().at(0)->imageName(), QStringLiteral("image1"));
    ASSERT_EQ(grid->tableBackgroundArray().size(), 1);
    EXPECT_TRUE(grid->tableBackgroundArray().at(0)->forceNonRetinaFlag());
    EXPECT_EQ(prop(table, "numOfRows"), QStringLiteral("2"));
    EXPECT_EQ(prop(table, "moveLock"), QStringLiteral("1"));
    const SKTGraphicPtr section = tables.at(1);
    EXPECT_EQ(prop(section, "gridType"), QStringLiteral("section"));
    EXPECT_TRUE(prop(section, "bounds").contains(QLatin1String("{1250,"))) << prop(section, "bounds").toStdString();
    EXPECT_EQ(prop(section, "topPadding"), QStringLiteral("11")); // the later key decides
    EXPECT_EQ(prop(section, "bottomPadding"), QStringLiteral("0"));
    EXPECT_EQ(prop(section, "sectionIDString"), QStringLiteral("harbour-intro"));
    EXPECT_EQ(prop(section, "parallaxScrollEffect"), QStringLiteral("Fixed"));
}

// The number of lines is asserted first, since the indexed checks mean something only if the
// incomplete rules were dropped and the two good ones kept their order.
TEST(ReaderPages, LinesNeedPositionAndAllFourPoints)
{
    FixtureRead f(kCases[4]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList lines = graphicsOfClass(f.read.graphics, QStringLiteral("SKTLine"));
    ASSERT_EQ(lines.size(), 2) << "a rule without \"{position:\" or without an end point is skipped";
    EXPECT_EQ(prop(lines.at(0), "beginPoint"), QStringLiteral("{20, 40}"));
    EXPECT_EQ(prop(lines.at(0), "endPoint"), QStringLiteral("{420, 40}"));
    EXPECT_EQ(prop(lines.at(0), "borderHexColorString"), QStringLiteral("336699"));
    EXPECT_EQ(prop(lines.at(0), "drawEndArrow"), QStringLiteral("1"));
    EXPECT_EQ(prop(lines.at(1), "opacity").toDouble(), 0.5);
    EXPECT_EQ(prop(lines.at(1), "borderStyle"), QStringLiteral("dashed"));
}

// Covers sizes and borders first, then the renaming of a doubled name, and last which files a
// picture may come from. That last part goes over all images of the page, not only those looked up
// by name.
TEST(ReaderPages, ImagesReflectionsBordersLinksAndNames)
{
    FixtureRead f(kCases[5]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList &g = f.read.graphics;

    // Height 300 with a reflection of 0.5: a frame of 200, written back as 300.
    const auto tall = imageGraphic(g, QStringLiteral("image1"));
    ASSERT_TRUE(tall);
    // The frame height is 300 / (1 + 0.5) = 200, and writing it back gives 200 * 1.5 = 300. A
    // reader that kept 300 as the frame would report 450 here.
    EXPECT_EQ(prop(tall, "bounds"), QStringLiteral("{{10, 20}, {120, 300}}"));
    EXPECT_EQ(prop(tall, "altText"), QStringLiteral("Tall picture"));
    EXPECT_EQ(prop(tall, "imageEnlargeFlag"), QStringLiteral("1"));

    // A border with "originalHeight"; a "_top" target becomes "_self".
    const auto framed = imageGraphic(g, QStringLiteral("image2"));
    ASSERT_TRUE(framed);
    EXPECT_EQ(prop(framed, "bounds"), QStringLiteral("{{150, 20}, {100, 92}}"));
    EXPECT_EQ(prop(framed, "link"), QStringLiteral("https://example.com/shop"));
    EXPECT_EQ(prop(framed, "linkOption"), QStringLiteral("_self"));
    EXPECT_EQ(prop(framed, "retinaFlag"), QStringLiteral("1"));
    EXPECT_EQ(prop(framed, "borderHexColorString"), QStringLiteral("AA3300"));
    EXPECT_FALSE(framed->properties().value(QStringLiteral("maskImage")).toByteArray().isEmpty());

    // Two rules naming "image3": the first is renamed and its files copied.
    // (The unusable names are renamed too, and each renaming counts.)
    EXPECT_GE(f.doc.documentChangedCounter(), 1);
    int named3 = 0;
    QString renamed;
    for (const SKTGraphicPtr &i : graphicsOfClass(g, QStringLiteral("SKTImage"))) {
        if (prop(i, "imageName") == QLatin1String("image3"))
            ++named3;
        // The new name is not known beforehand, so the renamed image is recognised by its
        // position, which the renaming leaves alone.
        if (prop(i, "bounds").startsWith(QLatin1String("{{270, 20}")))
            renamed = prop(i, "imageName");
    }
    EXPECT_EQ(named3, 1);
    ASSERT_FALSE(renamed.isEmpty());
    EXPECT_NE(renamed, QStringLiteral("image3"));
    // Both the plain file and its "@2x" partner must exist under the new name.
    EXPECT_TRUE(QFileInfo::exists(QDir(f.place.pageFolder()).filePath(renamed + QStringLiteral(".JPG"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(f.place.pageFolder()).filePath(renamed + QStringLiteral("@2x.JPG"))));

    // Names and types from the page never reach outside the page folder.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    static const QRegularExpression safeType(QStringLiteral("^(?i)(jpg|png)$"));
    // Built with the same helper form as the dumped contents, so the two strings can be compared
    // directly. It has to be computed while the site folder still exists.
    const QString outsideHash = imageValue(QImage(QDir(f.site.path()).filePath(QStringLiteral("outside.PNG")))).toString();
    for (const SKTGraphicPtr &i : graphicsOfClass(g, QStringLiteral("SKTImage"))) {
        const QString contents = plainValue(i->properties().value(QStringLiteral("contents"))).toString();
        EXPECT_NE(contents, outsideHash) << "a picture was read from outside the page folder";
        if (!safeName.match(prop(i, "imageName")).hasMatch() || !safeType.match(prop(i, "imageType")).hasMatch()) {
            // An image with an unusable name or type may remain on the page, but it must come
            // without picture data. Loaded pictures show up as text that begins with "image ".
            EXPECT_FALSE(contents.startsWith(QLatin1String("image "))) << prop(i, "imageName").toStdString();
        }
    }
    // A rule that does not open with "{position:" is still an image.
    EXPECT_TRUE(imageGraphic(g, QStringLiteral("image7")));
}

// The two kinds of content are treated differently: the plain snippet keeps its markup and its
// "&amp;" as written, while the linked one gives up its first content line as the link.
TEST(ReaderPages, SnippetsTakeTheirContentLines)
{
    FixtureRead f(kCases[6]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList texts = graphicsOfClass(f.read.graphics, QStringLiteral("SKTText"));
    ASSERT_EQ(texts.size(), 3);
    const auto plain = textStartingWith(f.read.graphics, QStringLiteral("<iframe"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->value(QStringLiteral("textString")).toString(),
              QStringLiteral("<iframe src=\"https://example.com/map\" width=\"300\" height=\"80\"></iframe>\n"
                             "<p>Find us &amp; <b>visit</b></p>"));
    EXPECT_EQ(prop(plain, "textType"), QStringLiteral("HTMLSnippet"));
    EXPECT_EQ(prop(plain, "backgroundHexColorString"), QStringLiteral("DCDCDC"));
    // A formatted snippet with a link: the first content line is the link.
    const auto linked = textStartingWith(f.read.graphics, QStringLiteral("Order"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(prop(linked, "link"), QStringLiteral("https://example.com/order"));
    EXPECT_EQ(linked->value(QStringLiteral("textString")).toString(),
              QStringLiteral("Order <b>online</b>\ntoday\nSecond line"));
    EXPECT_EQ(prop(linked, "snippetFormatFlag"), QStringLiteral("1"));
}

TEST(ReaderPages, RecordPagesOldAndNewLayout)
{
    // Both record reads live until the end of the test. Their guards are released in reverse
    // order, the newer one first, so the shared setting is unwound step by step.
    FixtureRead old(kCases[7]);
    ASSERT_TRUE(old.read.ok) << old.read.error.toStdString();
    const SKTGraphicList tables = graphicsOfClass(old.read.graphics, QStringLiteral("SKTTable"));
    ASSERT_EQ(tables.size(), 1);
    // The fourth legacy cell lacks its required "border-style" and is skipped.
    const myTextViewList &cells = static_cast<const SKTTable *>(tables.at(0).get())->cellHelperArray();
    // Checked before the cells are indexed; the three left are the legacy cells that have their
    // required keys.
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.at(0)->text(), QStringLiteral("Rabies"));
    // Only the closing anchor tag is taken out of a legacy cell.
    EXPECT_EQ(cells.at(1)->text(), QStringLiteral("<a href=\"x\">2024-05-01"));
    EXPECT_EQ(cells.at(2)->text(), QStringLiteral("Distemper\nbooster"));
    EXPECT_TRUE(textStartingWith(old.read.graphics, QStringLiteral("Vaccination record")));
    // The named blocks are taken from the page text itself and not from the graphics, so this
    // checks a separate path through the same page.
    const QJsonObject oldBlocks = namedBlocksDump(old.text);
    EXPECT_EQ(oldBlocks.value(QStringLiteral("Owner First Name")).toString(), QStringLiteral("Mira"));
    // A block that is absent and one that is present but empty both give an empty string here.
    EXPECT_EQ(oldBlocks.value(QStringLiteral("Owner Home Phone Number")).toString(), QString());

    FixtureRead fresh(kCases[8]);
    ASSERT_TRUE(fresh.read.ok) << fresh.read.error.toStdString();
    const QJsonObject blocks = namedBlocksDump(fresh.text);
    EXPECT_EQ(blocks.value(QStringLiteral("Notes")).toString(),
              QStringLiteral("Likes the <blue> ball\nSecond line of notes"));
    EXPECT_EQ(graphicsOfClass(fresh.read.graphics, QStringLiteral("SKTTable")).size(), 1);
}

TEST(ReaderPages, FormPageFieldsSettingsAndPassword)
{
    FixtureRead f(kCases[9]);
    ASSERT_TRUE(f.read.ok) << f.read.error.toStdString();
    const SKTGraphicList &g = f.read.graphics;
    // Groups the form texts by type so that they can be counted. Later lookups use value(), which
    // returns an empty list for a type that is not there and adds nothing to the map.
    QMap<QString, SKTGraphicList> byType;
    for (const SKTGraphicPtr &t : graphicsOfClass(g, QStringLiteral("SKTText")))
        byType[prop(t, "formType")].append(t);
    EXPECT_EQ(byType.value(QStringLiteral("radio")).size(), 2);
    EXPECT_EQ(byType.value(QStringLiteral("checkbox")).size(), 1);
    EXPECT_EQ(byType.value(QStringLiteral("textarea")).size(), 1);
    EXPECT_EQ(byType.value(QStringLiteral("text")).size(), 3);
    // Exactly one is required, because its first entry is read right below.
    ASSERT_EQ(byType.value(QStringLiteral("submit")).size(), 1);
    // A submit rule without a size gets 70 by 25.
    EXPECT_EQ(prop(byType.value(QStringLiteral("submit")).at(0), "bounds"), QStringLiteral("{{20, 330}, {70, 25}}"));
    for (const SKTGraphicPtr &t : byType.value(QStringLiteral("text"))) {
        const QString option = prop(t, "formOptionTag");
        const QString text = t->value(QStringLiteral("textString")).toString();
        if (option == QLatin1String("-22")) {
            // This field holds the answer to the question checked further down: the label with the
            // same tag "-22" shows "1+2=", so 3 is expected.
            EXPECT_EQ(text, QStringLiteral("3"));
        } else if (option == QLatin1String("-11")) {
            EXPECT_TRUE(text.contains(QLatin1Char('@'))) << text.toStdString();
        }
        // Width 200, padding 5, solid border 1, no Bootstrap: 212; "Solid" gives 200.
        if (option == QLatin1String("-99")) {
            EXPECT_TRUE(prop(t, "bounds").contains(QLatin1String("{212,"))) << prop(t, "bounds").toStdString();
        }
        if (option == QLatin1String("-11")) {
            EXPECT_TRUE(prop(t, "bounds").contains(QLatin1String("{200,"))) << prop(t, "bounds").toStdString();
        }
    }
    // The bot-check question shows "1+2=".
    bool question = false;
    for (const SKTGraphicPtr &t : byType.value(QStringLiteral("textLabel")))
        if (prop(t, "formOptionTag") == QLatin1String("-22")) {
            question = true;
            EXPECT_EQ(t->value(QStringLiteral("textString")).toString(), QStringLiteral("1+2="));
        }
    // Without the flag, a page that had lost its question label would pass, since the loop above
    // would simply find nothing to compare.
    EXPECT_TRUE(question);

    EXPECT_EQ(f.doc.formEmailServer(), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(f.doc.formSubmitButtonValue(), QStringLiteral("Send order"));
    EXPECT_EQ(f.doc.formSentResponse(), QStringLiteral("Thanks, we will call you back."));
    EXPECT_EQ(f.doc.formRequiredResponse(),
              QStringLiteral("Missing required form fields, please complete and submit again."));
    EXPECT_EQ(f.doc.grabIPFlag(), 1);
    EXPECT_EQ(f.doc.formOrderLayoutOption(), 2);
    EXPECT_EQ(f.doc.customHeaderCode(), QStringLiteral("<script>var formVersion = 2;</script>"));
    // The password of an older page moves into the secret store.
    const SecretStore::Account account{QStringLiteral("smtp"), QStringLiteral("smtp.example.com"),
                                       QStringLiteral("orders@example.com")};
    // The entry is found by service, server and user together, so the server must be the one read
    // from the form settings. A missing entry becomes an empty string and fails as an ordinary
    // mismatch.
    EXPECT_EQ(SecretStore::standard().secret(account).value_or(QString()), QStringLiteral("hunter2-old-page"));
}

// The same objects are read in two roles. In a normal page, base-template objects are dropped, as
// the text page shows; here they must stay, once because the page is the template and once because
// it is a copy of it.
TEST(ReaderPages, BaseTemplateAndItsDuplicate)
{
    FixtureRead base(kCases[10]);
    ASSERT_TRUE(base.read.ok) << base.read.error.toStdString();
    // Read as the base template itself, its objects stay, with their own lock.
    const auto header = textStartingWith(base.read.graphics, QStringLiteral("Harbour Bakery"));
    ASSERT_TRUE(header);
    EXPECT_EQ(prop(header, "moveLock"), QStringLiteral("0"));
    EXPECT_EQ(prop(header, "templateName"), QStringLiteral("basetemplate"));
    EXPECT_TRUE(imageGraphic(base.read.graphics, QStringLiteral("image10000")));
    EXPECT_EQ(base.doc.baseTemplateCustomHeaderCode(), QStringLiteral("<link rel=\"stylesheet\" href=\"site.css\">"));
    EXPECT_EQ(base.doc.backgroundImageFlag(), 2);
    EXPECT_EQ(base.doc.backgroundImageType(), QStringLiteral("PNG"));
    EXPECT_EQ(base.doc.pageColorHexString(), QStringLiteral("CLEAR0"));
    EXPECT_EQ(base.doc.centreFlag(), 1);

    // A duplicate of the base template keeps those objects under its own name.
    FixtureRead dup(kCases[11]);
    // This row gives no template name, so the reader has to tell from the page itself that the
    // shared objects belong to it.
    ASSERT_TRUE(dup.read.ok) << dup.read.error.toStdString();
    const auto kept = textStartingWith(dup.read.graphics, QStringLiteral("Harbour Bakery"));
    ASSERT_TRUE(kept);
    // An exact count shows that the duplicate neither lost a shared text nor got one twice.
    EXPECT_EQ(graphicsOfClass(dup.read.graphics, QStringLiteral("SKTText")).size(), 2);
}

namespace {

// One small page with a single rule, read in a fresh site.
struct OneRule
{
    // Plays the same part as in FixtureRead and has to stay the first member for the same reason.
    EditionGuard edition;
    QTemporaryDir site;
    SKTDocument doc;
    ReadOutcome read;

    // Wraps one rule in the smallest page and reads it at once; the caller checks read.ok. No page
    // folder is laid out, so an image rule is read without a picture file to go with it.
    explicit OneRule(const QString &rule, const QString &body = QString())
    {
        // The line breaks around the rule matter: a rule that follows other text on its line is
        // skipped. The body gets its own lines in the same way.
        const QString page = QStringLiteral("<html><head>\n<style type=text/css>\n") + rule +
                             QStringLiteral("\n</style></head>\n\n<body bgcolor=#FFFFFF>\n<div id=content>\n") + body +
                             QStringLiteral("\n</div></body></html>\n");
        read = readStoredPage(doc, PagePlace{site.path(), QStringLiteral("one")}, page);
    }
};

// Turns the text form back into numbers, so "{{10, 20}, {120, 300}}" gives a rectangle with a
// height of 300. That allows range checks where the exact string is not known.
QRectF boundsOf(const SKTGraphicPtr &g)
{
    return SKTForms::rectFromString(prop(g, "bounds"));
}

} // namespace

// The fraction must be limited to 0 to 1 before the height is divided by it. For 3.0 the limited
// value gives 300 / 2 = 150 and back to 300; dividing by 1 + 3 first would give a frame of 75 and
// a written height of only 150.
TEST(ReaderPages, ImageReflectionStaysInItsRangeAndKeepsTheWrittenHeight)
{
    // "reflection-fraction" -> reflection shown, and the height the page wrote.
    const struct { const char *fraction; double reflection; } cases[] = {
        {"0.500000", 0.5}, {"1.000000", 1.0}, {"3.000000", 1.0}, {"-0.500000", 0.0}, {"nan", 0.0}, {"1e30", 1.0}};
    // The fraction is added to the messages, because the six cases share the same lines and a
    // failure would not show which one it was.
    for (const auto &c : cases) {
        OneRule r(QStringLiteral(".image1{position:absolute;left:10px;top:20px;z-index:1;imagename:image1;imagetype:PNG;"
                                 "width:120px;height:300px;border-style:none;slideShowNumber:-99;tableNumber:-99;"
                                 "reflection-fraction:%1;}")
                      .arg(QLatin1String(c.fraction)));
        ASSERT_TRUE(r.read.ok) << c.fraction;
        const SKTGraphicList images = graphicsOfClass(r.read.graphics, QStringLiteral("SKTImage"));
        ASSERT_EQ(images.size(), 1) << c.fraction;
        // A NaN that slipped through would fail here, since it equals no number, not even itself.
        EXPECT_DOUBLE_EQ(prop(images.at(0), "reflection").toDouble(), c.reflection) << c.fraction;
        const QRectF b = boundsOf(images.at(0));
        EXPECT_EQ(b.height(), 300) << c.fraction << " " << prop(images.at(0), "bounds").toStdString();
    }
}

// Each rule is read in a page of its own, so one oversized value cannot hide behind another.
// Dropping such a rule is acceptable too: the checks on the graphics then have nothing to do, and
// only the result and the time count.
TEST(ReaderPages, HugeNumbersAreBounded)
{
    // Sizes, counts and line numbers far beyond any page: the read ends at
    // once and nothing it builds is absurdly large.
    const char *const rules[] = {
        ".text0{position:absolute;left:99999999999px;top:-99999999999px;z-index:2147483647;width:99999999999px;"
        "height:99999999999px;font-size:99999999;padding:99999999px;border-style:solid;border-width:99999999px;"
        "tableNumber:-99;nlines:999999999;}",
        ".tableGrid0{position:absolute;left:0px;top:0px;z-index:1;width:100px;height:100px;numOfRows:999999999;"
        "numOfColumns:999999999;tableNumber:0;gridType:table;}",
        ".galleryGrid0{position:absolute;left:0px;top:0px;z-index:1;width:100px;height:100px;numOfRows:2147483647;"
        "numOfColumns:2147483647;padding:2147483647;}",
        ".snippet0{position:absolute;left:0px;top:0px;z-index:1;width:100px;height:100px;nlines:2147483647;}",
        ".image1{position:absolute;left:0px;top:0px;z-index:1;imagename:image1;imagetype:PNG;width:2147483647px;"
        "height:2147483647px;border-width:2147483647px;border-style:solid;originalHeight:2147483647;slideShowNumber:-99;"
        "tableNumber:-99;}",
        ".line0{position:absolute;lineOriginX:-2147483648;lineOriginY:2147483647;lineEndX:1e308;lineEndY:-1e308;z-index:1;"
        "border-width:2147483647px;}",
    };
    for (const char *rule : rules) {
        // Started before the page is built, so the limit also includes setting up the document and
        // the temporary folder.
        QElapsedTimer t;
        t.start();
        // All rules get the same body. It holds content for both the text and the snippet rule,
        // whose huge "nlines" then meets a page with only a few lines to take.
        OneRule r(QString::fromLatin1(rule), QStringLiteral("<div class=text0>x</div>\n<div class=snippet0>\nx\n</div>"));
        EXPECT_LT(t.elapsed(), 2000) << rule;
        ASSERT_TRUE(r.read.ok) << rule;
        for (const SKTGraphicPtr &g : r.read.graphics) {
            const QRectF b = boundsOf(g);
            // The sum of position and size also limits the far edge. A left of 99999999999 taken
            // over unchanged would be about 1e11 and fail, and so would a NaN, for which the
            // comparison is false.
            EXPECT_LE(qAbs(b.x()) + qAbs(b.width()), 1.0e7) << rule << " " << prop(g, "bounds").toStdString();
            EXPECT_LE(qAbs(b.y()) + qAbs(b.height()), 1.0e7) << rule << " " << prop(g, "bounds").toStdString();
            // The list may hold different classes, so the cast is checked and other graphics pass
            // by.
            if (const auto *table = dynamic_cast<const SKTTable *>(g.get())) {
                // Widened before multiplying: 999999999 * 999999999 is about 1e18, which overflows
                // an int but fits in 64 bits. The product is limited and not each count, since it
                // is the number of cells.
                EXPECT_LE(qint64(table->numOfRows()) * table->numOfColumns(), 1000000) << rule;
            }
            if (const auto *grid = dynamic_cast<const SKTGalleryGrid *>(g.get())) {
                // The same limit on cells as for tables, with the same widening: two counts of
                // 2147483647 multiply to about 4.6e18, still within 64 bits.
                EXPECT_LE(qint64(grid->numOfGalleryRows()) * grid->numOfGalleryColumns(), 1000000) << rule;
            }
        }
    }
}
