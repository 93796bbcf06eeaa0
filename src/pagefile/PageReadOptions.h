#pragma once
// What one page read needs from its caller: whether the page is a page of
// the open website, where that site's working copy lies, the names the
// site's pages have there and the site's base template. A read takes only
// what it is handed, so two windows with two sites read apart.
#include <QString>
#include <functional>

class SKTDocument;
class SiteWorkPageNames;

struct PageReadOptions
{
    // The page is read from the open website's working copy (the document's
    // openWebsiteFolderTempPath), not from its page document.
    bool pageInOpenSite = false;
    // Given to the document as its site's working copy before the read;
    // empty keeps the one it has.
    QString siteWorkFolder;
    // The names the site's pages have in the working copy; null: each page
    // has its document's base name. Lives at least as long as the read.
    const SiteWorkPageNames *siteNames = nullptr;
    // Puts the site's base template beneath a page that uses it; empty:
    // the page shows only its own objects.
    std::function<void(SKTDocument &)> baseTemplate;
    // The page is read to be generated and saved again (a regeneration): a
    // page stored under another name than its document's is then written
    // under the document's name even when nothing else changed.
    bool rewriteStoredNames = false;
};
