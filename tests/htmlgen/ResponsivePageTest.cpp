// The published responsive page: in headless Chromium at 1280 and 375
// pixels, its PageParts on a site, and the e-mail edition's page.
#include "ResponsiveTestSupport.h"
#include "TestSupport.h"
#include "ChromiumPages.h"
#include "WriterTestSupport.h"

#include "htmlgen/PageGenerator.h"
#include "htmlgen/ResponsivePage.h"
#include "htmlgen/ResponsiveWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace responsivetest;

namespace {

// Publishes whole documents and checks the resulting page both as text and as a browser lays it
// out. A test fills an SKTDocument, publish sets its folder and names and returns the page text,
// and for layout checks the test writes that text beside the published pictures and passes the
// path to probe. A Probe then holds, for one page at one width, the boxes found for each selector
// and the errors the browser reported. Text checks cover escaping, fixed menus and the parts a
// site's pages share; browser checks compare 1280 with 375 pixels.
struct Probe
{
    QJsonObject boxes;
    QStringList errors;
    int count(const QString &selector) const { return int(boxes.value(selector).toArray().size()); }
    // The numbers of a box are used here as left, top, width and height, in that order. An unknown
    // selector or an index past the end gives an empty array, so count has to be checked before a
    // number is read.
    QJsonArray box(const QString &selector, int i = 0) const { return boxes.value(selector).toArray().at(i).toArray(); }
};

// Loads every page at its width (800 px high) in one browser and measures
// their selectors; one probe per page.
QList<Probe> probe(const QList<testsupport::ChromiumPage> &pages)
{
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(pages, &why);
    // Not fatal, since the fatal checks of GoogleTest can only be used in functions that return
    // void; the function goes on and pads its result.
    EXPECT_EQ(loaded.size(), pages.size()) << why.toStdString();
    QList<Probe> out;
    for (const testsupport::ChromiumPageResult &r : loaded)
        out << Probe{r.boxes, r.errors};
    // Callers index the list by page without asking for its size. If the browser loads none of
    // four pages, they get four empty probes and fail on their counts instead of reading past the
    // end.
    while (out.size() < pages.size())
        out << Probe{};
    return out;
}

// A page: a free text box, a navigation bar above a section of three
// columns (xs 12, sm/md/lg 4) holding a 2x2 table, text boxes, a carousel
// of three slides, a gallery, a text carousel and a panel.
void buildResponsivePage(SKTDocument &doc, bool withWidgets)
{
    auto add = [&doc](const SKTGraphicPtr &g) { doc.insertGraphic(g, 0); };
    add(grid(QStringLiteral("section"), QPointF(0, 100), {300, 300, 300}, {600}));
    add(grid(QStringLiteral("navbar"), QPointF(0, 0), {100, 100, 100}, {50},
             {QStringLiteral("Brand"), QStringLiteral("Home"), QStringLiteral("About")}));
    // The section ends at 100 + 600 = 700, so a box at 760 meets none of its columns.
    add(textBox(QRectF(10, 760, 300, 40), QStringLiteral("Free box below every section")));
    for (int i = 0; i < 3; ++i) {
        // The boxes start at 20, 320 and 620 and are 250 wide, so each lies inside one of the 300
        // pixel columns.
        auto t = textBox(QRectF(20 + 300 * i, 120, 250, 40), QStringLiteral("Column %1").arg(i));
        if (i == 1)
            t->setLink(QStringLiteral("other page.html?q=\"x\"&y=1"));
        add(t);
    }
    // The first two texts hold characters that are special in HTML, to show that cell texts are
    // escaped.
    add(grid(QStringLiteral("table"), QPointF(20, 180), {100, 100}, {30, 30},
             {QStringLiteral("c00 & co"), QStringLiteral("c01 <x>"), QStringLiteral("c10"), QStringLiteral("c11")}));
    // The table is part of the plain page as well; the test without widgets looks for its last
    // cell, c11.
    if (!withWidgets)
        return;
    auto show = std::make_shared<SKTSlideshow>();
    boxDefaults(*show);
    show->setBounds(QRectF(320, 180, 250, 150));
    show->setSelectable(true);
    show->setCarouselIndicatorFlag(1);
    show->setCarouselArrowFlag(1);
    // The slides are named image1 to image3 and the gallery's pictures image4 and image5, so no
    // two pictures on the page share a name.
    for (int i = 0; i < 3; ++i)
        show->addIntoImageArray(picture(QStringLiteral("image%1").arg(i + 1), QColor::fromHsv(90 * i, 200, 200)));
    add(show);
    auto gallery = std::make_shared<SKTGalleryGrid>();
    boxDefaults(*gallery);
    gallery->setBounds(QRectF(620, 180, 250, 100));
    gallery->setNumOfGalleryRows(1);
    gallery->setNumOfGalleryColumns(2);
    gallery->setSelectable(true);
    for (int i = 0; i < 2; ++i) {
        auto p = picture(QStringLiteral("image%1").arg(4 + i), Qt::darkCyan);
        // Row and column spots start at 0; the two pictures fill the single row of the gallery.
        p->setRowSpot(0);
        p->setColumnSpot(i);
        gallery->addIntoImageArray(p);
    }
    add(gallery);
    // Texts are given row by row for two columns: an empty row, the quotes, then the names. Each
    // column is one slide, so this carousel adds two items.
    add(grid(QStringLiteral("text_carousel"), QPointF(20, 300), {100, 100}, {10, 40, 20},
             {QString(), QString(), QStringLiteral("Quote A"), QStringLiteral("Quote B"), QStringLiteral("Ann"),
              QStringLiteral("Bob")}));
    add(grid(QStringLiteral("collapsible_text_panel"), QPointF(620, 400), {200}, {30, 60},
             {QStringLiteral("Panel head"), QStringLiteral("Panel body")}));
}

// Sets everything the generator reads before calling it. Pictures and parts are written below the
// folder during the call, but the page itself is only returned, so a caller that wants to load it
// must write the file.
QString publish(SKTDocument &doc, const QString &folder, const QString &pageName)
{
    doc.setTempSavePathLocal(folder);
    doc.setPageName(pageName);
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    return PageGenerator::generateSourceCode(doc, pageName, true, true, offlineInputs());
}

} // namespace

TEST(ResponsivePage, SectionsNavigationAndWidgetsInChromium)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    ResponsiveEdition edition;
    QTemporaryDir tmp;
    // The page is opened from this folder, so the libraries for its menu and carousels are put
    // there too.
    ASSERT_TRUE(testsupport::copyWebLibraries(tmp.path()));
    SKTDocument doc;
    buildResponsivePage(doc, true);
    // The space in the name is deliberate: it must be encoded in picture addresses and becomes an
    // underscore in class names and ids, as in my_page_section.
    const QString page = publish(doc, tmp.path(), QStringLiteral("my page"));
    EXPECT_TRUE(page.startsWith(QLatin1String("<!DOCTYPE HTML>\n<html>\n<head>\n<meta charset=\"UTF-8\">")));
    EXPECT_EQ(page.count(QLatin1String("<html")), 1);
    EXPECT_NOT_CONTAINS(page, "(null)");
    EXPECT_CONTAINS(page, "href='other%20page.html?q=&quot;x&quot;&amp;y=1'");
    const QString path = tmp.filePath(QStringLiteral("my page.html"));
    ASSERT_TRUE(testsupport::writeFile(path, page.toUtf8()));
    // Every picture the page names is on disk.
    static const QRegularExpression src(QStringLiteral("src=\"([^\"]+)\""));
    for (auto it = src.globalMatch(page); it.hasNext();) {
        // The address holds the space as %20 while the folder on disk has a real space, so it is
        // decoded before the lookup.
        const QString s = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        // Web addresses, and values that begin with a single quote, are not looked up as files.
        if (!s.startsWith(QLatin1String("https://")) && !s.startsWith(QLatin1Char('\''))) {
            EXPECT_TRUE(QFileInfo::exists(tmp.filePath(s)))
                << s.toStdString() << " among "
                << QDir(tmp.filePath(QStringLiteral("my page"))).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        }
    }

    // Both parts must occur in the class attribute, whatever the section's number, so this selects
    // the columns and not the section around them.
    const QString col = QStringLiteral("[class*=\"my_page_section\"][class*=\"_column\"]");
    const QStringList selectors = {col, QStringLiteral(".navbar-toggle"), QStringLiteral(".item"), QStringLiteral(".item.active"),
                                   QStringLiteral("ul.row li img"), QStringLiteral("td"), QStringLiteral("[id^=my_page_text]")};
    // A click on the toggle opens the menu (transitions off, so it opens at once).
    const QString clicked = tmp.filePath(QStringLiteral("clicked.html"));
    // The script is added to a copy, so the plain page can be measured unclicked. It waits for the
    // load event, when the libraries it calls have run.
    ASSERT_TRUE(testsupport::writeFile(
        clicked, (page + QStringLiteral("\n<script>addEventListener('load', function () { $.support.transition = false; "
                                        "$('.navbar-toggle').trigger('click'); });</script>\n"))
                     .toUtf8()));
    // Bootstrap puts the class "in" on a collapsed menu once it is open, so the selector finds
    // nothing while the menu is closed.
    const QString menuItem = QStringLiteral(".navbar-collapse.in li");
    // One browser for both widths and the clicked menu.
    const QList<Probe> probes = probe({{path, 1280, 800, selectors},
                                       {path, 375, 800, selectors},
                                       {clicked, 375, 800, {menuItem}},
                                       {path, 375, 800, {menuItem}}});
    const Probe &wide = probes.at(0);
    // Fatal, because the lines below read the boxes of single columns.
    ASSERT_EQ(wide.count(col), 3);
    EXPECT_NEAR(wide.box(col, 0)[1].toDouble(), wide.box(col, 2)[1].toDouble(), 0.5) << "side by side at 1280";
    EXPECT_LT(wide.box(col, 0)[0].toDouble(), wide.box(col, 1)[0].toDouble());
    // A hidden element still matches its selector but has no size, so the width tells whether the
    // toggle shows, not the count.
    EXPECT_EQ(wide.box(QStringLiteral(".navbar-toggle"))[2].toDouble(), 0) << "no toggle at 1280";
    EXPECT_EQ(wide.count(QStringLiteral(".item")), 5) << "three slides and two quotes";
    EXPECT_EQ(wide.count(QStringLiteral(".item.active")), 2) << "one active item per carousel";
    EXPECT_EQ(wide.count(QStringLiteral("ul.row li img")), 2) << "each gallery picture once";
    EXPECT_EQ(wide.count(QStringLiteral("td")), 4);
    // Three column boxes and the free box make four; more is allowed, as other ids may begin the
    // same way.
    EXPECT_GE(wide.count(QStringLiteral("[id^=my_page_text]")), 4) << "the free box and the column boxes";
    EXPECT_TRUE(wide.errors.isEmpty()) << wide.errors.join(u'\n').toStdString();
    // Cell texts reach the page as the user typed them.
    EXPECT_CONTAINS(page, "c00 &amp; co");
    EXPECT_CONTAINS(page, "c01 &lt;x&gt;");

    const Probe &narrow = probes.at(1);
    ASSERT_EQ(narrow.count(col), 3);
    EXPECT_LT(narrow.box(col, 0)[1].toDouble(), narrow.box(col, 1)[1].toDouble()) << "stacked at 375";
    EXPECT_NEAR(narrow.box(col, 0)[0].toDouble(), narrow.box(col, 1)[0].toDouble(), 0.5);
    EXPECT_GT(narrow.box(QStringLiteral(".navbar-toggle"))[2].toDouble(), 0) << "the toggle shows at 375";
    EXPECT_TRUE(narrow.errors.isEmpty()) << narrow.errors.join(u'\n').toStdString();

    const Probe &opened = probes.at(2);
    // "Home" and "About" are the two items; "Brand" is not among the entries of the collapsed
    // menu.
    ASSERT_EQ(opened.count(menuItem), 2);
    EXPECT_GT(opened.box(menuItem)[3].toDouble(), 0);
    const Probe &closed = probes.at(3);
    // The same selector on the page without the click is the counter-check: it shows that the
    // click opened the menu.
    EXPECT_EQ(closed.count(menuItem), 0);
}

TEST(ResponsivePage, NothingIsLostAndFixedMenusPadTheBody)
{
    ResponsiveEdition edition;
    QTemporaryDir tmp;
    SKTDocument doc;
    buildResponsivePage(doc, false);
    // A text box lying outside every section still shows.
    const QString page = publish(doc, tmp.path(), QStringLiteral("page"));
    for (const char *text : {"Free box below every section", "Column 0", "Column 2", "c11", "Brand", "About"})
        EXPECT_CONTAINS(page, text);
    // The bar of this page is not fixed, so the body must not be moved down for it.
    EXPECT_NOT_CONTAINS(page, "body {padding-top:");

    SKTDocument fixed;
    // The bar and the section both start at 0 and overlap, as a fixed bar lies over the page; the
    // padding on the body is what makes room for it.
    auto bar = grid(QStringLiteral("navbar_fixed"), QPointF(0, 0), {100, 100}, {60}, {QStringLiteral("B"), QStringLiteral("Go")});
    bar->setNavbarFixedToTopFlag(QStringLiteral("Yes"));
    auto section = grid(QStringLiteral("section"), QPointF(0, 0), {400}, {300});
    fixed.insertGraphic(section, 0);
    fixed.insertGraphic(textBox(QRectF(10, 100, 200, 30), QStringLiteral("Below the menu")), 0);
    fixed.insertGraphic(bar, 0);
    const QString fixedPage = publish(fixed, tmp.path(), QStringLiteral("fixed"));
    // The height is asked of the bar, not written as 60, because the row may not keep exactly the
    // height it was given. The check that it exceeds 50 rules out a match on a padding of nothing.
    EXPECT_CONTAINS(fixedPage, QStringLiteral("body {padding-top: %1px;}").arg(bar->grabRowHeight(0)));
    EXPECT_GT(bar->grabRowHeight(0), 50);
    // The fixed menu above does not take the box's top margin away.
    EXPECT_CONTAINS(fixedPage, QStringLiteral("margin-top:%1px;").arg(100 - section->cellHelperArray().at(0)->originY()));
}

// Publishes three pages twice with the same words. The first round creates the parts, which are
// then given an old time; the second must leave those times alone, which shows that unchanged
// parts are not written again.
TEST(ResponsivePage, PagePartsAreWrittenOnceAndMergedWithTheSharedParts)
{
    ResponsiveEdition edition;
    QTemporaryDir site;
    // Builds a new document on each call, so both rounds differ in nothing but the files already
    // on the site.
    auto publishIn = [&site](const QString &name, const QString &text) {
        SKTDocument doc;
        doc.setOpenWebsiteFolderTempPath(site.path());
        doc.insertGraphic(grid(QStringLiteral("section"), QPointF(0, 0), {400}, {200}), 0);
        doc.insertGraphic(textBox(QRectF(10, 10, 200, 30), text), 0);
        return publish(doc, site.path(), name);
    };
    // The shared pages come first because publishing the home page merges the parts they leave in
    // the site's folder.
    const QStringList pages = {QStringLiteral("website_shared_header"), QStringLiteral("website_shared_footer"),
                               QStringLiteral("home")};
    for (const QString &name : pages)
        publishIn(name, name + QStringLiteral(" words"));
    QList<QDateTime> times;
    for (const QString &name : pages) {
        for (const QString &part : ResponsivePage::partFileNames(name)) {
            const QFileInfo info(QDir(site.path()).filePath(part));
            ASSERT_TRUE(info.isFile()) << part.toStdString();
            // With an old time, even a rewrite within the same clock tick would be noticed. The
            // time is read back from the file so that the comparison uses what the file system
            // really stored.
            ASSERT_TRUE(testsupport::backdate(info.filePath())) << part.toStdString();
            times << QFileInfo(info.filePath()).lastModified();
        }
    }
    // Three pages with five parts each.
    EXPECT_EQ(times.size(), 15);
    QString home;
    for (const QString &name : pages) {
        const QString text = publishIn(name, name + QStringLiteral(" words"));
        // Only the home page's text is kept for the order check; the shared header and footer must
        // not take in each other.
        if (name == QLatin1String("home"))
            home = text;
        else
            EXPECT_NOT_CONTAINS(text, name == QLatin1String("website_shared_header") ? "website_shared_footer words"
                                                                                     : "website_shared_header words");
    }
    // k relies on these loops visiting pages and parts in the same order as the loops that
    // recorded the times.
    int k = 0;
    for (const QString &name : pages)
        for (const QString &part : ResponsivePage::partFileNames(name))
            EXPECT_EQ(QFileInfo(QDir(site.path()).filePath(part)).lastModified(), times.at(k++)) << part.toStdString();
    // Header before the page's own body, footer after.
    const qsizetype h = home.indexOf(QLatin1String("website_shared_header words"));
    const qsizetype own = home.indexOf(QLatin1String("home words"));
    const qsizetype f = home.indexOf(QLatin1String("website_shared_footer words"));
    // The first comparison is needed since a missing header gives -1, which any found position
    // would exceed.
    EXPECT_TRUE(h >= 0 && own > h && f > own) << h << " " << own << " " << f;
    // The page's own part holds only its own text.
    const QString body = QString::fromUtf8(testsupport::readFile(QDir(site.path()).filePath(QStringLiteral("home/home_body.txt"))));
    EXPECT_CONTAINS(body, "home words");
    EXPECT_NOT_CONTAINS(body, "shared");
    // An unreadable shared part is left out, never merged as "(null)".
    const QString unreadable = QDir(site.path()).filePath(QStringLiteral("website_shared_header/website_shared_header_font.txt"));
    QFile::remove(unreadable);
    // A folder under the part's name cannot be read as a file. The file has to be removed first,
    // or the folder could not be made.
    ASSERT_TRUE(QDir().mkpath(unreadable));
    EXPECT_NOT_CONTAINS(publishIn(QStringLiteral("home"), QStringLiteral("home words")), "(null)");
}

// The e-mail page is checked as text for its single html element, Office markup and inline styles,
// then measured at both widths. The web libraries are not copied here, so the columns must stack
// without them.
TEST(ResponsivePage, EmailEditionWritesOneHtmlElementWithInlineStyles)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    ResponsiveEdition edition(true);
    QTemporaryDir tmp;
    SKTDocument doc;
    doc.insertGraphic(grid(QStringLiteral("section"), QPointF(0, 0), {300, 300}, {200}), 0);
    doc.insertGraphic(textBox(QRectF(10, 10, 250, 40), QStringLiteral("Left words")), 0);
    doc.insertGraphic(textBox(QRectF(310, 10, 250, 40), QStringLiteral("Right words")), 0);
    auto img = std::make_shared<SKTImage>();
    boxDefaults(*img);
    img->setInputImage(pixels(60, 40, Qt::red));
    img->set_contents(pixels(60, 40, Qt::red));
    // Within the left column and below its text, which ends at 10 + 40 = 50.
    img->setBounds(QRectF(20, 100, 60, 40));
    img->setImageName(QStringLiteral("image1"));
    img->setImageType(QStringLiteral("PNG"));
    img->setOpacity(1.0);
    img->setSlideShowNumber(SKTNone);
    img->setSelectable(true);
    doc.insertGraphic(img, 0);
    const QString page = publish(doc, tmp.path(), QStringLiteral("mail"));
    EXPECT_EQ(page.count(QLatin1String("<html")), 1);
    EXPECT_CONTAINS(page, "xmlns:v=\"urn:schemas-microsoft-com:vml\"");
    EXPECT_CONTAINS(page, "<o:OfficeDocumentSettings>");
    EXPECT_CONTAINS(page, "class=\"columnContainer\"");
    // "transparent" is a colour word and must not get the # of a hexadecimal colour.
    EXPECT_NOT_CONTAINS(page, "border-color:#transparent");
    // The style must follow the id directly, and [^']* keeps the search inside that one attribute.
    // The two text boxes give two matches.
    static const QRegularExpression styled(QStringLiteral("id=mail_text\\d+ style='[^']*font-size"));
    EXPECT_EQ(int(page.count(styled)), 2) << "every text carries its style inline";
    static const QRegularExpression src(QStringLiteral("src=\"([^\"]+)\""));
    int sources = 0;
    for (auto it = src.globalMatch(page); it.hasNext(); ++sources) {
        // Neither the page name nor the picture name has a space, so the address is used without
        // decoding. No address is skipped here: each must be a file in the folder.
        const QString s = it.next().captured(1);
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath(s)))
            << "every picture resolves: " << s.toStdString() << " among "
            << QDir(tmp.filePath(QStringLiteral("mail"))).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    }
    // Without this, a page with no pictures at all would pass the loop unnoticed.
    EXPECT_GT(sources, 0);
    const QString path = tmp.filePath(QStringLiteral("mail.html"));
    ASSERT_TRUE(testsupport::writeFile(path, page.toUtf8()));
    const QString cells = QStringLiteral("td.columnContainer");
    const QList<Probe> probes = probe({{path, 1280, 800, {cells}}, {path, 375, 800, {cells}}});
    const Probe &wide = probes.at(0);
    // Two columns, two cells; fatal, as both boxes are read next.
    ASSERT_EQ(wide.count(cells), 2);
    EXPECT_NEAR(wide.box(cells, 0)[1].toDouble(), wide.box(cells, 1)[1].toDouble(), 0.5) << "side by side at 1280";
    const Probe &narrow = probes.at(1);
    ASSERT_EQ(narrow.count(cells), 2);
    EXPECT_LT(narrow.box(cells, 0)[1].toDouble(), narrow.box(cells, 1)[1].toDouble()) << "stacked at 375";
}
