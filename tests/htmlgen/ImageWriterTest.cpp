/*
 * Checks the image pass, which turns the pictures queued in a WriterContext into CSS rules, HTML
 * elements, rules for high-density screens and image files. Most tests make images with makeImage,
 * build a context from the same list and let runImagePass queue them and call the writer. The last
 * test but one queues a table cell's record directly, the other kind of entry the queue accepts.
 * The pass also stores cleaned names, types, link options and alternative texts back into the
 * models, so several tests inspect the image after the call. Tests about files point
 * ctx.pageFolder into a temporary directory before running the pass.
 */
#include "WriterTestSupport.h"
#include "htmlgen/ImageWriter.h"
#include "model/SKTImage.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <clocale>
#include <string>
#include <QTemporaryDir>

using namespace writertest;

namespace {
// The default opacity of 1.0 selects the opaque form of the rule, and a value below 1 selects the
// other. No pixels, link or alternative text are set, so a test that needs them adds them itself.
std::shared_ptr<SKTImage> makeImage(const QString &name, QRectF bounds, double opacity = 1.0)
{
    auto i = std::make_shared<SKTImage>();
    i->setImageName(name);
    i->setImageType(QStringLiteral("PNG"));
    i->setBounds(bounds);
    i->setOpacity(opacity);
    i->setSelectable(true);
    i->setSlideShowNumber(SKTNone);
    return i;
}

// Each queue entry holds either an image or a cell record, and here the record is null. The cast
// gives null for a graphic that isn't an SKTImage, so callers pass images only. Entries are
// appended, so a second call with the same context would queue its images after the earlier ones.
ImagePassTexts runImagePass(WriterContext &ctx, const SKTGraphicList &images)
{
    for (const auto &g : images)
        ctx.imageViewArray.append(PictureItem{std::dynamic_pointer_cast<SKTImage>(g), nullptr});
    return writeImages(ctx);
}
} // namespace

// The number is read from the digits right after the word image and ends at the first other
// character, so image7abc gives 7. A name with no such digits gives 0.
TEST(ImageWriter, NameNumber)
{
    EXPECT_EQ(imageNameIndex(QStringLiteral("image12")), 12);
    EXPECT_EQ(imageNameIndex(QStringLiteral("image")), 0);
    EXPECT_EQ(imageNameIndex(QStringLiteral("photo")), 0);
    EXPECT_EQ(imageNameIndex(QStringLiteral("image7abc")), 7);
}

TEST(ImageWriter, VariantsOrderAndSize)
{
    // The names are chosen so that text order and number order disagree: as text, image10 sorts
    // before image2. The rules have to come out as 2, 10, 11, whatever the order in the list.
    auto a = makeImage(QStringLiteral("image10"), {10, 20, 200, 100}, 0.5);
    auto b = makeImage(QStringLiteral("image2"), {0, 0, 200, 100});
    // The border changes only the written height, from 100 to 105. The width stays 200.
    b->setBorderWidth(5);
    b->setShadowFlag(1);
    auto c = makeImage(QStringLiteral("image11"), {0, 0, 0, 50});
    c->setBorderWidth(3); // no width: no division by zero
    SKTGraphicList graphics{a, b, c};
    WriterContext ctx = contextFor(graphics);
    const ImagePassTexts t = runImagePass(ctx, graphics);

    const qsizetype i2 = t.imageRules.indexOf(QStringLiteral(".image2{"));
    const qsizetype i10 = t.imageRules.indexOf(QStringLiteral(".image10{"));
    const qsizetype i11 = t.imageRules.indexOf(QStringLiteral(".image11{"));
    // indexOf returns -1 for a missing rule. With i2 at least 0, the two comparisons below also
    // prove that the other rules exist.
    ASSERT_GE(i2, 0);
    EXPECT_LT(i2, i10);
    EXPECT_LT(i10, i11);

    // Variant A (opacity below 1).
    EXPECT_CONTAINS(t.imageRules, ".image10{position:absolute;left:10px;top:20px;z-index:3;imagename:image10;imagetype:PNG;"
                                  "width:200px;height:100px;reflection:0;reflection-fraction:0.000000;border-width:0px;");
    EXPECT_CONTAINS(t.imageRules, "opacity:0.500000;filter:alpha(opacity=50.000000);box-shadow:0px 0px 0.000000px #000000;"
                                  "shadowOpacity:1.000000;shadowRadius:0.000000;shadowOffSetY:0;imageAlpha:0.500000;");
    // Cuts out the text from the selector up to the closing brace, so a property belonging to
    // another image can't satisfy or break the check. For ruleB the + 1 keeps the brace, which the
    // endsWith check needs.
    const QString ruleA = t.imageRules.mid(i10, t.imageRules.indexOf(QLatin1Char('}'), i10) - i10);
    EXPECT_NOT_CONTAINS(ruleA, "slideNumber");
    // Variant B with border and shadow.
    const QString ruleB = t.imageRules.mid(i2, t.imageRules.indexOf(QLatin1Char('}'), i2) - i2 + 1);
    EXPECT_CONTAINS(ruleB, "width:200px;height:105px;");
    // The shadow flag alone gives an offset of 2 and a radius of 3. The image above has no flag,
    // and both values are 0 there.
    EXPECT_CONTAINS(ruleB, "box-shadow:0px 2px 3.000000px #000000;shadowOpacity:1.000000;shadowRadius:3.000000;shadowOffSetY:2;");
    EXPECT_NOT_CONTAINS(ruleB, "filter:");
    EXPECT_TRUE(ruleB.endsWith(QStringLiteral("slideNumber:0;}")));
    EXPECT_CONTAINS(ruleB, "templateName:page1;");
    EXPECT_CONTAINS(ruleB, "galleryNumber:-99;galleryRowSpot:-99;galleryColumnSpot:-99;tableNumber:-99;");
    EXPECT_CONTAINS(ruleB, "topPaddingTypeStr:;");
    // makeImage leaves the alternative text null, and the pass replaces it with an empty string.
    // Qt treats null and empty strings as equal, so isNull is needed to tell them apart.
    EXPECT_EQ(b->altText(), QStringLiteral(""));
    EXPECT_FALSE(b->altText().isNull());
    // None of these images has the retina flag, so the text holds just the opening of the media
    // query.
    EXPECT_EQ(t.retinaRules, QStringLiteral("@media(-webkit-min-device-pixel-ratio: 2) {"));
    EXPECT_CONTAINS(t.imageBody, "<div class=image2><img src=\"page1/image2@2x.PNG\" width=100% class=\"img-responsive\" "
                                 "title=\"\" alt=\"\"></div>\n");
}

TEST(ImageWriter, LinksAltTextAndRetina)
{
    struct Case
    {
        QString link;
        QString expect; // "" for no anchor
    };
    // The first two links count as empty. The third is trimmed, cut at the line break and has its
    // inner space encoded as %20. The fourth keeps its characters, but escaped, so it can't leave
    // the href attribute.
    const QList<Case> cases = {
        {QStringLiteral("http://"), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral(" http://ex.com/a b\nmore"), QStringLiteral("<a href=\"http://ex.com/a%20b\" target=\"_self\">")},
        {QStringLiteral("http://x/\"><script>"), QStringLiteral("<a href=\"http://x/&quot;&gt;&lt;script&gt;\" target=\"_self\">")},
    };
    for (const Case &c : cases) {
        auto img = makeImage(QStringLiteral("image1"), {0, 0, 10, 10});
        img->setLink(c.link);
        img->setLinkOption(QString());
        img->setAltText(QStringLiteral("Tom's \"<b>\" -->"));
        img->setRetinaFlag(true);
        img->setManualLayerIndex(7);
        SKTGraphicList graphics{img};
        WriterContext ctx = contextFor(graphics);
        const ImagePassTexts t = runImagePass(ctx, graphics);
        // The test is for null, not empty, so a case that expects no anchor has to use QString().
        if (c.expect.isNull()) {
            EXPECT_NOT_CONTAINS(t.imageBody, "<a ");
        } else {
            EXPECT_CONTAINS(t.imageBody, c.expect);
            EXPECT_EQ(img->linkOption(), QStringLiteral("_self"));
        }
        // Escaped exactly once.
        EXPECT_CONTAINS(t.imageBody, "alt=\"Tom&#39;s &quot;&lt;b&gt;&quot; --&gt;\"");
        // The retina rule lies one layer above the manual index: 7 gives z-index 8.
        EXPECT_CONTAINS(t.retinaRules, ".image1{position:absolute;background-size:10px 10px !important;z-index:8;"
                                       "background:transparent url(\"page1/image1@2x.PNG\");}");
    }
}

TEST(ImageWriter, UnsafeNamesAndPageNamesNeverBecomePaths)
{
    // A name with path parts is replaced as a whole by image500, while the type is reduced to the
    // usable PNG. Both results are stored in the image, so later uses of the model see the cleaned
    // values.
    auto img = makeImage(QStringLiteral("../../etc/x"), {0, 0, 10, 10});
    img->setImageType(QStringLiteral("PNG\"><script>"));
    SKTGraphicList graphics{img};
    WriterContext ctx = contextFor(graphics);
    ctx.pageName = QStringLiteral("my page");
    const ImagePassTexts t = runImagePass(ctx, graphics);
    EXPECT_EQ(img->imageName(), QStringLiteral("image500"));
    EXPECT_NOT_CONTAINS(t.imageRules + t.imageBody, "..");
    EXPECT_NOT_CONTAINS(t.imageBody, "<script");
    EXPECT_EQ(img->imageType(), QStringLiteral("PNG"));
    // The space in the page name is percent-encoded in the address, though ctx.pageName itself
    // contains a plain space.
    EXPECT_CONTAINS(t.imageBody, "src=\"my%20page/image500@2x.PNG\"");
}

TEST(ImageWriter, BaseTemplatePictureUsesItsFolderAndIsNotSaved)
{
    QTemporaryDir dir;
    auto img = makeImage(QStringLiteral("image3"), {0, 0, 10, 10});
    // Together with the template name below, this marks the picture as one that comes from the
    // base template and not from the page being written.
    img->setSelectable(false);
    img->setTemplateName(QStringLiteral("basetemplate.html"));
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    // Both pixels and a mask are supplied, so the absence of files below comes from the template
    // handling and not from a lack of anything to save.
    img->setInputImage(pixels);
    img->setMaskImage(pixels);
    SKTGraphicList graphics{img};
    WriterContext ctx = contextFor(graphics);
    ctx.pageFolder = dir.filePath(QStringLiteral("page1"));
    const ImagePassTexts t = runImagePass(ctx, graphics);
    EXPECT_EQ(img->templateName(), QStringLiteral("basetemplate"));
    EXPECT_CONTAINS(t.imageBody, "src=\"basetemplate/image3@2x.PNG\"");
    // Its files, the mask too, are the base template's.
    for (const char *file : {"image3o.PNG", "image3@2x.PNG", "image3_mask.png"})
        EXPECT_FALSE(QFileInfo::exists(ctx.pageFolder + u'/' + QLatin1String(file))) << file;
}

TEST(ImageWriter, WritesOriginalRetinaAndMaskFiles)
{
    QTemporaryDir dir;
    auto img = makeImage(QStringLiteral("image4"), {0, 0, 20, 10});
    QImage pixels(100, 50, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    img->setInputImage(pixels);
    QImage mask(100, 50, QImage::Format_ARGB32);
    mask.fill(Qt::white);
    img->setMaskImage(mask);
    // The second image has another format and no mask, so it covers a file name and encoder
    // different from the first and adds no mask file.
    auto jpg = makeImage(QStringLiteral("image5"), {0, 0, 20, 10});
    jpg->setImageType(QStringLiteral("JPG"));
    jpg->setInputImage(pixels);
    SKTGraphicList graphics{img, jpg};
    WriterContext ctx = contextFor(graphics);
    // The test doesn't create this folder. The pass has to do so before it can save anything.
    ctx.pageFolder = dir.filePath(QStringLiteral("page1"));
    const ImagePassTexts t = runImagePass(ctx, graphics);
    // Failed saves are collected as messages in the context, so printing them here explains a
    // missing file before the checks below fail on it.
    EXPECT_TRUE(ctx.imageSaveErrors.isEmpty()) << qPrintable(ctx.imageSaveErrors.join(QLatin1Char('\n')));
    const QDir folder(ctx.pageFolder);
    EXPECT_EQ(QImageReader(folder.filePath(QStringLiteral("image4o.PNG"))).format(), QByteArray("png"));
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("image4o.PNG"))).size(), QSize(100, 50));
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("image4@2x.PNG"))).width(), 40); // twice the drawn width
    EXPECT_EQ(QImageReader(folder.filePath(QStringLiteral("image4_mask.png"))).format(), QByteArray("png"));
    EXPECT_EQ(QImageReader(folder.filePath(QStringLiteral("image5o.JPG"))).format(), QByteArray("jpeg"));
    EXPECT_CONTAINS(t.imageRules, "imageMaskFlag:1;");
    // No temporary files are left behind.
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 5);
}

TEST(ImageWriter, TableCellPictureGetsRuleAndElement)
{
    // No table writer runs in this test, so the numbers, spots and bounds it would supply are set
    // by hand.
    auto record = std::make_shared<TransformView>();
    record->setImageName(QStringLiteral("image8"));
    record->setImageType(QStringLiteral("PNG"));
    record->setBounds(QRectF(30, 40, 50, 60));
    record->setOpacity(1.0f);
    record->setSelectable(true);
    ZIB_SET_FIELD(*record, SlideShowNumber, SKTNone);
    ZIB_SET_FIELD(*record, GalleryNumber, SKTNone);
    ZIB_SET_FIELD(*record, TableNumber, 0);
    record->setRowSpot(1);
    record->setColumnSpot(0);
    WriterContext ctx = contextFor({});
    // The context was built from an empty list and knows no layer for this record. The tag
    // supplies it and appears as z-index 4.
    ctx.setTag(*record, 4);
    ctx.imageViewArray.append(PictureItem{nullptr, record});
    const ImagePassTexts t = writeImages(ctx);
    EXPECT_CONTAINS(t.imageRules, ".image8{position:absolute;left:30px;top:40px;z-index:4;");
    // SKTNone is written as -99. The row and column spots are printed in the gallery fields even
    // though the record belongs to a table.
    EXPECT_CONTAINS(t.imageRules, "galleryNumber:-99;galleryRowSpot:1;galleryColumnSpot:0;tableNumber:0;");
    EXPECT_CONTAINS(t.imageBody, "<div class=image8>");
}

TEST(ImageWriter, NumbersIgnoreTheProcessLocale)
{
    // A default-constructed QLocale copies the current default, so it has to be made before
    // setDefault changes it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A null argument only asks for the current locale. The returned pointer may be overwritten by
    // the next setlocale call, so its text is copied into a std::string first.
    const char *oldLc = setlocale(LC_NUMERIC, nullptr);
    const std::string saved = oldLc ? oldLc : "C";
    // If this locale isn't installed, setlocale returns null and changes nothing, and the test
    // then covers the Qt default alone.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    auto img = makeImage(QStringLiteral("image1"), {0.5, 0, 10, 10}, 0.5);
    SKTGraphicList graphics{img};
    WriterContext ctx = contextFor(graphics);
    const ImagePassTexts t = runImagePass(ctx, graphics);
    // Both locales are put back before the expectations, so the messages and later tests run with
    // the usual settings. A German format would have written 0,5 for the opacity.
    setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(previous);
    EXPECT_CONTAINS(t.imageRules, "opacity:0.500000;filter:alpha(opacity=50.000000);");
    EXPECT_NOT_CONTAINS(t.imageRules, "0,5");
}
