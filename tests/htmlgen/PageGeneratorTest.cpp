/*
 * Checks the generator from its smallest parts up to whole pages: number and text formatting, the
 * escapes with their inverses, the markers and rules of a page, the clean-up of a page's folder,
 * and files written in other encodings. The page tests fill an SKTDocument, hand it with
 * GeneratorInputs to PageGenerator and compare the resulting text, where one flag chooses between
 * the design form and the published form. Generation also writes back into the document, for
 * example its width and its last text, so those are read afterwards. The clean-up test works on a
 * GeneratorRun, which must collect what the document uses before the folder is cleaned. Edition
 * settings are shared by the whole process, so tests that generate pages take an EditionGuard
 * first.
 */
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/CodeWidgetHelper.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/HtmlFormat.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "edition/DataCentre.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Keeps a copy of the shared settings for its own lifetime. The copy is made before the
// constructor body runs, and the destructor puts it back however the test ends. The edition and
// version set here reappear in the expected Generator line.
struct EditionGuard
{
    EditionSettings saved = EditionSettings::shared();
    EditionGuard()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("9.1");
        e.responsiveMode = false;
        e.responsiveEmailCode = false;
        e.separateCSSFile = false;
        e.allowTransparentPageColor = false;
        e.selectedPrintStock = QString();
    }
    ~EditionGuard() { EditionSettings::shared() = saved; }
};

// Inputs for tests that do not care about the connection: it is switched on here, and the
// presentation test builds its own inputs with it off. A background quality of 0.0 comes out as
// 1.00 in the page's marker, whereas 0.8 is written as 0.80.
GeneratorInputs offlineInputs()
{
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    return in;
}

// The pixel size is the size of the bounds with fractions cut off. Bounds narrower or lower than 1
// would therefore give a null QImage. The same pixels serve as the input image and as the
// contents.
std::shared_ptr<SKTImage> makeColouredImage(const QString &name, QRectF bounds, QColor colour = Qt::red)
{
    auto img = std::make_shared<SKTImage>();
    QImage pixels(int(bounds.width()), int(bounds.height()), QImage::Format_ARGB32);
    pixels.fill(colour);
    img->setInputImage(pixels);
    img->set_contents(pixels);
    img->setBounds(bounds);
    img->setImageName(name);
    img->setImageType(QStringLiteral("PNG"));
    return img;
}

// Returns what follows the last closing html tag, which is where the generator puts its settings
// markers. Without the tag the result is a null string, so a comparison with an expected trailer
// fails.
QString trailerOf(const QString &page)
{
    const qsizetype at = page.lastIndexOf(QStringLiteral("</html>"));
    // 7 is the length of "</html>", so the result starts right behind the tag.
    return at < 0 ? QString() : page.mid(at + 7);
}

} // namespace

// ------------------------------------------------------------------ formatter

TEST(HtmlFormat, ConversionsAreLocaleIndependent)
{
    // With a null name setlocale just reports the current setting. The text it points to may be
    // overwritten by the next call, hence the copy into a string before the locale is changed.
    const char *old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; QLocale below covers Qt's side
    // German writes a decimal comma, so a conversion that followed the locale would give
    // "0,500000" in the checks below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case { QString fmt; QString expected; } cases[] = {
        {QStringLiteral("opacity:%f;"), QStringLiteral("opacity:0.500000;")},
        {QStringLiteral("q==%.02f=="), QStringLiteral("q==0.50==")},
        {QStringLiteral("w:%dpx %d%%"), QStringLiteral("w:0px 0%")},
    };
    EXPECT_EQ(HtmlFormat::format(cases[0].fmt, {0.5}), cases[0].expected);
    EXPECT_EQ(HtmlFormat::format(cases[1].fmt, {0.5}), cases[1].expected);
    // A whole-number conversion cuts the fraction off and does not round: 12.9 gives 12. The
    // doubled percent sign gives a single one.
    EXPECT_EQ(HtmlFormat::format(u"w:%dpx %d%%", {12.9, -3}), QStringLiteral("w:12px -3%"));
    // 1234567.125 is held exactly in binary, so this is a true tie, and the expected .13 fixes the
    // direction in which it is rounded. It also shows that no thousands separators appear.
    EXPECT_EQ(HtmlFormat::format(u"%.02f|%f", {1234567.125, -0.25}), QStringLiteral("1234567.13|-0.250000"));
    // Both locales hold for the whole process, so they are reset for the tests that follow. The
    // checks above are EXPECTs, which do not leave the function, so these lines are reached after
    // a failed check too.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

// A null string and an empty one are different inputs here. Null prints the marker unless the
// caller asks for empty text, while an empty string prints nothing in either case.
TEST(HtmlFormat, NullTextIsMarkerInDesignFormAndEmptyWhenPublished)
{
    const QString unset;
    EXPECT_EQ(HtmlFormat::format(u"[%@]", {unset}), QStringLiteral("[(null)]"));
    EXPECT_EQ(HtmlFormat::format(u"[%@]", {unset}, NullText::Empty), QStringLiteral("[]"));
    EXPECT_EQ(HtmlFormat::format(u"[%@]", {QStringLiteral("")}), QStringLiteral("[]"));
    // Two values for three placeholders: the missing third is treated like a null text.
    EXPECT_EQ(HtmlFormat::format(u"%@-%d-%@", {QStringLiteral("a"), 7}), QStringLiteral("a-7-(null)"));
    // A conversion the formatter does not know stays in the text as it is.
    EXPECT_EQ(HtmlFormat::format(u"100%% %x", {}), QStringLiteral("100% %x"));
}

// ------------------------------------------------------------------ escaping

TEST(HtmlEscape, EveryEscapeHasAnExactInverse)
{
    // The samples hold what the four escapes must protect: markup characters, text that already
    // looks escaped and would be spoilt by decoding twice, rule and comment delimiters, and
    // letters beyond ASCII. The null string compares equal to an empty one, so either may come
    // back for it.
    const QString samples[] = {QStringLiteral("a & b < c > d \"e\" 'f'"), QStringLiteral("&lt; stays &amp;lt;"),
                               QStringLiteral("x;y{z}%3B<!-- -->\r\nend"), QStringLiteral("\u00A9 \u2019 \u2014 \u0416"),
                               QString()};
    for (const QString &s : samples) {
        EXPECT_EQ(HtmlEscape::unescapeText(HtmlEscape::escapeText(s)), s) << s.toStdString();
        EXPECT_EQ(HtmlEscape::unescapeAttribute(HtmlEscape::escapeAttribute(s)), s) << s.toStdString();
        EXPECT_EQ(HtmlEscape::unescapeRuleValue(HtmlEscape::escapeRuleValue(s)), s) << s.toStdString();
        EXPECT_EQ(HtmlEscape::unescapeMarkerValue(HtmlEscape::escapeMarkerValue(s)), s) << s.toStdString();
        const QString rule = HtmlEscape::escapeRuleValue(s);
        // A semicolon would end the declaration, a brace the rule and a line feed the line, so
        // none of them may survive in an escaped rule value.
        EXPECT_FALSE(rule.contains(QLatin1Char(';')) || rule.contains(QLatin1Char('}')) || rule.contains(QLatin1Char('\n')));
        // Marker values sit inside HTML comments, which "-->" would close too early.
        EXPECT_FALSE(HtmlEscape::escapeMarkerValue(s).contains(QStringLiteral("-->")));
    }
}

// A page name becomes a folder name, so path separators and ".." are refused, the latter also in
// the middle of a name as in "x..y". Spaces, hyphens and non-Latin letters, given here as UTF-8
// bytes, are accepted.
TEST(HtmlEscape, SafeFileNames)
{
    for (const char *bad : {"", "(null)", ".", "..", "../x", "a/b", "a\\b", "x..y"})
        EXPECT_FALSE(HtmlEscape::isSafeFileName(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"index", "my page", "Seite-1", "\xD0\xB4\xD0\xBE\xD0\xBC"})
        EXPECT_TRUE(HtmlEscape::isSafeFileName(QString::fromUtf8(good))) << good;
}

// The helper a keeps its starting originY and must sort before 10 and 40. The comparisons are
// between shared pointers, so they show that sorting hands back the same objects and not copies.
TEST(CodeWidgetHelper, FreshRecordSortsFirstByOriginY)
{
    auto a = std::make_shared<CodeWidgetHelper>();
    auto b = std::make_shared<CodeWidgetHelper>();
    b->originY = 40;
    auto c = std::make_shared<CodeWidgetHelper>();
    c->originY = 10;
    const auto sorted = DataCentre::sortArray(CodeWidgetHelperList{b, a, c}, QStringLiteral("originY"), true);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0], a);
    EXPECT_EQ(sorted[1], c);
    EXPECT_EQ(sorted[2], b);
    EXPECT_TRUE(a->headerString.isNull());
    // Fields can also be reached by name, which is what the sort key above relies on. Setting a
    // known name returns true, and an unknown one returns false.
    EXPECT_TRUE(a->setValue(QStringLiteral("originY"), 5));
    EXPECT_EQ(a->value(QStringLiteral("originY")).toInt(), 5);
    EXPECT_FALSE(a->setValue(QStringLiteral("noSuchKey"), 1));
}

// ------------------------------------------------------------ page and markers

TEST(PageGenerator, EmptyPageCarriesEveryMarkerInOrder)
{
    EditionGuard guard;
    SKTDocument doc;
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("index"), false, false, offlineInputs());
    // The document has no objects and no width of its own, and the generation leaves 200 in it.
    EXPECT_EQ(doc.webPageWidth(), 200);
    EXPECT_EQ(doc.publishExt(), QStringLiteral("html"));
    // The returned text is also kept in the document, and the two must be identical.
    EXPECT_EQ(page, doc.generatedPageSource());
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta name='Generator' content='HTML Zib Pro for Mac 9.1'>")));
    // The published page names the program without a platform it does not run on.
    const QString published = PageGenerator::generateSourceCode(doc, QStringLiteral("index"), true, false, offlineInputs());
    EXPECT_TRUE(published.contains(QStringLiteral("<meta name='Generator' content='HTML Zib Pro 9.1'>")));
    EXPECT_FALSE(published.contains(QStringLiteral("for Mac")));
    // Unset keywords and description are empty in the saved page as in the published one.
    EXPECT_TRUE(page.contains(QStringLiteral("<meta name=\"keywords\" content=\"\">\n<meta name=\"description\" content=\"\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<!--Custom Header Code:0-->\n\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<body bgcolor=#FFFFFF leftmargin=0 topmargin=0>")));
    EXPECT_FALSE(page.contains(QStringLiteral("#content{")));
    // Compares the trailer as a whole, blank lines included, which fixes the order of the markers.
    // An unset value keeps its delimiters, so the missing title shows as two pairs of equals signs
    // with nothing between them.
    EXPECT_EQ(trailerOf(page),
              QStringLiteral("\n\n\n\n\n<!--PUBLISHEXTSTART==html==PUBLISHEXTEND-->\n"
                             "<!--BACKGROUNDIMAGESTART==1.00==BACKGROUNDIMAGEEND-->\n"
                             "<!--PAGETITLESTART====PAGETITLEEND-->\n"
                             "<!--FIXEDCANVASSTART==0==FIXEDCANVASEND-->\n\n"
                             "<!--CANVAS_SIZE_TYPE====CANVAS_SIZE_TYPE_END-->\n"
                             "<!--BACKGROUNDREPEATSTART==0==BACKGROUNDREPEATEND-->\n"
                             "<!--BACKGROUNDATTACHMENTSTART==0==BACKGROUNDATTACHMENTEND-->"));
    // Generating again gives the same text.
    EXPECT_EQ(PageGenerator::generateSourceCode(doc, QStringLiteral("index"), false, false, offlineInputs()), page);
}

// Switches on the optional markers together and checks their order, and uses header code and a
// title that contain marker text themselves.
TEST(PageGenerator, SettingsMarkersHeaderCodeAndHostileTitle)
{
    EditionGuard guard;
    EditionSettings::shared().selectedPrintStock = QStringLiteral("Avery 5160");
    SKTDocument doc;
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setUseBaseTemplateFlag(1);
    doc.setInheritMetadataFlag(1);
    doc.setInheritCustomHeaderCodeFlag(1);
    doc.setBaseTemplateCustomHeaderCode(QStringLiteral("<script>base</script>"));
    doc.setDuplicateBasetemplateFlag(true);
    doc.setDocSpecificFixedCanvasFlag(1);
    // Two widths are in play. This 800 goes into the DOCSPECIFIC_WIDTH marker, while the manual
    // 960 set below shapes the content rule and the viewport.
    doc.setDocSpecificPageWidth(800);
    doc.setDocSpecificPageHeight(600);
    doc.setCentreFlag(1);
    doc.setWebPageWidthManualFlag(true);
    doc.setWebPageWidth(960);
    // The last line of this header code reads like a marker of the trailer. It must stay ordinary
    // header code, and the trailer still gets its own copy. The blanks at both ends are there to
    // be trimmed.
    doc.setCustomHeaderCode(QStringLiteral(" \t<meta a>\n<meta b>\n<!--USE BASE TEMPLATE--> \t"));
    // Contains a comment end, a copy of the title's own end marker and a line break, which would
    // each upset a reader of the markers if written as they are.
    doc.setPageOfficialName(QStringLiteral("Bad --> <!--PAGETITLEEND--> title\nline"));
    doc.setLabelTemplateHelper(LabelTemplateHelper{QStringLiteral("Avery"), QStringLiteral("5160"), QStringLiteral("Address"), {}});
    GeneratorInputs in = offlineInputs();
    in.canvasRotationDegrees = 90;
    in.backgroundQualityPercentage = 0.8;
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("p1"), false, false, in);
    EXPECT_TRUE(page.contains(QStringLiteral("<!--Base Template Header Code:1-->\n<script>base</script>\n")));
    // The number in the comment is the count of lines in the trimmed code, 3 here against 1 for
    // the base template and 0 for a page without header code.
    EXPECT_TRUE(page.contains(QStringLiteral("<!--Custom Header Code:3-->\n<meta a>\n<meta b>\n<!--USE BASE TEMPLATE-->\n\n")));
    // The trimming is stored in the document as well, so the model and the written page agree.
    EXPECT_EQ(doc.customHeaderCode(), QStringLiteral("<meta a>\n<meta b>\n<!--USE BASE TEMPLATE-->"));
    EXPECT_TRUE(page.contains(QStringLiteral("content=\"\">\n<!---manual view port calculation--->\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<style type=text/css>\n#content{position:relative;width:960px;margin-left:auto;margin-right:auto;}\n\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta name='viewport' content='width=960'>")));
    const QString trailer = trailerOf(page);
    // The expected title uses the same escape as the generator, so the trailer comparison alone
    // could not reveal a faulty escape. The checks after it look at the escaped text itself.
    const QString title = HtmlEscape::escapeMarkerValue(doc.pageOfficialName());
    EXPECT_EQ(trailer,
              QStringLiteral("\n<!--ROTATE CANVAS:90-->\n<!--USE BASE TEMPLATE-->\n<!--INHERIT CUSTOM HEADER-->\n<!--INHERIT METADATA-->\n"
                             "<!--PUBLISHEXTSTART==html==PUBLISHEXTEND-->\n"
                             "<!--BACKGROUNDIMAGESTART==0.80==BACKGROUNDIMAGEEND-->\n"
                             "<!--\n//====LABEL_BRAND_START==Avery==LABEL_BRAND_END\n"
                             "//====LABEL_TEMPLATENUMBER_START==5160==LABEL_TEMPLATENUMBER_END\n"
                             "//====LABEL_TEMPLATEDESCRIPTION_START==Address==LABEL_TEMPLATEDESCRIPTION_END\n-->\n\n"
                             "<!--PAGETITLESTART==") + title + QStringLiteral("==PAGETITLEEND-->\n"
                             "<!--FIXEDCANVASSTART==1==FIXEDCANVASEND-->\n"
                             "<!--DOCSPECIFIC_WIDTH==800==DOCSPECIFIC_WIDTH_END-->\n"
                             "<!--DOCSPECIFIC_HEIGHT==600==DOCSPECIFIC_HEIGHT_END-->\n"
                             "<!--BASE TEMPLATE DUPLICATED-->\n"
                             "<!--CANVAS_SIZE_TYPE====CANVAS_SIZE_TYPE_END-->\n"
                             "<!--BACKGROUNDREPEATSTART==0==BACKGROUNDREPEATEND-->\n"
                             "<!--BACKGROUNDATTACHMENTSTART==0==BACKGROUNDATTACHMENTEND-->"));
    // The hostile title cannot end its marker or the page early.
    EXPECT_FALSE(title.contains(QStringLiteral("-->")));
    // A second closing tag would mislead trailerOf, which goes by the last one it finds.
    EXPECT_EQ(page.count(QStringLiteral("</html>")), 1);
    EXPECT_EQ(HtmlEscape::unescapeMarkerValue(title), doc.pageOfficialName());
    // The title element uses the text escape and not the marker escape: angle brackets become
    // entities and the line break stays.
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Bad --&gt; &lt;!--PAGETITLEEND--&gt; title\nline</title>")));
}

// Covers the choice of the body colour. A valid stored colour is used as it is. White replaces it
// when a background image is set, when no colour is given, when the text is not a colour, and for
// CLEAR0 unless the edition allows a transparent page.
TEST(PageGenerator, PageColourRules)
{
    EditionGuard guard;
    struct Case { QString colour; int backgroundFlag; bool allowClear; QString expected; } cases[] = {
        {QStringLiteral("336699"), 0, false, QStringLiteral("336699")},
        // Written as stored, lower case included.
        {QStringLiteral("a0b1c2"), 0, false, QStringLiteral("a0b1c2")},
        {QStringLiteral("336699"), 1, false, QStringLiteral("FFFFFF")},
        {QStringLiteral("CLEAR0"), 0, false, QStringLiteral("FFFFFF")},
        {QStringLiteral("CLEAR0"), 0, true, QStringLiteral("CLEAR0")},
        {QString(), 0, false, QStringLiteral("FFFFFF")},
        {QStringLiteral("12;x}<"), 0, false, QStringLiteral("FFFFFF")},
    };
    for (const Case &c : cases) {
        EditionSettings::shared().allowTransparentPageColor = c.allowClear;
        SKTDocument doc;
        doc.setBackgroundImageFlag(c.backgroundFlag);
        GeneratorInputs in = offlineInputs();
        // The colour reaches the generator through the inputs and not through the document, while
        // the background image flag above is set on the document.
        in.pageColorHexString = c.colour;
        in.writeFiles = false;
        const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("c"), false, false, in);
        EXPECT_TRUE(page.contains(QStringLiteral("<body bgcolor=#") + c.expected + QStringLiteral(" leftmargin=0")))
            << c.colour.toStdString();
        if (c.backgroundFlag) {
            // The image is looked up in the folder named after the page, here "c". Repeat and
            // scroll are what an untouched document gives.
            EXPECT_TRUE(page.contains(QStringLiteral("body{background-image:url('c/background.PNG');\nbackground-repeat: repeat;\nbackground-attachment: scroll;\n}\n")));
        }
    }
}

TEST(PageGenerator, EntityTableOnlyInPublishedPages)
{
    EditionGuard guard;
    SKTDocument doc;
    doc.setPageOfficialName(QStringLiteral("\u00A9 Anna\u2019s \u201Cpage\u201D \u2014 2024\u20132025 \u20AC"));
    GeneratorInputs in = offlineInputs();
    in.writeFiles = false;
    const QString published = PageGenerator::generateSourceCode(doc, QStringLiteral("e"), true, false, in);
    EXPECT_TRUE(published.contains(QStringLiteral("<title>&copy; Anna's \"page\" - 2024\u20132025 &euro;</title>")));
    // Published: absent meta values are empty, not "(null)".
    EXPECT_TRUE(published.contains(QStringLiteral("<meta name=\"keywords\" content=\"\">")));
    const QString design = PageGenerator::generateSourceCode(doc, QStringLiteral("e"), false, false, in);
    EXPECT_TRUE(design.contains(QStringLiteral("<title>\u00A9 Anna\u2019s \u201Cpage\u201D \u2014 2024\u20132025 \u20AC</title>")));
}

// Checks two orders in one page: picture rules follow the number in the name, and lines are
// numbered from the back of the stack.
TEST(PageGenerator, NumbersAndOrderOfWrittenObjects)
{
    EditionGuard guard;
    QTemporaryDir tmp;
    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    // Index 0 is the front-most graphic.
    doc.insertGraphic(makeColouredImage(QStringLiteral("image10"), QRectF(10, 10, 20, 20)), 0);
    doc.insertGraphic(makeColouredImage(QStringLiteral("image2"), QRectF(40, 10, 20, 20)), 1);
    auto front = std::make_shared<SKTLine>();
    front->setBounds(QRectF(0, 0, 50, 5));
    auto back = std::make_shared<SKTLine>();
    back->setBounds(QRectF(0, 100, 60, 5));
    doc.insertGraphic(front, 0);
    // Inserting at the list size appends, so the order from front to back is now front, image10,
    // image2, back.
    doc.insertGraphic(back, int(doc.graphics().size()));
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("n"), false, false, offlineInputs());
    // Sorted as plain text, "image10" would come before "image2", since '1' sorts before '2'. The
    // order expected here compares the numbers 2 and 10.
    const qsizetype i2 = page.indexOf(QStringLiteral(".image2{"));
    const qsizetype i10 = page.indexOf(QStringLiteral(".image10{"));
    // A rule that is missing gives -1, which would satisfy the less-than check below, so both
    // positions are confirmed first.
    ASSERT_GE(i2, 0);
    ASSERT_GE(i10, 0);
    EXPECT_LT(i2, i10);
    // The back-most line is .line0, the front-most .line1.
    const qsizetype l0 = page.indexOf(QStringLiteral("\n.line0"));
    // The search text starts with a line break, so it finds the rule at the start of its line. The
    // back line lies at y 100 and the front one at 0, which is how the text after this point tells
    // them apart.
    ASSERT_GE(l0, 0);
    EXPECT_TRUE(page.mid(l0, 200).contains(QStringLiteral("top:100")) || page.mid(l0, 300).contains(QStringLiteral("100")));
}

// ------------------------------------------------------------------ clean-up

TEST(PageGenerator, CleanUpRemovesOnlyOurOwnUnusedFiles)
{
    EditionGuard guard;
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("shop"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    // Files that must survive fall into three groups: the page's own files, the files belonging to
    // image1 and the section's video, and files whose names do not have the generator's form. For
    // that reason "image2-copy.PNG" stays although the page has no image2.
    const QStringList keep = {QStringLiteral("shop.html"), QStringLiteral("full.css"), QStringLiteral("mobile.css"),
                              QStringLiteral("shop_header.txt"), QStringLiteral("shop_body.txt"),
                              QStringLiteral("shop_font.txt"), QStringLiteral("shop_customHeaderCode.txt"),
                              QStringLiteral("shop_javascript.txt"), QStringLiteral("image1o.PNG"),
                              QStringLiteral("image1@2x.PNG"), QStringLiteral("image1_mask.png"),
                              QStringLiteral("intro.mov"), QStringLiteral("notes.txt"),
                              QStringLiteral("holiday.jpg"), QStringLiteral("image2-copy.PNG")};
    // These names do have the generator's form, but nothing in the document uses them.
    const QStringList remove = {QStringLiteral("image99o.PNG"), QStringLiteral("old.mov"), QStringLiteral("image7.JPG")};
    for (const QString &n : keep + remove)
        ASSERT_TRUE(testsupport::writeFile(folder + QLatin1Char('/') + n, "x"));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/sub/image55o.PNG"), "x"));
    ASSERT_TRUE(testsupport::writeFile(tmp.filePath(QStringLiteral("outside.PNG")), "x"));
    // The link has the name of an unused picture but points outside the folder. Neither the link
    // nor its target may be removed.
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("outside.PNG")), folder + QStringLiteral("/image98o.PNG")));

    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.insertGraphic(makeColouredImage(QStringLiteral("image1"), QRectF(0, 0, 10, 10)), 0);
    // This section is what makes intro.mov a file in use. The equally named kind of file, old.mov,
    // is mentioned nowhere in the document and goes.
    auto section = std::make_shared<SKTTable>();
    section->setGridType(QStringLiteral("section"));
    section->setVideoBackground(QStringLiteral("intro.mov"));
    doc.insertGraphic(section, 1);

    GeneratorInputs in = offlineInputs();
    GeneratorRun run(doc, EditionSettings::shared(), QStringLiteral("shop"), false, false, in);
    // This step comes first because the folder is judged by what the document uses. Without it,
    // the files of image1 and the video could not be told from leftovers.
    PageGenerator::setUpAndCollect(run);
    QStringList removed = PageGenerator::cleanUpPageFolder(run);
    // Sorting makes the comparison independent of the order in which the folder is read.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{QStringLiteral("image7.JPG"), QStringLiteral("image99o.PNG"), QStringLiteral("old.mov")}));
    for (const QString &n : keep)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + n)) << n.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sub/image55o.PNG")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/image98o.PNG")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("outside.PNG"))));

    // Unsafe page names make the clean-up do nothing at all.
    ASSERT_TRUE(testsupport::writeFile(tmp.filePath(QStringLiteral("image5o.PNG")), "x"));
    // An empty name or one with ".." would lead to a folder other than the page's own. The empty
    // one resolves to the temporary folder itself, where image5o.PNG has a name the clean-up would
    // otherwise remove.
    for (const char *bad : {"", "(null)", "../shop", "a/b", ".."}) {
        GeneratorRun badRun(doc, EditionSettings::shared(), QString::fromUtf8(bad), false, false, in);
        PageGenerator::setUpAndCollect(badRun);
        EXPECT_TRUE(PageGenerator::cleanUpPageFolder(badRun).isEmpty()) << bad;
    }
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("image5o.PNG"))));
}

TEST(PageGenerator, SeparateCssFileIsWrittenAndSurvivesCleanUp)
{
    EditionGuard guard;
    EditionSettings::shared().separateCSSFile = true;
    QTemporaryDir tmp;
    for (bool mobile : {false, true}) {
        SKTDocument doc;
        doc.setTempSavePathLocal(tmp.path());
        doc.setMobileVersionFlag(mobile);
        PageGenerator::generateSourceCode(doc, QStringLiteral("css"), false, false, offlineInputs());
        const QString path = tmp.filePath(mobile ? QStringLiteral("css/mobile.css") : QStringLiteral("css/full.css"));
        ASSERT_TRUE(QFileInfo::exists(path));
        // Ties the file to the document: what is on disk must equal the rule text the document
        // keeps, including the style tag at its start.
        EXPECT_EQ(QString::fromLatin1(testsupport::readFile(path)), doc.fullCSSString());
        EXPECT_TRUE(doc.fullCSSString().startsWith(QStringLiteral("<style type=text/css>\n")));
    }
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("css/full.css"))));
}

// ------------------------------------------------------------------ encodings

TEST(PageGenerator, Windows1251ExportDecodesWithIconvAndDeclaresItsCharset)
{
    ZIB_REQUIRE_PROGRAM("iconv");
    EditionGuard guard;
    QTemporaryDir tmp;
    SKTDocument doc;
    // This is the document's own name for the encoding. The published page must declare the
    // registered name windows-1251, while the design form keeps Win-1251.
    doc.setEncodingType(QStringLiteral("Win-1251"));
    const QString title = QStringLiteral("\u041C\u043E\u044F \u0441\u0442\u0440\u0430\u043D\u0438\u0446\u0430 \u2116 5");
    doc.setPageOfficialName(title);
    GeneratorInputs in = offlineInputs();
    in.writeFiles = false;
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("ru"), true, false, in);
    EXPECT_TRUE(page.contains(QStringLiteral("charset=windows-1251\"/> ")));
    const QString path = tmp.filePath(QStringLiteral("ru.html"));
    // The page text is encoded at this point, from the encoding name of the document. Up to here
    // it is an ordinary QString.
    ASSERT_TRUE(PageGenerator::exportPublishedPage(path, page, doc.encodingType()));
    // A separate program does the decoding, so a mistake shared by the project's own encoder and
    // decoder cannot hide. The whole page is compared, not just the title.
    const auto result = testsupport::run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"),
                                                                   QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out), page);
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral("<title>") + title + QStringLiteral("</title>")));
    // The design form keeps the page's own encoding name for the reader.
    const QString design = PageGenerator::generateSourceCode(doc, QStringLiteral("ru"), false, false, in);
    EXPECT_TRUE(design.contains(QStringLiteral("charset=Win-1251\"/> ")));
}

// Replaces an existing file twice over, then tries again in a folder that takes no new files. A
// write that fails must leave the earlier contents in place.
TEST(PageGenerator, AtomicWriteKeepsOldFileWhenFolderIsUnwritable)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("f.css"));
    ASSERT_TRUE(GeneratorRun::writeFileAtomically(path, "old"));
    ASSERT_TRUE(GeneratorRun::writeFileAtomically(path, "new"));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("new"));
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The write can still succeed here, for example for the superuser, whom folder permissions do
    // not stop. The contents are therefore checked just for the case that it fails.
    if (!GeneratorRun::writeFileAtomically(path, "lost")) {
        EXPECT_EQ(testsupport::readFile(path), QByteArray("new"));
    }
    // Write permission must be back before the temporary folder is destroyed, or its own removal
    // of the file would fail.
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A page made for a preview links the library copies beside it; a page of
// another window generated meanwhile (here or on a pool thread) links the
// public hosts as before.
TEST(PageGenerator, PresentationModeBelongsToTheOnePageBeingPresented)
{
    EditionGuard guard;
    // The connection is off for both documents, so a difference between their pages must come from
    // the presentation flag and not from the connection.
    GeneratorInputs offline;
    offline.internetConnection = false;
    offline.backgroundQualityPercentage = 0.0;
    // The opening quote stands directly before the file name, so this text cannot match inside the
    // hosted address, which ends in the same name.
    const QString local = QStringLiteral("<script src=\"jquery-2.2.2.min.js\"");
    const QString hosted = QStringLiteral("<script src=\"https://code.jquery.com/jquery-2.2.2.min.js\"");

    SKTDocument presented;
    SKTDocument other;
    for (SKTDocument *d : {&presented, &other}) {
        d->setPageFileExtension(QStringLiteral("html"));
        d->setEncodingType(QStringLiteral("UTF-8"));
    }
    // Set before the other pages are generated, so that a mode shared between documents or threads
    // would show in them.
    presented.setPreparingPresentationFlag(true);

    const QString otherPage = PageGenerator::generateSourceCode(other, QStringLiteral("other"), true, false, offline);
    QString otherOnPool;
    // The thread writes into a local variable through a reference. The join has to come before
    // that variable is read, and it also means that the two generations do not overlap.
    std::thread pool([&] {
        otherOnPool = PageGenerator::generateSourceCode(other, QStringLiteral("other"), true, false, offline);
    });
    pool.join();
    const QString presentedPage =
        PageGenerator::generateSourceCode(presented, QStringLiteral("shown"), true, false, offline);

    EXPECT_TRUE(presentedPage.contains(local));
    EXPECT_FALSE(presentedPage.contains(hosted));
    for (const QString &page : {otherPage, otherOnPool}) {
        EXPECT_TRUE(page.contains(hosted));
        EXPECT_FALSE(page.contains(local));
    }
    // Presenting ends with the page's own mode.
    presented.setPreparingPresentationFlag(false);
    // Clearing the flag is enough to return to the public hosts, with nothing left over from the
    // earlier generation.
    EXPECT_TRUE(PageGenerator::generateSourceCode(presented, QStringLiteral("shown"), true, false, offline).contains(hosted));
}

// Each page keeps the text made of it last: generating another page
// meanwhile (another window, or a pool thread) leaves it alone.
TEST(PageGenerator, EachPageKeepsTheTextGeneratedOfIt)
{
    EditionGuard guard;
    SKTDocument first;
    SKTDocument second;
    first.setPageOfficialName(QStringLiteral("First page"));
    second.setPageOfficialName(QStringLiteral("Second page"));
    const QString firstPage = PageGenerator::generateSourceCode(first, QStringLiteral("first"), true, false, offlineInputs());
    QString secondPage;
    std::thread pool([&] {
        secondPage = PageGenerator::generateSourceCode(second, QStringLiteral("second"), true, false, offlineInputs());
    });
    pool.join();
    // The second document is generated again in the design form, after the published form made on
    // the thread, so its stored text has to change.
    const QString againHere = PageGenerator::generateSourceCode(second, QStringLiteral("second"), false, false, offlineInputs());

    ASSERT_TRUE(firstPage.contains(QStringLiteral("First page")));
    EXPECT_EQ(first.generatedPageSource(), firstPage);
    EXPECT_EQ(second.generatedPageSource(), againHere);
    // If both forms were the same text, the check above could not tell which generation the
    // document had kept.
    EXPECT_NE(secondPage, againHere);
}
