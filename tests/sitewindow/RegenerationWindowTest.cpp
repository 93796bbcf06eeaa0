// Site-wide regeneration driven by the document window: only stale pages
// are opened and saved, behind the progress window, and the window comes
// back at full opacity on the last page regenerated.
#include "SiteWindowTestSupport.h"

#include "window/dialogs/ProgressWindow.h"

#include <QAction>

using sitewindowtest::SiteWindowTest;

namespace {
void touch(const QString &path, const char *date)
{
    const auto r = testsupport::run("touch", {"-d", date, path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}
} // namespace

TEST_F(SiteWindowTest, RegenerationRewritesOnlyStalePagesBehindTheProgressWindow)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    // p uses the base template and is older than it and carries a line our
    // generator no longer writes, so a save changes its package; alpha uses
    // it and is newer; c does not use it.
    savedPackage("basetemplate", "Base");
    savedPackage("alpha", "Alpha", 1);
    savedPackage("c", "C");
    savedPackage("p", "P", 1);
    settle();
    makeStale(site + "/p.varudid", "p.html");
    touch(site + "/c.varudid", "2019-01-01 10:00");
    touch(site + "/p.varudid", "2020-01-01 10:00");
    touch(site + "/basetemplate.varudid", "2021-01-01 10:00");
    touch(site + "/alpha.varudid", "2022-01-01 10:00");

    SKTWindowController *w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    const QStringList names = {"alpha.varudid", "basetemplate.varudid", "c.varudid", "p.varudid"};
    QHash<QString, QByteArray> before;
    for (const QString &name : names)
        before.insert(name, testsupport::readFile(site + "/" + name));

    // Watch the window while the pages change under it: the first layout
    // is the listing before the loop, the second comes with the page the
    // loop opened.
    double opacityDuringRun = -1;
    int layouts = 0;
    QObject watcher;
    QObject::connect(w, &SKTWindowController::pageListingLaidOut, &watcher, [&] {
        if (++layouts == 2)
            opacityDuringRun = w->windowOpacity();
    });
    QAction *regenerate = w->actionForSelector(QStringLiteral("totalRefreshWebsite:"));
    ASSERT_NE(regenerate, nullptr);
    regenerate->trigger();

    EXPECT_EQ(opacityDuringRun, 0.0);
    EXPECT_NE(testsupport::readFile(site + "/p.varudid"), before.value("p.varudid"));
    for (const QString &name : names.mid(0, 3))
        EXPECT_EQ(testsupport::readFile(site + "/" + name), before.value(name)) << name.toStdString();
    EXPECT_EQ(w->windowOpacity(), 1.0);
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    EXPECT_TRUE(!progress || progress->isHidden());
    if (progress) {
        EXPECT_EQ(progress->statusText(), QStringLiteral("Please wait: 4/4 completed"));
    }
    EXPECT_EQ(openPage(), QStringLiteral("p.varudid"));
    EXPECT_TRUE(tile("p.varudid")->borderFlag());
}

TEST_F(SiteWindowTest, PagesRegeneratedAtOnceLeaveTheWindowOnTheLastPageWithoutSavingTheOneItShowed)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    // Every page is regenerated, on several threads: the page the window
    // shows among them, which the window must not save over its new version.
    EditionSettings::shared().regenerateAllPages = true;
    savedPackage("basetemplate", "Base");
    for (const char *name : {"alpha", "c", "p", "q"})
        savedPackage(name, QString::fromLatin1(name).toUpper(), 1);
    settle();
    for (const char *name : {"alpha", "c", "p", "q"})
        makeStale(site + "/" + name + ".varudid", QString::fromLatin1(name) + ".html");

    SKTWindowController *w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    w->siteSession().regenerationThreads = 3;
    QAction *regenerate = w->actionForSelector(QStringLiteral("totalRefreshWebsite:"));
    ASSERT_NE(regenerate, nullptr);
    regenerate->trigger();

    for (const char *name : {"alpha", "c", "p", "q"}) {
        const auto text = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), site + "/" + name + ".varudid",
                                                                   QString::fromLatin1(name) + ".html"});
        EXPECT_EQ(text.exitCode, 0) << name;
        EXPECT_FALSE(text.out.contains("written by an older version")) << name;
    }
    EXPECT_EQ(w->windowOpacity(), 1.0);
    EXPECT_TRUE(w->isEnabled());
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    EXPECT_TRUE(!progress || progress->isHidden());
    EXPECT_EQ(openPage(), QStringLiteral("q.varudid"));
    EXPECT_TRUE(tile("q.varudid")->borderFlag());
    EXPECT_TRUE(Alert::recorded().isEmpty());
}
