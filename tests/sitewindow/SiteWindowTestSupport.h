#pragma once
// A site saved by our own page code, opened in a real document window.
#include "../site/SiteTestUtil.h"
#include "../window/WindowTestSupport.h"

#include "site/SiteDocumentOpener.h"
#include "window/listing/ListingIconView.h"
#include "window/listing/PageListingClipView.h"
#include "window/SKTWindowController.h"
#include "window/listing/ZibNSButton.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace sitewindowtest {

class SiteWindowTest : public sitetest::SiteTest
{
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        m_plain.apply();
        EditionSettings &e = EditionSettings::shared();
        e.pageListingColumns = 1;
        e.hidePageListingTopBar = false;
        e.fixedPageList = false;
        e.hidePageIconTitle = false;
        e.hidePageIconTime = false;
        e.customPageIconNames = false;
        e.singleDocumentMode = false;
        e.showPublishExtensionInListing = false;
        UserDefaults::standard().setInteger(0, QStringLiteral("numOfColumnListings"));
    }
    void TearDown() override
    {
        window.reset();
        ListingIconView::setDragStarter({});
        m_plain.restore();
        SiteTest::TearDown();
    }

    // Pages read from the site and saved once by the site itself, so that
    // a later save writes only when the page was edited.
    void settle()
    {
        SiteSession s;
        s.openWebsiteFolderPath = site;
        s.refreshWebsite();
        {
            SiteDocumentOpener opener(s);
            s.loopThroughPages(1, opener);
            ASSERT_TRUE(opener.failedPages().isEmpty());
        }
    }

    SKTWindowController *openWindow(const QString &folder = QString())
    {
        window = std::make_unique<SKTWindowController>();
        window->resize(1200, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->setOpenWebsiteFolderPath(folder.isEmpty() ? site : folder);
        QCoreApplication::processEvents();
        return window.get();
    }

    ZibNSButton *tile(const QString &pageName) const
    {
        for (ZibNSButton *t : window->pageTiles())
            if (t->pageName() == pageName)
                return t;
        return nullptr;
    }

    QStringList tileOrder() const
    {
        QStringList out;
        for (ZibNSButton *t : window->pageTiles())
            out << t->pageName();
        return out;
    }

    QString openPage() const { return QFileInfo(window->document()->fileURL()).fileName(); }

    // A left click on a widget, delivered through the window like a real one.
    static void click(QWidget *w, QPoint at = QPoint(-1, -1))
    {
        if (at.x() < 0)
            at = w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        // Tiles open their page once the click has returned.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SKTWindowController> window;

private:
    windowtest::PlainEdition m_plain;
};

} // namespace sitewindowtest
