// Page documents read again and saved again: rereads that keep the page's
// picture names and change state, the base template's hook in its place in
// the read, responsive saves that open again, the rotated-canvas and e-mail
// width markers through save, open and export, the label stock's print
// canvas, and text bodies that stay with their own rules.
#include "PageFileTestUtil.h"
#include "ReaderTestUtil.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/FreeObjectDefaults.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PagePackage.h"
#include "model/PageTextFile.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PageRename.h"
#include "platform/Alert.h"
#include "platform/UndoManager.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives a graphic the state of an object placed freely on the page. The gallery number is cleared
// after the defaults are applied, so SKTNone stands whatever the defaults put there.
void asInserted(SKTGraphic &g, const QString &templateName)
{
    giveFreeObjectDefaults(g, templateName);
    g.setGalleryNumber(SKTNone);
}

// Builds one text box and hands it back without inserting it. Only the page, the words and y vary.
// With a height of 30, callers that step y by 40 or more get boxes that don't overlap, such as 10
// to 40 and then 50 to 80. The remaining setters fill in the font, colour, link and line break
// values that the generated page is written from.
std::shared_ptr<SKTText> text(const QString &page, const QString &words, double y)
{
    auto t = std::make_shared<SKTText>();
    asInserted(*t, page);
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(words);
    t->setBounds(QRectF(10, y, 300, 30));
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(15);
    t->setTextHexColorString(QStringLiteral("333333"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setLinkType(QStringLiteral("text"));
    t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
    t->setBackgroundOpacity(1.0);
    t->setFontColor(QColor(0x33, 0x33, 0x33));
    t->setFormType(QStringLiteral(""));
    return t;
}

// Builds a one-colour picture whose pixels match its bounds, 60 by 40, so nothing has to be
// scaled. It starts at x 350, to the right of the texts, which end at 310. The name and type
// passed in are what the rereads are later compared against.
std::shared_ptr<SKTImage> rereadPicture(const QString &page, const QString &name, const QString &type, QColor colour, double y)
{
    auto image = std::make_shared<SKTImage>();
    asInserted(*image, page);
    QImage px(60, 40, QImage::Format_ARGB32);
    px.fill(colour);
    image->setInputImage(px);
    image->set_contents(px);
    image->setBounds(QRectF(350, y, 60, 40));
    image->setImageName(name);
    image->setImageType(type);
    image->setBorderHexColorString(QStringLiteral("000000"));
    return image;
}

// A page with two texts and two pictures.
void buildRereadPage(SKTDocument &doc, const QString &name)
{
    doc.setPageName(name);
    doc.setPageOfficialName(name + QStringLiteral(" page"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    doc.insertGraphic(text(name, QStringLiteral("first words"), 10), 0);
    doc.insertGraphic(text(name, QStringLiteral("second words"), 50), 0);
    doc.insertGraphic(rereadPicture(name, QStringLiteral("image1"), QStringLiteral("PNG"), Qt::red, 90), 0);
    doc.insertGraphic(rereadPicture(name, QStringLiteral("image2"), QStringLiteral("JPG"), Qt::blue, 140), 0);
}

// Sorted, so the comparison doesn't depend on the order in which the document holds its pictures.
// Duplicates stay in the list, so a picture read twice shows up as a longer list.
QStringList imageNames(const SKTDocument &doc)
{
    QStringList names;
    for (const SKTGraphicPtr &g : doc.images())
        names.append(g->value(QStringLiteral("imageName")).toString());
    names.sort();
    return names;
}

// Describes the page's content as a sorted list with one entry for each graphic, such as
// "SKTImage" or "SKTText first words". Two lists are equal only if the same number of graphics of
// each class are there and the texts have the same words; position and stacking order don't count.
QStringList classesAndTexts(const SKTDocument &doc)
{
    QStringList out;
    for (const SKTGraphicPtr &g : doc.graphics()) {
        QString entry = g->className();
        if (entry == QLatin1String("SKTText"))
            entry += u' ' + g->value(QStringLiteral("textString")).toString();
        out.append(entry);
    }
    out.sort();
    return out;
}

// Makes a new QFileInfo for each call, since a kept one may answer from its cache and miss a file
// that was written again in the meantime.
QDateTime modified(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Each test gets its own temporary folder, with the work folder and the finished page archives
// side by side in it. The edition settings are shared by the whole process, so the fixture copies
// them before a test changes them and puts the copy back afterwards.
class PageRereadSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to be taken before the next call, which already changes the shared
        // settings; taken later, TearDown would restore this test's own values for the tests that
        // follow.
        m_saved = EditionSettings::shared();
        EditionSettings &e = pagefiletest::usePageDocumentEdition(m_temp.path() + QStringLiteral("/work"));
        // Built from the work folder path, so it can only be set once the call above has put that
        // path in place.
        e.tempSavePath = e.tempWorkFolderPath + QStringLiteral("/0000Received_Pages/tempSave000000");
        e.thumbnailWidth = 300;
        e.profilePopoverEnabled = false;
        e.dragAndDropEditor = false;
        e.noReceivedPagesFolder = false;
        e.labelTemplatePages = false;
        e.selectedPrintStock.clear();
        e.printCanvasWidth = 0;
        e.printCanvasHeight = 0;
        e.tablesHoldImages = false;
        QDir().mkpath(e.tempWorkFolderPath + QStringLiteral("/tempFiles"));
        docs = m_temp.path() + QStringLiteral("/docs");
        QDir().mkpath(docs);
        // Tests that expect no alert look at the whole record, so alerts left by an earlier test
        // must go first.
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        // Puts back the whole object rather than single fields, so a test may change any edition
        // value without undoing it itself.
        EditionSettings::shared() = m_saved;
    }

    // A page document written by our own save, from a fresh work folder.
    QString savedPage(const QString &name, const std::function<void(SKTDocument &)> &extra = {})
    {
        // The source document lives only in this method. Whatever a test later reads from the
        // archive therefore went through the file and can't come from state kept in memory. The
        // extra step runs after the page is built and before it is saved, so it can add to or
        // override what buildRereadPage set.
        SKTDocument src;
        buildRereadPage(src, name);
        if (extra)
            extra(src);
        const QString archive = docs + u'/' + name + QStringLiteral(".varudid");
        QString error;
        // ASSERT_TRUE can't be used in a function that returns a value. A failed save is recorded
        // here with its reason, and the path is returned all the same.
        EXPECT_TRUE(PageFileSave(src).saveThisPage(archive, false, &error)) << error.toStdString();
        return archive;
    }

    QString docs;

private:
    // The folder is removed together with this object, so every archive path handed out by
    // savedPage is good only while the fixture lives.
    QTemporaryDir m_temp;
    EditionSettings m_saved;
};

} // namespace

// Reads one page, then reads it again in three ways and compares each result with the first read.
// The names, the files in the page folder and the unchanged state must all stay as they were, and
// the final save must then leave the archive alone.
TEST_F(PageRereadSaveTest, RereadsKeepPictureNamesFilesAndChangeState)
{
    const QString archive = savedPage(QStringLiteral("Alpha"));
    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(archive, &error)) << error.toStdString();
    const QStringList names = imageNames(doc);
    ASSERT_EQ(names, QStringList({"image1", "image2"}));
    // Works out the folder anew on each call from the document's current path and name, so the
    // comparison follows the document if a reread gives it another folder.
    auto pageFolderFiles = [&doc] {
        return pagefiletest::treeOf(doc.tempSavePathLocal() + u'/' + doc.pageName());
    };
    const QSet<QString> files = pageFolderFiles();
    // Makes sure the listing really holds the page's pictures. Without this, two empty listings
    // would compare as equal in the rounds below.
    ASSERT_TRUE(files.contains(QStringLiteral("image1o.PNG"))) << QStringList(files.values()).join(u' ').toStdString();
    // What was read writes the page it came from.
    {
        const QString onDisk = PageTextFile::readText(doc.pagePath());
        // Generates the page from the document just read, so anything the reader lost or altered
        // shows up as a difference from the text on disk.
        const QString again = PageGenerator::generateSourceCode(doc, doc.pageName(), false, false);
        EXPECT_TRUE(onDisk == again) << readertest::firstDifference(again, onDisk).toStdString();
    }
    // The archive was written a moment ago. With an older time on it, even a rewrite with
    // identical bytes gives a different modification time, which the checks at the end rely on.
    ASSERT_TRUE(testsupport::backdate(archive));
    const QByteArray bytes = testsupport::readFile(archive);
    const QDateTime time = modified(archive);

    // A reload, the full/mobile switch and another reload.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 2 reload the document, and round 1 goes through the mobile view switch. The
        // last reload therefore starts from the state the switch left behind.
        ASSERT_TRUE(round == 1 ? PageFileRead(doc).updateMobileView(0, &error) : PageFileRead(doc).refreshDocument(&error)) << error.toStdString();
        EXPECT_EQ(imageNames(doc), names);
        EXPECT_EQ(pageFolderFiles(), files);
        EXPECT_EQ(doc.documentChangedCounter(), 0);
        EXPECT_FALSE(doc.isDocumentEdited());
        // Two texts and two pictures. A reread that added to the graphics instead of replacing
        // them would give 8 in the first round.
        EXPECT_EQ(doc.graphics().size(), 4);
    }
    // Nothing changed, so a save writes nothing.
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(doc.fileURL(), false, &error)) << error.toStdString();
    // The bytes alone wouldn't show a file that was written again with the same content, so the
    // time is compared as well.
    EXPECT_EQ(testsupport::readFile(archive), bytes);
    EXPECT_EQ(modified(archive), time);
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Covers both outcomes of a read with a base template hook: a page that opens with the hook's
// graphic among its own, and a page that fails after the hook has already changed the document.
TEST_F(PageRereadSaveTest, BaseTemplateHookRunsBeforeThePageIsRead)
{
    // One string serves as the page's own header code and as the base template's, because the
    // page's copy is dropped only when the two are equal.
    const QString shared = QStringLiteral("<script>sharedCode();</script>");
    const QString archive = savedPage(QStringLiteral("Beta"), [&](SKTDocument &d) {
        d.setUseBaseTemplateFlag(1);
        d.setCustomHeaderCode(shared);
    });
    ASSERT_TRUE(testsupport::readFile(archive).size() > 0);

    int calls = 0;
    PageReadOptions inSite;
    // The lambda keeps a reference to the counter, and the same options serve both reads, so the
    // count runs on from 1 to 2.
    inSite.baseTemplate = [&](SKTDocument &d) {
        ++calls;
        // What the site's base template brings: its header code and one graphic.
        d.setBaseTemplateCustomHeaderCode(shared);
        auto rect = std::make_shared<SKTRectangle>();
        asInserted(*rect, QStringLiteral("basetemplate"));
        rect->setBounds(QRectF(0, 0, 500, 20));
        d.insertGraphic(rect, 0);
    };
    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc, inSite).readFromURL(archive, &error)) << error.toStdString();
    EXPECT_EQ(calls, 1);
    // Four entries come from the page and the rectangle comes from the hook, so the read must keep
    // what the hook inserted before it.
    EXPECT_EQ(classesAndTexts(doc), QStringList({"SKTImage", "SKTImage", "SKTRectangle", "SKTText first words",
                                                 "SKTText second words"}));
    // The page's own code equals the base template's, so the page keeps none.
    EXPECT_TRUE(doc.customHeaderCode().isEmpty()) << doc.customHeaderCode().toStdString();
    // The hook and the reader both insert graphics, yet opening a page must leave nothing for the
    // user to undo and no unsaved change.
    EXPECT_FALSE(doc.undoManager()->canUndo());
    EXPECT_FALSE(doc.isDocumentEdited());

    // A page that fails after the hook ran leaves the document as it was:
    // its graphics, without the hook's.
    const QStringList before = classesAndTexts(doc);
    // Builds an archive by hand with the usual layout, a page file beside a folder of the same
    // name. The page asks for the base template, so the hook is called, but its text stops inside
    // the head and can't be read as a page.
    const QString staging = docs + QStringLiteral("/broken");
    ASSERT_TRUE(pagefiletest::put(staging + QStringLiteral("/Broken/readme.txt"), "x"));
    ASSERT_TRUE(pagefiletest::put(staging + QStringLiteral("/Broken.html"),
                                  "<html><head><title>t</title>\n<!--USE BASE TEMPLATE-->\n"));
    const QString broken = docs + QStringLiteral("/Broken.varudid");
    ASSERT_TRUE(PagePackage::zipDocument(staging + QStringLiteral("/Broken"), broken));
    EXPECT_FALSE(PageFileRead(doc, inSite).readFromURL(broken, &error));
    // Shows that the second read got as far as the hook. Only then does the unchanged list below
    // prove that the hook's rectangle was taken out again, and not that the read stopped before
    // inserting it.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(classesAndTexts(doc), before);
    // The document still belongs to the page that opened; a failed read must not point later saves
    // at the broken archive.
    EXPECT_EQ(doc.fileURL(), archive);
}

// Follows the two values through the saved page, the document read from it and the published
// export, then checks that they don't linger when another page is read into the same document.
TEST_F(PageRereadSaveTest, RotationAndMailWidthTypeSurviveSaveOpenAndExport)
{
    const QString archive = savedPage(QStringLiteral("Mail"), [](SKTDocument &d) {
        d.setCanvasRotationDegrees(90);
        d.setMailCanvasSizeType(QStringLiteral("Standard"));
    });

    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(archive, &error)) << error.toStdString();
    // Looks at the page text itself, so the markers are checked in the file as well as in the
    // values the reader made of them.
    const QString page = PageTextFile::readText(doc.pagePath());
    EXPECT_TRUE(page.contains(PageMarkers::kRotateCanvas90));
    EXPECT_TRUE(page.contains(QStringLiteral("<!--CANVAS_SIZE_TYPE==Standard==CANVAS_SIZE_TYPE_END-->")));
    EXPECT_EQ(doc.canvasRotationDegrees(), 90);
    EXPECT_EQ(doc.mailCanvasSizeType(), QStringLiteral("Standard"));

    // An unchanged save writes nothing.
    ASSERT_TRUE(testsupport::backdate(archive));
    const QByteArray bytes = testsupport::readFile(archive);
    const QDateTime time = modified(archive);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(archive, false, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(archive), bytes);
    EXPECT_EQ(modified(archive), time);

    // The published copy carries both too.
    const QString exported = docs + QStringLiteral("/Mail-export.html");
    ASSERT_TRUE(PageFileSave(doc).exportPublishVersion(exported, &error)) << error.toStdString();
    const QString published = QString::fromUtf8(testsupport::readFile(exported));
    EXPECT_TRUE(published.contains(PageMarkers::kRotateCanvas90));
    EXPECT_TRUE(published.contains(QStringLiteral("CANVAS_SIZE_TYPE==Standard==")));

    // A page without them gives them up on the next read.
    const QString plain = savedPage(QStringLiteral("Plain"));
    // Reads into the document that still holds 90 and "Standard". A reader that sets these values
    // only when it finds a marker would leave both in place.
    ASSERT_TRUE(PageFileRead(doc).readFromURL(plain, &error)) << error.toStdString();
    EXPECT_EQ(doc.canvasRotationDegrees(), 0);
    EXPECT_TRUE(doc.mailCanvasSizeType().isEmpty());
}

TEST_F(PageRereadSaveTest, MailEditionsTakeTheCanvasWidthOfTheSizeType)
{
    EditionSettings::shared().selectEdition(QStringLiteral("Krandel Mails Pro 2"));
    // 1200 differs from both expected widths, so neither 700 nor 900 can come from the edition's
    // default.
    EditionSettings::shared().defaultCanvasWidth = 1200;
    const QString standard = savedPage(QStringLiteral("Narrow"), [](SKTDocument &d) {
        d.setMailCanvasSizeType(QStringLiteral("Standard"));
    });
    const QString wide = savedPage(QStringLiteral("Wide"), [](SKTDocument &d) {
        d.setMailCanvasSizeType(QStringLiteral("Wide"));
    });
    // The first document stays open while the second is read, which lets the checks at the end
    // show that reading the wide page doesn't change the narrow one.
    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(standard, &error)) << error.toStdString();
    EXPECT_EQ(doc.canvasSize().width(), 700);
    SKTDocument other;
    ASSERT_TRUE(PageFileRead(other).readFromURL(wide, &error)) << error.toStdString();
    EXPECT_EQ(other.canvasSize().width(), 900);
    EXPECT_EQ(other.mailCanvasSizeType(), QStringLiteral("Wide"));
    // Each page keeps its own width; the edition's stays.
    EXPECT_EQ(doc.canvasSize().width(), 700);
    EXPECT_EQ(EditionSettings::shared().defaultCanvasWidth, 1200);
}

TEST_F(PageRereadSaveTest, ResponsiveSaveOpensAgain)
{
    // The archive's entry names are listed with this program, so the test depends on it being
    // installed.
    ZIB_REQUIRE_PROGRAM("unzip");
    // Must be set before savedPage runs, since it decides the form in which the page is saved.
    // TearDown sets it back.
    EditionSettings::shared().responsiveMode = true;
    const QString archive = savedPage(QStringLiteral("Home"));
    // The published page beside the folder, the design form inside it.
    const QSet<QString> entries = pagefiletest::unzipNames(archive);
    EXPECT_TRUE(entries.contains(QStringLiteral("Home.html")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Home/Home.html")));

    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(archive, &error)) << error.toStdString();
    EXPECT_EQ(classesAndTexts(doc),
              QStringList({"SKTImage", "SKTImage", "SKTText first words", "SKTText second words"}));
    EXPECT_EQ(doc.pageName(), QStringLiteral("Home"));
}

TEST_F(PageRereadSaveTest, LabelStockSetsThePagesPrintCanvasAndLeavesTheOtherPagesAlone)
{
    EditionSettings &e = EditionSettings::shared();
    e.labelTemplatePages = true;
    DataCentre::loadPrintLabels();
    const QString stock = QStringLiteral("Label - 30 Per Letter Sheet");
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(stock);
    ASSERT_TRUE(row);
    // Guards the size checks further down, which would prove little against a row with no width.
    ASSERT_GT(row->canvasWidth, 0);

    // Written with the stock, read while another canvas is set.
    SKTDocument src;
    buildRereadPage(src, QStringLiteral("Labels"));
    // The stock is selected only while the page text is generated and is cleared right after. The
    // reader can then learn it from the page alone.
    e.selectedPrintStock = stock;
    src.setLabelTemplateHelper(LabelTemplateHelper{QStringLiteral("Avery"), QStringLiteral("5160"), stock, {}});
    const QString pageText = PageGenerator::generateSourceCode(src, QStringLiteral("Labels"), false, false);
    e.selectedPrintStock.clear();
    // 111 by 77 stands for the canvas of other open pages. If the reader wrote the stock's size to
    // the shared settings instead of to the document, these numbers would change.
    e.defaultCanvasWidth = 111;
    e.defaultCanvasHeight = 77;
    e.printCanvasWidth = 111;
    e.printCanvasHeight = 77;

    QTemporaryDir site;
    readertest::PagePlace place{site.path(), QStringLiteral("Labels"), QStringLiteral("html")};
    // A new document with no stock of its own, so the stock, canvas and grid checked below must
    // come from this read.
    SKTDocument doc;
    const readertest::ReadOutcome read = readertest::readStoredPage(doc, place, pageText);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The page takes the stock, its canvas and its grid; what the other
    // open pages print with stays as it was.
    EXPECT_EQ(doc.printStock(), stock);
    EXPECT_EQ(doc.printCanvasSize(), QSize(row->canvasWidth, row->canvasHeight));
    EXPECT_EQ(doc.printGeometry().printRowsPerSheet, row->printNumOfRowsPerSheet);
    EXPECT_EQ(doc.printGeometry().printColumnsPerSheet, row->printNumOfColumnsPerSheet);
    EXPECT_TRUE(e.selectedPrintStock.isEmpty());
    EXPECT_EQ(e.printCanvasWidth, 111);
    EXPECT_EQ(e.printCanvasHeight, 77);
    EXPECT_EQ(e.defaultCanvasWidth, 111);
    EXPECT_EQ(doc.canvasSize(), QSizeF(row->canvasWidth, row->canvasHeight));
    // Snapshots are drawn at the stock's size.
    EXPECT_EQ(PageThumbnails(doc).imageWithSubviews().size(), QSize(row->canvasWidth, row->canvasHeight));
}

// The business-card edition: the page opens on the card sheet it was saved
// naming, whatever sheet the page read before it into the same document was
// on; a page naming none, or a sheet the paper and count controls cannot
// show, opens on the edition's Letter sheet of ten.
TEST_F(PageRereadSaveTest, ACardPageOpensOnTheSheetItNames)
{
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("Pennoc Ambrel"));
    e.paperSizeFromControl = true;
    DataCentre::loadPrintLabels();
    const QString letterTen = QStringLiteral("Business Card - 10 Per Letter Sheet");
    const QString a4Ten = QStringLiteral("Business Card - 10 Per A4 Sheet");
    const QString a4Eight = QStringLiteral("Business Card - 8 Per A4 Sheet");
    struct Case
    {
        const char *named;
        QString opensOn;
    };
    // The first two rows name card sheets that can be shown and open as named. The empty name and
    // the label sheet both fall back to the Letter sheet of ten; the label sheet shows that a name
    // found in the stock table isn't enough by itself.
    const Case cases[] = {
        {"Business Card - 8 Per A4 Sheet", a4Eight},
        {"Business Card - 10 Per Letter Sheet", letterTen},
        {"", letterTen},
        {"Label - 30 Per Letter Sheet", letterTen},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        SKTDocument src;
        buildRereadPage(src, QStringLiteral("Card"));
        e.selectedPrintStock = letterTen;
        src.setLabelTemplateHelper(LabelTemplateHelper{{}, {}, QString::fromLatin1(c.named), {}});
        const QString pageText = PageGenerator::generateSourceCode(src, QStringLiteral("Card"), false, false);
        // Confirms that the name under test reached the page text, the empty one included.
        // Otherwise a row could pass on the fallback without testing what it names.
        ASSERT_TRUE(pageText.contains(QStringLiteral("LABEL_TEMPLATEDESCRIPTION_START==") + QString::fromLatin1(c.named)
                                      + QStringLiteral("==LABEL_TEMPLATEDESCRIPTION_END")));

        QTemporaryDir site;
        readertest::PagePlace place{site.path(), QStringLiteral("Card"), QStringLiteral("html")};
        SKTDocument doc;
        // The page shown before was on another sheet.
        doc.setPrintStock(a4Ten);
        // The document comes in on the A4 sheet of ten, which no row expects, so a sheet left over
        // from before fails in every row.
        const readertest::ReadOutcome read = readertest::readStoredPage(doc, place, pageText);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(c.opensOn);
        ASSERT_TRUE(row);
        EXPECT_EQ(doc.printStock().toStdString(), c.opensOn.toStdString());
        EXPECT_EQ(doc.printCanvasSize(), QSize(row->canvasWidth, row->canvasHeight));
        // Compares the product of rows and columns with the number of labels on the sheet, so the
        // grid has to belong to the same sheet as the canvas size above.
        EXPECT_EQ(doc.printGeometry().printRowsPerSheet * doc.printGeometry().printColumnsPerSheet,
                  row->labelsPerSheet());
        // The document takes its own sheet; the selection shared by the edition stays at the
        // Letter sheet even for the row that opens on A4.
        EXPECT_EQ(e.selectedPrintStock.toStdString(), letterTen.toStdString());
    }
}

// Where the sheet starts and its offsets are kept with no file: the page
// read again keeps them, another page read into the same document does not
// print with them.
TEST_F(PageRereadSaveTest, StartingSpotAndOffsetsStayWithTheirPageOnly)
{
    const QString first = savedPage(QStringLiteral("First"));
    const QString second = savedPage(QStringLiteral("Second"));
    struct Case
    {
        const char *what;
        QString next;
        int row, column, top, left;
    };
    // The four values are all different, so a mix-up between row and column or between top and
    // left would show. The second row expects zeros because the other page must start from its own
    // defaults.
    const Case cases[] = {
        {"the same page again", first, 3, 2, 5, 7},
        {"another page", second, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SKTDocument doc;
        QString error;
        // refreshDocument takes no path and reads the page the document points to, so the address
        // has to be set before the call, here and again for the second read.
        doc.setFileURL(first);
        ASSERT_TRUE(PageFileRead(doc).refreshDocument(&error)) << error.toStdString();
        PrintGeometry g = doc.printGeometry();
        g.printStartingRow = 3;
        g.printStartingColumn = 2;
        g.printTopOffset = 5;
        g.printLeftOffset = 7;
        doc.setPrintGeometry(g);
        // Only the address changes at this point; the document still holds 3, 2, 5 and 7. Whether
        // they survive is decided by the refresh that follows.
        doc.setFileURL(c.next);
        ASSERT_TRUE(PageFileRead(doc).refreshDocument(&error)) << c.what << ": " << error.toStdString();
        const PrintGeometry &read = doc.printGeometry();
        EXPECT_EQ(read.printStartingRow, c.row) << c.what;
        EXPECT_EQ(read.printStartingColumn, c.column) << c.what;
        EXPECT_EQ(read.printTopOffset, c.top) << c.what;
        EXPECT_EQ(read.printLeftOffset, c.left) << c.what;
    }
}

// Damages one style rule in a page of four texts. If bodies were matched to rules by counting, the
// rules after the dropped one would each take a neighbour's words, the dropped words would turn up
// in the result and the last text would be missing.
TEST_F(PageRereadSaveTest, TextBodiesStayWithTheirRulesAfterASkippedRule)
{
    SKTDocument src;
    src.setPageName(QStringLiteral("Texts"));
    src.setPageFileExtension(QStringLiteral("html"));
    const QStringList words = {"alpha words", "beta words", "gamma words", "delta words"};
    for (int i = 0; i < words.size(); ++i)
        src.insertGraphic(text(QStringLiteral("Texts"), words.at(i), 10 + 40 * i), 0);
    QString pageText = PageGenerator::generateSourceCode(src, QStringLiteral("Texts"), false, false);

    // Rule 1 loses its required "z-index": the reader drops it.
    QStringList lines = pageText.split(u'\n');
    QString droppedWords;
    int cut = 0;
    for (QString &line : lines) {
        // Misspells the property instead of removing it, so the rest of the rule and the lines
        // around it stay as generated.
        if (line.trimmed().startsWith(QLatin1String(".text1{")) && line.contains(QLatin1String(";z-index:"))) {
            line.replace(QStringLiteral(";z-index:"), QStringLiteral(";z-indx:"));
            ++cut;
        }
        // Finds out from the page which words belong to rule 1, since the numbering need not
        // follow the order of insertion. Both spellings are accepted because the tag may or may
        // not carry further attributes.
        if (line.contains(QLatin1String("<div class=text1 ")) || line.contains(QLatin1String("<div class=text1>"))) {
            for (const QString &w : words)
                if (line.contains(w))
                    droppedWords = w;
        }
    }
    ASSERT_FALSE(droppedWords.isEmpty());
    // Exactly one rule must have been changed: with none the test would check an intact page, and
    // with more than one the expected list would be wrong.
    ASSERT_EQ(cut, 1);
    pageText = lines.join(u'\n');

    QTemporaryDir site;
    readertest::PagePlace place{site.path(), QStringLiteral("Texts"), QStringLiteral("html")};
    SKTDocument doc;
    const readertest::ReadOutcome read = readertest::readStoredPage(doc, place, pageText);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    QStringList got;
    for (const SKTGraphicPtr &g : read.graphics)
        got.append(g->value(QStringLiteral("textString")).toString());
    got.sort();
    QStringList expected = words;
    // Leaves three texts, the ones whose rules are intact. The text without a usable rule must be
    // absent and must not lend its words to another.
    expected.removeAll(droppedWords);
    expected.sort();
    EXPECT_EQ(got, expected);
}

TEST_F(PageRereadSaveTest, FixedTextBoxKeepsItsLock)
{
    // "position:fixed" puts the word "fixed" among the tokens; it is a value,
    // never the lock key "fixed" written later in the rule.
    SKTDocument src;
    src.setPageName(QStringLiteral("Fixed"));
    src.setPageFileExtension(QStringLiteral("html"));
    auto pinned = text(QStringLiteral("Fixed"), QStringLiteral("pinned words"), 10);
    pinned->setScrollFlag(1);
    pinned->setMoveLock(1);
    src.insertGraphic(pinned, 0);
    // Has the same fixed position as the first box but no move lock. It is the one that would come
    // back locked if the reader took the value for the key.
    auto loose = text(QStringLiteral("Fixed"), QStringLiteral("loose words"), 60);
    loose->setScrollFlag(1);
    src.insertGraphic(loose, 0);
    const QString pageText = PageGenerator::generateSourceCode(src, QStringLiteral("Fixed"), false, false);
    ASSERT_TRUE(pageText.contains(QLatin1String("position:fixed")));

    QTemporaryDir site;
    readertest::PagePlace place{site.path(), QStringLiteral("Fixed"), QStringLiteral("html")};
    SKTDocument doc;
    const readertest::ReadOutcome read = readertest::readStoredPage(doc, place, pageText);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.graphics.size(), 2);
    // Tells the boxes apart by their words, so the test doesn't depend on the order in which the
    // reader returns them.
    for (const SKTGraphicPtr &g : read.graphics) {
        const bool isPinned = g->value(QStringLiteral("textString")).toString() == QLatin1String("pinned words");
        EXPECT_EQ(g->moveLock() != 0, isPinned) << g->value(QStringLiteral("textString")).toString().toStdString();
        EXPECT_EQ(g->scrollFlag(), 1);
    }
}

TEST_F(PageRereadSaveTest, UntitledPageIsWrittenAsItReadsBack)
{
    // A new page that was never given a title or an encoding: its title is
    // empty and its charset UTF-8, so the page read back writes nothing new.
    SKTDocument src;
    src.setPageName(QStringLiteral("Untitled"));
    src.setPageFileExtension(QStringLiteral("html"));
    // Null, not just empty, shows that neither value was ever set, which is the case this test is
    // about.
    ASSERT_TRUE(src.pageOfficialName().isNull());
    ASSERT_TRUE(src.encodingType().isNull());
    src.insertGraphic(text(QStringLiteral("Untitled"), QStringLiteral("some words"), 10), 0);
    const QString design = PageGenerator::generateSourceCode(src, QStringLiteral("Untitled"), false, false);
    EXPECT_TRUE(design.contains(QLatin1String("<title></title>"))) << design.left(600).toStdString();
    EXPECT_TRUE(design.contains(QLatin1String("charset=UTF-8"))) << design.left(600).toStdString();
    // The text "(null)" is what an absent string can turn into when it is formatted, and it would
    // then become the page's title.
    EXPECT_FALSE(design.contains(QLatin1String("(null)</title>")));

    const QString archive = docs + QStringLiteral("/Untitled.varudid");
    QString error;
    // Saves the document directly instead of through savedPage, which would give the page a title
    // and an encoding.
    ASSERT_TRUE(PageFileSave(src).saveThisPage(archive, false, &error)) << error.toStdString();
    SKTDocument doc;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(archive, &error)) << error.toStdString();
    const QString onDisk = PageTextFile::readText(doc.pagePath());
    const QString again = PageGenerator::generateSourceCode(doc, doc.pageName(), false, false);
    EXPECT_TRUE(onDisk == again) << readertest::firstDifference(again, onDisk).toStdString();
    ASSERT_TRUE(testsupport::backdate(archive));
    const QByteArray bytes = testsupport::readFile(archive);
    const QDateTime time = modified(archive);
    // The page read back has an empty title where the source had none at all; that difference must
    // not count as a change and cause a write.
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(doc.fileURL(), false, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(archive), bytes);
    EXPECT_EQ(modified(archive), time);
}

namespace {

// Tries a series of names on one open page. Each refusal must come back as an outcome the caller
// can act on, with no alert, and must leave the page as it was for the next name.
TEST_F(PageRereadSaveTest, ARenameAnswersWhyANameIsRefusedAndAsksTheUserNothing)
{
    const QString archive = savedPage(QStringLiteral("Alpha"));
    // Only the archive's presence in the folder matters here; it occupies the name that a later
    // row asks for.
    savedPage(QStringLiteral("Taken"));
    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(archive, &error)) << error.toStdString();
    ASSERT_EQ(doc.pageName(), QStringLiteral("Alpha"));
    // Saving and reading the pages came first, so the record is emptied to make the check below
    // count only what the renames do.
    Alert::clearRecorded();
    using PageRename::Outcome;
    // The order matters because every row works on the same document. "Beta" comes last since it
    // succeeds: after it the page is no longer called "Alpha", and the first row would not be
    // Unchanged any more.
    const struct
    {
        const char *name;
        Outcome outcome;
    } rows[] = {
        {"Alpha", Outcome::Unchanged}, {"", Outcome::EmptyName},     {"a b", Outcome::UnsafeName},
        {"../x", Outcome::UnsafeName}, {"Taken", Outcome::NameTaken}, {"Beta", Outcome::Renamed},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PageRename::renameFileName(doc, QString::fromUtf8(row.name)), row.outcome) << row.name;
    EXPECT_TRUE(Alert::recorded().isEmpty());
    // The rename moves the archive itself: the file is found under the new name and no longer
    // under the old one, while the page that held the refused name is still there.
    EXPECT_TRUE(QFileInfo::exists(docs + QStringLiteral("/Beta.varudid")));
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(QFileInfo::exists(docs + QStringLiteral("/Taken.varudid")));
}

} // namespace
