#pragma once
// SiteDocumentOpener: page switching for regeneration without a window. It
// holds one page document and moves it from page to page of the site, as
// the document window does when a tile is clicked.
#include "site/SiteSession.h"

#include <QSet>
#include <memory>

class SiteDocumentOpener : public SitePageOpener
{
public:
    explicit SiteDocumentOpener(SiteSession &session);
    ~SiteDocumentOpener() override;

    bool launchSelected(const PageTileInfo &tile, bool loopThroughFlag) override;
    bool askPageToSaveItself(bool loopThroughFlag) override;
    void reloadAfterListing(const SiteSession &session) override;
    void documentsNotReplaced(const QStringList &paths) override;
    bool takesParallelRuns() const override { return true; }
    void pagesRegenerated(const QStringList &written, const QStringList &failed, const PageTileInfo *last) override;

    SKTDocument &document() { return *m_document; }
    // Page documents written since the opener was made, and pages that
    // could not be opened or saved.
    QStringList writtenPages() const;
    QStringList failedPages() const { return m_failed; }

private:
    bool saveCurrent(bool loopThroughFlag);
    bool open(const PageTileInfo &tile);
    SiteSession &m_session;
    std::unique_ptr<SKTDocument> m_document;
    QStringList m_written;
    QStringList m_failed;
};

// Puts the site's base template beneath the objects of every page that
// uses it while the page is read.
class SiteBaseTemplate
{
public:
    // Replaces the document's graphics by the base template's (without
    // undo); nothing happens when the site has no base template page.
    // `pageNumber` replaces "[PAGE_NUMBER]" in label editions.
    static void applyAutoBaseTemplate(SKTDocument &document, int pageNumber);
};
