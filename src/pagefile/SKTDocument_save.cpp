// Saving a page: compare the regenerated page with the file on disk, write
// the page files, images and thumbnails only when something changed, pack
// the page document; and the published copies in the page's encoding.
#include "model/SKTDocument.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageSaveSupport.h"
#include "model/PageTextFile.h"
#include "pagefile/PageWorkFolder.h"
#include "pagefile/ThumbnailWrites.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/ZipArchive.h"
#include "model/FormPage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

const QString kUntitled = QStringLiteral("untitled");

// The generator runs for comparison and text only: the save writes the
// picture files itself, after it knows that something changed.
GeneratorInputs textOnlyInputs()
{
    GeneratorInputs inputs;
    inputs.writeFiles = false;
    inputs.cleanUpPageFolder = false;
    return inputs;
}

// The picture files of the page, written from the model once the page text
// is known to have changed.
bool savePictureFiles(SKTDocument &d, QString *error)
{
    if (!d.saveAllImageFiles(error))
        return false;
    if (!d.checkToMakeSureOriginalImagesAreSavedProperly()) {
        PageSaveSupport::setError(error, QStringLiteral("The pictures of the page were not saved."));
        return false;
    }
    return true;
}

// Whether the file holds the page `text`, whichever program or edition its
// Generator line names: a page another edition made, opened and saved
// unchanged, keeps its bytes.
bool holdsPage(const QString &path, const QString &text)
{
    if (PageTextFile::holdsText(path, text))
        return true;
    QString stored;
    return PageTextFile::read(path, &stored) && PageGenerator::sameButForGeneratorLine(stored, text);
}

bool isAsciiText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

// ------------------------------------------------------------ small state

QString SKTDocument::createFileName() const
{
    if (!m_fileURL.isEmpty()) {
        const QString base = QFileInfo(m_fileURL).completeBaseName();
        if (PageSaveSupport::isSafeName(base))
            return base;
    }
    const QString templ = PagePackage::pathWithoutExtension(mainTemplateName());
    if (PageSaveSupport::isSafeName(templ))
        return templ;
    return kUntitled;
}

// ------------------------------------------------------------ comparison

bool SKTDocument::areFileContentsTheSame(const QString &text, const QString &path)
{
    // An unreadable file never equals the text, so the save writes. The
    // file is compared as it is read: a large page is not held twice.
    return PageTextFile::holdsText(path, text);
}

bool SKTDocument::compareSource(bool publishFlag)
{
    // The changed flag only decides which picture files a generation writes,
    // and this one writes none: the text is the same either way.
    const QString text = PageGenerator::generateSourceCode(*this, pageName(), publishFlag, documentChangedCounter() > 0, textOnlyInputs());
    return !pagePath().isEmpty() && areFileContentsTheSame(text, pagePath());
}

SKTDocument::PageTexts SKTDocument::generatePageTexts(bool publishForm)
{
    PageTexts texts;
    texts.pageName = pageName();
    texts.publishForm = publishForm;
    const bool changed = documentChangedCounter() > 0;
    texts.page = PageGenerator::generateSourceCode(*this, texts.pageName, publishForm, changed, textOnlyInputs());
    // The design form is generated last, so it is the text the generator keeps.
    if (EditionSettings::shared().responsiveMode)
        texts.designForm = PageGenerator::generateSourceCode(*this, texts.pageName, false, changed, textOnlyInputs());
    return texts;
}

QByteArray SKTDocument::fingerprintOf(const PageTexts &texts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : {texts.pageName, texts.page, texts.designForm}) {
        hash.addData(QByteArray::number(part.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(part.constData()), part.size() * qsizetype(sizeof(QChar))));
    }
    hash.addData(texts.publishForm ? QByteArrayView("P") : QByteArrayView("D"));
    return hash.result();
}

void SKTDocument::rememberTextsAsOpened(const QString &storedText, bool underAnotherName)
{
    m_textsAsOpened.clear();
    m_counterAfterPresentation = -1;
    // A page of this edition is compared with its file as it stands; one
    // another edition made, or one read under another name than it holds
    // (its own name is taken in the site's working copy), may hold what
    // this edition writes otherwise.
    const EditionSettings &edition = EditionSettings::shared();
    if (edition.readOnlyDocuments || (!underAnotherName && PageGenerator::madeByThisEdition(storedText, edition)))
        return;
    takeTextsAsOpened();
}

void SKTDocument::takeTextsAsOpened()
{
    const EditionSettings &edition = EditionSettings::shared();
    const bool responsive = edition.responsiveMode;
    // In the record editions a first generation fills in what the page
    // lacked (a record's title is made from the fields this edition names),
    // and a save compares a later one: the second is the page as this
    // edition keeps it. Elsewhere one generation serves: a large page opens
    // without being generated twice.
    if (!edition.recordFieldNames.isEmpty())
        generatePageTexts(responsive);
    m_textsAsOpened = fingerprintOf(generatePageTexts(responsive));
}

void SKTDocument::giveNewGraphicsThePageName()
{
    if (pageName().isEmpty())
        return;
    for (const SKTGraphicPtr &g : graphics())
        if (g && g->templateName().isEmpty())
            g->setTemplateName(pageName());
}

void SKTDocument::keepAsOpened()
{
    if (EditionSettings::shared().readOnlyDocuments)
        return;
    // Named as a save would name them, so that the save's texts are these.
    giveNewGraphicsThePageName();
    takeTextsAsOpened();
    updateChangeCount(ChangeType::Cleared);
}

// ------------------------------------------------------------ encodings

QByteArray SKTDocument::encodedPageText(const QString &text, bool chosenEncoding, bool *ok) const
{
    if (ok)
        *ok = true;
    if (chosenEncoding) {
        // The charset the published head declares, so bytes and
        // declaration agree.
        return PageGenerator::encodePublishedPage(text, PageGenerator::publishedCharsetName(encodingType()), ok);
    }
    PageTextFile::Format format;
    format.encoding = isAsciiText(text) ? PageTextFile::Encoding::Ascii : PageTextFile::Encoding::Utf16LE;
    format.byteOrderMark = format.encoding != PageTextFile::Encoding::Ascii;
    return PageTextFile::encode(text, &format);
}

// ------------------------------------------------------------ page files

bool SKTDocument::clearTempFolder()
{
    const QString folder = EditionSettings::shared().tempSavePath;
    if (folder.isEmpty())
        return true;
    // One folder for the process: pages saved on several threads take turns.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Already empty: removing and making a folder costs the disk a wait
    // (a discard on some file systems) at every save.
    const QFileInfo info(folder);
    if (info.isDir() && !info.isSymLink() && QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return true;
    PagePackage::removePath(folder);
    return QDir().mkpath(folder);
}

bool SKTDocument::directlySavePageFile(QString *error)
{
    return writePageText(generatedPageSource(), error);
}

bool SKTDocument::writePageText(const QString &text, QString *error)
{
    if (pageName().isEmpty())
        setPageName(createFileName());
    const PageWorkFolder work(tempSavePathLocal(), pageName(), pageFileExtension());
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), error))
        return false;
    bool encoded = true;
    const QByteArray bytes = encodedPageText(text, FTPUploadFlag() == 999, &encoded);
    if (!encoded) {
        PageSaveSupport::setError(error, QStringLiteral("The page cannot be written in the encoding \"%1\".").arg(encodingType()));
        return false;
    }
    // Replaced in one step: the old page file stays until the new one is whole.
    if (!PageSaveSupport::writeFile(work.pageFile(), bytes, error))
        return false;
    setDocumentChangedCounter(documentChangedCounter() + 1);
    return true;
}

void SKTDocument::notePresentationWrite(int counterBefore)
{
    const int now = documentChangedCounter();
    if (now == counterBefore)
        return;
    const bool onlyPresentations = counterBefore <= 0 || counterBefore == m_counterAfterPresentation;
    m_counterAfterPresentation = onlyPresentations ? now : -1;
    // An undo back to the page as it is now finds the presentation's copy.
    if (!hasUnsavedChanges())
        m_counterWhenSaved = now;
}

bool SKTDocument::packageHolds(const QString &path) const
{
    // The entries a save packs from the work folder: the page file, and in
    // responsive editions the design form inside the page folder too.
    const QHash<QString, ZipEntryFacts> entries = ZipArchive::entryFacts(path);
    const PageWorkFolder work(tempSavePathLocal(), pageName(), pageFileExtension());
    const QString pageFile = QFileInfo(work.pageFile()).fileName();
    auto holds = [&entries](const QString &entry, const QString &file) {
        const auto e = entries.constFind(entry);
        return e != entries.constEnd() && ZipArchive::fileHoldsEntry(file, *e);
    };
    if (!holds(pageFile, work.pageFile()))
        return false;
    return !EditionSettings::shared().responsiveMode || holds(pageName() + u'/' + pageFile, work.designForm());
}

bool SKTDocument::savePageFile(bool publishFlag, QString *error)
{
    // In responsive editions the page file beside the page folder holds the
    // published form; a package without it cannot be opened again, so every
    // save writes it (as the preparation for presentation would).
    PageTexts texts = generatePageTexts(publishFlag || EditionSettings::shared().responsiveMode);
    // As in a save: a page that differs is generated once more.
    if (pagePath().isEmpty() || !areFileContentsTheSame(texts.page, pagePath()))
        texts = generatePageTexts(texts.publishForm);
    return savePageFile(texts, error);
}

bool SKTDocument::savePageFile(const PageTexts &texts, QString *error)
{
    const bool responsive = EditionSettings::shared().responsiveMode;
    bool ok = true;
    if (pagePath().isEmpty() || !areFileContentsTheSame(texts.page, pagePath()))
        ok = writePageText(texts.page, error);
    if (ok && responsive) {
        // The design form lives inside the page folder. A page named only
        // by the write above has its design form generated under that name.
        const QString design = texts.pageName == pageName()
                                   ? texts.designForm
                                   : PageGenerator::generateSourceCode(*this, pageName(), false, documentChangedCounter() > 0, textOnlyInputs());
        const PageWorkFolder work(tempSavePathLocal(), pageName(), pageFileExtension());
        ok = PageSaveSupport::ensureFolder(work.pageFolder(), error)
             && PageSaveSupport::writeFile(work.designForm(), encodedPageText(design, false), error);
    }
    setFTPUploadFlag(0);
    return ok;
}

bool SKTDocument::saveCSSFile(QString *error)
{
    if (!EditionSettings::shared().separateCSSFile)
        return true;
    const PageWorkFolder work(tempSavePathLocal(), pageName(), pageFileExtension());
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), error))
        return false;
    return PageSaveSupport::writeFile(work.styleFile(mobileVersionFlag()), encodedPageText(fullCSSString(), false), error);
}

bool SKTDocument::savePagePreparation(QString *error)
{
    clearTempFolder();
    setStoreImageNowFlag(true);
    if (pageName().isEmpty())
        setPageName(createFileName());
    return savePageFile(false, error) && saveCSSFile(error) && savePictureFiles(*this, error);
}

bool SKTDocument::savePagePreparation(const PageTexts &texts, QString *error)
{
    return savePageFile(texts, error) && saveCSSFile(error) && savePictureFiles(*this, error);
}

// ------------------------------------------------------------ save

bool SKTDocument::saveThisPage(const QString &path, bool publishFlag, QString *error)
{
    const EditionSettings &edition = EditionSettings::shared();
    QString why;
    auto fail = [&](const QString &oldURL) {
        m_fileURL = oldURL;
        // The next save must write again.
        if (documentChangedCounter() <= 0)
            setDocumentChangedCounter(1);
        qCWarning(lcPageFile) << "Cannot save the page" << path << why;
        Alert::run(QStringLiteral("The page could not be saved"),
                   why.isEmpty() ? QStringLiteral("The page document could not be written.") : why);
        PageSaveSupport::setError(error, why);
        return false;
    };
    if (edition.readOnlyDocuments) {
        updateChangeCount(ChangeType::Cleared);
        updateWindowTitle();
        return true;
    }
    if (path.isEmpty()) {
        why = QStringLiteral("No path was given for the page document.");
        return fail(m_fileURL);
    }

    const QString newPath = QFileInfo(path).absoluteFilePath();
    const QString oldPath = m_fileURL.isEmpty() ? QString() : QFileInfo(m_fileURL).absoluteFilePath();
    if (pageFileExtension().isEmpty())
        setPageFileExtension(FormPage::isFormDocument(newPath) ? QString(FormPage::kPageFileExtension)
                                                               : QStringLiteral("html"));
    // A page read back gives every object the page's name as its template:
    // objects made since carry it from their first save on, so a page saved,
    // opened and saved again is the same text.
    giveNewGraphicsThePageName();
    // In responsive editions the page file holds the published form and the
    // design form lives in the page folder: unchanged means both are. The
    // texts generated here are the ones the save writes.
    PageTexts texts = generatePageTexts(publishFlag || edition.responsiveMode);
    bool same = !pagePath().isEmpty() && holdsPage(pagePath(), texts.page);
    if (same && edition.responsiveMode) {
        const PageWorkFolder work(tempSavePathLocal(), pageName(), pageFileExtension());
        same = holdsPage(work.designForm(), texts.designForm);
    }
    // A page another edition made that nothing has changed since it was
    // opened keeps that edition's bytes: no edit, nothing to write.
    if (!same && !m_textsAsOpened.isEmpty() && fingerprintOf(texts) == m_textsAsOpened)
        same = true;
    // A presentation copy's page file is no change of the page: when
    // nothing else changed since the page was read or saved, the work
    // folder gets its page files back and the page document stays as it is.
    const bool onlyPresentationWrites =
        m_counterAfterPresentation > 0 && documentChangedCounter() == m_counterAfterPresentation;
    m_counterAfterPresentation = -1;
    if (onlyPresentationWrites && newPath == oldPath && !ZipArchive::DeferredCommits::current()
        && QFileInfo(newPath).isFile() && !pageName().isEmpty()
        && !tempSavePathLocal().isEmpty() && texts.pageName == pageName() && texts.publishForm == edition.responsiveMode) {
        // Unchanged means as opened (a page another edition made) or as
        // the page document holds it, never merely as the work folder does:
        // the presentation may have written an edit there.
        const bool asOpened = !m_textsAsOpened.isEmpty() && fingerprintOf(texts) == m_textsAsOpened;
        QString restoreError;
        const bool restored = savePageFile(texts, &restoreError);
        if (restored && (asOpened || packageHolds(newPath))) {
            setDocumentChangedCounter(0);
            updateChangeCount(ChangeType::Cleared);
            updateWindowTitle();
            return true;
        }
        // The whole save below writes the page file again and tells the
        // user if that fails too.
        if (!restored)
            qCWarning(lcPageFile) << "Cannot put the unchanged page back" << newPath << restoreError;
    }
    // A first generation fills in values the page lacked: a page that
    // differs is generated once more, and that text is the one kept. A
    // generation changes nothing a second one reads, so the page generated
    // after the canvas is drawn serves: a save without a drawing key (a
    // regeneration's) always draws, and one that names nothing new waits
    // for it.
    const bool textsAfterDrawing = !same && !m_keepsThumbnailDrawingKey && newPath == oldPath
        && !pageName().isEmpty() && !tempSavePathLocal().isEmpty() && !pagePath().isEmpty();
    if (!same) {
        // The first texts go before the second are made: a large page is
        // not held twice.
        const bool publishForm = texts.publishForm;
        texts = {};
        if (!textsAfterDrawing)
            texts = generatePageTexts(publishForm);
        else
            texts.publishForm = publishForm;
    }
    // A document that has gone from disk is written again even when unchanged.
    if (same && newPath == oldPath && documentChangedCounter() <= 0 && QFileInfo(newPath).isFile()) {
        updateChangeCount(ChangeType::Cleared);
        updateWindowTitle();
        return true;
    }

    const QString oldURL = m_fileURL;
    m_fileURL = newPath;
    if (pageName().isEmpty())
        setPageName(createFileName());
    if (!PageSaveSupport::isSafeName(pageName())) {
        why = QStringLiteral("The page name \"%1\" cannot be a file name.").arg(pageName());
        return fail(oldURL);
    }
    if (tempSavePathLocal().isEmpty()) {
        // A page never opened from a document gets a work folder of its own.
        const QString work = PagePackage::generateUnzipPath();
        if (!QDir().mkpath(work)) {
            why = QStringLiteral("The work folder %1 cannot be created.").arg(work);
            return fail(oldURL);
        }
        setTempSavePathLocal(work);
    }
    const PageWorkFolder work(tempSavePathLocal(), pageName(), pageFileExtension());
    if (pagePath().isEmpty())
        setPagePath(work.pageFile());
    // Under a deferred commit (a regeneration) a page document saved over
    // itself is packed on another thread while the next page is worked on;
    // an earlier pack of it ends before its files change.
    ZipArchive::DeferredCommits *deferred = ZipArchive::DeferredCommits::current();
    if (deferred)
        deferred->waitFor(newPath);
    const int draws = thumbnailDrawCount();
    // The thumbnails are written on the thread pool meanwhile; the package
    // is packed once they are on disk.
    auto thumbnails = std::make_shared<ThumbnailWrites>();
    PageTexts drawnTexts;
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), &why)
        || !saveThumbnails(&texts, &why, thumbnails.get(), &drawnTexts))
        return fail(oldURL);
    clearTempFolder();
    setStoreImageNowFlag(true);
    // Drawing the canvas places slides and cells, which the page text shows;
    // the page file holds the design form unless the edition is responsive.
    // The texts the drawing's key was taken from are the page's as the
    // drawing left it.
    if (textsAfterDrawing || thumbnailDrawCount() != draws || texts.pageName != pageName()
        || texts.publishForm != edition.responsiveMode) {
        texts = {};
        if (thumbnailDrawCount() != draws && drawnTexts.pageName == pageName() && !drawnTexts.pageName.isEmpty()
            && drawnTexts.publishForm == edition.responsiveMode)
            texts = std::move(drawnTexts);
        else
            texts = generatePageTexts(edition.responsiveMode);
    }
    if (!savePagePreparation(texts, &why))
        return fail(oldURL);

    bool packed = false;
    if (deferred && !edition.responsiveMode && newPath == oldPath) {
        // A pack that fails leaves the old document, and the commit says so.
        deferred->run(newPath, [thumbnails, folder = work.pageFolder(), newPath, notes = pictureCopyNotes()] {
            QString error;
            if (!thumbnails->wait(&error)) {
                qCWarning(lcPageFile) << "Cannot save the page" << newPath << error;
                return false;
            }
            return PagePackage::zipDocument(folder, newPath, notes);
        });
        packed = true;
    } else if (!thumbnails->wait(&why)) {
        return fail(oldURL);
    } else if (edition.responsiveMode) {
        QString folder = work.pageFolder();
        const QString target = QFileInfo(newPath).completeBaseName();
        if (target != pageName() && PageSaveSupport::isSafeName(target)) {
            const QString renamed = PagePackage::prepAndRenameDoc(work.pageFile(), target + u'.' + pageFileExtension());
            if (!renamed.isEmpty()) {
                folder = PagePackage::pathWithoutExtension(renamed);
                setPageName(QFileInfo(folder).fileName());
                // The page file moved with the rename; the document follows it.
                setPagePath(renamed);
            }
        }
        packed = PagePackage::zipDocument_mailchimp(folder, newPath, pictureCopyNotes());
    } else {
        packed = PagePackage::zipDocument(work.pageFolder(), newPath, pictureCopyNotes());
    }
    if (!packed) {
        why = QStringLiteral("The page document %1 could not be written. The previous version is unchanged.").arg(newPath);
        return fail(oldURL);
    }

    // The page now lives in this file: a failed reread falls back to it.
    m_loadedFileURL = newPath;
    // ... written as this edition writes it.
    m_textsAsOpened.clear();
    updateWindowTitle();
    setDocumentChangedCounter(0);
    updateChangeCount(ChangeType::Cleared);
    if (newPath != oldPath)
        NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), this);
    if (edition.refreshPageIconAfterSave)
        NotificationCenter::defaultCenter().post(QStringLiteral("refreshDocIcon"), this);
    return true;
}

bool SKTDocument::saveToURL(const QString &path)
{
    return saveThisPage(path, false);
}

bool SKTDocument::saveDocumentWithDelegate(const std::function<void(bool saved)> &didSave)
{
    QString path = m_fileURL;
    if (path.isEmpty() && m_savePanel)
        path = m_savePanel();
    const bool saved = !path.isEmpty() && saveToURL(path);
    updateWindowTitle();
    if (didSave)
        didSave(saved);
    return saved;
}

bool SKTDocument::askPageToSaveItself()
{
    if (m_fileURL.isEmpty())
        return saveDocumentWithDelegate();
    return saveThisPage(m_fileURL, false);
}

// ------------------------------------------------------------ published copies

bool SKTDocument::exportPublishVersion(const QString &path, QString *error)
{
    if (pageName().isEmpty())
        setPageName(createFileName());
    const QString text = PageGenerator::generateSourceCode(*this, pageName(), true, false, textOnlyInputs());
    bool ok = true;
    const QByteArray bytes = encodedPageText(text, true, &ok);
    if (!ok) {
        PageSaveSupport::setError(error, QStringLiteral("The page cannot be written in the encoding \"%1\".").arg(encodingType()));
        return false;
    }
    return PageSaveSupport::writeFile(path, bytes, error);
}

bool SKTDocument::generatePublishVersion(QString *error)
{
    if (pageName().isEmpty())
        setPageName(createFileName());
    if (!PageSaveSupport::isSafeName(pageName())) {
        PageSaveSupport::setError(error, QStringLiteral("The page name \"%1\" cannot be a file name.").arg(pageName()));
        return false;
    }
    const QString extension = pageFileExtension().isEmpty() ? QStringLiteral("html") : pageFileExtension();
    const QString folder = PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
    return exportPublishVersion(folder + u'/' + pageName() + u'.' + extension, error);
}
