// Importing a published page through the real "Import Page" window against
// the loopback HTTP peer: accepted pages open in their document window,
// refused ones give the alert with their reason, the progress window closes
// either way, and the windows stay responsive while the page is fetched.
#include "../pagefile/PageFileTestUtil.h"
#include "../peers/HttpPeer.h"
#include "GeneratorTestInputs.h"
#include "SnippetWindowTestSupport.h"
#include "htmlgen/PageGenerator.h"
#include "window/dialogs/ProgressWindow.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageImport.h"
#include "app/ImportPageWindowController.h"
#include "widgets/SegmentedControl.h"
#include "window/listing/ZibNSButton.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <iconv.h>

namespace {

// A published page of text boxes and, below them, the PNG pictures named
// `pictures` side by side, as the page generator writes it.
QString publishedPage(const QString &name, const QStringList &texts, const QString &tempFolder,
                      const QStringList &pictures = {})
{
    SKTDocument doc;
    // The temporary folder carries the page name, so several pages generated under the same
    // tempFolder keep their files apart.
    doc.setTempSavePathLocal(tempFolder + QStringLiteral("/gen-") + name);
    doc.setPageName(name);
    doc.setPageOfficialName(name + QStringLiteral(" page"));
    int y = 10;
    for (const QString &text : texts) {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), text}, {QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")},
                               {QStringLiteral("fontSize"), QStringLiteral("15.000000")}});
        // These keys are set to SKTNone outright, so the generated page does not depend on the
        // values a new text object happens to start with. The pictures below get the same
        // treatment with a shorter list.
        for (const char *k : {"groupNumber", "sectionNumber", "sectionRowSpot", "sectionColumnSpot", "slideShowNumber",
                              "formTag", "formOptionTag"})
            t->setValue(QLatin1String(k), SKTNone);
        t->setTemplateName(name);
        t->setTextType(QStringLiteral("Text"));
        t->setBounds(QRectF(10, y, 300, 30));
        // Inserting at index 0 leaves the graphics in the reverse order of the texts. The place on
        // the page comes from y alone: three texts lie at 10, 50 and 90, each 30 high with a gap
        // of 10.
        doc.insertGraphic(t, 0);
        y += 40;
    }
    // y still holds the first free row under the texts, so one text at 10 puts the pictures at 50.
    // They stay in that row while x moves on: 10, 70, 130, which leaves 10 between pictures 50
    // wide.
    int x = 10;
    for (const QString &picture : pictures) {
        auto image = std::make_shared<SKTImage>();
        for (const char *k : {"groupNumber", "sectionNumber", "slideShowNumber", "formTag", "formOptionTag"})
            image->setValue(QLatin1String(k), SKTNone);
        QImage px(50, 40, QImage::Format_RGB32);
        px.fill(Qt::darkCyan);
        image->setInputImage(px);
        image->set_contents(px);
        image->setTemplateName(name);
        image->setBounds(QRectF(x, y, 50, 40));
        image->setImageName(picture);
        image->setImageType(QStringLiteral("PNG"));
        doc.insertGraphic(image, 0);
        x += 60;
    }
    // Only the page source is returned. A test that writes just this text into www gives the
    // server a page that refers to pictures it does not have.
    return PageGenerator::generateSourceCode(doc, name, true, false, testsupport::localInputs(false));
}

QByteArray toCp1251(const QString &text)
{
    // An empty result stands for failure, both when iconv lacks the conversion and when a
    // character has no place in CP1251. Callers must check for it before they serve the bytes.
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    // CP1251 uses one byte for a character and UTF-8 at least one, so the output cannot be longer
    // than the input. The buffer has room to spare, and iconv never stops for lack of space.
    QByteArray out(utf8.size() * 2 + 16, '\0');
    // iconv asks for a pointer to non-const input but does not write through it. It moves both
    // pointers on and counts both sizes down as it converts.
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // The descriptor is closed before the result is checked, so the failure path releases it too.
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    // outLeft is the unused part of the buffer. "Привет, мир" alone is 20 bytes in UTF-8, which
    // gives a buffer of 56; 11 bytes are written, 45 are left, and 56 - 45 cuts the array to 11.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

QStringList textsOf(const SKTDocument &doc)
{
    QStringList out;
    for (const SKTGraphicPtr &g : doc.graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            out.append(t->textString());
    // Sorting makes the comparison independent of the order of the graphics, which insertion at
    // the front reverses.
    out.sort();
    return out;
}

// Fixture that gives a test its own server folder, site folder, work folder and defaults file
// under one temporary folder. The edition settings, the defaults path, the recorded alerts and the
// import window are shared by the whole process, so SetUp puts the first three into a known state
// and TearDown restores or clears them, while the window is merely hidden and lives on into the
// next test.
class ImportPageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
        // This is a copy, taken before the next line changes the shared settings. Taken later, it
        // would hand the test's edition on to the tests that follow.
        saved = EditionSettings::shared();
        pagefiletest::usePageDocumentEdition(temp.path() + QStringLiteral("/work"));
        // The old path must be read before the new one is set. From here on, defaults are kept in
        // a file that goes away with the temporary folder.
        savedDefaultsPath = UserDefaults::standard().storagePath();
        UserDefaults::standard().setStoragePath(temp.path() + QStringLiteral("/defaults.json"));
        www = temp.path() + QStringLiteral("/www");
        site = temp.path() + QStringLiteral("/site");
        QDir().mkpath(www);
        QDir().mkpath(site);
        ASSERT_TRUE(pagefiletest::put(www + QStringLiteral("/Shop.html"),
                                      publishedPage(QStringLiteral("Shop"), {QStringLiteral("Fresh bread")}, temp.path()).toUtf8()));
        ASSERT_TRUE(pagefiletest::put(www + QStringLiteral("/Home.html"),
                                      publishedPage(QStringLiteral("Home"), {QStringLiteral("Welcome")}, temp.path()).toUtf8()));
        // This page is well-formed HTML but names another generator, which is the reason the
        // import must give when it refuses it.
        ASSERT_TRUE(pagefiletest::put(www + QStringLiteral("/Other.html"),
                                      "<html><head><meta name='Generator' content='Another Tool'></head><body>x</body></html>"));
        // The server starts with three pages in its folder. Tests that need more write them into
        // www later, and the running peer serves those as well.
        peer = std::make_unique<testpeer::HttpPeer>(www);
        ASSERT_TRUE(peer->running());
        Alert::clearRecorded();
        ImportPageWindowController::installApplicationCommand();
    }
    void TearDown() override
    {
        if (ImportPageWindowController *w = ImportPageWindowController::shared()) {
            // An import still under way uses the server and folders that are about to go, and
            // reports to a handler that writes into this fixture, so it has to end before anything
            // is taken down.
            EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isImporting(); }, testsupport::scaledMs(30000)))
                << "an import was still running at the test's end";
            w->hide();
        }
        // The main window goes first, through its owner. If it were still there for the sweep
        // below, the sweep would delete it and the unique_ptr would then delete it again.
        mainWindow.reset();
        // The untitled windows the imports opened.
        QList<QPointer<SKTWindowController>> opened;
        // The windows are collected before the first one is deleted, so the list being walked does
        // not change underfoot. Should deleting one window take another with it, that QPointer
        // turns null and its delete does nothing.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<SKTWindowController *>(w))
                opened.append(window);
        for (const QPointer<SKTWindowController> &window : opened)
            delete window.data();
        // The shared settings go back only after the windows are gone, so whatever a window stores
        // while being destroyed still lands in the test's own defaults file.
        UserDefaults::standard().setStoragePath(savedDefaultsPath);
        EditionSettings::shared() = saved;
        Alert::clearRecorded();
    }

    // Types the address, picks the encoding, clicks Import and waits for the end.
    void import(ImportPageWindowController *w, const QString &address, int segment = 0)
    {
        // The window is shared and keeps the address typed before, so the field is emptied by keys
        // first; otherwise the new address would be added to the old one.
        w->urlTextField()->selectAll();
        QTest::keyClick(w->urlTextField(), Qt::Key_Delete);
        QTest::keyClicks(w->urlTextField(), address);
        // The segment number and the PageImport encoding value are the same number, so tests pass
        // PageImport::Windows1251 and the like directly.
        QTest::mouseClick(w->encodingControl()->segment(segment), Qt::LeftButton);
        // Both are reset before the click. A finished flag left from an earlier import in the same
        // test would end the wait at once, with the old result.
        opened = nullptr;
        finished = false;
        // The handler is connected before the click, since an address refused without a fetch may
        // finish while the click is still being handled. As a single-shot connection it is gone
        // after one import, so repeated calls do not pile up handlers on the shared window.
        QObject::connect(w, &ImportPageWindowController::importFinished, w,
                         [this](const PageImport::Result &r, SKTWindowController *window) {
                             result = r;
                             opened = window;
                             finished = true;
                         },
                         Qt::SingleShotConnection);
        QTest::mouseClick(w->importButton(), Qt::LeftButton);
        // The limit is well above the page timeout of 20 seconds set in showImport(), so a fetch
        // that times out still ends as a refused import. A failed assertion here leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return finished; }, testsupport::scaledMs(45000))) << "waited for: finished";
    }
    // The main window on the site, which holds the Home page imported before.
    void openSiteOfHome()
    {
        // Home is brought in by PageImport directly, without the import window, so neither the
        // result field nor the window's state is touched before the test's own import. Callers
        // wrap this in ASSERT_NO_FATAL_FAILURE, because its assertions return from the helper
        // only.
        PageImport::Options o;
        o.websiteFolder = site;
        ASSERT_TRUE(PageImport::importPage(peer->url(QStringLiteral("Home.html")), o).ok);
        mainWindow = windowtest::shownWindow();
        mainWindow->setOpenWebsiteFolderPath(site);
        ASSERT_EQ(mainWindow->siteIconArray().size(), 1);
    }
    static bool progressShown()
    {
        // There may be no progress window at all; that counts as not shown, just like one that
        // exists but is hidden.
        ProgressIndicatorWindowController *p = ProgressIndicatorWindowController::current();
        return p && p->isVisible();
    }
    static ImportPageWindowController *showImport(QWidget *sender = nullptr)
    {
        // The options belong to the shared window and outlast a test, so the timeouts are set at
        // each call. This also undoes the shorter page timeout that one of the tests sets.
        ImportPageWindowController *w = ImportPageWindowController::showPageImport(sender);
        w->baseOptions().pageTimeoutMs = 20000;
        w->baseOptions().imageTimeoutMs = 5000;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Declared before the peer and the windows, so it is destroyed after them and the folder is
    // still there while they shut down.
    QTemporaryDir temp;
    EditionSettings saved;
    QString savedDefaultsPath, www, site;
    std::unique_ptr<testpeer::HttpPeer> peer;
    // Owned here and closed by TearDown. An import into an open site reports this same window in
    // the field named opened, which does not own it.
    std::unique_ptr<SKTWindowController> mainWindow;
    PageImport::Result result;
    // Windows are deleted while the fixture is still alive, so this is a QPointer: it turns null
    // instead of pointing at a window that is gone.
    QPointer<SKTWindowController> opened;
    bool finished = false;
};

} // namespace

TEST_F(ImportPageWindowTest, AddressesAreCompletedOnlyWithoutAScheme)
{
    ImportPageWindowController *w = showImport();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Page"));
    snippettest::grab(w, "import-page");
    // None of these names a page file, so none is fetched.
    const std::pair<const char *, const char *> cases[] = {
        {"example.com", "http://example.com"},
        {"abcd", "abcd"},
        {"HTTP://x.org", "HTTP://x.org"},
        {"https://x.org", "https://x.org"},
    };
    for (const auto &[typed, shown] : cases) {
        SCOPED_TRACE(typed);
        // Cleared for each case, so the count of one below covers this address alone.
        Alert::clearRecorded();
        import(w, QString::fromLatin1(typed));
        EXPECT_EQ(w->urlTextField()->text(), QString::fromLatin1(shown));
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(Alert::recorded().size(), 1);
        EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Not able to import"));
        EXPECT_FALSE(progressShown());
        // The window stays for another try.
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(ImportPageWindowTest, AcceptedPageOpensAsANewUntitledPage)
{
    ImportPageWindowController *w = showImport();
    // A bare host name with a port gets "http://" in front and is fetched.
    const QString typed = peer->url(QStringLiteral("Shop.html")).mid(QStringLiteral("http://").size());
    import(w, typed);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The test typed host:port/Shop.html. The colon before the port must not pass for the end of a
    // scheme, or the prefix would be left out and the fetch would fail.
    EXPECT_EQ(w->urlTextField()->text(), peer->url(QStringLiteral("Shop.html")));
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_FALSE(progressShown());
    // Success puts the import window away, while a refusal leaves it open for another try.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->importPage().contains(QStringLiteral("<meta name='Generator' content='HTML Zib")));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(textsOf(*opened->document()), QStringList({QStringLiteral("Fresh bread")}));
    // Untitled: its first save asks for a place.
    EXPECT_TRUE(opened->document()->fileURL().isEmpty());
    // The document has no file address of its own, but the import did write a package, and
    // result.documentPath is where to find it.
    EXPECT_TRUE(QFileInfo::exists(result.documentPath));
}

TEST_F(ImportPageWindowTest, AcceptedPageJoinsTheWebsiteOfTheMainWindow)
{
    // Without this wrapper a failed assertion in the helper would let the test run on with a null
    // mainWindow.
    ASSERT_NO_FATAL_FAILURE(openSiteOfHome());

    // From the document window's File menu.
    snippettest::clickMenuBarItem(mainWindow.get(), mainWindow->action(QStringLiteral("Import Page...")));
    // The window is taken from shared() and not through showImport(), which would show it itself
    // and so hide a menu command that does nothing.
    ImportPageWindowController *w = ImportPageWindowController::shared();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: w->isVisible()";
    import(w, peer->url(QStringLiteral("Shop.html")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.documentPath, site + QStringLiteral("/Shop.varudid"));
    // The page opens in the main window itself; a different pointer here would mean that a second
    // document window had been opened.
    EXPECT_EQ(opened.data(), mainWindow.get());
    EXPECT_EQ(mainWindow->siteIconArray().size(), 2);
    EXPECT_EQ(textsOf(*mainWindow->document()), QStringList({QStringLiteral("Fresh bread")}));
    EXPECT_TRUE(mainWindow->document()->fileURL().endsWith(QStringLiteral("Shop.varudid")));
    EXPECT_FALSE(progressShown());
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

TEST_F(ImportPageWindowTest, RefusedPagesGiveTheirReason)
{
    ImportPageWindowController *w = showImport();
    // This overrides the 20 seconds from showImport(), so that the slow address runs into the
    // timeout within the test. The reason text checked for it speaks of exactly that.
    w->baseOptions().pageTimeoutMs = 1500;
    const std::pair<QString, QString> cases[] = {
        {peer->url(QStringLiteral("Other.html")), QStringLiteral("Generator")},
        {peer->url(QStringLiteral("slow/6/Shop.html")), QStringLiteral("did not answer within")},
        {peer->url(QStringLiteral("Missing.html")), QStringLiteral("404")},
    };
    for (const auto &[address, reason] : cases) {
        SCOPED_TRACE(address.toStdString());
        Alert::clearRecorded();
        import(w, address);
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(Alert::recorded().size(), 1);
        EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Not able to import"));
        EXPECT_TRUE(Alert::recorded().first().text.contains(reason)) << Alert::recorded().first().text.toStdString();
        EXPECT_FALSE(progressShown());
        // import() sets this to null before the click, and the signal for a refused page must then
        // hand over null as well.
        EXPECT_EQ(opened.data(), nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/Other.varudid")));
}

TEST_F(ImportPageWindowTest, WindowsRepaintWhileThePageIsFetched)
{
    mainWindow = windowtest::shownWindow();
    ImportPageWindowController *w = showImport(mainWindow.get());
    int paints = 0;
    // Counts the paint events that reach the main window. The filter returns false, so the window
    // still gets the event and really paints.
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    mainWindow->installEventFilter(&counter);
    // A window with nothing new to show gets no paint events, so a timer asks for a repaint every
    // 100 ms. Both the timer and the painting need the event loop: if the fetch blocked it, the
    // count would stay at 0.
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, mainWindow.get(), [this] { mainWindow->update(); });
    repaint.start(100);

    // The steps of import() are repeated here without its wait, because this test has to look at
    // the windows while the page is still on its way.
    w->urlTextField()->setText(peer->url(QStringLiteral("slow/2/Shop.html")));
    finished = false;
    QObject::connect(w, &ImportPageWindowController::importFinished, w,
                     [this](const PageImport::Result &r, SKTWindowController *) {
                         result = r;
                         finished = true;
                     },
                     Qt::SingleShotConnection);
    QTest::mouseClick(w->importButton(), Qt::LeftButton);
    // Both are checked straight after the click, so the import must be marked as running and the
    // progress window shown before control returns to the event loop.
    EXPECT_TRUE(w->isImporting());
    EXPECT_TRUE(progressShown());
    EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints >= 3; }, testsupport::scaledMs(1500))) << paints;
    // This gives the paint count its meaning: the three repaints fell within the fetch and not
    // after it.
    EXPECT_FALSE(finished) << "the page came before the windows repainted";
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished; }, testsupport::scaledMs(30000))) << "waited for: finished";
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(progressShown());
    // The counter is a local and ends before the main window, which lives until TearDown, so it is
    // taken off first.
    mainWindow->removeEventFilter(&counter);
}

TEST_F(ImportPageWindowTest, Cp1251PageKeepsItsCyrillicText)
{
    const QString cyrillic = QString::fromUtf8("Привет, мир");
    const QByteArray bytes = toCp1251(publishedPage(QStringLiteral("Privet"), {cyrillic}, temp.path()));
    // An empty array means that the conversion failed; served as it is, it would look like a fault
    // of the import.
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_TRUE(pagefiletest::put(www + QStringLiteral("/Privet.html"), bytes));
    ImportPageWindowController *w = showImport();
    import(w, peer->url(QStringLiteral("Privet.html")), PageImport::Windows1251);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_TRUE(opened);
    EXPECT_EQ(textsOf(*opened->document()), QStringList({cyrillic}));
    EXPECT_TRUE(w->importPage().contains(cyrillic));

    // Read as UTF-8 the same bytes are refused.
    Alert::clearRecorded();
    // The accepted import has hidden the shared window, so it must be shown again before keys can
    // be typed into it.
    showImport();
    import(w, peer->url(QStringLiteral("Privet.html")), PageImport::Utf8);
    // The Cyrillic bytes are not valid UTF-8: П is CF, which announces one continuation byte
    // between 80 and BF, but the р after it is F0. The import must refuse such a page and not open
    // it with damaged text.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(Alert::recorded().size(), 1);
}

namespace {

// Whether a picture shows more than one colour: a blank tile has none.
bool showsSomething(const QImage &picture)
{
    // A null picture has no pixel to compare with, and a tile without a picture counts as blank.
    if (picture.isNull())
        return false;
    // One fixed format makes the comparison cover colour and alpha alike, whatever format the
    // picture came in. A single pixel that differs from the top left one is enough.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

// The tile of a page imported into the site shows the page as soon as the
// import is done, and so does a listing of the site made afterwards.
TEST_F(ImportPageWindowTest, AnImportedPagesTileShowsThePageAtOnce)
{
    // Thumbnails as wide as a real edition's.
    EditionSettings::shared().thumbnailWidth = 200;
    mainWindow = windowtest::shownWindow();
    mainWindow->setOpenWebsiteFolderPath(site);
    snippettest::clickMenuBarItem(mainWindow.get(), mainWindow->action(QStringLiteral("Import Page...")));
    ImportPageWindowController *w = ImportPageWindowController::shared();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000)));
    import(w, peer->url(QStringLiteral("Shop.html")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ZibNSButton *tile = mainWindow->grabZibButtonWithPageName(QStringLiteral("Shop.varudid"));
    ASSERT_NE(tile, nullptr);
    // There is no waiting between the end of the import and this check, so a thumbnail drawn some
    // time later would fail it.
    EXPECT_TRUE(showsSomething(tile->image())) << "the tile is blank: " << tile->imagePath().toStdString();

    // A second window lists the site from disk, so its tile cannot borrow the picture the first
    // window holds in memory.
    auto listing = windowtest::shownWindow();
    listing->setOpenWebsiteFolderPath(site);
    ZibNSButton *listed = listing->grabZibButtonWithPageName(QStringLiteral("Shop.varudid"));
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(showsSomething(listed->image())) << "a new listing's tile is blank";
}

// A page cut off in transfer is fetched but cannot be opened: the document
// the import wrote for it goes again, so the site lists only the pages it
// had and the window goes on showing its page.
TEST_F(ImportPageWindowTest, APageThatCannotBeOpenedLeavesNoDocumentInTheSite)
{
    const QString page = publishedPage(QStringLiteral("Broken"), {QStringLiteral("Half a page")}, temp.path());
    // The page is cut in half as text and converted to UTF-8 afterwards, so no character is split.
    // What breaks is the structure of the page, not its encoding.
    ASSERT_TRUE(pagefiletest::put(www + QStringLiteral("/Broken.html"), page.left(page.size() / 2).toUtf8()));
    ASSERT_NO_FATAL_FAILURE(openSiteOfHome());
    ZibNSButton *home = mainWindow->grabZibButtonWithPageName(QStringLiteral("Home.varudid"));
    // Home is opened explicitly, so the checks at the end compare with a page known to have been
    // shown before the failed import.
    ASSERT_TRUE(home && mainWindow->launchSelected(home));

    snippettest::clickMenuBarItem(mainWindow.get(), mainWindow->action(QStringLiteral("Import Page...")));
    ImportPageWindowController *w = ImportPageWindowController::shared();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000)));
    import(w, peer->url(QStringLiteral("Broken.html")));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(opened.data(), nullptr);
    // One alert says so; the failed read does not add its own.
    QStringList titles;
    // The titles serve the failure message below, which then names whatever extra alert came up.
    for (const auto &alert : Alert::recorded())
        titles << alert.title;
    ASSERT_EQ(Alert::recorded().size(), 1) << titles.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Not able to import"));
    // The outcome is checked in three places: the files on disk, the window's list of tiles and
    // the page it shows. A document removed from disk but still listed would pass the first and
    // fail the second.
    EXPECT_EQ(QDir(site).entryList({QStringLiteral("*.varudid")}, QDir::Files), QStringList({QStringLiteral("Home.varudid")}));
    EXPECT_EQ(mainWindow->siteIconArray().size(), 1);
    EXPECT_TRUE(mainWindow->document()->fileURL().endsWith(QStringLiteral("Home.varudid")));
    EXPECT_EQ(textsOf(*mainWindow->document()), QStringList({QStringLiteral("Welcome")}));
}

// A page whose pictures the server no longer has opens with its text and
// the places of its pictures, and one alert names the pictures that could
// not be fetched.
TEST_F(ImportPageWindowTest, PicturesTheServerLacksAreNamedInOneAlert)
{
    QStringList pictures;
    for (int i = 1; i <= 7; ++i)
        pictures << QStringLiteral("image%1").arg(i);
    // Only the page source goes to the server. The pictures image1 to image7 are not in its
    // folder, so fetching them fails while the page itself arrives.
    ASSERT_TRUE(pagefiletest::put(www + QStringLiteral("/Photos.html"),
                                  publishedPage(QStringLiteral("Photos"), {QStringLiteral("Our harbour")}, temp.path(), pictures)
                                      .toUtf8()));
    ImportPageWindowController *w = showImport();
    import(w, peer->url(QStringLiteral("Photos.html")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_TRUE(opened);
    EXPECT_EQ(textsOf(*opened->document()), QStringList({QStringLiteral("Our harbour")}));
    int shown = 0;
    // Each graphic adds 1 if it is a picture and 0 if not. Seven means that the frames were kept
    // even though no picture came.
    for (const SKTGraphicPtr &g : opened->document()->graphics())
        shown += std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
    EXPECT_EQ(shown, 7);
    // Seven failed pictures must give one alert that names them all, not seven alerts in a row.
    ASSERT_EQ(Alert::recorded().size(), 1);
    const QString told = Alert::recorded().first().text;
    for (const QString &picture : pictures)
        EXPECT_TRUE(told.contains(picture)) << told.toStdString();
    EXPECT_FALSE(progressShown());
}

// Every encoding button and the Import button show whole, at the window's
// own size and when a smaller frame is asked for (one saved on a smaller
// screen): the window does not shrink below what its controls need.
TEST_F(ImportPageWindowTest, EveryButtonLiesInsideTheWindow)
{
    ImportPageWindowController *w = showImport();
    // The first size is the window's own; the second is far smaller than the controls need and has
    // to be refused.
    const QSize asked[] = {w->size(), QSize(300, 80)};
    for (const QSize &size : asked) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        // A resize stops at the window's minimum size, so the real size may be larger than the one
        // asked for. The checks therefore use w->rect() and not the requested size.
        w->resize(size);
        QApplication::processEvents();
        QList<QWidget *> buttons{w->importButton(), w->urlTextField()};
        for (int i = 0; i < w->encodingControl()->segmentCount(); ++i)
            buttons << w->encodingControl()->segment(i);
        // The four named encodings and ASCII, which the import reads past them.
        ASSERT_EQ(w->encodingControl()->segmentCount(), 5);
        EXPECT_EQ(w->encodingControl()->segment(PageImport::Ascii)->text(), QStringLiteral("ASCII"));
        ASSERT_EQ(buttons.size(), 7);
        for (QWidget *b : std::as_const(buttons)) {
            // The segments sit inside the encoding control, so their own positions are relative to
            // that. mapTo() brings them into the window's coordinates before the comparison.
            const QRect inWindow(b->mapTo(w, QPoint(0, 0)), b->size());
            EXPECT_TRUE(w->rect().contains(inWindow)) << b->objectName().toStdString() << " "
                                                      << (qobject_cast<QAbstractButton *>(b)
                                                              ? qobject_cast<QAbstractButton *>(b)->text().toStdString()
                                                              : std::string());
            // Lying inside the window is not enough, since a button squeezed by the layout would
            // pass that test with its label cut short.
            EXPECT_GE(b->width(), b->minimumSizeHint().width()) << "cut off: " << b->objectName().toStdString();
        }
    }
}

// Escape, Ctrl+W and the close button put the window away, from the window
// of each edition that offers the command, without importing the address
// typed; the window keeps it for the next time.
TEST_F(ImportPageWindowTest, EscapeCtrlWAndCloseLeaveWithoutImporting)
{
    const char *editions[] = {"HTML Zib Pro", "Drovik Forms Pro"};
    // Both keys are sent to the address field, where the user's cursor is, so the field must let
    // them through to the window. With two editions and three ways out the loop below runs six
    // times.
    const std::pair<const char *, std::function<void(ImportPageWindowController *)>> roads[] = {
        {"Escape", [](ImportPageWindowController *w) { QTest::keyClick(w->urlTextField(), Qt::Key_Escape); }},
        {"Ctrl+W", [](ImportPageWindowController *w) { QTest::keyClick(w->urlTextField(), Qt::Key_W, Qt::ControlModifier); }},
        {"close button", [](ImportPageWindowController *w) { w->close(); }},
    };
    const QString address = peer->url(QStringLiteral("Shop.html"));
    for (const char *edition : editions)
        for (const auto &[road, leave] : roads) {
            SCOPED_TRACE(std::string(edition) + ", " + road);
            // The edition is selected before the window is built, so that the window and its menus
            // are made for this edition.
            EditionSettings::shared().selectEdition(QString::fromLatin1(edition));
            mainWindow = windowtest::shownWindow();
            snippettest::clickMenuBarItem(mainWindow.get(), mainWindow->action(QStringLiteral("Import Page...")));
            ImportPageWindowController *w = ImportPageWindowController::shared();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000)));
            // The keys go where the user types: the window in front.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            w->urlTextField()->setFocus();
            w->urlTextField()->setText(address);
            bool importFinished = false;
            // The connection is kept so it can be cut at the end of the round: the handler writes
            // to a local of this round, while the import window lives on into the next.
            const QMetaObject::Connection c = QObject::connect(
                w, &ImportPageWindowController::importFinished, w,
                [&importFinished](const PageImport::Result &, SKTWindowController *) { importFinished = true; });
            leave(w);
            EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, testsupport::scaledMs(5000))) << "the window stayed";
            EXPECT_FALSE(w->isImporting());
            // An import started by mistake would finish only after the window has gone, so a short
            // quiet time gives it the chance to show itself.
            QTest::qWait(200);
            QObject::disconnect(c);
            EXPECT_FALSE(importFinished);
            EXPECT_FALSE(progressShown());
            EXPECT_TRUE(Alert::recorded().isEmpty());
            EXPECT_TRUE(mainWindow->isVisible());
            // Every document window at the top level is counted. The main window is the one
            // expected; an imported page without a site would open a second.
            int pages = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                pages += qobject_cast<SKTWindowController *>(top) != nullptr;
            EXPECT_EQ(pages, 1) << "a page was imported";
            EXPECT_EQ(w->urlTextField()->text(), address);
            // The window is closed before the next round builds its own, or the count of document
            // windows would then be two.
            mainWindow.reset();
        }
}

// The ASCII button reads a page written in plain ASCII.
TEST_F(ImportPageWindowTest, TheAsciiButtonReadsAPlainPage)
{
    ImportPageWindowController *w = showImport();
    import(w, peer->url(QStringLiteral("Shop.html")), PageImport::Ascii);
    // The page's text lies within ASCII, so reading it through this button must give the same
    // result as the UTF-8 import of the same page.
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_TRUE(opened);
    EXPECT_EQ(textsOf(*opened->document()), QStringList({QStringLiteral("Fresh bread")}));
}
