// Opening and rereading a page document: unpack, read flags, title and
// record fields, read the objects and insert them without undo.
//
// A read is all or nothing. Everything that can fail (unpacking, the page
// file, the reader) runs before the graphics are touched; the document's
// fields are kept aside and put back when the read fails, so a failed read
// never leaves a mix of two pages, and never leaves the document pointing
// at a file whose page it does not hold.
#include "edition/EditionSettings.h"
#include "model/BaseTemplate.h"
#include "model/FormPage.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageMigration.h"
#include "pagefile/PagePackage.h"
#include "pagefile/StoredPageReader.h"
#include "pagefile/SiteWorkPageNames.h"
#include "model/PageTextFile.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Every page field of the document, kept aside during a read.
struct FieldSnapshot
{
#define SKT_OPEN_FIELD(Type, name, Name, init) Type name;
    SKT_DOCUMENT_STATE(SKT_OPEN_FIELD)
#undef SKT_OPEN_FIELD
    QString fileURL;

    static FieldSnapshot take(const SKTDocument &d)
    {
        FieldSnapshot s;
#define SKT_OPEN_TAKE(Type, name, Name, init) s.name = d.name();
        SKT_DOCUMENT_STATE(SKT_OPEN_TAKE)
#undef SKT_OPEN_TAKE
        s.fileURL = d.fileURL();
        return s;
    }
    void restore(SKTDocument &d) const
    {
#define SKT_OPEN_PUT(Type, name, Name, init) d.set##Name(name);
        SKT_DOCUMENT_STATE(SKT_OPEN_PUT)
#undef SKT_OPEN_PUT
        d.setFileURL(fileURL);
    }
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Folders made by a read; removed again when the read fails.
struct CreatedFolders
{
    QStringList paths;
    bool keep = false;
    ~CreatedFolders()
    {
        if (keep)
            return;
        for (const QString &p : std::as_const(paths))
            PagePackage::removePath(p);
    }
};

QString scratchFolder()
{
    return PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
}

void emptyScratchFolder()
{
    const QString scratch = scratchFolder();
    PagePackage::removePath(scratch);
    QDir().mkpath(scratch);
}

// The page file in an unpacked classic archive: the one named after the
// document when there is one, else the first (by name) with the extension.
QString findPageFile(const QString &folder, const QString &preferredBase, const QString &extension)
{
    const QString preferred = folder + u'/' + preferredBase + u'.' + extension;
    const QFileInfo pi(preferred);
    if (pi.isFile() && !pi.isSymLink())
        return preferred;
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (!fi.isSymLink() && fi.suffix() == extension)
            return fi.absoluteFilePath();
    }
    return QString();
}

} // namespace

// ------------------------------------------------------------ reading

bool PageFileRead::readFromURL(const QString &path, QString *error)
{
    const QString previous = m_document.fileURL();
    m_document.setFileURL(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    // Hidden leftovers of a save that was killed part way.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ZipArchive::removeStaleTemporaries(QFileInfo(path).absoluteFilePath());
    if (refreshDocument(error))
        return true;
    // The document stays with the page and file it had.
    m_document.setFileURL(previous);
    return false;
}

bool PageFileRead::refreshDocument(QString *error)
{
    const EditionSettings &ed = EditionSettings::shared();
    // Windows tied to the page close before it changes.
    NotificationCenter::defaultCenter().post(QStringLiteral("pageWillLoad"), &m_document);
    NotificationCenter::defaultCenter().post(QStringLiteral("updateCurrentButtonColor"), &m_document);

    const FieldSnapshot before = FieldSnapshot::take(m_document);
    CreatedFolders created;
    auto fail = [&](const QString &text) {
        before.restore(m_document);
        // The document keeps the page it holds, and with it the file that
        // page came from: a save never writes it over another document.
        if (before.fileURL != m_document.loadedFileURL())
            m_document.setFileURL(m_document.loadedFileURL());
        setError(error, text);
        qCWarning(lcPageFile).noquote() << "page read failed:" << text;
        return false;
    };

    const QString documentPath = m_document.fileURL();
    const QFileInfo documentInfo(documentPath);
    const QString documentName = documentInfo.fileName();

    // 2. The page file name from the document's extension.
    const QString ext = documentInfo.suffix();
    const QString base = documentInfo.completeBaseName();
    QString pageFile; // P
    if (ext == FormPage::kDocumentType) {
        pageFile = base + QStringLiteral(".php");
        m_document.setPageFileType(FormPage::kDocumentType);
        m_document.setPageFileExtension(QStringLiteral("php"));
    } else if (!ext.isEmpty() && (ext == ed.pageDocumentExtension || ext == ed.legacyPageDocumentExtension)) {
        pageFile = base + QStringLiteral(".html");
        m_document.setPageFileType(ext);
        m_document.setPageFileExtension(QStringLiteral("html"));
    } else {
        pageFile = documentName;
        if (m_document.pageFileExtension().isEmpty())
            m_document.setPageFileExtension(QStringLiteral("html"));
    }

    // 4. The site work folder: the caller's, else the one the document's
    // window gave it.
    if (!m_options.siteWorkFolder.isEmpty())
        m_document.setOpenWebsiteFolderTempPath(m_options.siteWorkFolder);

    QString templateName; // T
    // The page lies in the site's working copy under a name of its own.
    bool readUnderAnotherName = false;
    const bool fromSite = !m_document.openWebsiteFolderTempPath().isEmpty() && m_options.pageInOpenSite;
    m_document.setPageInOpenSiteFlag(fromSite);

    if (fromSite) {
        // 5. A page of the open website: its copy in the SiteWorkFolder,
        // under the name the listing gave it.
        const QString site = m_document.openWebsiteFolderTempPath();
        const SiteWorkPageNames *names = m_options.siteNames;
        if (const QString holder = names ? names->heldBy(site, documentName) : QString(); !holder.isEmpty())
            return fail(QStringLiteral("The page \"%1\" cannot be opened in this site: the page \"%2\" has the same "
                                       "name, and only one of them can be worked on at a time. Rename one of the two "
                                       "page documents in the site folder to open both.")
                            .arg(documentName, holder));
        if (const QString named = names ? names->pageNameOf(site, documentName)
                                        : QFileInfo(documentName).completeBaseName();
            !pageFile.isEmpty() && named != PagePackage::pathWithoutExtension(pageFile)) {
            pageFile = named + u'.' + QFileInfo(pageFile).suffix();
            readUnderAnotherName = true;
        }
        const QString path = site + u'/' + pageFile;
        if (pageFile.isEmpty() || pageFile.contains(u'/') || !QFileInfo(path).isFile())
            return fail(QStringLiteral("The page \"%1\" is not in the open website.").arg(pageFile));
        m_document.setPagePath(path);
        m_document.setTempSavePathLocal(site);
        m_document.setPageName(PagePackage::pathWithoutExtension(pageFile));
        templateName = pageFile;
    } else {
        if (documentPath.isEmpty())
            return fail(QStringLiteral("The document has no page document to read."));
        if (!documentInfo.isFile())
            return fail(QStringLiteral("The page document \"%1\" does not exist.").arg(documentName));

        const QString pageBase = PagePackage::pathWithoutExtension(pageFile);
        if (ed.responsiveMode) {
            // 3. Which page file the package holds: html, else php.
            emptyScratchFolder();
            const QString probe = scratchFolder() + u'/' + PagePackage::pathWithoutExtension(pageFile.trimmed());
            QString unzipError;
            if (PagePackage::unzipDocumentCount(documentPath, probe, &unzipError) < 0)
                return fail(QStringLiteral("The page document \"%1\" cannot be opened: %2").arg(documentName, unzipError));
            if (!QFileInfo::exists(probe + u'/' + QFileInfo(pageFile).completeBaseName() + QStringLiteral(".html"))) {
                m_document.setPageFileExtension(QStringLiteral("php"));
                pageFile = pageBase + QStringLiteral(".php");
            }
            // 6. Into a new received-pages folder.
            emptyScratchFolder();
            const QString path = PageMigration::migrateInputFileAndReturnPagePath(documentPath, false, QString());
            if (path.isEmpty())
                return fail(QStringLiteral("The page document \"%1\" holds no page that can be opened.").arg(documentName));
            created.paths.append(QFileInfo(path).absolutePath());
            const QFileInfo pi(path);
            m_document.setPagePath(path);
            m_document.setPageName(pi.completeBaseName());
            m_document.setPageFileExtension(pi.suffix());
            m_document.setTempSavePathLocal(pi.absolutePath());
            templateName = pageBase;
        } else {
            // 6. Unpack into the scratch folder, then lay the page out in a
            // received-pages folder.
            emptyScratchFolder();
            const QString unpacked = (scratchFolder() + u'/' + pageBase).trimmed();
            created.paths.append(unpacked);
            QString unzipError;
            if (PagePackage::unzipDocumentCount(documentPath, unpacked, &unzipError) < 0)
                return fail(QStringLiteral("The page document \"%1\" cannot be opened: %2").arg(documentName, unzipError));

            const QString E = m_document.pageFileExtension();
            const QString innerPage = findPageFile(unpacked, pageBase, E);
            if (innerPage.isEmpty())
                return fail(QStringLiteral("The page document \"%1\" holds no .%2 page file.").arg(documentName, E));

            // A received-pages folder of its own for every read, so the page
            // keeps its name even when a page of that name was opened in the
            // same second.
            const QString stampFolder = PagePackage::generateUnzipPath();
            if (!QFileInfo::exists(stampFolder)) {
                created.paths.append(stampFolder);
                if (!ed.noReceivedPagesFolder) {
                    QDir().mkpath(stampFolder);
                    QFile marker(stampFolder + QStringLiteral("/site.zoza"));
                    if (marker.open(QIODevice::WriteOnly))
                        marker.write("Received Pages");
                }
            }
            QString name = pageBase;
            for (int n = 4; QFileInfo::exists(stampFolder + u'/' + name + u'/' + name + u'.' + E)
                            || QFileInfo::exists(stampFolder + u'/' + name);
                 ++n)
                name = pageBase + QString::number(n);
            const QString workFolder = stampFolder + u'/' + name;
            if (!QDir().mkpath(workFolder))
                return fail(QStringLiteral("The folder for the page \"%1\" cannot be made.").arg(name));
            created.paths.append(workFolder);

            const QString innerName = QFileInfo(innerPage).completeBaseName();
            const QString newPagePath = workFolder + u'/' + name + u'.' + E;
            if (!PagePackage::movePath(innerPage, newPagePath))
                return fail(QStringLiteral("The page file of \"%1\" cannot be moved into place.").arg(documentName));
            // The thumbnails keep the name stored in the package.
            for (const QString &thumb : {innerName + QStringLiteral(".png"), innerName + QStringLiteral("@2x.png")}) {
                if (QFileInfo::exists(unpacked + u'/' + thumb))
                    PagePackage::movePath(unpacked + u'/' + thumb, workFolder + u'/' + thumb);
            }
            // What is left becomes the page folder.
            if (!PagePackage::movePath(unpacked, workFolder + u'/' + name))
                return fail(QStringLiteral("The page folder of \"%1\" cannot be moved into place.").arg(documentName));
            m_document.setPagePath(newPagePath);
            m_document.setPageName(name);
            m_document.setTempSavePathLocal(workFolder);
            templateName = pageBase + u'.' + E;
        }
    }

    // 7. Flags from the page file's markers; the file is read once for all
    // of them (and for its text below, when that is the same file).
    const QString path = m_document.pagePath();
    if (PageTextFile::isTooLarge(path))
        return fail(PageTextFile::tooLargeMessage(documentName.isEmpty() ? QFileInfo(path).fileName() : documentName, path));
    const QString pageFileText = PageTextFile::readText(path);
    auto marked = [&pageFileText](const QString &marker) { return pageFileText.contains(marker) ? 1 : 0; };
    m_document.setInheritCustomHeaderCodeFlag(marked(PageMarkers::kInheritCustomHeader));
    m_document.setInheritMetadataFlag(marked(PageMarkers::kInheritMetadata));
    m_document.setUseBaseTemplateFlag(marked(PageMarkers::kUseBaseTemplate));
    m_document.setCanvasRotationDegrees(marked(PageMarkers::kRotateCanvas90) == 1 ? 90 : 0);

    // 8. The extension of the published file.
    m_document.setPublishExt(pageFileText.isNull() ? QStringLiteral("")
                                        : PageMarkers::decodeMarkerValue(PageMarkers::grabMiddleString(
                                              PageMarkers::kPublishExtStart, PageMarkers::kPublishExtEnd, pageFileText)));

    // 9. The base template never inherits from itself.
    const bool isBaseTemplate = templateName == kBaseTemplatePageFile;
    if (isBaseTemplate) {
        m_document.setInheritCustomHeaderCodeFlag(0);
        m_document.setInheritMetadataFlag(0);
        m_document.setUseBaseTemplateFlag(0);
    }
    m_document.setInheritMetaDescriptionFlag(m_document.inheritMetadataFlag() == 1 ? 1 : 0);
    m_document.setInheritMetaKeywordsFlag(m_document.inheritMetadataFlag() == 1 ? 1 : 0);

    // 10. The page text: in responsive editions the design form inside the
    // page folder when there is one.
    QString textPath = path;
    if (ed.responsiveMode) {
        const QString name = m_document.pageName();
        const QString design =
            m_document.tempSavePathLocal() + u'/' + name + u'/' + name + u'.' + m_document.pageFileExtension();
        if (QFileInfo(design).isFile())
            textPath = design;
    }
    if (PageTextFile::isTooLarge(textPath))
        return fail(PageTextFile::tooLargeMessage(documentName.isEmpty() ? QFileInfo(textPath).fileName() : documentName,
                                                  textPath));
    QString text = textPath == path ? pageFileText : QString();
    if (text.isNull() && !PageTextFile::read(textPath, &text))
        return fail(QStringLiteral("The page file \"%1\" cannot be read.").arg(QFileInfo(textPath).fileName()));
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("The page file \"%1\" is empty.").arg(QFileInfo(textPath).fileName()));

    // 11. The title; an old record page is converted to named blocks.
    QString fieldText = text;
    if (PageMarkers::oldRvaprofileFlag(text)) {
        const Person record = PageMarkers::grabOldRvaprofileData(text);
        const QString blocks = PageMarkers::convertRvaprofileDataToNew(record);
        PageMarkers::appendStringToFile(path, blocks);
        PageMarkers::removeOldRvaprofileStringFromFile(path);
        m_document.setPageOfficialName(PageMarkers::grabPageTitleFromRvmprofile(record));
        // The fields of this read come from the converted record.
        fieldText = blocks;
    } else {
        m_document.setPageOfficialName(PageMarkers::grabPageTitle(text));
    }

    // 12. Record fields.
    QVariantMap profile;
    for (const QString &field : ed.recordFieldNames)
        profile.insert(field, PageMarkers::grabNamedBlockValue(fieldText, field));
    m_document.setProfileDictionary(profile);

    // 1. The outgoing page's graphics leave before anything of the new page
    // comes in: the base template's graphics must not be removed again, and
    // the reader's name checks must not count the outgoing pictures (a
    // reread would rename the page's own pictures). They are kept aside, and
    // come back when the read fails.
    UndoManager *undo = m_document.undoManager();
    const SKTGraphicList outgoing = m_document.graphics();
    undo->disableUndoRegistration();
    m_document.clearAllGraphics();
    undo->enableUndoRegistration();
    auto failAfterClear = [&](const QString &text) {
        undo->disableUndoRegistration();
        m_document.clearAllGraphics();
        QList<int> back;
        for (int i = 0; i < outgoing.size(); ++i)
            back.append(i);
        if (!outgoing.isEmpty())
            m_document.insertGraphics(outgoing, back);
        undo->enableUndoRegistration();
        return fail(text);
    };

    // 9. The site's base template: read before the page, so that the page's
    // header code is compared with this base template's.
    if (!isBaseTemplate && m_document.useBaseTemplateFlag() == 1 && m_options.baseTemplate)
        m_options.baseTemplate(m_document);

    // 13. Objects.
    QString readError;
    const std::optional<HolderViewList> holders = StoredPageReader(m_document).presentObjects(
        text, m_document.pageName(), m_document.openWebsiteFolderTempPath(), m_document.pageName(), path, &readError);
    if (!holders)
        return failAfterClear(readError.isEmpty()
                                  ? QStringLiteral("The page \"%1\" cannot be read.").arg(m_document.pageName())
                                  : readError);
    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(*holders, templateName);

    // The read has succeeded: from here on the document changes.
    created.keep = true;

    // 14. The new graphics come in without undo, in front of any the base
    // template brought.
    undo->disableUndoRegistration();
    QList<int> indexes;
    indexes.reserve(graphics.size());
    for (int i = 0; i < graphics.size(); ++i)
        indexes.append(i);
    if (!graphics.isEmpty())
        m_document.insertGraphics(graphics, indexes);
    m_document.setPrintInfo(QPageLayout());
    // What this edition makes of the page, when another edition made it
    // (the generation fills in values, without undo like the read).
    PageFileSave(m_document).rememberTextsAsOpened(text, readUnderAnotherName);
    undo->enableUndoRegistration();

    // 15. Title; the read cannot be undone.
    m_document.setLoadedFileURL(m_document.fileURL());
    m_document.updateWindowTitle();
    undo->removeAllActions();
    m_document.updateChangeCount(SKTDocument::ChangeType::Cleared);

    // 16. Notifications.
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    if (ed.profilePopoverEnabled)
        nc.post(m_document.pageName() != kBaseTemplateName ? QStringLiteral("displayProfilePopover")
                                                             : QStringLiteral("hideProfilePopover"),
                &m_document);
    if (ed.dragAndDropEditor)
        nc.post(QStringLiteral("refreshInspectorPanel"), &m_document);
    if (error)
        error->clear();
    return true;
}

bool PageFileRead::updateMobileView(int selectedSegment, QString *error)
{
    m_document.setMobileVersionFlag(selectedSegment != 0);
    return refreshDocument(error);
}

