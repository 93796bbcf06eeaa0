// A page document copied under another name than the page it holds: every
// road that opens it leaves its bytes alone, and the first save that writes
// keeps every entry, under the new name.
#include "AppTestSupport.h"

#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "window/PageFileAnswers.h"

using apptest::AppTest;

namespace {

// Checks that a page package whose file name differs from the page inside it survives being opened
// and saved, over combinations of edition and way of opening. Each row sets the edition's package
// extension and layout in SetUp, packStarter builds a package of the page "Starter" under the name
// "rpage", and openByRoad brings it into a window. The first test compares bytes after opening and
// after an unchanged save, then marks the document changed and lists the entries of the saved
// archive. A second fixture reuses the same helpers for a site with a damaged page, where choosing
// the tile must raise an alert with the reason.
enum class Road { FileOpen, WelcomeWindow, SitePage, Drop };

// One row of the parameter table. The extension has no dot, as the tests append it to "rpage.",
// and responsive picks both the packing function and the entry layout expected after a save.
struct RenamedCopyCase
{
    const char *edition;
    const char *extension;
    bool responsive;
    Road road;
};

const char *roadName(Road r)
{
    switch (r) {
    case Road::FileOpen: return "FileOpen";
    case Road::WelcomeWindow: return "WelcomeWindow";
    case Road::SitePage: return "SitePage";
    case Road::Drop: return "Drop";
    }
    return "";
}

QSet<QString> entriesOf(const QString &archive)
{
    // With -Z1, unzip prints bare entry names, one to a line. If it fails, the set is empty and
    // the checks for expected entries fail.
    const auto r = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    QSet<QString> names;
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.trimmed().isEmpty())
            names.insert(QString::fromUtf8(line.trimmed()));
    return names;
}

QByteArray entryBytes(const QString &archive, const QString &entry)
{
    // With -p, unzip writes only the entry's contents to its output, so the result can be compared
    // byte for byte.
    return testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry}).out;
}

} // namespace

class RenamedPageCopyRoad : public AppTest, public ::testing::WithParamInterface<RenamedCopyCase>
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const RenamedCopyCase &c = GetParam();
        EditionSettings &e = EditionSettings::shared();
        // The edition is selected first and the row's values are written over it, so the row
        // decides the extension and layout whatever the selection sets. The settings object is
        // shared, so the code under test sees the same values.
        e.selectEdition(QString::fromLatin1(c.edition));
        e.pageDocumentExtension = QString::fromLatin1(c.extension);
        e.legacyPageDocumentExtension.clear();
        e.responsiveMode = c.responsive;
    }

    // The page "Starter" with a style file and a note of the user's in its
    // folder, packed as the edition packs it, into `path`.
    void packStarter(const QString &path)
    {
        // An ASSERT in here returns only from this helper, not from the test, so callers check
        // HasFatalFailure() afterwards.
        const QString stage = root + QStringLiteral("/stage");
        const QString folder = stage + QStringLiteral("/Starter");
        const QByteArray text = sitetest::pageText(QStringLiteral("Starter"), QStringLiteral("Starter")).toUtf8();
        ASSERT_TRUE(sitetest::put(stage + QStringLiteral("/Starter.html"), text));
        ASSERT_TRUE(sitetest::pixels(20, 15, Qt::blue).save(stage + QStringLiteral("/Starter.png")));
        ASSERT_TRUE(sitetest::pixels(40, 30, Qt::blue).save(stage + QStringLiteral("/Starter@2x.png")));
        ASSERT_TRUE(sitetest::put(folder + QStringLiteral("/full.css"), "body{}"));
        ASSERT_TRUE(sitetest::put(folder + QStringLiteral("/notes.txt"), "mine"));
        // The responsive layout also wants the page's HTML inside the folder, and has its own
        // packing function. The other layout packs the folder with the HTML and pictures that lie
        // beside it.
        if (GetParam().responsive) {
            ASSERT_TRUE(sitetest::put(folder + QStringLiteral("/Starter.html"), text));
            ASSERT_TRUE(PagePackage::zipDocument_mailchimp(folder, path));
        } else {
            ASSERT_TRUE(PagePackage::zipDocument(folder, path));
        }
    }

    // What a save of the page "rpage" must hold: each entry of the package,
    // renamed.
    QSet<QString> renamedEntries() const
    {
        // In the responsive layout the folder survives as a prefix that carries the page's name,
        // so Starter/notes.txt must become rpage/notes.txt. In the flat layout below, the user's
        // files sit at the top level and keep their names; only the page's own HTML and pictures
        // are renamed.
        if (GetParam().responsive)
            return {QStringLiteral("rpage.html"), QStringLiteral("rpage.png"), QStringLiteral("rpage@2x.png"),
                    QStringLiteral("rpage/rpage.html"), QStringLiteral("rpage/full.css"),
                    QStringLiteral("rpage/notes.txt")};
        return {QStringLiteral("rpage.html"), QStringLiteral("rpage.png"), QStringLiteral("rpage@2x.png"),
                QStringLiteral("full.css"), QStringLiteral("notes.txt")};
    }

    // Opens `document` by the row's road; answers the window showing it.
    SKTWindowController *openByRoad(const QString &document, const QString &siteFolder)
    {
        switch (GetParam().road) {
        case Road::FileOpen:
            // The answer is queued before the call, because openNewDoc() asks for the file while
            // it runs.
            FilePanel::queueAnswer(document);
            delegate->openNewDoc();
            break;
        case Road::WelcomeWindow: {
            // The welcome window asks for a page or for its site folder.
            FilePanel::setResponder([document, siteFolder](const FilePanel::Request &r) {
                // The reply depends on the kind of panel, so this road works whether the edition
                // asks for a folder or a file. Both paths are captured by value, since the
                // responder can outlive this call.
                return QStringList{r.mode == FilePanel::OpenFolder ? siteFolder : document};
            });
            WelcomeWindowController *welcome = delegate->showWelcomeWindow();
            if (!welcome || !QTest::qWaitForWindowExposed(welcome))
                return nullptr;
            QTest::mouseClick(welcome->openNewWebsiteButton(), Qt::LeftButton);
            break;
        }
        // Both roads only open the site here and do not use `document`. The drop itself follows in
        // the test, once there is a window to drop on.
        case Road::SitePage:
        case Road::Drop:
            delegate->launchSelectedWebsite(siteFolder, false);
            break;
        }
        const QList<SKTWindowController *> windows = delegate->documentWindows();
        // The last window in the list is taken as the one just opened; with none open the caller
        // gets null and reports the alerts.
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // Shows the tile of `documentName` in a site's window.
    static bool showTile(SKTWindowController *w, const QString &documentName)
    {
        // The page may already be on show after opening, and then no click is needed.
        if (QFileInfo(w->document()->fileURL()).fileName() == documentName)
            return true;
        for (ZibNSButton *t : w->pageTiles())
            if (t->pageName() == documentName) {
                QTest::mouseClick(t, Qt::LeftButton);
                QCoreApplication::processEvents();
                // The click alone proves nothing, so the answer is whether the window's document
                // has really changed. Returning here also means the tile list is not walked any
                // further after the click.
                return QFileInfo(w->document()->fileURL()).fileName() == documentName;
            }
        return false;
    }
};

// Goes through three states of the same file: just opened, saved without a change, and saved after
// a change. The first two must leave the bytes identical; only the third may write, and then the
// archive's entries are examined.
TEST_P(RenamedPageCopyRoad, OpeningLeavesTheFileAloneAndTheFirstSaveKeepsEveryEntryRenamed)
{
    const RenamedCopyCase &c = GetParam();
    const QString ext = QString::fromLatin1(c.extension);
    const QString docs = root + QStringLiteral("/docs");
    const QString siteFolder = root + QStringLiteral("/site");
    QDir().mkpath(docs);
    QDir().mkpath(siteFolder);
    // For the "qmt" row this is docs/rpage.qmt, while the entries inside are still named after
    // "Starter".
    const QString outside = docs + QStringLiteral("/rpage.") + ext;
    packStarter(outside);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray original = testsupport::readFile(outside);

    // The copy the window works on: the user's file outside, or its copy in
    // the site (the drop makes that copy).
    QString document = outside;
    // For the welcome window the copy has to lie in the site, so that either answer, the folder or
    // the file, leads to the same document.
    if (c.road == Road::SitePage || c.road == Road::WelcomeWindow) {
        document = siteFolder + QStringLiteral("/rpage.") + ext;
        ASSERT_TRUE(QFile::copy(outside, document));
    }
    if (c.road == Road::Drop) {
        // A site of another page, which the dropped copy joins.
        const QString home = root + QStringLiteral("/homeStage/home");
        ASSERT_TRUE(sitetest::put(home + QStringLiteral(".html"),
                                  sitetest::pageText(QStringLiteral("home"), QStringLiteral("Home")).toUtf8()));
        if (c.responsive) {
            ASSERT_TRUE(sitetest::put(home + QStringLiteral("/home.html"),
                                      sitetest::pageText(QStringLiteral("home"), QStringLiteral("Home")).toUtf8()));
            ASSERT_TRUE(PagePackage::zipDocument_mailchimp(home, siteFolder + QStringLiteral("/home.") + ext));
        } else {
            // Nothing has been put into the folder in this layout, so it has to be made before it
            // can be packed.
            QDir().mkpath(home);
            ASSERT_TRUE(PagePackage::zipDocument(home, siteFolder + QStringLiteral("/home.") + ext));
        }
    }

    SKTWindowController *w = openByRoad(document, siteFolder);
    ASSERT_NE(w, nullptr) << "nothing opened: " << alertTitles().join(u';').toStdString();
    if (c.road == Road::Drop) {
        // The file is passed by its outside path, and only after this call does the site hold a
        // copy. That is why `document` is pointed at the copy here and not earlier.
        w->grabDraggedInPage(nullptr, true, outside);
        document = siteFolder + QStringLiteral("/rpage.") + ext;
        ASSERT_TRUE(QFileInfo(document).isFile());
    }
    ASSERT_TRUE(showTile(w, QFileInfo(document).fileName()));
    // When the file is opened directly, both paths are the same file; on the other roads this line
    // guards the user's original and the next one the site's copy.
    EXPECT_EQ(testsupport::readFile(outside), original) << "the user's file changed when it was opened";
    EXPECT_EQ(testsupport::readFile(document), original) << "the page document changed when it was opened";

    // A save with nothing changed (Save, leaving the page) writes nothing.
    ASSERT_TRUE(PageFileAnswers::savePage(*w->document(), w->savePanel()));
    EXPECT_EQ(testsupport::readFile(document), original) << "an unchanged page was written";

    // A changed page is saved whole, under the document's name.
    w->document()->setDocumentChangedCounter(w->document()->documentChangedCounter() + 1);
    // The same call wrote nothing a moment ago; the raised change counter is what makes this save
    // write.
    ASSERT_TRUE(PageFileAnswers::savePage(*w->document(), w->savePanel()));
    const QSet<QString> saved = entriesOf(document);
    const std::string listed = QStringList(saved.values()).join(u' ').toStdString();
    // The two loops complement each other: this one finds entries that were lost, the next one
    // entries left under the old name. Further entries are allowed as long as they do not start
    // with "Starter".
    for (const QString &entry : renamedEntries()) {
        EXPECT_TRUE(saved.contains(entry)) << entry.toStdString() << " is missing from " << listed;
    }
    for (const QString &entry : saved) {
        EXPECT_FALSE(entry.startsWith(QLatin1String("Starter"))) << entry.toStdString();
    }
    const QString note = c.responsive ? QStringLiteral("rpage/notes.txt") : QStringLiteral("notes.txt");
    // A name in the listing could stand for an empty entry, so the note's contents are compared
    // too.
    EXPECT_EQ(entryBytes(document, note), "mine");
    // With a direct open, the outside file is the one just saved and has rightly changed, so it is
    // compared only when a separate copy was edited.
    if (document != outside) {
        EXPECT_EQ(testsupport::readFile(outside), original);
    }
}

namespace {

std::vector<RenamedCopyCase> renamedCopyCases()
{
    std::vector<RenamedCopyCase> out;
    // The road in these rows is only a filler; the loop below replaces it with each of the four,
    // which makes 3 x 4 = 12 cases.
    const RenamedCopyCase editions[] = {
        {"Brask", "qmt", true, Road::FileOpen},
        {"Ossel RED Email Designer", "xlv", true, Road::FileOpen},
        {"HTML Zib Pro", "varudid", false, Road::FileOpen},
    };
    for (const RenamedCopyCase &e : editions)
        for (Road r : {Road::FileOpen, Road::WelcomeWindow, Road::SitePage, Road::Drop})
            out.push_back({e.edition, e.extension, e.responsive, r});
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Editions, RenamedPageCopyRoad, ::testing::ValuesIn(renamedCopyCases()),
                         [](const ::testing::TestParamInfo<RenamedCopyCase> &info) {
                             QString name = QString::fromLatin1(info.param.edition) + u'_'
                                            + QString::fromLatin1(roadName(info.param.road));
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "HTML Zib Pro" opened from the file panel becomes
                             // HTMLZibPro_FileOpen.
                             name.remove(u' ');
                             return name.toStdString();
                         });

// A page of the site whose document is damaged: choosing its tile tells the
// archive's own reason, in every edition, not that the page left the site.
class DamagedSitePageRoad : public RenamedPageCopyRoad
{
};

// The site holds one good page and one broken one. It must still open and show a tile for the
// broken page; the failure is expected only when that tile is clicked.
TEST_P(DamagedSitePageRoad, ChoosingItsTileTellsWhyItCannotBeUnpacked)
{
    const QString ext = QString::fromLatin1(GetParam().extension);
    const QString siteFolder = root + QStringLiteral("/site");
    QDir().mkpath(siteFolder);
    packStarter(siteFolder + QStringLiteral("/rpage.") + ext);
    ASSERT_FALSE(HasFatalFailure());
    const QString broken = QStringLiteral("broken.") + ext;
    // The bytes begin with the signature of a ZIP entry but lack the central directory at the end,
    // so the file looks like an archive yet cannot be read as one.
    ASSERT_TRUE(sitetest::put(siteFolder + u'/' + broken, QByteArrayLiteral("PK\x03\x04 not a whole archive")));

    // All rows of this suite use the SitePage road, which ignores the document argument.
    SKTWindowController *w = openByRoad(QString(), siteFolder);
    ASSERT_NE(w, nullptr) << "nothing opened: " << alertTitles().join(u';').toStdString();
    ZibNSButton *tile = nullptr;
    for (ZibNSButton *t : w->pageTiles())
        if (t->pageName() == broken)
            tile = t;
    ASSERT_NE(tile, nullptr);
    // Alerts raised while the site was opening are dropped, so the list checked below holds only
    // what the click caused.
    Alert::clearRecorded();
    QTest::mouseClick(tile, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Exactly one alert is required, and as an ASSERT this also guarantees that first() below has
    // an element.
    ASSERT_EQ(alertTitles(), QStringList({"The page could not be opened"}));
    const QString text = Alert::recorded().first().text;
    // Only the fixed beginning is compared; the archive's own reason follows the colon and may
    // vary.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The page document \"%1\" cannot be opened: ").arg(broken)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("not in the open website"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, DamagedSitePageRoad,
                         ::testing::Values(RenamedCopyCase{"Brask", "qmt", true, Road::SitePage},
                                           RenamedCopyCase{"Ossel RED Email Designer", "xlv", true, Road::SitePage},
                                           RenamedCopyCase{"HTML Zib Pro", "varudid", false, Road::SitePage}),
                         [](const ::testing::TestParamInfo<RenamedCopyCase> &info) {
                             // The road is the same in every row, so the edition alone keeps the
                             // names distinct.
                             QString name = QString::fromLatin1(info.param.edition);
                             name.remove(u' ');
                             return name.toStdString();
                         });
