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
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageMigration.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageWorkFolder.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "pagefile/StoredPageReader.h"
#include "pagefile/SiteWorkPageNames.h"
#include "model/PageTextFile.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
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

// Unpacking a page of hundreds of photos takes seconds: it runs on the
// pool while the windows paint (the user's input, a quit and a second save
// wait for it, as for a save), and past a moment the progress window shows.
qint64 unpackWhileEventsTurn(const QString &documentPath, const QString &destination, QString *error)
{
    qint64 count = -1;
    savewhileeventsturn::runEach(
        1, 1,
        [&](int) {
            count = PagePackage::unzipDocumentCount(documentPath, destination, error);
            return count >= 0;
        },
        StringTables::localized(QStringLiteral("Opening the page")));
    return count;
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

// Where a read takes the page from, and the name its graphics are read as.
struct PagePlacement
{
    QString pageFile;
    QString templateName;
    // The page lies in the site's working copy under a name of its own.
    bool readUnderAnotherName = false;
};

// The page file's name from the document's extension, which also gives
// the page its file type and extension.
QString pageFileNameFor(SKTDocument &doc, const QFileInfo &documentInfo, const EditionSettings &ed)
{
    const QString ext = documentInfo.suffix();
    const QString base = documentInfo.completeBaseName();
    if (ext == FormPage::kDocumentType) {
        doc.setPageFileType(FormPage::kDocumentType);
        doc.setPageFileExtension(QStringLiteral("php"));
        return base + QStringLiteral(".php");
    }
    if (!ext.isEmpty() && (ext == ed.pageDocumentExtension || ext == ed.legacyPageDocumentExtension)) {
        doc.setPageFileType(ext);
        doc.setPageFileExtension(QStringLiteral("html"));
        return base + QStringLiteral(".html");
    }
    if (doc.pageFileExtension().isEmpty())
        doc.setPageFileExtension(QStringLiteral("html"));
    return documentInfo.fileName();
}

// A page of the open website: its copy in the SiteWorkFolder, under the
// name the listing gave it. The reason when it cannot be read.
QString placeOpenSitePage(SKTDocument &doc, const SiteWorkPageNames *names, const QString &documentName,
                          PagePlacement &at)
{
    const QString site = doc.openWebsiteFolderTempPath();
    if (const QString holder = names ? names->heldBy(site, documentName) : QString(); !holder.isEmpty())
        return QStringLiteral("The page \"%1\" cannot be opened in this site: the page \"%2\" has the same "
                              "name, and only one of them can be worked on at a time. Rename one of the two "
                              "page documents in the site folder to open both.")
            .arg(documentName, holder);
    if (const QString named =
            names ? names->pageNameOf(site, documentName) : QFileInfo(documentName).completeBaseName();
        !at.pageFile.isEmpty() && named != PagePackage::pathWithoutExtension(at.pageFile)) {
        at.pageFile = named + u'.' + QFileInfo(at.pageFile).suffix();
        at.readUnderAnotherName = true;
    }
    const QString path = site + u'/' + at.pageFile;
    if (at.pageFile.isEmpty() || at.pageFile.contains(u'/') || !QFileInfo(path).isFile()) {
        // The listing could not unpack it: the page document is damaged.
        if (const QString why = names ? names->unpackErrorOf(site, documentName) : QString(); !why.isEmpty())
            return QStringLiteral("The page document \"%1\" cannot be opened: %2").arg(documentName, why);
        return QStringLiteral("The page \"%1\" is not in the open website.").arg(at.pageFile);
    }
    doc.setPagePath(path);
    doc.setTempSavePathLocal(site);
    doc.setPageName(PagePackage::pathWithoutExtension(at.pageFile));
    at.templateName = at.pageFile;
    return QString();
}

// Responsive editions: the package's html page (else its php page),
// migrated into a new received-pages folder.
QString placeResponsivePackage(SKTDocument &doc, const QString &documentPath, const QString &documentName,
                               PagePlacement &at, CreatedFolders &created)
{
    const QString pageBase = PagePackage::pathWithoutExtension(at.pageFile);
    emptyScratchFolder();
    const QString probe = scratchFolder() + u'/' + PagePackage::pathWithoutExtension(at.pageFile.trimmed());
    QString unzipError;
    if (unpackWhileEventsTurn(documentPath, probe, &unzipError) < 0)
        return QStringLiteral("The page document \"%1\" cannot be opened: %2").arg(documentName, unzipError);
    if (!QFileInfo::exists(probe + u'/' + QFileInfo(at.pageFile).completeBaseName() + QStringLiteral(".html"))) {
        doc.setPageFileExtension(QStringLiteral("php"));
        at.pageFile = pageBase + QStringLiteral(".php");
    }
    emptyScratchFolder();
    bool renamed = false;
    const QString path = PageMigration::migrateInputFileAndReturnPagePath(documentPath, false, QString(), &renamed);
    if (path.isEmpty())
        return QStringLiteral("The page document \"%1\" holds no page that can be opened.").arg(documentName);
    created.paths.append(QFileInfo(path).absolutePath());
    const QFileInfo pi(path);
    doc.setPagePath(path);
    doc.setPageName(pi.completeBaseName());
    doc.setPageFileExtension(pi.suffix());
    doc.setTempSavePathLocal(pi.absolutePath());
    at.templateName = pageBase;
    // Its stored name is not the document's: nothing is written until the page changes.
    at.readUnderAnotherName = at.readUnderAnotherName || renamed;
    return QString();
}

// A received-pages folder of its own for every read, so the page keeps its
// name even when a page of that name was opened in the same second.
QString makeReceivedPagesStampFolder(const EditionSettings &ed, CreatedFolders &created)
{
    // Empty when no folder could be claimed.
    const QString stampFolder = PagePackage::generateUnzipPath();
    if (stampFolder.isEmpty())
        return stampFolder;
    created.paths.append(stampFolder);
    if (!ed.noReceivedPagesFolder) {
        QFile marker(stampFolder + QStringLiteral("/site.zoza"));
        if (marker.open(QIODevice::WriteOnly))
            marker.write("Received Pages");
    }
    return stampFolder;
}

// `pageBase`, or the first of "pageBase4", "pageBase5" ... that no page
// of `folder` has.
QString freeReceivedPageName(const QString &folder, const QString &pageBase, const QString &extension)
{
    QString name = pageBase;
    for (int n = 4; QFileInfo::exists(folder + u'/' + name + u'/' + name + u'.' + extension)
                    || QFileInfo::exists(folder + u'/' + name);
         ++n)
        name = pageBase + QString::number(n);
    return name;
}

// Classic editions: the package unpacked into the scratch folder, then its
// page laid out in a received-pages folder.
QString placeClassicPackage(SKTDocument &doc, const EditionSettings &ed, const QString &documentPath,
                            const QString &documentName, PagePlacement &at, CreatedFolders &created)
{
    const QString pageBase = PagePackage::pathWithoutExtension(at.pageFile);
    emptyScratchFolder();
    const QString unpacked = (scratchFolder() + u'/' + pageBase).trimmed();
    created.paths.append(unpacked);
    QString unzipError;
    if (unpackWhileEventsTurn(documentPath, unpacked, &unzipError) < 0)
        return QStringLiteral("The page document \"%1\" cannot be opened: %2").arg(documentName, unzipError);

    const QString E = doc.pageFileExtension();
    const QString innerPage = findPageFile(unpacked, pageBase, E);
    if (innerPage.isEmpty())
        return QStringLiteral("The page document \"%1\" holds no .%2 page file.").arg(documentName, E);

    const QString stampFolder = makeReceivedPagesStampFolder(ed, created);
    if (stampFolder.isEmpty())
        return QStringLiteral("The folder for the page \"%1\" cannot be made.").arg(pageBase);
    const QString name = freeReceivedPageName(stampFolder, pageBase, E);
    const QString workFolder = stampFolder + u'/' + name;
    if (!QDir().mkpath(workFolder))
        return QStringLiteral("The folder for the page \"%1\" cannot be made.").arg(name);
    created.paths.append(workFolder);

    const QString innerName = QFileInfo(innerPage).completeBaseName();
    const QString newPagePath = workFolder + u'/' + name + u'.' + E;
    if (!PagePackage::movePath(innerPage, newPagePath))
        return QStringLiteral("The page file of \"%1\" cannot be moved into place.").arg(documentName);
    // The thumbnails keep the name stored in the package.
    for (const QString &thumb : {innerName + QStringLiteral(".png"), innerName + QStringLiteral("@2x.png")}) {
        if (QFileInfo::exists(unpacked + u'/' + thumb))
            PagePackage::movePath(unpacked + u'/' + thumb, workFolder + u'/' + thumb);
    }
    // What is left becomes the page folder.
    if (!PagePackage::movePath(unpacked, workFolder + u'/' + name))
        return QStringLiteral("The page folder of \"%1\" cannot be moved into place.").arg(documentName);
    doc.setPagePath(newPagePath);
    doc.setPageName(name);
    doc.setTempSavePathLocal(workFolder);
    at.templateName = pageBase + u'.' + E;
    at.readUnderAnotherName = at.readUnderAnotherName || innerName != name;
    return QString();
}

// Flags from the page file's markers, and the extension of the published
// file. The base template never inherits from itself.
void readPageMarkerFlags(SKTDocument &doc, const QString &pageFileText, bool isBaseTemplate)
{
    auto marked = [&pageFileText](const QString &marker) { return pageFileText.contains(marker) ? 1 : 0; };
    doc.setInheritCustomHeaderCodeFlag(marked(PageMarkers::kInheritCustomHeader));
    doc.setInheritMetadataFlag(marked(PageMarkers::kInheritMetadata));
    doc.setUseBaseTemplateFlag(marked(PageMarkers::kUseBaseTemplate));
    doc.setCanvasRotationDegrees(marked(PageMarkers::kRotateCanvas90) == 1 ? 90 : 0);
    doc.setPublishExt(pageFileText.isNull() ? QStringLiteral("")
                                            : PageMarkers::decodeMarkerValue(PageMarkers::grabMiddleString(
                                                  PageMarkers::kPublishExtStart, PageMarkers::kPublishExtEnd,
                                                  pageFileText)));
    if (isBaseTemplate) {
        doc.setInheritCustomHeaderCodeFlag(0);
        doc.setInheritMetadataFlag(0);
        doc.setUseBaseTemplateFlag(0);
    }
    doc.setInheritMetaDescriptionFlag(doc.inheritMetadataFlag() == 1 ? 1 : 0);
    doc.setInheritMetaKeywordsFlag(doc.inheritMetadataFlag() == 1 ? 1 : 0);
}

// The page text the objects are read from: in responsive editions the
// design form inside the page folder when there is one, else the page
// file (read already as `pageFileText`). The reason when it cannot be read.
QString readPageDesignText(const SKTDocument &doc, const EditionSettings &ed, const QString &path,
                           const QString &pageFileText, const QString &documentName, QString *text)
{
    QString textPath = path;
    if (ed.responsiveMode) {
        const QString name = doc.pageName();
        const QString design = doc.tempSavePathLocal() + u'/' + name + u'/' + name + u'.' + doc.pageFileExtension();
        if (QFileInfo(design).isFile())
            textPath = design;
    }
    if (PageTextFile::isTooLarge(textPath))
        return PageTextFile::tooLargeMessage(documentName.isEmpty() ? QFileInfo(textPath).fileName() : documentName,
                                             textPath);
    *text = textPath == path ? pageFileText : QString();
    if (text->isNull() && !PageTextFile::read(textPath, text))
        return QStringLiteral("The page file \"%1\" cannot be read.").arg(QFileInfo(textPath).fileName());
    if (text->trimmed().isEmpty())
        return QStringLiteral("The page file \"%1\" is empty.").arg(QFileInfo(textPath).fileName());
    return QString();
}

// The title and the record fields; an old record page is converted to
// named blocks first, in its file too.
void readTitleAndRecordFields(SKTDocument &doc, const EditionSettings &ed, const QString &text, const QString &path)
{
    QString fieldText = text;
    if (PageMarkers::oldRvaprofileFlag(text)) {
        const Person record = PageMarkers::grabOldRvaprofileData(text);
        const QString blocks = PageMarkers::convertRvaprofileDataToNew(record);
        PageMarkers::appendStringToFile(path, blocks);
        PageMarkers::removeOldRvaprofileStringFromFile(path);
        doc.setPageOfficialName(PageMarkers::grabPageTitleFromRvmprofile(record));
        // The fields of this read come from the converted record.
        fieldText = blocks;
    } else {
        doc.setPageOfficialName(PageMarkers::grabPageTitle(text));
    }
    QVariantMap profile;
    for (const QString &field : ed.recordFieldNames)
        profile.insert(field, PageMarkers::grabNamedBlockValue(fieldText, field));
    doc.setProfileDictionary(profile);
}

// Where `graphics` go when they come in at the front, in their order.
QList<int> frontIndexes(const SKTGraphicList &graphics)
{
    QList<int> indexes;
    indexes.reserve(graphics.size());
    for (int i = 0; i < graphics.size(); ++i)
        indexes.append(i);
    return indexes;
}

// The read cannot be undone, and the windows hear of the new page.
void finishOpenedRead(SKTDocument &doc, const EditionSettings &ed)
{
    doc.setLoadedFileURL(doc.fileURL());
    doc.updateWindowTitle();
    doc.undoManager()->removeAllActions();
    doc.updateChangeCount(SKTDocument::ChangeType::Cleared);

    NotificationCenter &nc = NotificationCenter::defaultCenter();
    if (ed.profilePopoverEnabled)
        nc.post(doc.pageName() != kBaseTemplateName ? QStringLiteral("displayProfilePopover")
                                                    : QStringLiteral("hideProfilePopover"),
                &doc);
    if (ed.dragAndDropEditor)
        nc.post(QStringLiteral("refreshInspectorPanel"), &doc);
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
    // Where a sheet starts and how far it is moved are the page's own and
    // kept with no file: another page read into this window starts afresh,
    // the same page read again keeps them.
    if (documentPath != m_document.loadedFileURL()) {
        PrintGeometry geometry = m_document.printGeometry();
        geometry.clearStartAndOffsets();
        m_document.setPrintGeometry(geometry);
    }
    PagePlacement at;
    at.pageFile = pageFileNameFor(m_document, documentInfo, ed);

    // The site work folder: the caller's, else the one the document's
    // window gave it.
    if (!m_options.siteWorkFolder.isEmpty())
        m_document.setOpenWebsiteFolderTempPath(m_options.siteWorkFolder);
    const bool fromSite = !m_document.openWebsiteFolderTempPath().isEmpty() && m_options.pageInOpenSite;
    m_document.setPageInOpenSiteFlag(fromSite);
    QString placeError;
    // The document as it is before its copy is taken: a save written
    // meanwhile counts as one this copy does not hold.
    const PageDocumentOrigins::Stamp taken = fromSite ? PageDocumentOrigins::Stamp{}
                                                      : PageDocumentOrigins::stampOf(documentPath);
    if (fromSite) {
        placeError = placeOpenSitePage(m_document, m_options.siteNames, documentName, at);
        // Unpacked under its document's name: an unchanged save leaves its
        // document alone, unless the caller rewrites every page.
        if (placeError.isEmpty() && !m_options.rewriteStoredNames && m_options.siteNames
            && m_options.siteNames->storedUnderAnotherName(m_document.openWebsiteFolderTempPath(), documentName))
            at.readUnderAnotherName = true;
    } else if (documentPath.isEmpty()) {
        placeError = QStringLiteral("The document has no page document to read.");
    } else if (!documentInfo.isFile()) {
        placeError = QStringLiteral("The page document \"%1\" does not exist.").arg(documentName);
    } else if (ed.responsiveMode) {
        placeError = placeResponsivePackage(m_document, documentPath, documentName, at, created);
    } else {
        placeError = placeClassicPackage(m_document, ed, documentPath, documentName, at, created);
    }
    if (!placeError.isEmpty())
        return fail(placeError);
    // A site's pages were noted when the listing unpacked them.
    if (!fromSite)
        PageDocumentOrigins::note(m_document.tempSavePathLocal(), m_document.pageName(), taken);

    // The page file is read once for its markers (and for its text below,
    // when that is the same file).
    const QString path = m_document.pagePath();
    if (PageTextFile::isTooLarge(path))
        return fail(PageTextFile::tooLargeMessage(documentName.isEmpty() ? QFileInfo(path).fileName() : documentName, path));
    const QString pageFileText = PageTextFile::readText(path);
    const bool isBaseTemplate = at.templateName == kBaseTemplatePageFile;
    readPageMarkerFlags(m_document, pageFileText, isBaseTemplate);
    QString text;
    if (const QString why = readPageDesignText(m_document, ed, path, pageFileText, documentName, &text);
        !why.isEmpty())
        return fail(why);
    readTitleAndRecordFields(m_document, ed, text, path);

    // The outgoing page's graphics leave before anything of the new page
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
        if (!outgoing.isEmpty())
            m_document.insertGraphics(outgoing, frontIndexes(outgoing));
        undo->enableUndoRegistration();
        return fail(text);
    };

    // The site's base template is read before the page, so that the page's
    // header code is compared with this base template's.
    if (!isBaseTemplate && m_document.useBaseTemplateFlag() == 1 && m_options.baseTemplate)
        m_options.baseTemplate(m_document);

    QString readError;
    const std::optional<HolderViewList> holders = StoredPageReader(m_document).presentObjects(
        text, m_document.pageName(), m_document.openWebsiteFolderTempPath(), m_document.pageName(), path, &readError);
    if (!holders)
        return failAfterClear(readError.isEmpty()
                                  ? QStringLiteral("The page \"%1\" cannot be read.").arg(m_document.pageName())
                                  : readError);
    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(*holders, at.templateName, m_document.pageName());

    // The read has succeeded: from here on the document changes.
    created.keep = true;

    // The new graphics come in without undo, in front of any the base
    // template brought.
    undo->disableUndoRegistration();
    if (!graphics.isEmpty())
        m_document.insertGraphics(graphics, frontIndexes(graphics));
    m_document.setPrintInfo(QPageLayout());
    // What this edition makes of the page, when another edition made it
    // (the generation fills in values, without undo like the read).
    PageFileSave(m_document).rememberTextsAsOpened(text, at.readUnderAnotherName);
    undo->enableUndoRegistration();

    // What a stock change refits from, as the page was saved with it.
    {
        QFile kept(PageWorkFolder(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension())
                       .stockDesignsFile());
        m_document.setKeptStockDesigns(kept.open(QIODevice::ReadOnly) ? kept.read(1 << 22) : QByteArray());
    }
    finishOpenedRead(m_document, ed);
    if (error)
        error->clear();
    return true;
}

bool PageFileRead::updateMobileView(int selectedSegment, QString *error)
{
    m_document.setMobileVersionFlag(selectedSegment != 0);
    return refreshDocument(error);
}

