// What the generator writes for text alignment, for page texts no pass
// fills, for picture names, meta values and picture files it cannot write.
#include "GeneratorTestInputs.h"
#include "WriterTestSupport.h"
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "htmlgen/SnippetWriter.h"
#include "htmlgen/TextBoxWriter.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"
#include "model/TransformView.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace writertest;

namespace {

// Default member initialisers run before the constructor body, so saved holds the shared settings
// as they were found, not the values set below. The destructor writes them back, also when an
// ASSERT leaves the test early. Declare it before the first generation, because the generator
// tests here read the one shared object.
struct CorrectionsEdition
{
    EditionSettings saved = EditionSettings::shared();
    CorrectionsEdition()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("1.0.0");
        e.responsiveMode = false;
        e.responsiveEmailCode = false;
        e.separateCSSFile = false;
        e.allowTransparentPageColor = false;
        e.tablesHoldImages = false;
        e.selectedPrintStock.clear();
    }
    ~CorrectionsEdition() { EditionSettings::shared() = saved; }
};

// Builds a text box whose look is fixed, so that two boxes differ just in text, place, type and
// the alignment number. The same builder serves plain text and, with the type HTMLSnippet, the
// snippet writer.
std::shared_ptr<SKTText> textBox(const QString &text, int fontAlignment, const QRectF &bounds,
                                 const QString &type = QStringLiteral("Text"))
{
    auto t = std::make_shared<SKTText>();
    t->setTextType(type);
    t->setTextString(text);
    t->setBounds(bounds);
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(14);
    t->setTextHexColorString(QStringLiteral("112233"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setFormType(QStringLiteral(""));
    t->setFontAlignment(fontAlignment);
    t->setSnippetFormatFlag(true);
    return t;
}

// Makes a picture record filled with one colour. The name is taken as given: the naming test
// passes null and empty names through here on purpose.
TransformViewPtr record(const QString &name, QColor colour)
{
    auto p = std::make_shared<TransformView>();
    p->setImageName(name);
    p->setImageType(QStringLiteral("PNG"));
    QImage pixels(40, 30, QImage::Format_ARGB32);
    pixels.fill(colour);
    p->setImage(pixels);
    p->setSelectable(true);
    return p;
}

// The CSS word the canvas's own alignment of a box stands for.
QString canvasWord(Qt::Alignment a)
{
    // The horizontal flags are separate bits, so vertical flags in the same value do not disturb
    // these tests. A value with none of the three bits, such as 0, falls through to left.
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// Pairs a stored alignment number with the word expected of it. The entry 9 lies outside the run 0
// to 3 and must come out as justify, just as 3 does.
const struct AlignmentCase
{
    int fontAlignment;
    const char *word;
} kAlignments[] = {{0, "left"}, {1, "center"}, {2, "right"}, {3, "justify"}, {9, "justify"}};

} // namespace

// Checks the canvas layout and the two writers against the same literal word, so that one side
// drifting from the other shows up. For 1, the layout must map to center and both rule texts must
// hold "text-align:center;".
TEST(TextAlignment, TextBoxesAndSnippetsWriteTheWordOfTheirAlignment)
{
    for (const AlignmentCase &c : kAlignments) {
        auto box = textBox(QStringLiteral("Opening hours"), c.fontAlignment, {10, 20, 200, 40});
        EXPECT_EQ(canvasWord(SKTTextLayout::alignmentForText(*box)), QLatin1String(c.word)) << c.fontAlignment;
        SKTGraphicList graphics{box};
        WriterContext ctx = contextFor(graphics);
        // The writer is called directly here, without a page generation before it, so the list of
        // boxes it works on is filled by hand.
        ctx.textViewArray = {TextItem{box, nullptr}};
        EXPECT_CONTAINS(writeTextBoxes(ctx).textBoxRules, QStringLiteral("text-align:%1;").arg(QLatin1String(c.word)));

        auto snippet = textBox(QStringLiteral("<b>Snippet</b>"), c.fontAlignment, {10, 80, 200, 40},
                               QStringLiteral("HTMLSnippet"));
        SKTGraphicList snippets{snippet};
        WriterContext sctx = contextFor(snippets);
        sctx.htmlSnippetArray = {TextItem{snippet, nullptr}};
        EXPECT_CONTAINS(writeSnippets(sctx).snippetRules, QStringLiteral("text-align:%1;").arg(QLatin1String(c.word)));
    }
    // An empty box is written left-aligned whatever it holds.
    auto empty = textBox(QString(), 1, {0, 0, 50, 20});
    SKTGraphicList graphics{empty};
    WriterContext ctx = contextFor(graphics);
    ctx.textViewArray = {TextItem{empty, nullptr}};
    // The box carries alignment 1, which gives center for a box with text, so finding left shows
    // that the empty text decides.
    EXPECT_CONTAINS(writeTextBoxes(ctx).textBoxRules, "text-align:left;");
}

// Follows the alignment through to the browser: four boxes go into a published page, the page goes
// to disk, a script has Chromium report the style of the matching elements, and the answer is
// compared with what the canvas layout says for the same box.
TEST(TextAlignment, PublishedTextAlignsInChromiumAsOnTheCanvas)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    CorrectionsEdition edition;
    QTemporaryDir tmp;
    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    const int alignments[] = {0, 1, 2, 3};
    // Inserting at index 0 puts a new box in front of the earlier ones, so the list ends up in
    // reverse order of insertion. The tops are 20, 80, 140 and 200 with a height of 40, so the
    // boxes do not overlap.
    for (int i = 0; i < 4; ++i)
        doc.insertGraphic(textBox(QStringLiteral("Aligned text number %1").arg(i), alignments[i], QRectF(20, 20 + 60 * i, 400, 40)), 0);
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("aligned"), true, false, testsupport::localInputs(false));
    const QString path = tmp.filePath(QStringLiteral("aligned.html"));
    ASSERT_TRUE(testsupport::writeFile(path, page.toUtf8()));

    // Text boxes are numbered from the back-most: .text0 is the first one inserted.
    QStringList args = {testsupport::fixturePath(QStringLiteral("../peers/chromium_style.sh")), path,
                        QStringLiteral("text-align")};
    for (int i = 0; i < 4; ++i)
        args << QStringLiteral("div.text%1").arg(i);
    const auto result = testsupport::run(QStringLiteral("/bin/sh"), args, 90000);
    // The script's output is parsed next, so a failed run has to stop here, with its messages, and
    // not surface later as missing values.
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // The reply holds an object "styles" that maps a selector to a list of values. Output that is
    // not JSON gives an empty object, and the size check in the loop then stops the test.
    const QJsonObject styles = QJsonDocument::fromJson(result.out).object().value(QStringLiteral("styles")).toObject();
    for (int i = 0; i < 4; ++i) {
        // Undoes the reversed order: .text0 was inserted first and now sits at index 3, while
        // .text3 sits at index 0.
        const SKTGraphicPtr g = doc.graphics().at(3 - i);
        const auto box = std::dynamic_pointer_cast<SKTText>(g);
        ASSERT_TRUE(box);
        const QJsonArray values = styles.value(QStringLiteral("div.text%1").arg(i)).toArray();
        ASSERT_EQ(values.size(), 1) << page.toStdString();
        EXPECT_EQ(values.at(0).toString(), canvasWord(SKTTextLayout::alignmentForText(*box)))
            << "fontAlignment " << box->fontAlignment();
    }
}

// Runs the same one-box page with the rules inside the page and in a file of their own, as the
// rules take a different way out in the two modes.
TEST(PageTexts, PiecesNoPassFilledAreWrittenAsNothing)
{
    CorrectionsEdition edition;
    for (const bool separateCss : {false, true}) {
        // Changes the shared settings again in each round. The guard took its copy before the
        // loop, so this is undone as well.
        EditionSettings::shared().separateCSSFile = separateCss;
        QTemporaryDir tmp;
        SKTDocument doc;
        doc.setTempSavePathLocal(tmp.path());
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.insertGraphic(textBox(QStringLiteral("Only text"), 0, {10, 10, 200, 40}), 0);
        GeneratorInputs in = testsupport::localInputs(false);
        in.writeFiles = true; // the separate CSS file
        const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("plain"), false, false, in);
        // No web font, pop-up script, content rule, caption rule, gallery or table rules.
        const QStringList lines = page.split(QLatin1Char('\n'));
        // Looks for a line that consists of the marker and nothing else, which is why the page is
        // split first. The same letters inside a longer line would not count.
        EXPECT_FALSE(lines.contains(QStringLiteral("(null)"))) << page.toStdString();
        // The empty pieces still leave their line breaks: two blank lines stand between the style
        // tag and the body rule. A change in how pieces are joined breaks this comparison even if
        // the page looks the same.
        EXPECT_TRUE(page.contains(QStringLiteral("<style type=text/css>\n\n\nbody{background-color:#FFFFFF;}")));
        EXPECT_TRUE(page.contains(QStringLiteral("<!--Custom Header Code:0-->\n\n\n\n\n<style type=text/css>")));
        if (separateCss) {
            // The page name is also the folder name, so the rules of page "plain" are found in
            // plain/full.css below the document's save path.
            const QString css = QString::fromUtf8(testsupport::readFile(tmp.filePath(QStringLiteral("plain/full.css"))));
            // An unreadable or empty file would pass the check for stray lines without testing
            // anything.
            ASSERT_FALSE(css.isEmpty());
            // A browser shows a stray "(null)" line and drops the rule after it.
            EXPECT_FALSE(css.split(QLatin1Char('\n')).contains(QStringLiteral("(null)"))) << css.toStdString();
            EXPECT_TRUE(css.startsWith(QStringLiteral("<style type=text/css>\n\n"))) << css.toStdString();
        }
        // Published pages alike.
        const QString published = PageGenerator::generateSourceCode(doc, QStringLiteral("plain"), true, false, testsupport::localInputs(false));
        EXPECT_FALSE(published.split(QLatin1Char('\n')).contains(QStringLiteral("(null)")));
    }
}

// Puts five pictures on one page, of which one has a name of its own, three have none and one
// repeats the first name. Generation must settle this by writing new names back into the model
// objects, and the rules of the page must use those names.
TEST(PictureNames, EveryPictureOfAPageHasItsOwnName)
{
    CorrectionsEdition edition;
    SKTDocument doc;
    auto image = std::make_shared<SKTImage>();
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    image->setInputImage(red);
    image->set_contents(red);
    image->setBounds(QRectF(10, 10, 60, 40));
    image->setImageName(QStringLiteral("image1"));
    image->setImageType(QStringLiteral("PNG"));
    doc.insertGraphic(image, 0);

    // Two slides without names.
    auto show = std::make_shared<SKTSlideshow>();
    show->setBounds(QRectF(100, 10, 120, 80));
    // One slide has a null name and the next an empty one. Both count as unnamed and must receive
    // a name.
    show->addIntoImageArray(record(QString(), Qt::green));
    show->addIntoImageArray(record(QStringLiteral(""), Qt::blue));
    doc.insertGraphic(show, 0);

    // A gallery picture under the image's name and one without a name.
    auto gallery = std::make_shared<SKTGalleryGrid>();
    gallery->setBounds(QRectF(10, 120, 200, 100));
    gallery->setNumOfGalleryRows(1);
    gallery->setNumOfGalleryColumns(2);
    for (const QString &name : {QStringLiteral("image1"), QString()}) {
        auto p = record(name, Qt::yellow);
        p->setRowSpot(0);
        // The column is read from the list size before the picture is added, so the first picture
        // gets 0 and the second 1, which fills the grid of one row and two columns.
        p->setColumnSpot(int(gallery->imageArray().size()));
        gallery->addIntoImageArray(p);
    }
    doc.insertGraphic(gallery, 0);

    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("names"), false, false, testsupport::localInputs(false));
    // The names are gathered after the generation because it may change them. The image comes
    // first, then the slides at positions 1 and 2, then the gallery pictures.
    QStringList names = {image->imageName()};
    for (const auto &r : show->imageArray())
        names << r->imageName();
    for (const auto &r : gallery->imageArray())
        names << r->imageName();
    EXPECT_EQ(image->imageName(), QStringLiteral("image1")); // the first holder keeps its name
    // A set drops duplicates, so its size equals that of the list of five just when the names all
    // differ.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(u' ').toStdString();
    static const QRegularExpression nameForm(QStringLiteral("^image[0-9]+$"));
    for (const QString &name : names) {
        // The brace in the search below matters: ".image1{" does not match inside ".image10{", so
        // a longer number is not counted for a shorter one.
        EXPECT_TRUE(nameForm.match(name).hasMatch()) << name.toStdString();
        // One rule per picture.
        EXPECT_EQ(page.count(QLatin1Char('.') + name + QLatin1Char('{')), 1) << name.toStdString();
    }
    // Named once: the next generation renames nothing.
    const QStringList before = names;
    // Compares the whole page text, so a second renaming would show in the rules even where the
    // model was not looked at.
    EXPECT_EQ(PageGenerator::generateSourceCode(doc, QStringLiteral("names"), false, false, testsupport::localInputs(false)), page);
    EXPECT_EQ(show->imageArray().at(0)->imageName(), before.at(1));

    // A new gallery picture is opaque: written without an opacity, at full alpha.
    const QString galleryName = gallery->imageArray().at(0)->imageName();
    const qsizetype at = page.indexOf(QLatin1Char('.') + galleryName + QLatin1Char('{'));
    // A missing rule gives -1, and the cut below would then take an unrelated piece of the page,
    // in which the absence of an opacity proves nothing.
    ASSERT_GE(at, 0);
    // Cuts from the selector up to the first closing brace, leaving the brace out, so that the
    // rules of other pictures cannot affect the checks.
    const QString rule = page.mid(at, page.indexOf(QLatin1Char('}'), at) - at);
    EXPECT_FALSE(rule.contains(QStringLiteral("opacity:"))) << rule.toStdString();
    EXPECT_TRUE(rule.contains(QStringLiteral("imageAlpha:1.000000;"))) << rule.toStdString();
    EXPECT_FLOAT_EQ(TransformView().opacity(), 1.0f);
}

// Checks that line breaks in a meta value become character references, which keeps the tag on one
// line, and that the value can be read back unchanged.
TEST(MetaValues, LineBreaksKeepTheValueOnItsMetaLine)
{
    CorrectionsEdition edition;
    const QString keywords = QStringLiteral("bread\nrolls\r\ncakes");
    // The references are decimal: U+2028 is 8232, a carriage return is 13 and a line feed 10, so
    // "\r\n" above turns into two references in that order.
    const QString description = QString::fromUtf8("Fresh \"every\" day & <night>\u2028second\rthird");
    SKTDocument doc;
    doc.setMetaKeywords(keywords);
    doc.setMetaDescription(description);
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("meta"), false, false, testsupport::localInputs(false));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta name=\"keywords\" content=\"bread&#10;rolls&#13;&#10;cakes\">\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta name=\"description\" content=\"Fresh &quot;every&quot; day &amp; "
                                             "&lt;night&gt;&#8232;second&#13;third\">\n")));
    // The third value is text that looks like a reference. It must come back as the typed
    // characters and not as a line break. The last value covers further characters that some
    // programs take for line ends.
    for (const QString &value : {keywords, description, QStringLiteral("&#10; typed by hand"), QStringLiteral("a\u0085\u2029\x0b\x0c")})
        EXPECT_EQ(HtmlEscape::unescapeMetaValue(HtmlEscape::escapeMetaValue(value)), value) << value.toStdString();
}

// Forces one write to fail by occupying its path with a folder, then checks that the failure is
// reported while the picture's other file is still written.
TEST(PictureFiles, PicturesThatCannotBeWrittenAreReported)
{
    CorrectionsEdition edition;
    QTemporaryDir tmp;
    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    auto image = std::make_shared<SKTImage>();
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    image->setInputImage(red);
    image->set_contents(red);
    image->setBounds(QRectF(10, 10, 60, 40));
    image->setImageName(QStringLiteral("image1"));
    image->setImageType(QStringLiteral("PNG"));
    image->setSelectable(true);
    doc.insertGraphic(image, 0);
    // A folder where the original picture file must go.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("blocked/image1o.PNG"))));
    GeneratorInputs in = testsupport::localInputs(false);
    in.writeFiles = true;
    // The run object is built here, in place of the shorter generateSourceCode call, because the
    // list of failed files is read from it afterwards.
    GeneratorRun run(doc, EditionSettings::shared(), QStringLiteral("blocked"), false, false, in);
    PageGenerator::generate(run);
    // Exactly one entry is expected: the blocked file is reported once, and the copy that could be
    // written adds nothing.
    ASSERT_EQ(run.imageSaveErrors.size(), 1) << run.imageSaveErrors.join(u'\n').toStdString();
    EXPECT_TRUE(run.imageSaveErrors.at(0).contains(QStringLiteral("image1o.PNG")));
    EXPECT_TRUE(doc.storeImageNowFlag());
    // The retina copy beside it was written.
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("blocked/image1@2x.PNG"))).isFile());

    // The same document under another page name meets no obstacle. Its empty list shows that
    // errors belong to one run and are not carried over by the document.
    GeneratorRun fine(doc, EditionSettings::shared(), QStringLiteral("fine"), false, false, in);
    PageGenerator::generate(fine);
    EXPECT_TRUE(fine.imageSaveErrors.isEmpty());
}
