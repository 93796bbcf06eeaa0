// Pages read and drawn on the pool while the window thread saves others:
// the work on a page is made where it is used and what a page keeps is its
// own, so every read, drawing and save succeeds with nothing shared.
#include "SiteTestUtil.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace sitetest;

namespace {

TEST_F(SiteTest, PagesReadAndDrawnOnThePoolWhileTheWindowThreadSavesOthers)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    constexpr int kPages = 6;
    for (int i = 0; i < kPages; ++i) {
        savedPackage(QStringLiteral("saved%1").arg(i), QStringLiteral("Saved %1").arg(i));
        savedPackage(QStringLiteral("read%1").arg(i), QStringLiteral("Read %1").arg(i));
    }
    session.refreshWebsite();
    ASSERT_EQ(session.siteIconArray.size(), 2 * kPages);

    // The window thread's pages, read before the pool starts.
    std::vector<std::unique_ptr<SKTDocument>> shown;
    for (int i = 0; i < kPages; ++i) {
        auto page = std::make_unique<SKTDocument>();
        page->setFileURL(site + QStringLiteral("/saved%1.varudid").arg(i));
        QString error;
        ASSERT_TRUE(PageFileRead(*page, session.pageReadOptions()).refreshDocument(&error)) << error.toStdString();
        shown.push_back(std::move(page));
    }

    // Plain threads, so a thread sanitizer sees each hand-over.
    std::atomic<int> read{0};
    std::atomic<int> drawn{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kPages; ++i)
        workers.emplace_back([&, i] {
            SKTDocument page;
            page.setFileURL(site + QStringLiteral("/read%1.varudid").arg(i));
            if (!PageFileRead(page, session.pageReadOptions()).refreshDocument())
                return;
            ++read;
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            SKTGraphic::drawGraphics(&painter, page.graphics());
            painter.end();
            // The page's one text lies at (10, 10, 300, 30).
            bool inked = false;
            for (int y = 10; y < 40 && !inked; ++y)
                for (int x = 10; x < 310 && !inked; ++x)
                    inked = image.pixel(x, y) != qRgb(255, 255, 255);
            // The page's thumbnail picture, drawn here as a save draws it.
            const QImage snapshot = PageThumbnails(page).imageWithSubviews();
            bool snapshotInked = false;
            for (int y = 10; y < std::min(40, snapshot.height()) && !snapshotInked; ++y)
                for (int x = 10; x < std::min(310, snapshot.width()) && !snapshotInked; ++x)
                    snapshotInked = snapshot.pixel(x, y) != qRgb(255, 255, 255);
            if (inked && snapshotInked)
                ++drawn;
        });
    for (const auto &page : shown) {
        page->setDocumentChangedCounter(page->documentChangedCounter() + 1);
        page->updateChangeCount(SKTDocument::ChangeType::Done);
        QString error;
        EXPECT_TRUE(PageFileSave(*page).saveThisPage(page->fileURL(), false, &error)) << error.toStdString();
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(read.load(), kPages);
    EXPECT_EQ(drawn.load(), kPages);
    // Each saved page drew its own thumbnails once.
    for (const auto &page : shown)
        EXPECT_EQ(PageThumbnails(*page).thumbnailDrawCount(), 1) << page->fileURL().toStdString();
}

} // namespace
