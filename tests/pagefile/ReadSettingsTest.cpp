/*
 * Tests that the settings PageGenerator writes into a page's markers, head and body tag come back
 * through PageSettingsReader into an SKTDocument. Some tests generate a page from a configured
 * document, damage or extend its text and read it back; others read short handwritten pages with
 * known values. Both the generator and the reader depend on the shared EditionSettings, so each
 * test first creates a guard that sets a known edition and restores the old state at scope end.
 * Documents are compared through one joined text of their settings, which lets a test check that a
 * read copied, cleared or left alone the whole group at once.
 */
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "pagefile/PageSettingsReader.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Must be constructed before a test changes the shared settings or generates a page. Restoring
// happens in the destructor, so it also runs when a failed ASSERT returns early from the test.
struct SettingsEditionGuard
{
    // The member initialiser runs before the constructor body, so this copy holds the state from
    // before selectEdition and the assignments below it.
    EditionSettings saved = EditionSettings::shared();
    SettingsEditionGuard()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("9.1");
        e.responsiveMode = false;
        e.separateCSSFile = false;
        e.labelTemplatePages = false;
        e.selectedPrintStock.clear();
    }
    ~SettingsEditionGuard() { EditionSettings::shared() = saved; }
};

// The page colour reaches the generator through these inputs, not through the document, so a test
// that wants a colour in the page passes it here as six hex digits without the number sign.
// Generation returns the page as text, with file writing turned off.
GeneratorInputs inputs(const QString &colour = QStringLiteral("FFFFFF"))
{
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    in.writeFiles = false;
    in.pageColorHexString = colour;
    return in;
}

// The settings the page markers and head carry, as one comparable text.
QString settingsOf(const SKTDocument &d)
{
    // Keywords appear twice, as text and as an isNull flag, because a null and an empty QString
    // would otherwise join to the same text. The colour is also listed twice, as the stored hex
    // string and as the QColor name, since a read can change one without the other.
    QStringList s;
    s << d.customHeaderCode() << QString::number(d.backgroundTileOption())
      << QString::number(d.backgroundAttachmentOption()) << QString::number(d.docSpecificFixedCanvasFlag())
      << QString::number(d.docSpecificPageWidth()) << QString::number(d.docSpecificPageHeight())
      << QString::number(d.centreFlag()) << QString::number(d.webPageWidthManualFlag())
      << QString::number(d.webPageWidth()) << d.metaKeywords() << QString::number(d.metaKeywords().isNull())
      << d.metaDescription() << d.encodingType() << d.pageColorHexString() << d.pageColor().name()
      << d.labelTemplateHelper().brand << d.labelTemplateHelper().templateNumber
      << d.labelTemplateHelper().templateDescription;
    return s.join(QStringLiteral("|"));
}

// Reads as an ordinary page named "page", without setting the form flag or a page folder. A caller
// that passes no result gets a local one that is dropped on return.
bool readSettingsText(SKTDocument &d, const QString &text, QString *error = nullptr, PageSettingsReadResult *result = nullptr)
{
    PageSettingsReadInput in;
    in.pageText = text;
    in.templateName = QStringLiteral("page");
    PageSettingsReadResult r;
    return PageSettingsReader(d).readPageSettings(in, result ? result : &r, error);
}

// Gives the settings values that differ from a new document's and that are awkward to carry in a
// page: markup, ampersands, quotes, comment openers and closers, and a brand that contains its own
// end marker text. A reader that stops at the first matching delimiter would cut these short.
void configureRich(SKTDocument &doc)
{
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setCustomHeaderCode(QStringLiteral("<script>var a = 1 & 2;</script>\n<meta name=\"x\" content=\"y\">"));
    doc.setBackgroundTileOption(2);
    doc.setBackgroundAttachmentOption(1);
    doc.setDocSpecificFixedCanvasFlag(1);
    doc.setDocSpecificPageWidth(980);
    doc.setDocSpecificPageHeight(1200);
    doc.setCentreFlag(1);
    doc.setWebPageWidthManualFlag(true);
    doc.setWebPageWidth(960);
    doc.setMetaKeywords(QStringLiteral("cats & dogs, <b>, \u00a9 \u201cquoted\u201d, \u00e9t\u00e9, \"plain\""));
    doc.setMetaDescription(QStringLiteral("A page about --> and <!-- things"));
    doc.setEncodingType(QStringLiteral("ISO-8859-1"));
    doc.setLabelTemplateHelper(LabelTemplateHelper{QStringLiteral("Avery <Labels> 100% ==LABEL_BRAND_END a=b"), QStringLiteral("5160"),
                                                   QStringLiteral("Address 30/sheet"), {}});
}

} // namespace

TEST(ReadSettings, RoundTripThroughTheGenerator)
{
    SettingsEditionGuard guard;
    EditionSettings::shared().selectedPrintStock = QStringLiteral("Address 30/sheet");
    EditionSettings::shared().labelTemplatePages = true;
    SKTDocument source;
    configureRich(source);
    const QString page = PageGenerator::generateSourceCode(source, QStringLiteral("index"), false, false, inputs(QStringLiteral("12AB34")));
    // The header code in configureRich has one line break, so it spans two lines and the marker
    // carries the count 2. The reader needs that count to know where the block ends.
    ASSERT_TRUE(page.contains(QStringLiteral("<!--Custom Header Code:2-->")));
    // Set only after generating, so the page's colour came from the inputs alone. The source now
    // holds the hex string that the copy is expected to have read.
    source.setPageColorHexString(QStringLiteral("12AB34"));

    SKTDocument copy;
    QString error;
    PageSettingsReadResult result;
    ASSERT_TRUE(readSettingsText(copy, page, &error, &result)) << error.toStdString();
    // Setting the hex string on the source leaves its QColor white, while reading a page sets
    // both. The expected text therefore has #ffffff swapped for #12ab34 before comparing.
    EXPECT_EQ(settingsOf(copy).toStdString(),
              settingsOf(source).replace(QStringLiteral("#ffffff"), QStringLiteral("#12ab34")).toStdString());
    EXPECT_EQ(copy.pageColorHexString(), QStringLiteral("12AB34"));
    EXPECT_EQ(EditionSettings::shared().selectedPrintStock, QStringLiteral("Address 30/sheet"));
    // The header code block is taken out of the text the later steps read.
    EXPECT_FALSE(result.remainingText.contains(QStringLiteral("<!--Custom Header Code:")));
    EXPECT_FALSE(result.remainingText.contains(QStringLiteral("var a = 1 & 2")));

    // Generating from the read document gives the same page.
    copy.setPageFileExtension(QStringLiteral("html"));
    // The same inputs and edition are used as for the first page, so a difference can only come
    // from what the copy holds. This also covers values that settingsOf does not list.
    const QString again = PageGenerator::generateSourceCode(copy, QStringLiteral("index"), false, false, inputs(QStringLiteral("12AB34")));
    EXPECT_EQ(again.toStdString(), page.toStdString());
}

// Settings must come from the places where the generator puts them. The same marker text in the
// title or in the content is page material and has to be ignored.
TEST(ReadSettings, MarkerTextInTitleOrSnippetIsNotTaken)
{
    SettingsEditionGuard guard;
    SKTDocument source;
    source.setPageFileExtension(QStringLiteral("html"));
    source.setPageOfficialName(QStringLiteral("<!--FIXEDCANVASSTART==1==FIXEDCANVASEND-->"));
    QString page = PageGenerator::generateSourceCode(source, QStringLiteral("index"), false, false, inputs());
    // Marker and meta text inside the content, as a snippet would carry it.
    const QString fake = QStringLiteral(
        "<div>\n<!--FIXEDCANVASSTART==1==FIXEDCANVASEND-->\n<!--DOCSPECIFIC_WIDTH==77==DOCSPECIFIC_WIDTH_END-->\n"
        "<!--BACKGROUNDREPEATSTART==3==BACKGROUNDREPEATEND-->\n"
        "<meta name=\"keywords\" content=\"stolen\">\n<body bgcolor=#000000 leftmargin=0>\n</div>\n");
    const qsizetype content = page.indexOf(QStringLiteral("<div id=content>"));
    // indexOf gives -1 when the content div is missing, and the insert below would then land near
    // the start of the page and test something else.
    ASSERT_GT(content, 0);
    // The opening tag is 16 characters long, so the text goes directly inside the div.
    page.insert(content + 16, fake);

    SKTDocument doc;
    ASSERT_TRUE(readSettingsText(doc, page));
    // Had the planted text been taken, these would read 1, 77, 3, "stolen" and 000000. The
    // expected values are those of a page that sets none of them.
    EXPECT_EQ(doc.docSpecificFixedCanvasFlag(), 0);
    EXPECT_EQ(doc.docSpecificPageWidth(), 0);
    EXPECT_EQ(doc.backgroundTileOption(), 0);
    EXPECT_TRUE(doc.metaKeywords().isEmpty()) << doc.metaKeywords().toStdString();
    EXPECT_EQ(doc.pageColorHexString(), QStringLiteral("FFFFFF"));
}

// Reading into a document that is already filled must also reset the settings the new page does
// not mention. The yardstick is the same page read into a new document.
TEST(ReadSettings, PageBAfterPageALeavesNothingOfA)
{
    SettingsEditionGuard guard;
    EditionSettings::shared().selectedPrintStock = QStringLiteral("Address 30/sheet");
    EditionSettings::shared().labelTemplatePages = true;
    SKTDocument a;
    configureRich(a);
    const QString pageA = PageGenerator::generateSourceCode(a, QStringLiteral("a"), false, false, inputs(QStringLiteral("12AB34")));

    // Page B: written without label stock, manual width or meta values.
    EditionSettings::shared().selectedPrintStock.clear();
    SKTDocument b;
    b.setPageFileExtension(QStringLiteral("html"));
    b.setEncodingType(QStringLiteral("UTF-8"));
    QString pageB = PageGenerator::generateSourceCode(b, QStringLiteral("b"), false, false, inputs());
    // Take the viewport line out too: B then has no width marker at all.
    pageB.remove(QRegularExpression(QStringLiteral("<meta name='viewport' content='width=\\d+'>")));

    // Read while the edition's print stock is still empty, before page A sets it. Reading A first
    // would let its stock leak into this reference.
    SKTDocument fresh;
    ASSERT_TRUE(readSettingsText(fresh, pageB));
    SKTDocument doc;
    ASSERT_TRUE(readSettingsText(doc, pageA));
    // Proves that page A's values really arrived; otherwise the comparison with the fresh document
    // would pass without showing that anything was cleared.
    ASSERT_EQ(doc.docSpecificPageWidth(), 980);
    // A page without stock markers keeps the stock its page had (else the
    // edition's), which reading A set: put both back as for the fresh read.
    EditionSettings::shared().selectedPrintStock.clear();
    doc.setPrintStock(QString());
    ASSERT_TRUE(readSettingsText(doc, pageB));
    EXPECT_EQ(settingsOf(doc), settingsOf(fresh));
    EXPECT_EQ(doc.webPageWidth(), 0);
    EXPECT_TRUE(doc.customHeaderCode().isEmpty());
    EXPECT_EQ(doc.pageColor(), QColor(Qt::white));
}

// A failed read has to be all or nothing: it returns false, gives a message and leaves the
// document's settings as they were.
TEST(ReadSettings, UnreadablePageIsAnErrorAndChangesNothing)
{
    SettingsEditionGuard guard;
    SKTDocument source;
    configureRich(source);
    const QString page = PageGenerator::generateSourceCode(source, QStringLiteral("index"), false, false, inputs(QStringLiteral("12AB34")));
    const QString truncated = page.left(page.indexOf(QStringLiteral("</html>")));
    // The closing head tag is 7 characters long, so this keeps only what follows it.
    const QString headless = page.mid(page.indexOf(QStringLiteral("</head>")) + 7);
    QString garbage;
    // Seeding with 7 + i gives the same text on each run. The upper bound is exclusive, so the
    // characters run from 1 to 0xD7FE, which leaves out the null character and the surrogates that
    // start at 0xD800.
    for (int i = 0; i < 4000; ++i)
        garbage += QChar(ushort(QRandomGenerator(7 + i).bounded(1, 0xD7FF)));

    for (const QString &bad : {QString(), QStringLiteral(" \n\t"), truncated, headless, garbage}) {
        SKTDocument doc;
        // The document is filled first, so that a read which resets settings before it notices the
        // error would show up in the comparison.
        configureRich(doc);
        const QString before = settingsOf(doc);
        QString error;
        EXPECT_FALSE(readSettingsText(doc, bad, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(settingsOf(doc), before);
    }
}

// Uses a handwritten page so that the values can be ones the generator is not asked to write, such
// as a negative width, a width too large for an int and a colour that is not hex.
TEST(ReadSettings, HeaderCodeFormSettingsAndHostileNumbers)
{
    SettingsEditionGuard guard;
    // The two canvas markers stand after the closing html tag and are read there, unlike the same
    // markers inside the content in the earlier test.
    const QString head = QStringLiteral(
        "<html><head>\n<title>t</title>\n<!--Custom Header Code:2-->\n<a>\n<b>\n"
        "FORMSUBMITGoFORMSUBMITEND\nFORMRESPONSEIPSTART==1==FORMRESPONSEIPEND\n"
        "//====SMTP_EMAIL_SERVER_START==smtp.example.org==SMTP_EMAIL_SERVER_END\n"
        "<meta name='viewport' content='width=-5'>\n</head>\n<body bgcolor=#CLEAR0 leftmargin=0>\n</html>\n"
        "<!--FIXEDCANVASSTART==1==FIXEDCANVASEND-->\n<!--DOCSPECIFIC_WIDTH==99999999999==DOCSPECIFIC_WIDTH_END-->\n");
    SKTDocument doc;
    doc.setPageColor(QColor(Qt::blue));
    // The page has no marker for this response, so the old text must give way to the default
    // sentence expected below rather than survive from the previous page.
    doc.setFormSentResponse(QStringLiteral("from the previous page"));
    PageSettingsReadInput in;
    in.pageText = head;
    in.formPage = true;
    PageSettingsReadResult r;
    QString error;
    ASSERT_TRUE(PageSettingsReader(doc).readPageSettings(in, &r, &error)) << error.toStdString();
    EXPECT_EQ(doc.customHeaderCode(), QStringLiteral("<a>\n<b>"));
    EXPECT_EQ(doc.formSubmitButtonValue(), QStringLiteral("Go"));
    EXPECT_EQ(doc.grabIPFlag(), 1);
    EXPECT_EQ(doc.formEmailServer(), QStringLiteral("smtp.example.org"));
    EXPECT_EQ(doc.formSentResponse(), QStringLiteral("Thank you for submitting this form."));
    // The viewport width of -5 is refused and becomes 0. The marker width 99999999999 exceeds the
    // largest 32-bit int, 2147483647, and also ends as 0, while the valid flag beside it is still
    // read as 1.
    EXPECT_EQ(doc.webPageWidth(), 0);
    EXPECT_EQ(doc.docSpecificFixedCanvasFlag(), 1);
    EXPECT_EQ(doc.docSpecificPageWidth(), 0);
    // CLEAR0 is kept as the hex string although it names no colour, so the QColor stays at the
    // blue set before the read.
    EXPECT_EQ(doc.pageColorHexString(), QStringLiteral("CLEAR0"));
    EXPECT_EQ(doc.pageColor(), QColor(Qt::blue));

    // A count beyond the text takes the lines that exist, here the page's
    // end too: the page is then an error, not half read.
    in.pageText = QString(head).replace(QStringLiteral("Code:2-->"), QStringLiteral("Code:99999999-->"));
    SKTDocument other;
    EXPECT_FALSE(PageSettingsReader(other).readPageSettings(in, &r, &error));
    EXPECT_TRUE(other.customHeaderCode().isEmpty());
}

// Checks that damaged pages are handled without a crash and that the return value and the message
// agree. Which pages still count as readable is left open, since an edit may hit harmless text.
TEST(ReadSettings, MutatedPagesNeverCrash)
{
    SettingsEditionGuard guard;
    SKTDocument source;
    configureRich(source);
    const QString page = PageGenerator::generateSourceCode(source, QStringLiteral("index"), false, false, inputs());
    // The fixed seed repeats the same 400 pages on each run, so a failure can be reproduced.
    QRandomGenerator rng(12345);
    const QStringList pieces = {QStringLiteral("<!--Custom Header Code:"), QStringLiteral("</html>"),
                                QStringLiteral("</head>"), QStringLiteral("-->"), QStringLiteral("\r"),
                                QStringLiteral("bgcolor="), QStringLiteral("=="), QStringLiteral("\n")};
    for (int i = 0; i < 400; ++i) {
        QString t = page;
        for (int k = 0; k < 4; ++k) {
            // The bound is exclusive, so adding 1 allows a position at the very end, where an
            // insert appends. It also keeps the bound at 1 when an earlier truncate has emptied
            // the text.
            const int at = rng.bounded(int(t.size()) + 1);
            switch (rng.bounded(3)) {
            case 0: t.insert(at, pieces.at(rng.bounded(int(pieces.size())))); break;
            case 1: t.remove(at, rng.bounded(200)); break;
            default: t.truncate(at);
            }
        }
        SKTDocument doc;
        QString error;
        PageSettingsReadInput in;
        in.pageText = t;
        // Alternates between form and ordinary pages, so both ways of reading meet damaged text.
        in.formPage = (i % 2) == 0;
        PageSettingsReadResult r;
        const bool ok = PageSettingsReader(doc).readPageSettings(in, &r, &error);
        EXPECT_EQ(ok, error.isEmpty());
    }
}

TEST(ReadSettings, BaseTemplateCodeMailCanvasAndBackgroundPicture)
{
    SettingsEditionGuard guard;
    const QString page = QStringLiteral(
        "<html><head>\n<!--Custom Header Code:1-->\n<script>shared</script>\n"
        "<style>\nbody{background-image:url('p/background.PNG');\n}\n</style></head>\n"
        "<body bgcolor=#00FF00 leftmargin=0>\n<div id=content>\n</div></body></html>\n"
        "<!--CANVAS_SIZE_TYPE==Standard==CANVAS_SIZE_TYPE_END-->\n"
        "<!--BACKGROUNDREPEATSTART==3==BACKGROUNDREPEATEND-->\n");
    SKTDocument doc;
    PageSettingsReadInput in;
    in.pageText = page;
    // This name sends the header code to the document's base template field instead of the page's
    // own.
    in.templateName = QStringLiteral("basetemplate");
    PageSettingsReadResult r;
    ASSERT_TRUE(PageSettingsReader(doc).readPageSettings(in, &r));
    EXPECT_EQ(doc.baseTemplateCustomHeaderCode(), QStringLiteral("<script>shared</script>"));
    EXPECT_EQ(r.canvasSizeType, QStringLiteral("Standard"));
    // No picture in the page folder: the page colour applies.
    EXPECT_EQ(doc.backgroundImageFlag(), 0);
    EXPECT_EQ(doc.pageColor(), QColor(0, 255, 0));

    // The page itself shares the base template's code: it keeps none.
    in.templateName = QStringLiteral("page");
    // Must read into the same document, because the page's code is compared with the base template
    // code stored by the read above. With equal code the page's own field stays empty.
    ASSERT_TRUE(PageSettingsReader(doc).readPageSettings(in, &r));
    EXPECT_TRUE(doc.customHeaderCode().isEmpty());

    // E-mail editions size the page's canvas from the type; other pages
    // keep the edition's width.
    const int editionWidth = EditionSettings::shared().defaultCanvasWidth;
    for (const auto &[type, width] : {std::pair{QStringLiteral("Standard"), 700}, std::pair{QStringLiteral("Wide"), 900}}) {
        EditionSettings::shared().selectEdition(QStringLiteral("Krandel Mails Express"));
        SKTDocument mail;
        in.pageText = QString(page).replace(QStringLiteral("==Standard=="), QStringLiteral("==") + type + QStringLiteral("=="));
        ASSERT_TRUE(PageSettingsReader(mail).readPageSettings(in, &r));
        EXPECT_EQ(mail.canvasSize().width(), width) << type.toStdString();
        EXPECT_EQ(EditionSettings::shared().defaultCanvasWidth, editionWidth) << type.toStdString();
    }

    // A picture in the page folder becomes the background; the page colour
    // then stays as it was.
    QTemporaryDir folder;
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The file name matches the one in the page's style block, including the upper-case extension,
    // which matters on file systems that distinguish case.
    ASSERT_TRUE(picture.save(QDir(folder.path()).filePath(QStringLiteral("background.PNG")), "PNG"));
    in.pageText = page;
    in.pageFolder = folder.path();
    SKTDocument pictured;
    pictured.setPageColor(QColor(Qt::blue));
    ASSERT_TRUE(PageSettingsReader(pictured).readPageSettings(in, &r));
    EXPECT_TRUE(r.backgroundApplied);
    // The flag was 0 for the same page text without a folder, so the picture on disk, not the
    // style rule alone, decides it.
    EXPECT_EQ(pictured.backgroundImageFlag(), 2);
    EXPECT_EQ(pictured.backgroundImageType(), QStringLiteral("PNG"));
    EXPECT_EQ(pictured.backgroundImage().size(), QSize(12, 7));
    EXPECT_EQ(pictured.backgroundTileOption(), 3);
    // The picture takes precedence over the QColor only: blue stays, while the hex string is still
    // taken from the body tag.
    EXPECT_EQ(pictured.pageColor(), QColor(Qt::blue));
    EXPECT_EQ(pictured.pageColorHexString(), QStringLiteral("00FF00"));
}
