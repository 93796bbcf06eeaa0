// Two site windows at once: each page reads its own site's base template,
// and closing one window leaves nothing of its site to the other's reads.
#include "SiteWindowTestSupport.h"

#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"

using sitewindowtest::SiteWindowTest;

namespace {

class TwoSitesWindowTest : public SiteWindowTest
{
protected:
    // A site whose base template says which site it is and the page's
    // place in the site's list.
    void makeSite(const QString &folder, const QString &siteName, const QString &pageName)
    {
        QDir().mkpath(folder);
        save(folder, "basetemplate", QStringLiteral("Base of %1, page [PAGE_NUMBER]").arg(siteName), 0);
        save(folder, pageName, QStringLiteral("Hello ") + pageName, 1);
    }

    static void save(const QString &folder, const QString &name, const QString &text, int useBaseTemplate)
    {
        SKTDocument doc;
        sitetest::fillPage(doc, name, name, text, useBaseTemplate);
        QString error;
        EXPECT_TRUE(PageFileSave(doc).saveThisPage(folder + u'/' + name + QStringLiteral(".varudid"), false,
                                                          &error))
            << error.toStdString();
    }

    static QStringList texts(const SKTWindowController &w)
    {
        QStringList out;
        for (const SKTGraphicPtr &g : w.document()->graphics())
            if (auto *t = dynamic_cast<const SKTText *>(g.get()))
                out << t->textString();
        out.sort();
        return out;
    }

    static bool openTile(SKTWindowController &w, const QString &pageName)
    {
        for (ZibNSButton *t : w.pageTiles())
            if (t->pageName() == pageName)
                return w.launchSelected(t);
        return false;
    }

    static QString numbered(const QString &siteName, SKTWindowController &w, const QString &pageName)
    {
        return QStringLiteral("Base of %1, page %2").arg(siteName).arg(w.siteSession().indexOfTile(pageName) + 1);
    }
};

TEST_F(TwoSitesWindowTest, EachPageReadsItsOwnSitesBaseTemplateAndAClosedSiteLeavesNothingBehind)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    // Label pages number themselves through the base template, so the site
    // a page's base template came from shows in its text.
    EditionSettings::shared().labelTemplatePages = true;
    const QString siteB = root + QStringLiteral("/Site B");
    makeSite(site, "A", "alpha");
    save(site, "gamma", "Hello gamma", 1);
    makeSite(siteB, "B", "beta");
    const QString outside = root + QStringLiteral("/outside");
    QDir().mkpath(outside);
    save(outside, "loose", "Hello loose", 1);

    SKTWindowController *a = openWindow();
    auto b = std::make_unique<SKTWindowController>();
    b->resize(1200, 800);
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    b->setOpenWebsiteFolderPath(siteB);
    QCoreApplication::processEvents();

    // Both open, B opened last.
    ASSERT_TRUE(openTile(*b, "beta.varudid"));
    EXPECT_EQ(texts(*b), QStringList({numbered("B", *b, "beta.varudid"), "Hello beta"}));
    ASSERT_TRUE(openTile(*a, "alpha.varudid"));
    EXPECT_EQ(texts(*a), QStringList({numbered("A", *a, "alpha.varudid"), "Hello alpha"}));

    // B closes; A's next page still reads A's base template.
    b.reset();
    QCoreApplication::processEvents();
    ASSERT_TRUE(openTile(*a, "gamma.varudid"));
    EXPECT_EQ(texts(*a), QStringList({numbered("A", *a, "gamma.varudid"), "Hello gamma"}));

    // A page outside any site, opened in A's window, has no base template.
    ASSERT_TRUE(a->openPage(outside + QStringLiteral("/loose.varudid")));
    EXPECT_EQ(texts(*a), QStringList({"Hello loose"}));
}

} // namespace
