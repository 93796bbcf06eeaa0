/*
 * Feeds hand-written pages to StoredPageReader::presentObjects and checks the holders that come
 * back, from single rule tokens up to a generated page holding every kind. page() wraps rules and
 * bodies into a whole page, PageOnDisk supplies the page file and its picture folder, and
 * readPresented() runs the read, loads the pictures left waiting and returns the list, from which
 * holdersOf() picks one kind. The list is sorted by tag, highest first, so an index in a test
 * follows the z-index values and not the order of the rules. The edition settings are shared by
 * the whole process, so a test that depends on them holds a PresentEditionGuard. In many rules -99
 * marks a number that is not set, while 0 is a real value.
 */
#include "PageFileTestUtil.h"
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/StoredPageReader.h"
#include "model/SKTImage.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "pagefile/GalleryGridView.h"
#include "pagefile/LineView.h"
#include "model/ObjectRuleTokens.h"
#include "pagefile/OuterSlideShow.h"
#include "pagefile/PagePictureFiles.h"
#include "pagefile/TableGridView.h"
#include "platform/Alert.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

namespace {

// Sets the shared edition settings for one test and puts the former ones back at its end. A test
// may change the shared settings further while the guard lives, as the record page test does,
// because the whole object is restored and not just the fields set here.
struct PresentEditionGuard
{
    // Held by value and initialised before the constructor body runs, so it keeps the settings as
    // they were before the body changes them. A reference would follow those changes and there
    // would be nothing to restore.
    EditionSettings saved = EditionSettings::shared();
    PresentEditionGuard()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.responsiveMode = false;
        e.labelTemplatePages = false;
        e.tablesHoldImages = false;
        e.pageDocumentExtension = QStringLiteral("varudid");
    }
    ~PresentEditionGuard() { EditionSettings::shared() = saved; }
};

// A stored page in the design form: rules in the head, texts in the body.
QString page(const QString &rules, const QString &body = QString(), const QString &head = QString())
{
    // The three texts go in through one arg() call, which does not look for markers in text it has
    // just inserted. Chained calls would break rules that contain a percent sign: in
    // "templateName:home%3Bx" the "%3" would be taken as the place for the head.
    return QStringLiteral("<!DOCTYPE HTML>\n<html><head>\n<title>t</title>\n%3\n<style type=text/css>\n"
                          "body{background-color:#FFFFFF;}.tab {text-indent:40px;}\n%1\n</style></head>\n\n"
                          "<body bgcolor=#FFFFFF leftmargin=0 topmargin=0>\n<div id=content>\n%2\n</div></body></html>\n")
        .arg(rules, body, head);
}

QByteArray pngBytes(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array is complete once save() has returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A page file with its page folder in a temporary site folder.
struct PageOnDisk
{
    // Removes the folder with everything in it when the struct goes out of scope, so paths taken
    // from it must not be used after that. Both paths below are built from it.
    QTemporaryDir dir;
    QString pagePath;
    QString folder;
    // Lays out a page as the reader expects it: for the name "home" the page is home.html and its
    // pictures lie in the folder home beside it. The page file itself does not exist until write()
    // is called.
    explicit PageOnDisk(const QString &name = QStringLiteral("home"))
    {
        pagePath = dir.filePath(name + QStringLiteral(".html"));
        folder = dir.filePath(name);
        QDir().mkpath(folder);
    }
    // Puts only the file on disk. The reader is handed the page text separately, so a test that
    // uses both has to pass the same text to both.
    void write(const QString &text) const { pagefiletest::put(pagePath, text.toUtf8()); }
    void putFile(const QString &name, const QByteArray &bytes) const { pagefiletest::put(QDir(folder).filePath(name), bytes); }
};

// Reads a page and returns its holders with their pictures filled in. A failed read is recorded
// with EXPECT, as ASSERT cannot be used in a function that returns a value; the caller then gets
// an empty list, so callers check the size before they index into it.
HolderViewList readPresented(SKTDocument &doc, const QString &text, const QString &pagePath = QString(),
                    const QString &templateName = QStringLiteral("home"))
{
    QString error;
    auto r = StoredPageReader(doc).presentObjects(text, QStringLiteral("home"), QString(), templateName, pagePath, &error);
    EXPECT_TRUE(r.has_value()) << error.toStdString();
    // A page's own pictures wait until something needs them; here they are
    // taken as the image graphic made from the holder takes them.
    QSet<const PictureOnDemand *> seen;
    // The list walked here is a copy, but its entries point to the same holders as the list
    // returned below, so a picture set in this loop is seen by the caller.
    for (const HolderView &h : r.value_or(HolderViewList())) {
        // get_if gives null for a holder of another kind. The condition below relies on its order:
        // first the kind, then the pointer inside, then whether a picture is waiting at all.
        const auto *image = std::get_if<TransformViewPtr>(&h);
        if (!image || !*image || !(*image)->pictureOnDemand())
            continue;
        // Has to come before held() is used, because after that the holder is given its picture
        // and the check could no longer tell an early read from this one.
        EXPECT_TRUE((*image)->image().isNull());
        // One picture shown twice at one size is read once, for both.
        const PictureOnDemand *picture = (*image)->pictureOnDemand().get();
        // Holders that share a picture point to the same object. When the second one is reached,
        // held() has already been called for the first, so isRead() says nothing about the page
        // read any more and is checked at the first meeting only.
        if (!seen.contains(picture)) {
            EXPECT_FALSE(picture->isRead()) << "read before anything needed it";
        }
        seen.insert(picture);
        // The reference points into the waiting picture, which the holder keeps alive while the
        // image and the path are copied over.
        const PictureOnDemand::Held &held = (*image)->pictureOnDemand()->held();
        (*image)->setImage(held.image);
        (*image)->setFullPicturePath(held.fullPicturePath);
    }
    return r.value_or(HolderViewList());
}

// Picks the holders of one kind and keeps their order, so the result is still sorted by tag,
// highest first. P must be one of the pointer types a HolderView can hold, or get_if does not
// compile.
template <class P>
QList<P> holdersOf(const HolderViewList &list)
{
    QList<P> out;
    for (const HolderView &h : list) {
        if (auto p = std::get_if<P>(&h))
            out.append(*p);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- tokens and keys

TEST(PresentObjects, TokenisesARuleLine)
{
    // Braces, colons and semicolons separate tokens, and "#" disappears from the colour. What
    // follows the last semicolon comes out as one empty token, which is why the expected list ends
    // in "".
    const QString t = ObjectRuleTokens::tokenisedLine(QStringLiteral(".text3{position:absolute;left:20px;color:#4f4c4c;}"));
    EXPECT_EQ(ObjectRuleTokens::tokensOf(t),
              (QStringList{".text3", "position", "absolute", "left", "20", "color", "4f4c4c", ""}));
    // "=" becomes ":", quotes and "px" go everywhere, also inside values.
    const QString u = ObjectRuleTokens::tokenisedLine(QStringLiteral(".x{font-family:\"Open Sans\";filter:alpha(opacity=50);name:apx;}"));
    EXPECT_EQ(ObjectRuleTokens::tokensOf(u),
              (QStringList{".x", "font-family", "Open Sans", "filter", "alpha(opacity", "50)", "name", "a", ""}));
}

TEST(PresentObjects, KeyLookupTable)
{
    // One rule line, one key, and what the three lookups make of it. The values -7, -7.0f and
    // "none" are the null values handed to the lookups, so in this table they mean that the key
    // was not found.
    struct Case
    {
        const char *line;
        const char *key;
        int expectedInt;
        float expectedFloat;
        const char *expectedText;
    };
    // The same token can read differently by type. The colour "4f4c4c" is 4 as a number, since
    // reading stops at the first letter, and "1.5e2" is 1 as an int, which stops at the dot, but
    // 150 as a float, which takes the exponent.
    const Case cases[] = {
        {".text3{position:absolute;left:20px;color:#4f4c4c;}", "left", 20, 20.0f, "20"},
        {".text3{position:absolute;left:20px;color:#4f4c4c;}", "color", 4, 4.0f, "4f4c4c"},
        // Absent key: the null value.
        {".text3{position:absolute;left:20px;}", "top", -7, -7.0f, "none"},
        // A key preceded by a space is present as text but no token equals it.
        {".text3{position:absolute; left:20px;}", "left", -7, -7.0f, "none"},
        // The key as the last token, no value after it.
        {".line0{position:absolute;z-index", "z-index", -7, -7.0f, "none"},
        // The key's text only inside another token.
        {".image0{position:absolute;reflection-fraction:0.5;}", "reflection", -7, -7.0f, "none"},
        // Values: leading numbers only, 0 when there is none.
        {".x{position:absolute;a:12abc;}", "a", 12, 12.0f, "12abc"},
        {".x{position:absolute;a:abc;}", "a", 0, 0.0f, "abc"},
        {".x{position:absolute;a:-3.75;}", "a", -3, -3.75f, "-3.75"},
        {".x{position:absolute;a:1.5e2;}", "a", 1, 150.0f, "1.5e2"},
        {".x{position:absolute;a:;}", "a", 0, 0.0f, ""},
        // Huge values saturate instead of wrapping.
        {".x{position:absolute;a:99999999999999999999;}", "a", INT_MAX, 1e20f, "99999999999999999999"},
        // The first token equal to the key counts.
        {".x{position:absolute;a:1;a:2;}", "a", 1, 1.0f, "1"},
        // ... but not the value of "position".
        {".x{position:fixed;left:0px;fixed:1;}", "fixed", 1, 1.0f, "1"},
        {".x{position:fixed;left:0px;}", "fixed", -7, -7.0f, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = ObjectRuleTokens::tokenisedLine(QString::fromLatin1(c.line));
        // The lookups take both the tokenised line and its tokens, so the tokens have to be cut
        // from this very line and not from the raw one in the table.
        const QStringList tokens = ObjectRuleTokens::tokensOf(line);
        const QString key = QString::fromLatin1(c.key);
        // No row has -7 as a value, so getting it back can only mean that the key was absent. A
        // null value of 0 could not be told from "a:abc", which is present and reads as 0.
        EXPECT_EQ(StoredPageReader::parseForItemTypeInt(line, tokens, key, -7), c.expectedInt);
        EXPECT_FLOAT_EQ(StoredPageReader::parseForItemTypeFloat(line, tokens, key, -7.0f), c.expectedFloat);
        EXPECT_EQ(StoredPageReader::parseForItemTypeString(line, tokens, key, QStringLiteral("none")),
                  QString::fromLatin1(c.expectedText));
    }
}

// ---------------------------------------------------------------- non-text kinds

TEST(PresentObjects, SlideshowRule)
{
    // Declared before the document. Locals are destroyed in reverse order, so the document is gone
    // before the former settings return.
    PresentEditionGuard guard;
    SKTDocument doc;
    // The first rule leaves out its number and the carousel keys to show the defaults, the second
    // one sets them. "position" tells whether the object scrolls and the separate key "fixed"
    // whether it is locked, so both appear in opposite combinations.
    const HolderViewList r = readPresented(doc, page(QStringLiteral(
        ".slideshow0{position:absolute;left:10px;top:20px;z-index:5;width:300px;height:200px;fixed:1;autoStart:1;"
        "templateName:home%3Bx;groupNumber:4.9;}\n"
        ".slideshow1{position:fixed;left:0px;top:0px;z-index:2;width:30px;height:20px;slideShowNumber:7;"
        "carouselArrowFlag:0;carouselSpeed:9;carouselArrowColor:Dark;carouselArrowStyle:Round;sectionNumber:2;}")));
    // The tags are 5 and 2, so shows[0] is slideshow0 and shows[1] is slideshow1.
    const auto shows = holdersOf<OuterSlideShowPtr>(r);
    ASSERT_EQ(shows.size(), 2);
    const OuterSlideShow &a = *shows[0];
    EXPECT_EQ(a.frame(), QRectF(10, 20, 300, 200));
    EXPECT_EQ(a.slideShowNumber(), 0); // the number of slideshows before it
    EXPECT_EQ(a.textType(), QStringLiteral("Slideshow"));
    EXPECT_EQ(a.tag(), 5);
    EXPECT_TRUE(a.moveLock());
    EXPECT_EQ(a.scrollFlag(), 0);
    // The rule says 4.9: the fraction is cut off, not rounded.
    EXPECT_EQ(a.groupNumber(), 4);
    EXPECT_EQ(a.templateName(), QStringLiteral("home;x")); // the generator's rule escape undone
    EXPECT_EQ(a.slideShowAutomaticFlag(), 1);
    // A missing layer index reads as 0, while the missing section number and row below read as
    // -99. Code that tests for "not set" therefore cannot treat these fields alike.
    EXPECT_EQ(a.manualLayerIndex(), 0);
    EXPECT_EQ(a.sectionNumber(), -99);
    EXPECT_EQ(a.sectionRowSpot(), -99);
    // No carousel key is in this rule. The flags then count as on, the speed as 5, both colours as
    // Light and the style as Default.
    EXPECT_EQ(a.carouselArrowFlag(), 1);
    EXPECT_EQ(a.carouselIndicatorFlag(), 1);
    EXPECT_EQ(a.carouselAutoPlayFlag(), 1);
    EXPECT_EQ(a.carouselSpeed(), 5);
    EXPECT_EQ(a.carouselArrowColor(), QStringLiteral("Light"));
    EXPECT_EQ(a.carouselIndicatorColor(), QStringLiteral("Light"));
    EXPECT_EQ(a.carouselStyle(), QStringLiteral("Default"));
    const OuterSlideShow &b = *shows[1];
    // A number in the rule wins over the count: one slideshow was read before this one, which
    // would have given 1.
    EXPECT_EQ(b.slideShowNumber(), 7);
    EXPECT_EQ(b.scrollFlag(), 1);
    EXPECT_FALSE(b.moveLock());
    EXPECT_EQ(b.groupNumber(), -99);
    EXPECT_EQ(b.slideShowAutomaticFlag(), -99);
    EXPECT_EQ(b.carouselArrowFlag(), 0);
    EXPECT_EQ(b.carouselSpeed(), 9);
    EXPECT_EQ(b.carouselArrowColor(), QStringLiteral("Dark"));
    EXPECT_EQ(b.carouselStyle(), QStringLiteral("Round"));
    EXPECT_EQ(b.sectionNumber(), 2);
    EXPECT_EQ(doc.slideshowArray().size(), 2);
}

TEST(PresentObjects, GalleryGridRules)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    const HolderViewList r = readPresented(doc, page(QStringLiteral(
        ".galleryGrid0{position:absolute;left:20px;top:310px;z-index:8;width:300px;height:100px;fixed:0;numOfRows:1;"
        "numOfColumns:3;groupNumber:-99;padding:4;shadowFlag:1;backdrop:1;templateName:home;manualLayerIndex:2;galleryNumber:5;}\n"
        ".galleryGrid1{position:absolute;left:1px;top:2px;z-index:1;width:3px;height:4px;galleryNumber:6;}\n"
        ".galleryGrid2{position:absolute;left:1px;top:2px;z-index:1;width:3px;height:4px;numOfRows:99999999;}")));
    // The tags are 8, 1 and 1. The two grids with equal tags stay in the order of their rules, so
    // grids[2] is galleryGrid2.
    const auto grids = holdersOf<GalleryGridViewPtr>(r);
    ASSERT_EQ(grids.size(), 3);
    const GalleryGridView &a = *grids[0];
    EXPECT_EQ(a.frame(), QRectF(20, 310, 300, 100));
    EXPECT_EQ(a.tag(), 8);
    EXPECT_EQ(a.galleryNumber(), 5);
    EXPECT_EQ(a.numOfGalleryRows(), 1);
    EXPECT_EQ(a.numOfGalleryColumns(), 3);
    EXPECT_EQ(a.padding(), 4);
    EXPECT_EQ(a.shadowFlag(), 1);
    EXPECT_EQ(a.backdropLightingFlag(), 1);
    EXPECT_EQ(a.manualLayerIndex(), 2);
    EXPECT_EQ(a.templateName(), QStringLiteral("home"));
    // The third gallery without a number is gallery 2; missing counts are -99
    // and absurd counts are bounded.
    const GalleryGridView &c = *grids[2];
    // The number is a count of the galleries read before, not one more than the highest number
    // seen. The two before it carry 5 and 6, yet this one becomes 2.
    EXPECT_EQ(c.galleryNumber(), 2);
    EXPECT_EQ(c.numOfGalleryColumns(), -99);
    EXPECT_EQ(c.shadowFlag(), -99);
    EXPECT_EQ(c.groupNumber(), -99);
    // Only an upper limit is demanded for the 99999999 rows in the rule, so the exact bound can
    // change below 1000 without touching this test.
    EXPECT_LE(c.numOfGalleryRows(), 1000);
}

TEST(PresentObjects, TableGridRules)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    const HolderViewList r = readPresented(doc, page(QStringLiteral(
        ".tableGrid0{position:absolute;left:0px;top:50px;z-index:3;width:800px;height:300px;gridType:section;"
        "sectionTopPadding:5;topPaddingStr:7;sectionLeftPadding:3;sectionID:about;topPaddingTypeStr:pixel;"
        "topMarginLevelStr:Large;navbarFixedToTopFlag:Yes;max-width:960;videoPattern:clip.mp4;carouselSpeed:3;}\n"
        ".tableGrid1{position:fixed;left:20px;top:190px;z-index:6;width:200px;height:100px;fixed:1;numOfRows:2;"
        "numOfColumns:2;padding:3;tableNumber:4;}\n"
        ".tableGrid2{position:absolute;left:20px;top:190px;z-index:6;width:200px;height:100px;}")));
    // The tags are 3, 6 and 6, so tables[0] is tableGrid1, tables[1] is tableGrid2 and tables[2]
    // is tableGrid0.
    const auto tables = holdersOf<TableGridViewPtr>(r);
    ASSERT_EQ(tables.size(), 3);
    // Sorted by tag, highest first: the section (tag 3) comes last.
    const TableGridView &s = *tables[2];
    EXPECT_EQ(s.gridType(), QStringLiteral("section"));
    // The rule gives a width of 800, but a grid of the type "section" is widened to 1250. Its top
    // and height stay as written; the ordinary table further down keeps its own width.
    EXPECT_EQ(s.frame(), QRectF(0, 50, 1250, 300)); // a section spans the page
    EXPECT_EQ(s.tableNumber(), 0);
    // The rule has sectionTopPadding:5 and topPaddingStr:7, and 7 is taken. For the left side it
    // has only sectionLeftPadding:3, which does not step in for the missing box-model value, so
    // the next check expects 0.
    EXPECT_EQ(s.topPadding(), 7);  // the box-model value decides
    EXPECT_EQ(s.leftPadding(), 0); // also when it is absent
    EXPECT_EQ(s.sectionIDString(), QStringLiteral("about"));
    EXPECT_EQ(s.topPaddingType(), QStringLiteral("pixel"));
    // The padding types default to "%", the margin levels to "None" and the navbar flags to "No".
    // Each default is checked beside a neighbour that the rule does set.
    EXPECT_EQ(s.bottomPaddingType(), QStringLiteral("%"));
    EXPECT_EQ(s.topMarginLevelString(), QStringLiteral("Large"));
    EXPECT_EQ(s.bottomMarginLevelString(), QStringLiteral("None"));
    EXPECT_EQ(s.navbarFixedToTopFlag(), QStringLiteral("Yes"));
    EXPECT_EQ(s.navbarCenteredFlag(), QStringLiteral("No"));
    EXPECT_EQ(s.hoverPhotoCaptionStyle(), QStringLiteral("Slide"));
    EXPECT_EQ(s.parallaxScrollEffect(), QStringLiteral("None"));
    EXPECT_EQ(s.videoBackground(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(s.maxWidth(), 960);
    EXPECT_EQ(s.numOfRows(), -99);
    EXPECT_EQ(s.carouselSpeed(), 3);
    EXPECT_EQ(s.carouselArrowColor(), QStringLiteral("Light"));

    const TableGridView &t = *tables[0];
    EXPECT_EQ(t.gridType(), QStringLiteral("table"));
    EXPECT_EQ(t.frame(), QRectF(20, 190, 200, 100));
    EXPECT_EQ(t.scrollFlag(), 1);
    EXPECT_EQ(t.moveLock(), 1);
    EXPECT_EQ(t.tableNumber(), 4);
    EXPECT_EQ(t.numOfRows(), 2);
    EXPECT_EQ(t.padding(), 3);
    EXPECT_EQ(t.maxWidth(), -99);
    // Without a number: the number of table grids read before it.
    EXPECT_EQ(tables[1]->tableNumber(), 2);
}

TEST(PresentObjects, LineRules)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    // line0 is complete. line1 has all its keys, but "position" is not the first of them; line2
    // starts correctly but has no z-index.
    const HolderViewList r = readPresented(doc, page(QStringLiteral(
        ".line0{position:absolute;lineOriginX:460;lineOriginY:114;lineEndX:20;lineEndY:110;z-index:3;fixed:1;"
        "lineAlpha:0.500000;border-style:dashed;border-width:2px;border-color:#FF0000;groupNumber:2;templateName:home;"
        "manualLayerIndex:1;drawBeginArrow:0;drawEndArrow:1;}\n"
        ".line1{lineOriginX:1;lineOriginY:1;lineEndX:2;lineEndY:2;z-index:1;position:absolute;}\n"
        ".line2{position:absolute;lineOriginX:1;lineOriginY:1;lineEndX:2;lineEndY:2;}")));
    const auto lines = holdersOf<LineViewPtr>(r);
    // The line without "{position:" is skipped, so is the one without a z-index.
    ASSERT_EQ(lines.size(), 1);
    const LineView &l = *lines[0];
    EXPECT_EQ(l.beginPoint(), QPointF(460, 114));
    EXPECT_EQ(l.endPoint(), QPointF(20, 110));
    EXPECT_EQ(l.tag(), 3);
    EXPECT_EQ(l.moveLock(), 1);
    EXPECT_DOUBLE_EQ(l.alphaValue(), 0.5);
    EXPECT_EQ(l.borderStyle(), QStringLiteral("dashed"));
    EXPECT_EQ(l.borderWidth(), 2);
    // The "#" was lost when the line was cut into tokens, so the model holds the bare digits.
    EXPECT_EQ(l.borderHexColorString(), QStringLiteral("FF0000"));
    EXPECT_EQ(l.groupNumber(), 2);
    EXPECT_EQ(l.manualLayerIndex(), 1);
    EXPECT_FALSE(l.drawBeginArrow());
    EXPECT_TRUE(l.drawEndArrow());

    // A line with nothing beyond its position, points and z-index, in a document of its own. Its
    // z-index of 0 counts as present and does not get the rule skipped, and the remaining
    // properties take their defaults.
    SKTDocument d2;
    const auto plain = holdersOf<LineViewPtr>(readPresented(d2, page(QStringLiteral(
        ".line0{position:absolute;lineOriginX:1;lineOriginY:2;lineEndX:3;lineEndY:4;z-index:0;}"))));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0]->borderHexColorString(), QStringLiteral("000000"));
    EXPECT_EQ(plain[0]->borderStyle(), QStringLiteral("none"));
    EXPECT_DOUBLE_EQ(plain[0]->alphaValue(), 1.0);
    EXPECT_EQ(plain[0]->groupNumber(), -99);
}

TEST(PresentObjects, ImageRulesAndTheirPictures)
{
    PresentEditionGuard guard;
    PageOnDisk disk;
    // image0: an original and a retina copy, the original wins; image1: only
    // the plain file; image2: a retina copy and a mask; image3: no file.
    disk.putFile(QStringLiteral("image0o.PNG"), pngBytes(40, 30, Qt::red));
    // The pictures differ in size and colour, so the size a holder ends up with tells which file
    // was read.
    disk.putFile(QStringLiteral("image0@2x.PNG"), pngBytes(20, 10, Qt::blue));
    // The bytes are PNG although the name ends in JPG. The test still expects a picture of 7 by 5,
    // so the format has to be found from the content and not from the name.
    disk.putFile(QStringLiteral("image1.JPG"), pngBytes(7, 5, Qt::green));
    disk.putFile(QStringLiteral("image2@2x.png"), pngBytes(9, 9, Qt::yellow));
    disk.putFile(QStringLiteral("image2_mask.png"), pngBytes(3, 3, Qt::black));
    const QString text = page(QStringLiteral(
        ".image0{position:absolute;left:340px;top:20px;z-index:2;imagename:image0;imagetype:PNG;width:120px;"
        "height:300px;reflection:1;reflection-fraction:0.500000;border-width:0px;border-style:none;"
        "border-color:#(null);fixed:1;imageAlpha:0.500000;retina:1;slideShowNumber:-99;groupNumber:3;enlarge:1;"
        "galleryNumber:-99;galleryRowSpot:-99;galleryColumnSpot:-99;tableNumber:-99;templateName:home;backdrop:1;"
        "manualLayerIndex:4;originalHeight:80;bubbleFlag:1;bubbleShape:Circle;imageMaskFlag:0;shadowBlurRadius:3.5;"
        "shadowDistanceX:1;shadowDistanceY:2;shadowRadius:2.0;rotationAngle:45;responsiveResizeFlag:1;"
        "responsiveAlignmentFlag:2;sectionNumber:1;sectionRowSpot:0;sectionColumnSpot:3;topPaddingStr:5;"
        "topPaddingTypeStr:pixel;slideNumber:-99;}\n"
        ".image1 {left:1px;top:2px;z-index:9;position:fixed;imagename:image1;imagetype:JPG;width:50px;height:100px;"
        "border-width:4px;border-style:solid;originalHeight:90;bordercolor:#00FF00;slideShowNumber:0;slideNumber:1;}\n"
        ".image2{position:absolute;left:0px;top:0px;z-index:1;imagename:image2;imagetype:png;width:10px;height:10px;"
        "border-width:4px;border-style:double;imageMaskFlag:1;galleryNumber:0;galleryRowSpot:1;galleryColumnSpot:2;}\n"
        ".image3{position:absolute;left:0px;top:0px;z-index:0;imagename:image3;imagetype:PNG;width:10px;height:10px;"
        "reflection-fraction:1e30;}"));
    disk.write(text);
    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    const auto images = holdersOf<TransformViewPtr>(readPresented(doc, text, disk.pagePath));
    // image3 counts too: a rule whose picture file is missing still gives a holder.
    ASSERT_EQ(images.size(), 4);
    // Highest z-index first.
    const TransformView &one = *images[0];
    // The z-index values 9, 2, 1 and 0 put image1 before image0, so the index in the list is not
    // the number in the rule's name.
    const TransformView &zero = *images[1];
    const TransformView &two = *images[2];
    const TransformView &three = *images[3];

    EXPECT_EQ(zero.imageName(), QStringLiteral("image0"));
    EXPECT_EQ(zero.frame(), QRectF(340, 20, 120, 200)); // 300 / (1 + 0.5)
    EXPECT_EQ(zero.originalWidth(), 120);
    // This is the height of 300 from the rule, before the part for the reflection is taken off.
    // The rule's originalHeight:80 shows up neither here nor in the frame, as no border is drawn
    // around this image.
    EXPECT_EQ(zero.originalHeight(), 300);
    EXPECT_FLOAT_EQ(zero.reflection(), 0.5f);
    EXPECT_EQ(zero.image().size(), QSize(40, 30));
    // Red is the original file; blue would mean that the retina copy had been preferred.
    EXPECT_EQ(zero.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(zero.tag(), 2);
    EXPECT_EQ(zero.scrollFlag(), 0);
    EXPECT_TRUE(zero.moveLock());
    EXPECT_FLOAT_EQ(zero.alpha(), 0.5f);
    EXPECT_TRUE(zero.retinaFlag());
    EXPECT_EQ(zero.slideShowNumber(), -99);
    EXPECT_EQ(zero.groupNumber(), 3);
    EXPECT_EQ(zero.imageEnlargeFlag(), 1);
    EXPECT_EQ(zero.tableNumber(), -99);
    EXPECT_EQ(zero.backdropLightingFlag(), 1);
    EXPECT_EQ(zero.manualLayerIndex(), 4);
    // Only the "#" is removed. A colour written as "(null)" is kept as that text and not replaced
    // by a default.
    EXPECT_EQ(zero.borderHexColorString(), QStringLiteral("(null)"));
    EXPECT_EQ(zero.bubbleFlag(), 1);
    EXPECT_EQ(zero.bubbleShape(), QStringLiteral("Circle"));
    // The rule has no key for the flag itself; it follows from the shadow values. The radius
    // checked next is shadowBlurRadius (3.5), not shadowRadius (2.0).
    EXPECT_TRUE(zero.shadowFlag());
    EXPECT_FLOAT_EQ(zero.shadowRadius(), 3.5f);
    EXPECT_FLOAT_EQ(zero.shadowHorizontalOffset(), 1.0f);
    EXPECT_FLOAT_EQ(zero.shadowVerticalOffset(), 2.0f);
    EXPECT_FLOAT_EQ(zero.rotationAngle(), 45.0f);
    EXPECT_EQ(zero.responsiveResizeFlag(), 1);
    EXPECT_EQ(zero.responsiveAlignment(), 2);
    EXPECT_EQ(zero.sectionColumnSpot(), 3);
    EXPECT_EQ(zero.topPadding(), 5);
    EXPECT_EQ(zero.topPaddingType(), QStringLiteral("pixel"));
    EXPECT_EQ(zero.leftMarginType(), QStringLiteral("%"));
    EXPECT_EQ(zero.slideNumber(), -99);
    EXPECT_TRUE(zero.maskImage().isNull());
    EXPECT_FALSE(zero.imageLastModDate().isValid());

    // No "{position:" is needed for images. A drawn border of 4 with an
    // original height: the frame takes the original height.
    EXPECT_EQ(one.imageName(), QStringLiteral("image1"));
    EXPECT_EQ(one.scrollFlag(), 1);
    // The rule's height is 100 and its originalHeight 90, and the frame takes 90. Compare image0,
    // which has no drawn border and leaves its originalHeight unused.
    EXPECT_EQ(one.frame(), QRectF(1, 2, 50, 90));
    EXPECT_EQ(one.borderWidth(), 4);
    EXPECT_EQ(one.border(), 4);
    // This rule spells the key "bordercolor" where image0 has "border-color"; both spellings are
    // read.
    EXPECT_EQ(one.borderHexColorString(), QStringLiteral("00FF00"));
    EXPECT_EQ(one.image().size(), QSize(7, 5));
    // Slideshow 0 is a real slideshow. The value for "none" is -99, as the gallery number below
    // shows, so a test for non-zero would lose this image.
    EXPECT_EQ(one.slideShowNumber(), 0);
    EXPECT_EQ(one.slideNumber(), 1);
    EXPECT_EQ(one.galleryNumber(), -99);
    EXPECT_EQ(one.rowSpot(), -99);
    EXPECT_EQ(one.imageEnlargeFlag(), -99);
    EXPECT_FLOAT_EQ(one.alpha(), 1.0f);

    // A "double" border is not drawn: width 0. The lower-case type names the
    // files as written; the mask comes from the page folder.
    EXPECT_EQ(two.borderWidth(), 0);
    EXPECT_EQ(two.frame(), QRectF(0, 0, 10, 10));
    // There is no original for image2, so the retina copy is used.
    EXPECT_EQ(two.image().size(), QSize(9, 9));
    EXPECT_EQ(two.maskImage().size(), QSize(3, 3));
    EXPECT_EQ(two.galleryNumber(), 0);
    EXPECT_EQ(two.rowSpot(), 1);
    EXPECT_EQ(two.columnSpot(), 2);
    EXPECT_EQ(two.borderHexColorString(), QStringLiteral("000000"));

    // A missing file leaves the holder without a picture. A fraction beyond
    // the model's range of 0 to 1 is cut to it before the frame is divided.
    EXPECT_TRUE(three.image().isNull());
    EXPECT_FLOAT_EQ(three.reflection(), 1.0f);
    // The rule gives 10, which is divided by 1 + 1. Without the cut the divisor would be about
    // 1e30 and the frame would shrink to almost nothing.
    EXPECT_EQ(three.frame().height(), 5);
    // Missing files, defaults and cut values do not count as changes to the document.
    EXPECT_EQ(doc.documentChangedCounter(), 0);
}

// The pictures are read on the thread pool while the rest of the page is
// read: each holder gets the very picture a read of its files one at a time
// gives, a name used twice shares one picture, a grid photo is held at what
// its cell shows, and masks come with their pictures.
TEST(PresentObjects, PicturesReadAlongsideThePageAreThoseOfAReadOneAtATime)
{
    PresentEditionGuard guard;
    PageOnDisk disk;
    // Twelve of each of the four kinds below, so plain files, retina copies, grid photos and masks
    // are mixed throughout the page.
    constexpr int kPictures = 48;
    auto bytesOf = [](const QImage &image, const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    // The first marker stands in three places, which makes the rule number, the left edge and the
    // z-index equal. The tag of a holder therefore leads back to the rule and the file it came
    // from.
    const QString rule = QStringLiteral(".image%1{position:absolute;left:%1px;top:0px;z-index:%1;imagename:%2;"
                                        "imagetype:%3;width:40px;height:30px;slideShowNumber:-99;tableNumber:-99;"
                                        "galleryNumber:%4;imageMaskFlag:%5;}\n");
    QString rules;
    for (int i = 0; i < kPictures; ++i) {
        const QString name = QStringLiteral("image%1").arg(i);
        // Each picture has its own width and hue, so one that lands in the wrong holder is
        // noticed. Pictures with i % 4 == 2 are ten times larger: number 2 is 320 by 220 instead
        // of 32 by 22.
        QImage picture(QSize(30 + i, 20 + i % 7) * (i % 4 == 2 ? 10 : 1), QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 37 % 360, 200, 90 + 3 * i));
        const int kind = i % 4;
        if (kind == 1) // a retina copy only, JPEG
            disk.putFile(name + QStringLiteral("@2x.JPG"), bytesOf(picture, "JPG"));
        else if (kind == 2) // a grid photo far larger than its cell
            disk.putFile(name + QStringLiteral("o.JPG"), bytesOf(picture, "JPG"));
        else
            disk.putFile(name + QStringLiteral("o.PNG"), bytesOf(picture, "PNG"));
        if (kind == 3)
            disk.putFile(name + QStringLiteral("_mask.png"), pngBytes(5 + i, 4, QColor(i, i, i)));
        // Each arg() call fills the lowest markers still left: i takes the first, the two-argument
        // call the name and the type, and the last two calls the gallery number and the mask flag.
        // Changing the order of the calls would put the values under the wrong keys.
        rules += rule.arg(i).arg(name, kind == 1 || kind == 2 ? QStringLiteral("JPG") : QStringLiteral("PNG"))
                     .arg(kind == 2 ? 0 : -99)
                     .arg(kind == 3 ? 1 : 0);
    }
    // image4 once more: renamed, with image4's picture.
    rules += rule.arg(kPictures).arg(QStringLiteral("image4"), QStringLiteral("PNG")).arg(-99).arg(0);
    const QString text = page(rules);
    disk.write(text);
    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    const auto images = holdersOf<TransformViewPtr>(readPresented(doc, text, disk.pagePath));
    ASSERT_EQ(images.size(), kPictures + 1);
    // Kept by tag so that the last check can compare two holders after the loop, wherever they
    // stand in the list.
    QHash<int, QImage> byTag;
    for (const TransformViewPtr &image : images) {
        byTag.insert(image->tag(), image->image());
        const int i = image->tag();
        SCOPED_TRACE(i);
        // The additional rule has the tag 48 but shows the picture of image4, so it is compared
        // with the files of number 4.
        const int n = i == kPictures ? 4 : i;
        const QString name = QStringLiteral("image%1").arg(n);
        const int kind = n % 4;
        const QString type = kind == 1 || kind == 2 ? QStringLiteral("JPG") : QStringLiteral("PNG");
        ASSERT_FALSE(image->image().isNull());
        if (kind == 2) {
            const QString file = QDir(disk.folder).filePath(name + QStringLiteral("o.JPG"));
            TransformView one;
            // The reference is read here directly from the file. Its limit of 80 by 60 is twice
            // the 40 by 30 of the rule, and the holder has to show the very same pixels.
            ASSERT_TRUE(one.holdFromFile(file, QSize(80, 60)));
            EXPECT_EQ(image->image(), one.image());
            // These photos are wide enough for the width to set the scale. Number 6 is 360 by 260
            // on disk, so it is held at 80 by 80 * 26 / 36, which integer division cuts to 57.
            EXPECT_EQ(image->image().size(), QSize(80, 80 * (20 + n % 7) / (30 + n)));
            // Holding a smaller picture must not lose the large one: the full image still has the
            // size of the file, 360 by 260 for number 6.
            EXPECT_EQ(image->fullImage().size(), QSize(300 + 10 * n, 200 + 10 * (n % 7)));
        } else {
            EXPECT_EQ(image->image(), StoredPageReader::retrieveImageFile(disk.pagePath, name, type));
        }
        if (kind == 3)
            EXPECT_EQ(image->maskImage(), QImage(QDir(disk.folder).filePath(name + QStringLiteral("_mask.png"))));
        else
            EXPECT_TRUE(image->maskImage().isNull());
    }
    // Equal cache keys mean that both holders share the same image data. Comparing pixels would
    // also pass if the file had been decoded twice.
    EXPECT_EQ(byTag.value(kPictures).cacheKey(), byTag.value(4).cacheKey());
}

// Each picture is read whole after its size was looked at, in either type;
// one wider than the largest side loaded is left out.
TEST(PresentObjects, PicturesAreReadWholeAfterTheirSizeIsChecked)
{
    PresentEditionGuard guard;
    PageOnDisk disk;
    struct Case
    {
        const char *file;
        const char *format;
        QSize size;
        bool loaded;
    };
    // The last picture has only 40002 pixels, far fewer than many that are loaded, so it is its
    // side of 20001 that keeps it out and not its area.
    const Case cases[] = {
        {"image0o.JPG", "JPG", QSize(64, 48), true},
        {"image1o.PNG", "PNG", QSize(33, 17), true},
        {"image2.JPG", "JPG", QSize(5, 90), true},
        {"image3o.PNG", "PNG", QSize(20001, 2), false},
    };
    QString rules;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        QImage picture(c.size, QImage::Format_RGB32);
        // A pattern that changes with x and y makes missing rows show up in the comparison, which
        // a single colour might hide. Painting stops at 200 columns to save time: that covers the
        // pictures that are loaded, the widest being 64, and the 20001 wide one is never compared.
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < std::min(c.size.width(), 200); ++x)
                picture.setPixelColor(x, y, QColor::fromHsv((x * 7 + y * 3) % 360, 180, 60 + (x + y) % 190));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, c.format));
        disk.putFile(QString::fromLatin1(c.file), bytes);
        rules += QStringLiteral(".image%1{position:absolute;left:0px;top:0px;z-index:%1;imagename:image%1;"
                                "imagetype:%2;width:40px;height:30px;slideShowNumber:-99;tableNumber:-99;"
                                "galleryNumber:-99;imageMaskFlag:0;}\n")
                     .arg(i)
                     .arg(QLatin1String(c.format));
    }
    const QString text = page(rules);
    disk.write(text);
    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    const auto images = holdersOf<TransformViewPtr>(readPresented(doc, text, disk.pagePath));
    // The picture that is too large still has its holder, so the counts match.
    ASSERT_EQ(images.size(), qsizetype(std::size(cases)));
    for (const TransformViewPtr &image : images) {
        const Case &c = cases[image->tag()];
        SCOPED_TRACE(c.file);
        if (!c.loaded) {
            EXPECT_TRUE(image->image().isNull());
            continue;
        }
        // JPEG changes pixels when it is saved, so the holder is compared with the file decoded
        // again and not with the picture painted above.
        const QImage onDisk(QDir(disk.folder).filePath(QString::fromLatin1(c.file)));
        // Makes sure that the reference itself was read whole; otherwise two equally damaged
        // pictures would pass as equal.
        ASSERT_EQ(onDisk.size(), c.size);
        EXPECT_EQ(image->image(), onDisk);
    }
}

TEST(PresentObjects, PlainSnippetRule)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    // With snippetFormattingFlag:0 the rule needs no font, colour or border keys, and none are
    // given here.
    const auto snippets = holdersOf<myTextViewPtr>(readPresented(doc, page(
        QStringLiteral(".snippet0{position:absolute;left:20px;top:130px;z-index:4;width:200px;height:40px;nlines:2;"
                       "fixed:1;groupNumber:5;templateName:home;manualLayerIndex:3;snippetFormattingFlag:0;}"),
        QStringLiteral("<div class=snippet0>\n<b>plain</b>\nsnippet\n</div>"))));
    ASSERT_EQ(snippets.size(), 1);
    // The snippet is the same object kind as a text, but the document keeps it in an array of its
    // own.
    ASSERT_EQ(doc.htmlSnippetArray().size(), 1);
    const myTextView &s = *snippets[0];
    EXPECT_EQ(s.frame(), QRectF(20, 130, 200, 40));
    EXPECT_EQ(s.textType(), QStringLiteral("HTMLSnippet"));
    EXPECT_FALSE(s.snippetFormatFlag());
    EXPECT_EQ(s.tableNumber(), -99);
    EXPECT_EQ(s.manualLayerIndex(), 3);
    EXPECT_TRUE(s.moveLock());
    EXPECT_EQ(s.tag(), 4);
    EXPECT_EQ(s.nlines(), 2);
    // The look from here to the dashed border line does not come from the rule. A snippet without
    // formatting gets this fixed set of grey background, dark text, font and an opacity of 0.9.
    EXPECT_EQ(s.colorString(), QStringLiteral("DCDCDC"));
    EXPECT_EQ(s.backgroundHexColorString(), QStringLiteral("DCDCDC"));
    EXPECT_EQ(s.textColorString(), QStringLiteral("4F4C4C"));
    EXPECT_EQ(s.familyName(), QStringLiteral("Helvetica Neue"));
    EXPECT_DOUBLE_EQ(s.alphaValue(), 0.9);
    EXPECT_EQ(s.borderLine(), QStringLiteral("dashed"));
    EXPECT_EQ(s.groupNumber(), 5);
    EXPECT_EQ(s.templateName(), QStringLiteral("home"));
    // The tags stay in the string as text, since a snippet is HTML to be kept and not to be
    // interpreted. The line breaks next to the div tags are dropped, the one between the two lines
    // is kept.
    EXPECT_EQ(s.textView().string(), QStringLiteral("<b>plain</b>\nsnippet"));
}

TEST(PresentObjects, RulesMissingRequiredKeysAreSkipped)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    // Each rule but the last falls short somewhere: the slideshow has no z-index, the gallery line
    // ends before the value of its height, the table grid has no width, image0 no name, image1 no
    // value for its type, snippet0 no nlines, and the rest are cut off after a few characters.
    // Only line1 is complete, and it comes last to show that reading goes on after the broken
    // ones.
    const QString rules = QStringLiteral(
        ".slideshow0{position:absolute;left:10px;top:20px;width:300px;}\n"
        ".galleryGrid0{position:absolute;left:1px;top:2px;z-index:1;width:3px;height\n"
        ".tableGrid0{position:absolute;left:1px;top:2px;z-index:1;height:4px;}\n"
        ".image0{position:absolute;left:1px;top:2px;z-index:1;width:3px;height:4px;imagetype:PNG;}\n"
        ".image1{position:absolute;left:1px;top:2px;z-index:1;width:3px;height:4px;imagename:image1;imagetype\n"
        ".snippet0{position:absolute;left:1px;top:2px;z-index:1;width:3px;height:4px;}\n"
        ".snippet1{\n.image2\n.line0{position:\n"
        ".line1{position:absolute;lineOriginX:1;lineOriginY:2;lineEndX:3;lineEndY:4;z-index:7;}");
    const HolderViewList r = readPresented(doc, page(rules));
    ASSERT_EQ(r.size(), 1);
    ASSERT_TRUE(std::holds_alternative<LineViewPtr>(r[0]));
    EXPECT_EQ(std::get<LineViewPtr>(r[0])->tag(), 7);
}

// ---------------------------------------------------------------- record pages

TEST(PresentObjects, LegacyRecordPageRules)
{
    PresentEditionGuard guard;
    // Set after the guard was made, so the guard undoes this as well.
    EditionSettings::shared().pageDocumentExtension = QStringLiteral("rvaprofile");
    // table1 lacks its column count and its table number. The two ttext rules are cells that name
    // their table, row and column, so they need not come in the order of the grid.
    const QString rules = QStringLiteral(
        ".table0{position:absolute;left:10px;top:20px;width:300px;height:60px;z-index:2;numOfRows:2;numOfColumns:3;"
        "tableNumber:0;fixed:1;}\n"
        ".table1{position:absolute;left:10px;top:20px;width:300px;height:60px;z-index:2;numOfRows:2;}\n"
        ".ttext0{position:absolute;font-size:12px;font-family:\"Times\";color:#112233;border-style:solid;"
        "tableNumber:0;rowNumber:1;columnNumber:2;background-color:#AABBCC;}\n"
        ".ttext1{position:absolute;font-size:10px;font-family:Arial;color:#000000;border-style:none;tableNumber:0;"
        "rowNumber:0;columnNumber:0;}\n");
    const QString body = QStringLiteral("<div class=ttext0>first<br>cell</div>\n<div class=ttext1>second</div>");
    SKTDocument doc;
    const HolderViewList r = readPresented(doc, page(rules, body));

    const auto tables = holdersOf<TableGridViewPtr>(r);
    ASSERT_EQ(tables.size(), 1); // the one lacking its counts is skipped
    EXPECT_EQ(tables[0]->frame(), QRectF(10, 20, 300, 60));
    EXPECT_EQ(tables[0]->tag(), 2);
    EXPECT_EQ(tables[0]->numOfRows(), 2);
    EXPECT_EQ(tables[0]->numOfColumns(), 3);
    EXPECT_EQ(tables[0]->tableNumber(), 0);
    EXPECT_EQ(tables[0]->moveLock(), 1);

    // The cells are looked up in the document and stand in the order of their rules: the cell of
    // row 1, column 2 comes before that of row 0, column 0.
    ASSERT_EQ(doc.textViewArray().size(), 2); // the cells are appended to the texts
    const myTextView &c0 = *doc.textViewArray()[0];
    EXPECT_TRUE(c0.partOfTableFlag());
    EXPECT_EQ(c0.tableNumber(), 0);
    EXPECT_EQ(c0.rowSpot(), 1);
    EXPECT_EQ(c0.columnSpot(), 2);
    // For a cell the colour string is the background colour; the text colour has its own string,
    // checked below.
    EXPECT_EQ(c0.colorString(), QStringLiteral("AABBCC"));
    EXPECT_EQ(c0.textView().backgroundColor(), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(c0.textView().textColor(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(c0.textColorString(), QStringLiteral("112233"));
    EXPECT_EQ(c0.textView().font().family(), QStringLiteral("Times"));
    EXPECT_EQ(c0.textView().font().pixelSize(), 12);
    EXPECT_EQ(c0.textType(), QStringLiteral("Text"));
    EXPECT_EQ(c0.borderLine(), QStringLiteral("solid"));
    // The br tag becomes a line break in the cell's text.
    EXPECT_EQ(c0.textView().string(), QStringLiteral("first\ncell"));
    const myTextView &c1 = *doc.textViewArray()[1];
    // ttext1 has no background-color, so the cell is transparent instead of being given a default
    // colour.
    EXPECT_EQ(c1.textView().backgroundColor().alpha(), 0);
    EXPECT_EQ(c1.textView().string(), QStringLiteral("second"));

    // The same rules mean nothing outside the record editions.
    EditionSettings::shared().pageDocumentExtension = QStringLiteral("varudid");
    // A new document, so that nothing left from the first read can be mistaken for a result of
    // this one.
    SKTDocument plain;
    EXPECT_TRUE(readPresented(plain, page(rules, body)).isEmpty());
    EXPECT_TRUE(plain.textViewArray().isEmpty());
}

// ---------------------------------------------------------------- image names

TEST(PresentObjects, NextImageNames)
{
    PresentEditionGuard guard;
    // Makes a holder that has nothing but a name, which is all the naming code is tested on here.
    auto holder = [](const char *name) {
        auto t = TransformView::initWithFrame(QRectF());
        t->setImageName(QString::fromLatin1(name));
        return t;
    };
    // The names already in use, the name of the page, and the name that should be given next.
    struct Case
    {
        QStringList names;
        const char *pageName;
        const char *expected;
    };
    // The next number is one more than the highest: 0, 3 and 12 give 13. An empty page starts at 0
    // and an empty base template at 10000. A single unnumbered name counts as 0 and so gives 1,
    // not 0. An overlong number is cut so that the next one is 1000000000000; when that name is
    // taken as well, the search goes up from 0, where image0 is taken and image1 is free.
    const Case cases[] = {
        {{"image0", "image3", "image12"}, "home", "image13"},
        {{}, "home", "image0"},
        {{}, "basetemplate", "image10000"},
        {{"photo"}, "home", "image1"},            // a name without a number counts as 0
        {{"image10005", "image10001"}, "basetemplate", "image10006"},
        {{"image7x", "image2"}, "home", "image8"}, // the leading number
        {{"image999999999999999999999"}, "home", "image1000000000000"},
        // Numbers cut at their limit: the lowest free name.
        {{"image999999999999999999999", "image1000000000000", "image0"}, "home", "image1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // A new document for each row, so that only the holders passed in count.
        SKTDocument doc;
        doc.setPageName(QString::fromLatin1(c.pageName));
        SKTImageHolderList extra;
        for (const QString &n : c.names)
            extra.append(holder(n.toLatin1().constData()));
        EXPECT_EQ(doc.getNextImageName(extra), QString::fromLatin1(c.expected));
    }
    // The page's own image graphics count too, and clash with a holder.
    SKTDocument doc;
    auto graphic = std::make_shared<SKTImage>();
    graphic->setImageName(QStringLiteral("image20"));
    doc.insertGraphic(graphic, 0);
    const SKTImageHolderList extra{holder("image4"), holder("image20")};
    // Graphics and holders share one numbering. The highest number among them is 20, in the
    // graphic as well as in the second holder, so the next is 21.
    EXPECT_EQ(doc.getNextImageName(extra), QStringLiteral("image21"));
    EXPECT_TRUE(doc.isImageNameAlreadyInUse(extra[1], extra));
    EXPECT_FALSE(doc.isImageNameAlreadyInUse(extra[0], extra)); // only itself
}

TEST(PresentObjects, DuplicateImageNamesAreRenamedWithTheirFiles)
{
    PresentEditionGuard guard;
    PageOnDisk disk;
    // Two different pictures, so that the checks below notice if the retina copy and the original
    // were swapped while copying.
    const QByteArray retina = pngBytes(20, 10, Qt::blue), original = pngBytes(40, 20, Qt::red);
    disk.putFile(QStringLiteral("image0@2x.PNG"), retina);
    disk.putFile(QStringLiteral("image0o.PNG"), original);
    // The rules differ in number, left edge and z-index, but the image name is image0 in both,
    // which makes the clash.
    const QString rule = QStringLiteral(".image%1{position:absolute;left:%2px;top:0px;z-index:%3;imagename:image0;"
                                        "imagetype:PNG;width:10px;height:10px;slideShowNumber:-99;tableNumber:-99;}\n");
    const QString text = page(rule.arg(0).arg(0).arg(1) + rule.arg(1).arg(50).arg(1));
    disk.write(text);
    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    const auto images = holdersOf<TransformViewPtr>(readPresented(doc, text, disk.pagePath));
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0]->imageName(), QStringLiteral("image1"));
    // The left edge tells the two apart, as their tags are equal. The first rule has left 0, so it
    // is the earlier holder that gets the new name while the later one keeps image0.
    EXPECT_EQ(images[0]->frame().x(), 0);
    EXPECT_EQ(images[1]->imageName(), QStringLiteral("image0"));
    // One holder was renamed, so the document counts as changed once. The stored page no longer
    // matches it until it is saved.
    EXPECT_EQ(doc.documentChangedCounter(), 1);
    EXPECT_EQ(testsupport::readFile(QDir(disk.folder).filePath(QStringLiteral("image1@2x.PNG"))), retina);
    EXPECT_EQ(testsupport::readFile(QDir(disk.folder).filePath(QStringLiteral("image1o.PNG"))), original);
    // The files are copied and not moved, because the other holder still uses the old name.
    EXPECT_EQ(testsupport::readFile(QDir(disk.folder).filePath(QStringLiteral("image0o.PNG"))), original);
    // There was no plain image0.PNG, so no plain file appears under the new name either: only the
    // forms that exist are copied.
    EXPECT_FALSE(QFileInfo::exists(QDir(disk.folder).filePath(QStringLiteral("image1.PNG"))));

    // A second read of the same document starts its counter again.
    readPresented(doc, page(rule.arg(0).arg(0).arg(1)), disk.pagePath);
    EXPECT_EQ(doc.documentChangedCounter(), 0);
}

TEST(PresentObjects, TransferNeverOverwritesAndRefusesUnsafeNames)
{
    PageOnDisk disk;
    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    // Plain words serve as content because the transfer copies bytes and does not decode pictures.
    disk.putFile(QStringLiteral("image0@2x.JPG"), "new retina");
    disk.putFile(QStringLiteral("image0o.JPG"), "new original");
    disk.putFile(QStringLiteral("image5o.JPG"), "kept");
    // The result is false because the original could not be copied over the existing image5o.JPG.
    // The retina copy is still made, so false means that not everything was copied and not that
    // nothing was.
    EXPECT_FALSE(PagePictureFiles(doc).transferImageFilesForNewName(QStringLiteral("image0"), QStringLiteral("image5"), QStringLiteral("JPG")));
    EXPECT_EQ(testsupport::readFile(QDir(disk.folder).filePath(QStringLiteral("image5o.JPG"))), QByteArray("kept"));
    EXPECT_EQ(testsupport::readFile(QDir(disk.folder).filePath(QStringLiteral("image5@2x.JPG"))), QByteArray("new retina"));

    const QSet<QString> before = pagefiletest::treeOf(disk.dir.path());
    // In turn: a path in the old name, a path in the new name, a path in the type, a space in the
    // new name, and an empty new name. Each has to be refused before a file is touched, which the
    // comparison of the folder tree after the loop shows.
    for (const auto &[from, to, type] : {std::tuple{"../home", "image9", "JPG"}, std::tuple{"image0", "../image9", "JPG"},
                                         std::tuple{"image0", "image9", "JPG/../x"}, std::tuple{"image0", "a b", "JPG"},
                                         std::tuple{"image0", "", "JPG"}}) {
        EXPECT_FALSE(PagePictureFiles(doc).transferImageFilesForNewName(QString::fromLatin1(from), QString::fromLatin1(to),
                                                      QString::fromLatin1(type)));
    }
    EXPECT_EQ(pagefiletest::treeOf(disk.dir.path()), before);
}

TEST(PresentObjects, HostileImageNamesNeverBecomePaths)
{
    PresentEditionGuard guard;
    PageOnDisk disk;
    // Pictures that a hostile name would reach outside the page folder.
    const QByteArray bait = pngBytes(5, 5, Qt::magenta);
    // The pictures stand in the site folder, one level above the page folder, in the two forms
    // that the reader looks for. If "../x" were followed it would find a real picture, so an empty
    // holder proves a refusal and not just a missing file.
    pagefiletest::put(disk.dir.filePath(QStringLiteral("xo.PNG")), bait);
    pagefiletest::put(disk.dir.filePath(QStringLiteral("x@2x.PNG")), bait);
    // This one lies inside the page folder and could be opened. It has to stay unread because of
    // the space in its name alone.
    disk.putFile(QStringLiteral("a bo.PNG"), bait);
    disk.putFile(QStringLiteral("image0o.PNG"), pngBytes(6, 6, Qt::cyan));
    const QString rule = QStringLiteral(".image%1{position:absolute;left:0px;top:0px;z-index:%1;imagename:%2;"
                                        "imagetype:%3;width:10px;height:10px;slideShowNumber:-99;tableNumber:-99;"
                                        "imageMaskFlag:1;}\n");
    // Four rules go wrong in the name or in the type, and the fifth is good. The rule with tag 4
    // has the valid name image0 but a path as its type, so it also competes with the good image
    // for that name.
    const QString text = page(rule.arg(1).arg(QStringLiteral("../x"), QStringLiteral("PNG"))
                              + rule.arg(2).arg(QStringLiteral("/etc/passwd"), QStringLiteral("PNG"))
                              + rule.arg(3).arg(QStringLiteral("a b"), QStringLiteral("PNG"))
                              + rule.arg(4).arg(QStringLiteral("image0"), QStringLiteral("../../x"))
                              + rule.arg(5).arg(QStringLiteral("image0"), QStringLiteral("PNG")));
    disk.write(text);
    // Taken after all files have been written and before the read, so that any file the read
    // leaves behind shows up at the end.
    const QSet<QString> before = pagefiletest::treeOf(disk.dir.path());

    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    const auto images = holdersOf<TransformViewPtr>(readPresented(doc, text, disk.pagePath));
    ASSERT_EQ(images.size(), 5);
    const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // Collects the final names; five different ones at the end mean that the replacements clash
    // neither with each other nor with image0.
    QSet<QString> names;
    for (const TransformViewPtr &t : images) {
        SCOPED_TRACE(t->tag());
        EXPECT_TRUE(safe.match(t->imageName()).hasMatch()) << t->imageName().toStdString();
        // The type is part of the file name too, so the path given as type for tag 4 has to be
        // replaced by a plain PNG.
        EXPECT_TRUE(t->imageType() == QLatin1String("PNG"));
        names.insert(t->imageName());
        // The renamed holders must not pick up a picture through their new names either, nor a
        // mask, which the rules ask for with imageMaskFlag:1.
        if (t->tag() != 5) {
            EXPECT_TRUE(t->image().isNull());
            EXPECT_TRUE(t->maskImage().isNull());
        }
    }
    EXPECT_EQ(names.size(), 5);
    // The good image keeps its name and picture; four new names were given.
    EXPECT_EQ(images[0]->imageName(), QStringLiteral("image0"));
    EXPECT_EQ(images[0]->image().size(), QSize(6, 6));
    EXPECT_EQ(doc.documentChangedCounter(), 4);
    // The function that fetches a picture is called directly here, without the renaming done by
    // the page read, so it has to refuse these names by itself.
    EXPECT_TRUE(StoredPageReader::retrieveImageFile(disk.pagePath, QStringLiteral("../x"), QStringLiteral("PNG")).isNull());
    EXPECT_TRUE(StoredPageReader::retrieveImageFile(disk.pagePath, QStringLiteral("a b"), QStringLiteral("PNG")).isNull());
    // A link inside the page folder is not followed out of it.
    ASSERT_TRUE(QFile::link(disk.dir.filePath(QStringLiteral("xo.PNG")), QDir(disk.folder).filePath(QStringLiteral("image7o.PNG"))));
    // The plain form is linked as well as the original, so that refusing the first does not simply
    // lead to the second.
    ASSERT_TRUE(QFile::link(disk.dir.filePath(QStringLiteral("xo.PNG")), QDir(disk.folder).filePath(QStringLiteral("image7.PNG"))));
    EXPECT_TRUE(StoredPageReader::retrieveImageFile(disk.pagePath, QStringLiteral("image7"), QStringLiteral("PNG")).isNull());
    // The counterpart to the refusals above: with the same call a good name still finds its
    // picture.
    EXPECT_FALSE(StoredPageReader::retrieveImageFile(disk.pagePath, QStringLiteral("image0"), QStringLiteral("PNG")).isNull());
    // Nothing was written anywhere.
    const QSet<QString> links{QStringLiteral("home/image7o.PNG"), QStringLiteral("home/image7.PNG")};
    // The two links were made by this test, so they are added to the earlier tree. The four new
    // names given during the read left no files.
    EXPECT_EQ(pagefiletest::treeOf(disk.dir.path()), before + links);
}

// ---------------------------------------------------------------- the whole read

TEST(PresentObjects, ResultIsSortedByTagAndKindOrderForEqualTags)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    // The rules stand in the text in neither tag nor kind order. The line comes before the image
    // there and has the same tag, so an image found first in the result can only be due to its
    // kind.
    const HolderViewList r = readPresented(doc, page(QStringLiteral(
        ".line0{position:absolute;lineOriginX:1;lineOriginY:2;lineEndX:3;lineEndY:4;z-index:5;}\n"
        ".snippet0{position:absolute;left:20px;top:130px;z-index:1;width:200px;height:40px;nlines:0;}\n"
        ".image0{position:absolute;left:0px;top:0px;z-index:5;imagename:image0;imagetype:PNG;width:1px;height:1px;}\n"
        ".slideshow0{position:absolute;left:1px;top:2px;z-index:9;width:3px;height:4px;}")));
    ASSERT_EQ(r.size(), 4);
    EXPECT_TRUE(std::holds_alternative<OuterSlideShowPtr>(r[0]));
    EXPECT_TRUE(std::holds_alternative<TransformViewPtr>(r[1])); // images before lines at equal tags
    EXPECT_TRUE(std::holds_alternative<LineViewPtr>(r[2]));
    EXPECT_TRUE(std::holds_alternative<myTextViewPtr>(r[3]));
}

TEST(PresentObjects, BaseTemplateObjectsAreLeftOutOfPagesUnlessDuplicated)
{
    PresentEditionGuard guard;
    // One line belongs to the page itself; the other line and the gallery belong to the base
    // template.
    const QString rules = QStringLiteral(
        ".line0{position:absolute;lineOriginX:1;lineOriginY:2;lineEndX:3;lineEndY:4;z-index:2;templateName:basetemplate;}\n"
        ".line1{position:absolute;lineOriginX:1;lineOriginY:2;lineEndX:3;lineEndY:4;z-index:1;templateName:home;}\n"
        ".galleryGrid0{position:absolute;left:1px;top:2px;z-index:0;width:3px;height:4px;templateName:basetemplate;}");
    PageOnDisk disk;
    disk.write(page(rules));
    {
        // Each block has its own document, so the array sizes checked here come from a single
        // read.
        SKTDocument doc;
        doc.setPageName(QStringLiteral("home"));
        const HolderViewList r = readPresented(doc, page(rules), disk.pagePath);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(std::get<LineViewPtr>(r[0])->templateName(), QStringLiteral("home"));
        EXPECT_EQ(doc.lineArray().size(), 2); // the arrays keep every holder read
    }
    {
        SKTDocument doc;
        // While the base template itself is read, nothing is left out, not even the line that
        // names the page home.
        const HolderViewList r = readPresented(doc, page(rules), disk.pagePath, QStringLiteral("basetemplate"));
        EXPECT_EQ(r.size(), 3);
    }
    {
        // The marker is read from the page text in hand.
        const QString duplicated = page(rules) + QStringLiteral("\n<!--BASE TEMPLATE DUPLICATED-->\n");
        disk.write(duplicated);
        SKTDocument doc;
        doc.setPageName(QStringLiteral("home"));
        const HolderViewList r = readPresented(doc, duplicated, disk.pagePath);
        // With the marker the objects of the base template belong to the page: all three are
        // returned, and the loop below expects their template name to have become home.
        ASSERT_EQ(r.size(), 3);
        // The generic lambda calls templateName() on whichever kind the variant holds, so it
        // compiles only as long as each kind has that method.
        for (const HolderView &h : r)
            EXPECT_EQ(std::visit([](const auto &p) { return p->templateName(); }, h), QStringLiteral("home"));
    }
}

TEST(PresentObjects, PageBAfterPageAKeepsNothingOfA)
{
    PresentEditionGuard guard;
    PageOnDisk disk;
    // Leaves something behind in several places: a slideshow, two images with the same name, which
    // force a rename and so a change count of 1, a snippet, and keywords in the head.
    const QString a = page(QStringLiteral(
        ".slideshow0{position:absolute;left:1px;top:2px;z-index:9;width:3px;height:4px;}\n"
        ".image0{position:absolute;left:0px;top:0px;z-index:1;imagename:image0;imagetype:PNG;width:1px;height:1px;}\n"
        ".image1{position:absolute;left:0px;top:0px;z-index:1;imagename:image0;imagetype:PNG;width:1px;height:1px;}\n"
        ".snippet0{position:absolute;left:20px;top:130px;z-index:1;width:200px;height:40px;nlines:0;}\n"),
        QString(), QStringLiteral("<meta name=\"keywords\" content=\"page a\">"));
    disk.write(a);
    SKTDocument doc;
    doc.setPagePath(disk.pagePath);
    readPresented(doc, a, disk.pagePath);
    // Both checks are preconditions. If page A had left no count and no keywords, finding none
    // after page B would prove nothing.
    ASSERT_EQ(doc.documentChangedCounter(), 1);
    ASSERT_EQ(doc.metaKeywords(), QStringLiteral("page a"));

    const QString b = page(QStringLiteral(".line0{position:absolute;lineOriginX:1;lineOriginY:2;lineEndX:3;lineEndY:4;z-index:5;}"));
    const HolderViewList r = readPresented(doc, b, disk.pagePath);
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(doc.slideshowArray().isEmpty());
    EXPECT_TRUE(doc.imageViewArray().isEmpty());
    EXPECT_TRUE(doc.htmlSnippetArray().isEmpty());
    EXPECT_TRUE(doc.textViewArray().isEmpty());
    EXPECT_EQ(doc.lineArray().size(), 1);
    EXPECT_EQ(doc.documentChangedCounter(), 0);
    EXPECT_TRUE(doc.metaKeywords().isEmpty());

    // A page that cannot be read answers nothing and leaves no holders of B.
    QString error;
    // An empty text fails: the optional is empty and the error text is filled. The line of page B
    // was still in the document, so the empty array checked below shows that the old holders go
    // even when the read fails.
    EXPECT_FALSE(StoredPageReader(doc).presentObjects(QString(), QStringLiteral("home"), QString(), QStringLiteral("home"),
                                    disk.pagePath, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(doc.lineArray().isEmpty());
    // The second failure is a page that breaks off in the middle of a rule. The half line must not
    // turn up as a holder.
    EXPECT_FALSE(StoredPageReader(doc).presentObjects(QStringLiteral("<html><head>\n.line0{position:absolute;lineOriginX:1;"),
                                    QStringLiteral("home"), QString(), QStringLiteral("home"), disk.pagePath, &error));
    EXPECT_TRUE(doc.lineArray().isEmpty());
}

TEST(PresentObjects, UnknownFontIsReportedOnce)
{
    PresentEditionGuard guard;
    // Recorded alerts are kept outside this test, so those of earlier tests have to go before the
    // list can be checked for being empty.
    Alert::clearRecorded();
    SKTDocument doc;
    // Both texts use the same unknown family. Neither is dropped for it, and the set holds the
    // name once.
    const QString rule = QStringLiteral(".text%1{position:absolute;left:20px;top:20px;z-index:1;font-size:12px;"
                                        "font-family:\"NoSuchFamilyZib\";width:100px;height:20px;padding:0px;"
                                        "border-style:none;border-width:0px;nlines:1;}\n");
    const HolderViewList r = readPresented(doc, page(rule.arg(0) + rule.arg(1),
                                            QStringLiteral("<div class=text0>a</div>\n<div class=text1>b</div>")));
    EXPECT_EQ(holdersOf<myTextViewPtr>(r).size(), 2);
    // Kept for the window to tell, not told by the read.
    EXPECT_EQ(doc.notSupportedFontSet(), SKTFontNameSet{QStringLiteral("NoSuchFamilyZib")});
    EXPECT_TRUE(Alert::recorded().isEmpty());
    // The next read starts afresh.
    readPresented(doc, page(QString(), QString()));
    EXPECT_TRUE(doc.notSupportedFontSet().isEmpty());
}

TEST(PresentObjects, FormattedSnippetAndFormFieldRulesGoToTheTextParsers)
{
    PresentEditionGuard guard;
    SKTDocument doc;
    // The counterpart to the plain snippet above: with snippetFormattingFlag:1 the rule brings its
    // own font, colour, padding and border and is read like a text, but the result must still be a
    // snippet.
    const auto snippets = holdersOf<myTextViewPtr>(readPresented(doc, page(
        QStringLiteral(".snippet0{position:absolute;left:240px;top:130px;z-index:5;font-size:12px;color:#000000;"
                       "width:220px;height:40px;font-family:\"Helvetica Neue\";padding:4px;border-style:none;"
                       "border-width:0px;nlines:1;snippetFormattingFlag:1;containsLinkFlag:0;}"),
        QStringLiteral("<div class=snippet0>\n<i>formatted</i>\n</div>"))));
    ASSERT_EQ(snippets.size(), 1);
    EXPECT_EQ(snippets[0]->textType(), QStringLiteral("HTMLSnippet"));
    EXPECT_TRUE(snippets[0]->snippetFormatFlag());
    EXPECT_EQ(snippets[0]->containsLinkFlag(), 0);
    EXPECT_EQ(snippets[0]->tag(), 5);
    EXPECT_EQ(snippets[0]->textView().string(), QStringLiteral("<i>formatted</i>"));

    // On a form page a field rule is a form field, except while the base
    // template is read.
    const QString field = page(QStringLiteral(
        ".text0{position:absolute;left:10px;top:10px;z-index:1;font-size:12px;width:100px;height:50px;"
        "font-family:\"Helvetica Neue\";padding:0px;border-style:none;border-width:0px;formType:textarea;formTag:1;}"));
    // The file extension php is what makes this document a form page. It has to be set before the
    // read.
    SKTDocument form;
    form.setPageFileExtension(QStringLiteral("php"));
    const auto fields = holdersOf<myTextViewPtr>(readPresented(form, field));
    ASSERT_EQ(fields.size(), 1);
    // The page has no text for this field in its body; the placeholder follows from
    // formType:textarea.
    EXPECT_EQ(fields[0]->textView().string(), QStringLiteral("Paragraph Placeholder"));
    // The page gives neither of these texts, so the document falls back on its standard ones.
    EXPECT_EQ(form.formSubmitButtonValue(), QStringLiteral("Submit"));
    EXPECT_EQ(form.formSentResponse(), QStringLiteral("Thank you for submitting this form."));
    QString error;
    // Called directly because readPresented passes "home" as the second argument, whereas here
    // both names have to be the base template. The document is the same php one, so only the names
    // make the difference.
    const auto base = StoredPageReader(form).presentObjects(field, QStringLiteral("basetemplate"), QString(), QStringLiteral("basetemplate"),
                                          QString(), &error);
    ASSERT_TRUE(base.has_value());
    const auto texts = holdersOf<myTextViewPtr>(*base);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_NE(texts[0]->textView().string(), QStringLiteral("Paragraph Placeholder"));
}

TEST(PresentObjects, GeneratedPageOfEveryKind)
{
    PresentEditionGuard guard;
    // A page as the generator writes it, read from a fixture, in contrast to the hand-written
    // rules above. The counts below belong to that fixture and have to change with it.
    const QString text = QString::fromUtf8(testsupport::readFile(testsupport::fixturePath(
        QStringLiteral("htmlgen/everykind.design.html"))));
    ASSERT_FALSE(text.isEmpty());
    SKTDocument doc;
    // No page path is given, so there is no folder to take pictures from. The image holders have
    // to come back all the same.
    const HolderViewList r = readPresented(doc, text, QString(), QStringLiteral("everykind"));
    EXPECT_EQ(holdersOf<myTextViewPtr>(r).size(), 5 + 2);
    EXPECT_EQ(holdersOf<TransformViewPtr>(r).size(), 6);
    EXPECT_EQ(holdersOf<OuterSlideShowPtr>(r).size(), 1);
    EXPECT_EQ(holdersOf<GalleryGridViewPtr>(r).size(), 1);
    EXPECT_EQ(holdersOf<TableGridViewPtr>(r).size(), 1);
    EXPECT_EQ(holdersOf<LineViewPtr>(r).size(), 1);
    EXPECT_EQ(doc.textViewArray().size(), 5);
    EXPECT_EQ(doc.htmlSnippetArray().size(), 2);
    // Slides keep their slideshow, gallery pictures their gallery and spot.
    int slides = 0, galleryPictures = 0;
    // The links between an image and its slideshow or gallery are plain numbers in the rules.
    // Counting them shows that they survive the way from the generator through the reader.
    for (const TransformViewPtr &t : holdersOf<TransformViewPtr>(r)) {
        slides += t->slideShowNumber() == 0 ? 1 : 0;
        if (t->galleryNumber() == 0) {
            ++galleryPictures;
            EXPECT_EQ(t->rowSpot(), 0);
        }
    }
    EXPECT_EQ(slides, 3); // image1 belongs to slideshow 0 as the generator wrote it
    EXPECT_EQ(galleryPictures, 3);
    // Compares neighbours, which is enough to show that the whole list is in order. Equal tags are
    // allowed, since several kinds may share one.
    for (qsizetype i = 1; i < r.size(); ++i) {
        auto tagOf = [](const HolderView &h) { return std::visit([](const auto &p) { return p->tag(); }, h); };
        EXPECT_GE(tagOf(r[i - 1]), tagOf(r[i]));
    }
}
