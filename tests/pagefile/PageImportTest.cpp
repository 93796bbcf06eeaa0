// Importing a published page from a loopback HTTP server: accepted pages with
// their pictures become page documents that open; pages that are not ours,
// hostile image names, slow servers and oversized pages are refused with a
// clear message and nothing written.
#include "GeneratorTestInputs.h"
#include "../peers/HttpPeer.h"
#include "PageFileTestUtil.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageImport.h"
#include "pagefile/PagePackage.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pagefiletest;

namespace {

// What the inserters give every new object.
void insertedDefaults(SKTGraphic &g)
{
    // Values are set by key string, so the compiler won't notice a misspelt key. Each padding and
    // margin side gets a unit here and a level in the next loop.
    for (const char *k : {"topPaddingType", "bottomPaddingType", "leftPaddingType", "rightPaddingType",
                          "topMarginType", "bottomMarginType", "leftMarginType", "rightMarginType"})
        g.setValue(QLatin1String(k), QStringLiteral("pixel"));
    for (const char *k : {"topPaddingLevelString", "bottomPaddingLevelString", "leftPaddingLevelString",
                          "rightPaddingLevelString", "topMarginLevelString", "bottomMarginLevelString",
                          "leftMarginLevelString", "rightMarginLevelString"})
        g.setValue(QLatin1String(k), QStringLiteral("None"));
}

// A new QImage holds uninitialised pixels, so the fill is what makes the content defined. RGB32
// has no transparency, which suits the JPG pictures as well as the PNG ones.
QImage importPixels(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Makes a text box that belongs to no group, section, slide show or form. The template name has to
// be the page name that is later given to the generator; the tests pass the same string to both.
std::shared_ptr<SKTText> importTextBox(const QString &text, int y, const QString &templateName)
{
    auto t = std::make_shared<SKTText>();
    t->setGroupNumber(SKTNone);
    t->setSectionNumber(SKTNone);
    t->setSectionRowSpot(SKTNone);
    t->setSectionColumnSpot(SKTNone);
    t->setSlideShowNumber(SKTNone);
    t->setFormTag(SKTNone);
    t->setFormOptionTag(SKTNone);
    t->setTemplateName(templateName);
    insertedDefaults(*t);
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    // Only y varies: the fixture's boxes at 10 and 50 cover 10 to 40 and 50 to 80, so they don't
    // overlap.
    t->setBounds(QRectF(10, y, 300, 30));
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(15);
    t->setTextHexColorString(QStringLiteral("333333"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setLinkType(QStringLiteral("text"));
    t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
    return t;
}

// Makes a picture whose pixels have exactly the size of its bounds. The name and the type together
// give the file name the server must offer: "image1" with "PNG" is asked for as image1.PNG,
// capitals included.
std::shared_ptr<SKTImage> importPicture(const QString &name, const QString &type, const QRectF &bounds, QColor colour,
                                  const QString &templateName)
{
    auto image = std::make_shared<SKTImage>();
    image->setGroupNumber(SKTNone);
    image->setSectionNumber(SKTNone);
    image->setSlideShowNumber(SKTNone);
    image->setFormTag(SKTNone);
    image->setFormOptionTag(SKTNone);
    image->setTemplateName(templateName);
    insertedDefaults(*image);
    const QImage px = importPixels(int(bounds.width()), int(bounds.height()), colour);
    // The same pixels serve as the input picture and as the shown contents.
    image->setInputImage(px);
    image->set_contents(px);
    image->setBounds(bounds);
    image->setImageName(name);
    image->setImageType(type);
    image->setBorderHexColorString(QStringLiteral("000000"));
    return image;
}

// Publishes a generated page into a folder, serves that folder over HTTP and lets each test import
// from it. The server reads the folder while the tests run, so a test can add its own pages after
// SetUp. What the server offers (www) and what the import writes (site) are separate folders, so a
// look at site shows the import's output alone.
class PageImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
        m_saved = EditionSettings::shared();
        pagefiletest::usePageDocumentEdition(m_temp.path() + QStringLiteral("/work"));
        www = m_temp.path() + "/www";
        site = m_temp.path() + "/site";
        QDir().mkpath(www);
        QDir().mkpath(site);

        // The published page "Shop" with a PNG and a JPG picture, as a web
        // server holds it: Shop.html and the folder Shop/ with the pictures.
        SKTDocument doc;
        doc.setTempSavePathLocal(m_temp.path() + "/gen");
        doc.setPageName("Shop");
        doc.setPageOfficialName("Shop page");
        doc.insertGraphic(importTextBox("Fresh bread", 10, "Shop"), 0);
        doc.insertGraphic(importTextBox("Open all week", 50, "Shop"), 0);
        doc.insertGraphic(importPicture("image1", "PNG", QRectF(350, 10, 120, 80), Qt::red, "Shop"), 0);
        doc.insertGraphic(importPicture("image3", "JPG", QRectF(350, 100, 200, 100), Qt::blue, "Shop"), 0);
        // The import reads the picture rules back out of this source, so the checks below stop the
        // test early if the generator no longer writes them.
        shopPage = PageGenerator::generateSourceCode(doc, "Shop", true, false, testsupport::localInputs(false));
        ASSERT_TRUE(shopPage.contains("imagename:image3")) << "published pages keep their image rules";
        ASSERT_TRUE(shopPage.contains("</style></head>"));
        ASSERT_TRUE(put(www + "/Shop.html", shopPage.toUtf8()));
        QDir().mkpath(www + "/Shop");
        // Each picture is stored plain and as an @2x copy of twice the size. For image1 the plain
        // file already has the rule's 120 x 80, while for image3 even the plain file, 400 x 200,
        // is twice the rule's 200 x 100. The format is passed to save() explicitly and so doesn't
        // depend on the suffix.
        ASSERT_TRUE(importPixels(120, 80, Qt::red).save(www + "/Shop/image1.PNG", "PNG"));
        ASSERT_TRUE(importPixels(240, 160, Qt::red).save(www + "/Shop/image1@2x.PNG", "PNG"));
        ASSERT_TRUE(importPixels(400, 200, Qt::blue).save(www + "/Shop/image3.JPG", "JPG"));
        ASSERT_TRUE(importPixels(800, 400, Qt::blue).save(www + "/Shop/image3@2x.JPG", "JPG"));

        peer = std::make_unique<testpeer::HttpPeer>(www);
        ASSERT_TRUE(peer->running());
        // Empties the record, so a test that expects no alert sees only those raised by its own
        // import.
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        EditionSettings::shared() = m_saved;
    }

    // Returns a fresh copy on each call, so a test can change the folder, a timeout or the size
    // limit without affecting another import.
    PageImport::Options siteOptions() const
    {
        PageImport::Options o;
        o.websiteFolder = site;
        o.pageTimeoutMs = 5000;
        o.imageTimeoutMs = 5000;
        return o;
    }

    // Collects the text of the text objects only; for other graphics the cast gives null. The
    // result is sorted, so the expected lists must be alphabetical and the order of the objects on
    // the page plays no part.
    static QStringList textsOf(const SKTDocument &doc)
    {
        QStringList out;
        for (const SKTGraphicPtr &g : doc.graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                out.append(t->textString());
        out.sort();
        return out;
    }

    QTemporaryDir m_temp;
    EditionSettings m_saved;
    QString www, site, shopPage;
    std::unique_ptr<testpeer::HttpPeer> peer;
};

// Follows one import from end to end: the result, the package on disk as other programs see it,
// and the document opened from it.
TEST_F(PageImportTest, AcceptedPageWithItsPicturesOpens)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    ZIB_REQUIRE_PROGRAM("identify");
    int updated = 0;
    // The observer holds a reference to the local counter, so it is removed right after the
    // import, before the first ASSERT that could leave the test and end the counter's life.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "websiteUpdated", nullptr, [&updated](const NotificationCenter::Notification &) { ++updated; });

    SKTDocument doc;
    const PageImport::Result r = PageImport::syncPageAction(peer->url("Shop.html"), siteOptions(), doc);
    NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // gtest evaluates the streamed message only when the check fails, which here means the list
    // isn't empty, so first() has an element to return.
    EXPECT_TRUE(Alert::recorded().isEmpty())
        << Alert::recorded().first().title.toStdString() << ": " << Alert::recorded().first().text.toStdString();
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(r.pageName, "Shop");
    // The page name with the edition's page document extension, placed directly in the website
    // folder.
    EXPECT_EQ(r.documentPath, site + "/Shop.varudid");
    EXPECT_FALSE(r.renamed);

    // The real unzip sees the page and the full-size pictures.
    const QSet<QString> names = unzipNames(r.documentPath);
    // In the package the pictures carry an "o" after their name: image3.JPG on the server becomes
    // image3o.JPG.
    for (const char *n : {"Shop.html", "image1o.PNG", "image3o.JPG"})
        EXPECT_TRUE(names.contains(n)) << n;
    // Pictures take the rule's size (the retina copy replaced the plain one).
    const QString unpacked = m_temp.path() + "/unpacked";
    QDir().mkpath(unpacked);
    ASSERT_EQ(runIn(unpacked, "unzip", {"-q", r.documentPath}).exitCode, 0);
    // identify prints width, height and format; the trim drops surrounding white space, so the
    // text can be compared as a whole.
    auto sizeOf = [](const QString &path) {
        return QString::fromUtf8(testsupport::run("identify", {"-format", "%w x %h %m", path}).out).trimmed();
    };
    // The server held 400 x 200 and 800 x 400 for this picture, so 200 x 100 shows that the import
    // scaled it to the rule. For image1 the result is 120 x 80, the size of its plain file.
    EXPECT_EQ(sizeOf(unpacked + "/image3o.JPG"), "200 x 100 JPEG");
    EXPECT_EQ(sizeOf(unpacked + "/image1o.PNG"), "120 x 80 PNG");

    // And the page opened in the document.
    EXPECT_EQ(textsOf(doc), QStringList({"Fresh bread", "Open all week"}));
    int pictures = 0;
    for (const SKTGraphicPtr &g : doc.graphics())
        if (std::dynamic_pointer_cast<SKTImage>(g))
            ++pictures;
    EXPECT_EQ(pictures, 2);
    // An import into a website leaves the document bound to its new file, unlike the import
    // without a website in ExistingPagesAreNeverReplaced.
    EXPECT_EQ(doc.fileURL(), r.documentPath);
    EXPECT_EQ(doc.pageOfficialName(), "Shop page");
}

// A page whose pictures the server no longer has opens with everything
// else it holds, and the import names the pictures it could not fetch.
TEST_F(PageImportTest, PicturesTheServerLacksAreNamedAndThePageOpensWithTheRest)
{
    SKTDocument gallery;
    gallery.setTempSavePathLocal(m_temp.path() + "/gen-gallery");
    gallery.setPageName("Gallery");
    gallery.setPageOfficialName("Gallery page");
    gallery.insertGraphic(importTextBox("Summer show", 10, "Gallery"), 0);
    QStringList names;
    // Odd numbers become JPG and even ones PNG. The pictures are 50 wide at steps of 60, so image1
    // starts at x 70 and image2 at 130, with a gap of 10 between them. The hue runs from 40 to 280
    // and stays within the range of fromHsv.
    for (int i = 1; i <= 7; ++i) {
        names << QStringLiteral("image%1").arg(i);
        gallery.insertGraphic(importPicture(names.last(), i % 2 ? "JPG" : "PNG", QRectF(10 + 60 * i, 60, 50, 40),
                                            QColor::fromHsv(40 * i, 200, 200), "Gallery"),
                              0);
    }
    const QString page = PageGenerator::generateSourceCode(gallery, "Gallery", true, false, testsupport::localInputs(false));
    ASSERT_EQ(page.count(".image"), 7) << "every picture has its rule";
    ASSERT_TRUE(put(www + "/Gallery.html", page.toUtf8()));
    // One picture is there; the server answers 404 for the other six.
    QDir().mkpath(www + "/Gallery");
    // The suffix must be PNG because 4 is even; as image4.JPG the file wouldn't match its rule.
    // There is no @2x copy, so this also covers a picture offered in the plain size only.
    ASSERT_TRUE(importPixels(50, 40, Qt::green).save(www + "/Gallery/image4.PNG", "PNG"));

    SKTDocument doc;
    const PageImport::Result r = PageImport::syncPageAction(peer->url("Gallery.html"), siteOptions(), doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.imageFiles, QStringList({"image4o.PNG"}));
    // The lists are compared in order, so the missing names must come as the pictures were
    // numbered: image1, 2, 3, 5, 6, 7.
    QStringList missing = names;
    missing.removeAll("image4");
    EXPECT_EQ(r.missingImages, missing);
    EXPECT_EQ(textsOf(doc), QStringList({"Summer show"}));
    int pictures = 0;
    // The comparison binds tighter than the addition, so each graphic adds 1 if it is a picture
    // and 0 if not.
    for (const SKTGraphicPtr &g : doc.graphics())
        pictures += std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
    EXPECT_EQ(pictures, 7) << "a picture without its file keeps its place on the page";
    EXPECT_TRUE(Alert::recorded().isEmpty()) << Alert::recorded().first().title.toStdString() << ": "
                                             << Alert::recorded().first().text.toStdString();
}

// A name already taken in the website makes the import choose another one and leave the existing
// file alone.
TEST_F(PageImportTest, ExistingPagesAreNeverReplaced)
{
    // These bytes are no page package at all, so the name alone must be enough to keep the file
    // from being replaced.
    const QByteArray mine = "my own page document";
    ASSERT_TRUE(put(site + "/Shop.varudid", mine));
    SKTDocument doc;
    const PageImport::Result r = PageImport::syncPageAction(peer->url("Shop.html"), siteOptions(), doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.renamed);
    // The number is joined to the name without a space, and the page takes the new name as well as
    // the file: result, path and opened document all say Shop2.
    EXPECT_EQ(r.pageName, "Shop2");
    EXPECT_EQ(r.documentPath, site + "/Shop2.varudid");
    EXPECT_EQ(testsupport::readFile(site + "/Shop.varudid"), mine);
    EXPECT_EQ(doc.pageName(), "Shop2");
    EXPECT_EQ(textsOf(doc), QStringList({"Fresh bread", "Open all week"}));

    // Without a website the page lands in the received pages and opens
    // untitled, so its first save asks for a place.
    SKTDocument loose;
    PageImport::Options o = siteOptions();
    // With no website folder the import still succeeds, but the document gets no file URL and
    // counts as a draft.
    o.websiteFolder.clear();
    const PageImport::Result u = PageImport::syncPageAction(peer->url("Shop.html"), o, loose);
    ASSERT_TRUE(u.ok) << u.error.toStdString();
    EXPECT_TRUE(u.documentPath.startsWith(PagePackage::receivedPagesFolder() + "/"));
    EXPECT_TRUE(loose.fileURL().isEmpty());
    EXPECT_TRUE(loose.isDraft());
    EXPECT_EQ(textsOf(loose), QStringList({"Fresh bread", "Open all week"}));
}

// Every case starts from an otherwise valid page or address and breaks one thing, except for the
// plain page and the missing one. Each is matched against its own reason, so a refusal for the
// wrong cause fails too.
TEST_F(PageImportTest, RefusedPagesSayWhyAndWriteNothing)
{
    // Not ours; a responsive page's double-quoted tag; hostile names.
    ASSERT_TRUE(put(www + "/plain.html", "<html><head><title>x</title></head><body>hi</body></html>"));
    QString quoted = shopPage;
    quoted.replace("<meta name='Generator' content='HTML Zib", "<meta name=\"Generator\" content=\"HTML Zib");
    ASSERT_TRUE(put(www + "/quoted.html", quoted.toUtf8()));
    QString hostile = shopPage;
    // The rule's image name would become part of a path, and this one climbs out of its folder.
    // The type is tried in the same way below.
    hostile.replace("imagename:image3", "imagename:../../../evil");
    ASSERT_TRUE(put(www + "/hostile.html", hostile.toUtf8()));
    QString badType = shopPage;
    badType.replace("imagetype:JPG", "imagetype:SVG/../x");
    ASSERT_TRUE(put(www + "/badtype.html", badType.toUtf8()));
    QString big = shopPage;
    // Adds 300 KB to a page that is otherwise accepted, against the limit of 100 * 1024 = 102400
    // bytes set in the loop.
    big.append(QString(300 * 1024, u'x'));
    ASSERT_TRUE(put(www + "/big.html", big.toUtf8()));
    // The content is the good page, so only the .htm ending in the address can cause the refusal.
    ASSERT_TRUE(put(www + "/page.htm", shopPage.toUtf8()));

    // The last field is a fragment that the error must contain, not the whole message. The timeout
    // is set per case so that the slow page can fail after 600 ms, reported as 0.6 seconds, while
    // the others keep 5 seconds.
    struct Case { QString path; int timeoutMs; const char *why; };
    const QList<Case> cases = {
        {"plain.html", 5000, "no Generator tag of ours"},
        {"quoted.html", 5000, "no Generator tag of ours"},
        {"hostile.html", 5000, "not a plain image name"},
        {"badtype.html", 5000, "only JPG and PNG"},
        {"slow/5/Shop.html", 600, "did not answer within 0.6 seconds"},
        {"big.html", 5000, "larger than the limit of 102400 bytes"},
        {"page.htm", 5000, "does not name an .html or .php page file"},
        {"Shop/", 5000, "does not name an .html or .php page file"},
        {"missing.html", 5000, "answered 404"},
    };
    for (const Case &c : cases) {
        Alert::clearRecorded();
        PageImport::Options o = siteOptions();
        o.pageTimeoutMs = c.timeoutMs;
        o.maxPageBytes = 100 * 1024;
        // A new document for each case, so the checks for no graphics and no file URL can't be
        // affected by an earlier one.
        SKTDocument doc;
        const PageImport::Result r = PageImport::syncPageAction(peer->url(c.path), o, doc);
        EXPECT_FALSE(r.ok) << c.path.toStdString();
        EXPECT_TRUE(r.error.contains(c.why)) << c.path.toStdString() << ": " << r.error.toStdString();
        // The reason is the answer; the window tells the user.
        EXPECT_TRUE(Alert::recorded().isEmpty()) << c.path.toStdString();
        // The user's text begins with the fixed advice and ends with the exact error, so the
        // specific reason isn't lost.
        const QString told = PageImport::notAbleToSyncText(r.error);
        EXPECT_TRUE(told.startsWith("Please check to make sure:\n\n1.This page is compatible with HTML Zib\n"));
        EXPECT_TRUE(told.endsWith(r.error)) << c.path.toStdString();
        EXPECT_TRUE(doc.graphics().isEmpty());
        EXPECT_TRUE(doc.fileURL().isEmpty());
    }
    // SetUp left this folder empty and no case may write to it, so one look after the loop covers
    // them all.
    EXPECT_TRUE(treeOf(site).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_temp.path() + "/evil"));
    EXPECT_FALSE(QFileInfo::exists(m_temp.path() + "/work/evil"));
}

// Covers the parts that need no opened document: completing a typed address, deriving names from
// it, decoding page bytes and judging image names.
TEST_F(PageImportTest, AddressesNamesAndEncodings)
{
    struct A { const char *typed; const char *completed; };
    for (const A a : {A{"example.com/a.html", "http://example.com/a.html"},
                      A{"https://example.com/a.html", "https://example.com/a.html"},
                      A{"HTTP://example.com/a.html", "HTTP://example.com/a.html"},
                      A{"  www.example.com/b.php ", "http://www.example.com/b.php"},
                      A{"abcd", "abcd"}})
        EXPECT_EQ(PageImport::completeAddress(a.typed), a.completed) << a.typed;

    // A php address with the web designer's tag is a forms page.
    ASSERT_TRUE(put(www + "/Contact.php", shopPage.toUtf8()));
    // A page file name with an escaped space.
    ASSERT_TRUE(put(www + "/My Page.html", shopPage.toUtf8()));
    // The page name is taken from the escaped address and loses only the percent sign: "My%20Page"
    // becomes "My20Page", not "My Page". The .php page gets a different document extension but
    // keeps .php for its entry inside the package.
    for (const auto &[path, name, doc] : {std::tuple{"Contact.php", "Contact", "Contact.drovikforms"},
                                         std::tuple{"My%20Page.html", "My20Page", "My20Page.varudid"}}) {
        const PageImport::Result r = PageImport::importPage(peer->url(path), siteOptions());
        ASSERT_TRUE(r.ok) << path << ": " << r.error.toStdString();
        EXPECT_EQ(r.pageName, name);
        EXPECT_EQ(r.documentPath, site + "/" + doc);
    }
    EXPECT_TRUE(unzipNames(site + "/Contact.drovikforms").contains("Contact.php"));

    // The encodings of the encoding control.
    const QString cyrillic = QString::fromUtf8("Привет, мир");
    // One byte for each character, 11 in all, with the comma and the space as in ASCII.
    const QByteArray cp1251("\xCF\xF0\xE8\xE2\xE5\xF2\x2C\x20\xEC\xE8\xF0");
    EXPECT_EQ(PageImport::decodePage(cp1251, PageImport::Windows1251), cyrillic);
    EXPECT_EQ(PageImport::decodePage(cyrillic.toUtf8(), PageImport::Utf8), cyrillic);
    // The explicit length makes the array exactly the two bytes of the little-endian mark. The
    // text is then appended in the machine's own byte order, two bytes for each unit, so mark and
    // text agree on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(cyrillic.utf16()), cyrillic.size() * 2);
    EXPECT_EQ(PageImport::decodePage(utf16, PageImport::Utf16), cyrillic);
    EXPECT_EQ(PageImport::decodePage(QByteArray("\xC4\xE3\xBA\xC3"), PageImport::Gb18030), QString::fromUtf8("你好"));
    // A failed decoding is told by a null string, not by an empty one or by replacement
    // characters. The Windows-1251 bytes aren't valid UTF-8, and the UTF-8 bytes of Cyrillic text
    // lie outside ASCII.
    EXPECT_TRUE(PageImport::decodePage(cp1251, PageImport::Utf8).isNull());
    EXPECT_TRUE(PageImport::decodePage(cyrillic.toUtf8(), PageImport::Ascii).isNull());
    EXPECT_EQ(PageImport::decodePage("plain", PageImport::Ascii), "plain");

    // Dots, slashes, spaces, percent signs and the empty name are refused, and so is a name of 65
    // characters. Letters, digits, the underscore and the hyphen pass.
    for (const char *bad : {"", "../x", "a/b", "a b", "image.1", "x%2e"})
        EXPECT_FALSE(PageImport::isPlainImageName(bad)) << bad;
    EXPECT_FALSE(PageImport::isPlainImageName(QString(65, u'a')));
    EXPECT_TRUE(PageImport::isPlainImageName("image_10-b"));
}

TEST_F(PageImportTest, FetchesOnAWorkerThread)
{
    SKTDocument doc;
    QEventLoop loop;
    PageImport::Result got;
    bool called = false;
    // The callback writes to locals of this test by reference, so the test has to stay in the loop
    // below until the callback has run.
    PageImport::syncPage(peer->url("Shop.html"), siteOptions(), &doc, [&](const PageImport::Result &r) {
        got = r;
        called = true;
        loop.quit();
    });
    // Ends the wait after 20 seconds if the callback doesn't come, so the test fails on "called"
    // instead of hanging. A quit() before exec() has no effect in Qt, so a callback run directly
    // inside syncPage would also leave the loop waiting for this timer.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(called);
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    EXPECT_EQ(textsOf(doc), QStringList({"Fresh bread", "Open all week"}));
}

} // namespace
