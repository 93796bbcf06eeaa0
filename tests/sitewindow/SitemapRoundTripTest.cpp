// A sitemap inserted through the Insert menu of a site's page, saved,
// opened again and saved again: the package is not rewritten and the
// published page is the same text.
#include "SiteWindowTestSupport.h"

#include "htmlgen/PageGenerator.h"
#include "model/SKTTable.h"
#include "pagefile/PageFileSave.h"

#include <QAction>

using sitewindowtest::SiteWindowTest;

namespace {

// Searches every descendant of the window, not just direct children, and returns the first enabled
// action whose text matches exactly; null when there is none, so callers must check before
// triggering.
QAction *menuAction(QWidget *window, const QString &text)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->text() == text && a->isEnabled())
            return a;
    return nullptr;
}

} // namespace

TEST_F(SiteWindowTest, SitemapSurvivesSaveReopenSaveUnchanged)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    savedPackage("beta", "Beta");
    savedPackage("gamma", "Gamma");
    settle();

    // Both passes share one site folder, so the vertical pass starts from the files the horizontal
    // one saved.
    for (const QString &which : {QStringLiteral("Sitemap (Horizontal)"), QStringLiteral("Sitemap (Vertical)")}) {
        SCOPED_TRACE(which.toStdString());
        SKTWindowController *w = openWindow();
        const QString path = w->document()->fileURL();
        ASSERT_FALSE(path.isEmpty());
        QAction *insert = menuAction(w, which);
        ASSERT_NE(insert, nullptr);
        insert->trigger();
        std::shared_ptr<SKTTable> map;
        // The cast gives null for graphics that aren't tables. Three saved pages mean three cells,
        // which tells the sitemap from tables of another size.
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->cellHelperArray().size() == 3)
                map = t;
        ASSERT_TRUE(map) << "no sitemap of three pages";
        QString error;
        ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        // Generated from the document still in memory, to be compared below with the same page
        // read back from disk.
        const QString published = PageGenerator::generateSourceCode(*w->document(), w->document()->pageName(), true, false);
        ASSERT_TRUE(published.contains(QLatin1String("Gamma")));

        // Quit and open again: what is read is what was saved.
        window.reset();
        // The reset destroyed the window w pointed to, so w must be assigned again; path is a copy
        // and outlives it.
        w = openWindow();
        ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
        // Bytes and time are taken after reopening, so the checks below measure the second save
        // alone.
        const QByteArray bytes = testsupport::readFile(path);
        const QDateTime stamp = QFileInfo(path).lastModified();
        const QString republished = PageGenerator::generateSourceCode(*w->document(), w->document()->pageName(), true, false);
        EXPECT_TRUE(republished == published) << "published page changed:\n"
                                              << published.toStdString() << "\n----\n" << republished.toStdString();
        ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        // The time catches a rewrite even when it produces identical bytes.
        EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
        EXPECT_TRUE(testsupport::readFile(path) == bytes) << "the unchanged page was written again";
        window.reset();
    }
}
