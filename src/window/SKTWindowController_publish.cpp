// The Publish menu: publishing the page or the website, uploading chosen
// files, the page and site exports and the share panel.
#include "window/SKTWindowController.h"
#include "window/site/PublishCommands.h"

#include "platform/StringTables.h"

#include <QMenu>

// Builds the menu as a table in which each command goes to PublishCommands along with a test for
// when it is available. Page publishing and uploading need no upload in progress; website
// publishing needs listed pages as well. Settings, sharing and most exports have no condition,
// while the website source export needs pages but may go on during an upload. The tests are
// lambdas, so they read the state when asked, not when the menu is built.
void SKTWindowController::installPublishCommands()
{
    // Made before the menu, whose entries call it. A second call would make another object and
    // another menu.
    m_publish = new PublishCommands(*this);
    // The entries capture this pointer by value, so they keep to this object even if m_publish is
    // changed later. It has to live as long as the menu can be used.
    PublishCommands *p = m_publish;
    auto always = [] { return true; };
    auto hasPages = [this] { return !pageTiles().isEmpty(); };
    auto idle = [p] { return !p->isUploading(); };
    auto siteIdle = [this, p] { return !pageTiles().isEmpty() && !p->isUploading(); };
    QMenu *menu = buildMenu(localized("Publish"), {
        {localized("Publish Page"), {}, [p] { p->publishSinglePageWithImages(); }, idle,
         QStringLiteral("publishSinglePageWithImages:")},
        {localized("Publish Page (Quick Refresh)"), {}, [p] { p->publishSinglePageNoImages(); }, idle,
         QStringLiteral("publishSinglePageNoImages:")},
        {localized("Publish Website"), {}, [p] { p->publishWebsiteWithImages(); }, siteIdle,
         QStringLiteral("publishWebsiteWithImages:")},
        {localized("Publish Website (Quick Refresh)"), {}, [p] { p->publishWebsiteNoImages(); }, siteIdle,
         QStringLiteral("publishWebsiteNoImages:")},
        {localized("Upload Files..."), {}, [p] { p->selectDocumentsToUpload(); }, idle,
         QStringLiteral("selectDocumentsToUpload:")},
        {localized("Publishing Settings..."), {}, [p] { p->showPreferencesPanel(); }, always,
         QStringLiteral("showPreferencesPanel:")},
        {},
        {localized("Export Page to Folder..."), {}, [p] { p->exportFileTo(); }, always, QStringLiteral("exportFileTo:")},
        {localized("Export for E-mail Marketing..."), {}, [p] { p->exportZip(); }, always, QStringLiteral("exportZip:")},
        {localized("Export Design File..."), {}, [p] { p->exportDesignFile(); }, always,
         QStringLiteral("exportDesignFile:")},
        // A page template is the page's design file.
        {localized("Export Web Page Template..."), {}, [p] { p->exportDesignFile(); }, always,
         QStringLiteral("exportWebTemplate:")},
        {localized("Export Email Template..."), {}, [p] { p->exportDesignFile(); }, always,
         QStringLiteral("exportEmailTemplate:")},
        {localized("Export as PDF..."), {}, [p] { p->exportPDFPage(); }, always, QStringLiteral("exportPDFPage:")},
        {localized("Export as PNG..."), {}, [p] { p->exportPNGPage(); }, always, QStringLiteral("exportPNGPage:")},
        {localized("Export as JPEG..."), {}, [p] { p->exportJPEGPage(); }, always, QStringLiteral("exportJPEGPage:")},
        {localized("Export Website Source Files..."), {}, [p] { p->exportAllFileTo(); }, hasPages,
         QStringLiteral("exportAllFileTo:")},
        {},
        {localized("Share..."), {}, [p] { p->showShareWindowController(); }, always,
         QStringLiteral("showShareWindowController:")},
    });
    // Unlike the title, this name is not translated, so the menu can be looked up by it in any
    // language.
    menu->setObjectName(QStringLiteral("publishMenu"));
}
