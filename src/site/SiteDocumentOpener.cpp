/*
 * Moves one SKTDocument through the pages of a site, saving the page it holds before it opens the
 * next. Because launchSelected saves the previous page and not the new one, the last page of a run
 * stays unsaved until askPageToSaveItself is called. The lists of written and failed names grow
 * over the opener's whole life, and results of parallel runs are merged into them.
 * SiteBaseTemplate stands apart and fills a document with the template's graphics.
 */
#include "site/SiteDocumentOpener.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"
#include "model/BaseTemplate.h"
#include "site/SiteFiles.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/StoredPageReader.h"
#include "model/SKTGraphic.h"
#include "model/PageTextFile.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "platform/ZipArchive.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Modification time and file number: a package written anew changes both.
std::pair<qint64, qint64> stamp(const QString &path)
{
    // The time is counted in nanoseconds, so 2 s and 5 ns give 2000000005. A file that cannot be
    // examined gives -1 twice, which differs from the stamp of a file created later.
    struct stat sb;
    if (::stat(QFile::encodeName(path).constData(), &sb) != 0)
        return {-1, -1};
    return {qint64(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec, qint64(sb.st_ino)};
}

} // namespace

SiteDocumentOpener::SiteDocumentOpener(SiteSession &session)
    : m_session(session), m_document(std::make_unique<SKTDocument>())
{
    // Each page is saved once and left.
    PageThumbnails(*m_document).setKeepsThumbnailDrawingKey(false);
}

SiteDocumentOpener::~SiteDocumentOpener() = default;

QStringList SiteDocumentOpener::writtenPages() const
{
    return m_written;
}

// Saves the page held and files its name under written or failed. With nothing loaded, as before
// the first page, there is nothing to save and the answer is true.
bool SiteDocumentOpener::saveCurrent(bool loopThroughFlag)
{
    SKTDocument &doc = *m_document;
    if (doc.loadedFileURL().isEmpty())
        return true;
    const QString path = doc.fileURL();
    // Taken before the save, since comparing it with a later stamp is how a real write is noticed.
    const auto before = stamp(path);
    doc.setLoopThroughFlag(loopThroughFlag);
    QString why;
    const PageFileSave::SaveOutcome outcome = PageFileSave(doc).saveDocument(&why);
    const bool ok = outcome == PageFileSave::SaveOutcome::Saved;
    // The flag holds for this one save only and is taken back whatever the outcome.
    doc.setLoopThroughFlag(false);
    // A saved page counts as written only when its file has changed or its replacement is still
    // pending; a save that left the file alone is not listed.
    const QString name = QFileInfo(path).fileName();
    if (!ok)
        m_failed.append(name);
    else if ((stamp(path) != before || ZipArchive::DeferredCommits::isPending(path)) && !m_written.contains(name))
        m_written.append(name);
    // A run on a worker holds the alert for its caller to show.
    if (outcome == PageFileSave::SaveOutcome::NotWritten || outcome == PageFileSave::SaveOutcome::PicturesLookEmpty)
        Alert::run(StringTables::localized(QStringLiteral("The page could not be saved")),
                   why.isEmpty() ? StringTables::localized(QStringLiteral("The page document could not be written.")) : why);
    return ok;
}

// A failed save does not stop the switch: it is recorded in m_failed and the next page is opened
// all the same. The answer speaks of the opening only.
bool SiteDocumentOpener::launchSelected(const PageTileInfo &tile, bool loopThroughFlag)
{
    saveCurrent(loopThroughFlag);
    return open(tile);
}

// Merges the names from a run done elsewhere, each one once, and then opens the last page so that
// the document holds it. A null pointer leaves the document as it is.
void SiteDocumentOpener::pagesRegenerated(const QStringList &written, const QStringList &failed,
                                          const PageTileInfo *last)
{
    for (const QString &name : written)
        if (!m_written.contains(name))
            m_written.append(name);
    for (const QString &name : failed)
        if (!m_failed.contains(name))
            m_failed.append(name);
    if (last)
        open(*last);
}

bool SiteDocumentOpener::open(const PageTileInfo &tile)
{
    SKTDocument &doc = *m_document;
    doc.setFileURL(m_session.openWebsiteFolderPath + u'/' + tile.pageName);
    QString error;
    PageReadOptions options = m_session.pageReadOptions();
    // Set here only; the reload after a listing reads with the session's options unchanged.
    options.rewriteStoredNames = true;
    if (!PageFileRead(doc, std::move(options)).refreshDocument(&error)) {
        qCWarning(lcSite) << "Cannot open" << tile.pageName << error;
        m_failed.append(tile.pageName);
        return false;
    }
    return true;
}

bool SiteDocumentOpener::askPageToSaveItself(bool loopThroughFlag)
{
    return saveCurrent(loopThroughFlag);
}

void SiteDocumentOpener::documentsNotReplaced(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        qCWarning(lcSite) << "The page document" << path << "could not be written";
        // A page with a pending replacement was already counted as written by saveCurrent, so its
        // name has to move from one list to the other.
        m_written.removeAll(name);
        if (!m_failed.contains(name))
            m_failed.append(name);
    }
}

void SiteDocumentOpener::reloadAfterListing(const SiteSession &session)
{
    SKTDocument &doc = *m_document;
    if (doc.loadedFileURL().isEmpty())
        return;
    doc.setOpenWebsiteFolderTempPath(session.openWebsiteFolderTempPath);
    const QString current = QFileInfo(doc.fileURL()).fileName();
    // The page held may no longer be in the listing; the first file of the folder then takes its
    // place. In a folder without one the document keeps its page.
    if (!session.existInSiteIconArray(current)) {
        const QString first = SiteSession::grabPathOfFirstFile(session.openWebsiteFolderPath);
        if (first.isEmpty())
            return;
        doc.setFileURL(first);
    }
    PageFileRead(doc, session.pageReadOptions()).refreshDocument();
}

// ------------------------------------------------------------ base template

void SiteBaseTemplate::applyAutoBaseTemplate(SKTDocument &document, int pageNumber)
{
    const QString folder = document.openWebsiteFolderTempPath();
    if (folder.isEmpty())
        return;
    const QString path = folder + u'/' + kBaseTemplatePageFile;
    // A missing template leaves the document's graphics untouched, whereas one that exists but
    // cannot be read still clears them further down.
    if (!QFileInfo(path).isFile())
        return;
    QString text = PageTextFile::readText(path);
    if (text.isNull())
        text = QString(""); // unreadable: the page shows only its own objects
    // With page number 3, "Label [PAGE_NUMBER]" becomes "Label 3". A negative number leaves the
    // marker in the text.
    if (EditionSettings::shared().labelTemplatePages && pageNumber >= 0)
        text.replace(QStringLiteral("[PAGE_NUMBER]"), QString::number(pageNumber));
    document.setBaseTemplateCustomHeaderCode(QStringLiteral(""));
    SKTGraphicList graphics;
    if (!text.isEmpty()) {
        QString error;
        const std::optional<HolderViewList> holders = StoredPageReader(document).presentObjects(
            text, QString(kBaseTemplateName), folder, QString(kBaseTemplateName), path, &error);
        if (holders)
            graphics = SKTGraphic::graphicsWithProperties(*holders, QString(kBaseTemplateName), document.pageName());
        else
            qCWarning(lcSite) << "The base template cannot be read:" << error;
    }
    UndoManager *undo = document.undoManager();
    // Registration stays off from the clearing to the inserting, or undo could take the template's
    // graphics apart. The two calls are a pair, so no return may come between them.
    undo->disableUndoRegistration();
    document.clearAllGraphics();
    // Positions from 0 upwards, such as 0, 1, 2 for three graphics, keep the template's own order
    // in the emptied document.
    QList<int> indexes;
    for (int i = 0; i < graphics.size(); ++i)
        indexes.append(i);
    if (!graphics.isEmpty())
        document.insertGraphics(graphics, indexes);
    undo->enableUndoRegistration();
}
