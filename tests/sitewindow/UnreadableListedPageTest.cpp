// A page of the site that cannot be read when the site is listed: the user
// is told, and the window does not keep it open as an empty page.
#include "SiteWindowTestSupport.h"

#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Alert.h"

#include <QDir>
#include <QFile>

using sitewindowtest::SiteWindowTest;

namespace {

class UnreadableListedPageTest : public SiteWindowTest
{
protected:
    // A package that lists (it has its page file and thumbnails) but whose
    // page file holds nothing to read.
    void emptyPackage(const QString &name)
    {
        const QString staging = root + QStringLiteral("/empty-") + name;
        sitetest::put(staging + u'/' + name + QStringLiteral(".html"), "   \n");
        EXPECT_TRUE(sitetest::pixels(100, 80, Qt::gray).save(staging + u'/' + name + QStringLiteral(".png")));
        const QString archive = site + u'/' + name + QStringLiteral(".varudid");
        QFile::remove(archive);
        const auto r = sitetest::runIn(staging, QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // A package damaged on disk: its bytes are no zip archive any more.
    void damagedPackage(const QString &name)
    {
        sitetest::put(site + u'/' + name + QStringLiteral(".varudid"), QByteArrayLiteral("PK\x03\x04 not a whole archive"));
    }

    QStringList borderedTiles() const
    {
        QStringList out;
        for (ZibNSButton *t : window->pageTiles())
            if (t->borderFlag())
                out << t->pageName();
        return out;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const SKTGraphicPtr &g : window->document()->graphics())
            if (auto *t = dynamic_cast<const SKTText *>(g.get()))
                out << t->textString();
        return out;
    }

    QStringList alertTitles() const
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }
};

TEST_F(UnreadableListedPageTest, ASiteWhosePageCannotBeReadIsToldAndLeavesNoPageOpen)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    emptyPackage("alpha");
    Alert::clearRecorded();
    openWindow();
    EXPECT_EQ(alertTitles(), QStringList({"The page could not be opened"}));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_TRUE(Alert::recorded().first().text.contains("alpha.html")) << Alert::recorded().first().text.toStdString();
    // No page is open, so no save can write the empty one over alpha.
    EXPECT_TRUE(window->document()->fileURL().isEmpty()) << window->document()->fileURL().toStdString();
    EXPECT_TRUE(window->document()->graphics().isEmpty());
}

TEST_F(UnreadableListedPageTest, AShownPageThatCannotBeReadAgainIsToldAndAnotherPageIsShown)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    savedPackage("beta", "Beta");
    openWindow();
    ZibNSButton *beta = tile("beta.varudid");
    ASSERT_TRUE(beta);
    ASSERT_TRUE(window->launchSelected(beta));
    ASSERT_EQ(openPage(), QStringLiteral("beta.varudid"));
    // Another program empties beta while the window shows it.
    emptyPackage("beta");
    Alert::clearRecorded();
    window->refreshWebsite(true);
    EXPECT_EQ(alertTitles(), QStringList({"The page could not be opened"}));
    EXPECT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    EXPECT_EQ(texts(), QStringList({"Hello alpha"}));
}

// A page whose document cannot be written when the user chooses another
// tile: told, and the page stays shown and changed, so the edit is neither
// left in the working copy alone nor passed over by the close question.
TEST_F(UnreadableListedPageTest, APageThatCannotBeSavedStaysShownWhenAnotherTileIsChosen)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    savedPackage("beta", "Beta");
    openWindow();
    ASSERT_TRUE(window->launchSelected(tile("alpha.varudid")));
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    window->addGraphicViewTextBox(QStringLiteral("An added line"), QString(), -99, QRectF(20, 300, 200, 30));
    window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    // A folder where the document goes stops root as well as a user.
    const QString alpha = site + QStringLiteral("/alpha.varudid");
    ASSERT_TRUE(QFile::remove(alpha));
    ASSERT_TRUE(QDir().mkpath(alpha));
    Alert::clearRecorded();
    EXPECT_FALSE(window->launchSelected(tile("beta.varudid")));
    EXPECT_EQ(alertTitles(), QStringList({"The page could not be saved"}));
    EXPECT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    EXPECT_EQ(borderedTiles(), QStringList({"alpha.varudid"}));
    EXPECT_TRUE(window->document()->isDocumentEdited());
    EXPECT_TRUE(texts().contains(QStringLiteral("An added line")));
}

// A page damaged on disk while the window shows it: the refreshed listing
// cannot unpack it, and the user is told that, not that the page has left
// the site; the damaged tile is not marked as the page shown.
struct DamagedPageCase {
    const char *name;
    bool anotherPage; // the site holds another page to show instead
};

void PrintTo(const DamagedPageCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedListedPageTest : public UnreadableListedPageTest, public ::testing::WithParamInterface<DamagedPageCase>
{
};

TEST_P(DamagedListedPageTest, TheUnpackErrorIsToldAndTheTileIsNotShown)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    const DamagedPageCase c = GetParam();
    savedPackage("beta", "Beta");
    if (c.anotherPage)
        savedPackage("gamma", "Gamma");
    openWindow();
    ASSERT_TRUE(window->launchSelected(tile("beta.varudid")));
    ASSERT_EQ(openPage(), QStringLiteral("beta.varudid"));
    damagedPackage("beta");
    Alert::clearRecorded();
    window->refreshWebsite(true);
    ASSERT_EQ(alertTitles(), QStringList({"The page could not be opened"}));
    const QString text = Alert::recorded().first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The page document \"beta.varudid\" cannot be opened: "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("not in the open website"))) << text.toStdString();
    EXPECT_EQ(openPage(), c.anotherPage ? QStringLiteral("gamma.varudid") : QString());
    EXPECT_EQ(borderedTiles(), c.anotherPage ? QStringList({"gamma.varudid"}) : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedListedPageTest,
                         ::testing::Values(DamagedPageCase{"AnotherPageIsShown", true}, DamagedPageCase{"NoPageIsLeft", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST_F(UnreadableListedPageTest, TheOnlyPageThatCannotBeReadAgainLeavesAnUntitledWindow)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    emptyPackage("alpha");
    Alert::clearRecorded();
    window->refreshWebsite(true);
    EXPECT_EQ(alertTitles(), QStringList({"The page could not be opened"}));
    EXPECT_TRUE(window->document()->fileURL().isEmpty());
    EXPECT_EQ(window->windowTitle().toStdString(), "Untitled");
}
