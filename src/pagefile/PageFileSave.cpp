// Saving a page: compare the regenerated page with the file on disk, write
// the page files, images and thumbnails only when something changed, pack
// the page document; and the published copies in the page's encoding.
#include "pagefile/PageFileSave.h"

#include "model/SKTDocument.h"
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PagePictureFiles.h"
#include "pagefile/SavedPageTexts.h"
#include "pagefile/PageThumbnails.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageSaveSupport.h"
#include "model/PageTextFile.h"
#include "pagefile/PageWorkFolder.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "pagefile/ThumbnailWrites.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/ZipArchive.h"
#include "model/FormPage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QMutex>
#include <QThread>

namespace {

const QString kUntitled = QStringLiteral("untitled");

// The picture files of the page, written from the model once the page text
// is known to have changed.
PageFileSave::SaveOutcome savePictureFiles(PagePictureFiles &pictures, QString *error)
{
    if (!pictures.saveAllImageFiles(error))
        return PageFileSave::SaveOutcome::NotWritten;
    if (!pictures.originalImagesLookSaved()) {
        PageSaveSupport::setError(error, QStringLiteral("The pictures of the page were not saved."));
        return PageFileSave::SaveOutcome::PicturesLookEmpty;
    }
    return PageFileSave::SaveOutcome::Saved;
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

// The thread the windows live on (any thread without an application).
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool isAsciiText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

PageFileSave::PageFileSave(SKTDocument &document, SavePanel savePanel)
    : m_document(document), m_savePanel(std::move(savePanel)), m_pictures(document)
{
}

// ------------------------------------------------------------ small state

QString PageFileSave::createFileName() const
{
    if (!m_document.fileURL().isEmpty()) {
        const QString base = QFileInfo(m_document.fileURL()).completeBaseName();
        if (PageSaveSupport::isSafeName(base))
            return base;
    }
    const QString templ = PagePackage::pathWithoutExtension(m_document.mainTemplateName());
    if (PageSaveSupport::isSafeName(templ))
        return templ;
    return kUntitled;
}

// ------------------------------------------------------------ comparison

bool PageFileSave::areFileContentsTheSame(const QString &text, const QString &path)
{
    // An unreadable file never equals the text, so the save writes. The
    // file is compared as it is read: a large page is not held twice.
    return PageTextFile::holdsText(path, text);
}

bool PageFileSave::compareSource(bool publishFlag)
{
    // The changed flag only decides which picture files a generation writes,
    // and this one writes none: the text is the same either way.
    const QString text = PageGenerator::generateSourceCode(m_document, m_document.pageName(), publishFlag, m_document.documentChangedCounter() > 0,
                                                           SavedPageTexts::textOnlyInputs());
    return !m_document.pagePath().isEmpty() && areFileContentsTheSame(text, m_document.pagePath());
}

void PageFileSave::rememberTextsAsOpened(const QString &storedText, bool underAnotherName)
{
    m_document.changeState().pageRead();
    // A page of this edition is compared with its file as it stands; one
    // another edition made, or one read under another name than it holds
    // (its own name is taken in the site's working copy), may hold what
    // this edition writes otherwise.
    const EditionSettings &edition = EditionSettings::shared();
    if (edition.readOnlyDocuments || (!underAnotherName && PageGenerator::madeByThisEdition(storedText, edition)))
        return;
    m_document.changeState().setTextsAsOpened(fingerprintAsOpened());
}

QByteArray PageFileSave::fingerprintAsOpened()
{
    const EditionSettings &edition = EditionSettings::shared();
    const bool responsive = edition.responsiveMode;
    // In the record editions a first generation fills in what the page
    // lacked (a record's title is made from the fields this edition names),
    // and a save compares a later one: the second is the page as this
    // edition keeps it. Elsewhere one generation serves: a large page opens
    // without being generated twice.
    if (!edition.recordFieldNames.isEmpty())
        SavedPageTexts::generate(m_document, responsive);
    return SavedPageTexts::generate(m_document, responsive).fingerprint();
}

void PageFileSave::giveNewGraphicsThePageName()
{
    if (m_document.pageName().isEmpty())
        return;
    for (const SKTGraphicPtr &g : m_document.graphics())
        if (g && g->templateName().isEmpty())
            g->setTemplateName(m_document.pageName());
}

void PageFileSave::keepAsOpened()
{
    if (EditionSettings::shared().readOnlyDocuments)
        return;
    // Named as a save would name them, so that the save's texts are these.
    giveNewGraphicsThePageName();
    m_document.keepAsOpened(fingerprintAsOpened());
}

// ------------------------------------------------------------ encodings

QByteArray PageFileSave::encodedPageText(const QString &text, bool chosenEncoding, bool *ok) const
{
    if (ok)
        *ok = true;
    if (chosenEncoding) {
        // The charset the published head declares, so bytes and
        // declaration agree.
        return PageGenerator::encodePublishedPage(text, PageGenerator::publishedCharsetName(m_document.encodingType()), ok);
    }
    PageTextFile::Format format;
    format.encoding = isAsciiText(text) ? PageTextFile::Encoding::Ascii : PageTextFile::Encoding::Utf16LE;
    format.byteOrderMark = format.encoding != PageTextFile::Encoding::Ascii;
    return PageTextFile::encode(text, &format);
}

// ------------------------------------------------------------ page files

QMutex PageFileSave::s_tempFolderMutex;

bool PageFileSave::clearTempFolder()
{
    const QString folder = EditionSettings::shared().tempSavePath;
    if (folder.isEmpty())
        return true;
    QMutexLocker lock(&s_tempFolderMutex);
    // Already empty: removing and making a folder costs the disk a wait
    // (a discard on some file systems) at every save.
    const QFileInfo info(folder);
    if (info.isDir() && !info.isSymLink() && QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return true;
    PagePackage::removePath(folder);
    return QDir().mkpath(folder);
}

bool PageFileSave::directlySavePageFile(QString *error)
{
    return writePageText(m_document.generatedPageSource(), error);
}

bool PageFileSave::writePageText(const QString &text, QString *error)
{
    if (m_document.pageName().isEmpty())
        m_document.setPageName(createFileName());
    const PageWorkFolder work(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension());
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), error))
        return false;
    bool encoded = true;
    const QByteArray bytes = encodedPageText(text, m_document.FTPUploadFlag() == 999, &encoded);
    if (!encoded) {
        PageSaveSupport::setError(error, QStringLiteral("The page cannot be written in the encoding \"%1\".").arg(m_document.encodingType()));
        return false;
    }
    // Replaced in one step: the old page file stays until the new one is whole.
    if (!PageSaveSupport::writeFile(work.pageFile(), bytes, error))
        return false;
    m_document.setDocumentChangedCounter(m_document.documentChangedCounter() + 1);
    return true;
}

bool PageFileSave::packageHolds(const QString &path) const
{
    // The entries a save packs from the work folder: the page file, and in
    // responsive editions the design form inside the page folder too.
    const QHash<QString, ZipEntryFacts> entries = ZipArchive::entryFacts(path);
    const PageWorkFolder work(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension());
    const QString pageFile = QFileInfo(work.pageFile()).fileName();
    auto holds = [&entries](const QString &entry, const QString &file) {
        const auto e = entries.constFind(entry);
        return e != entries.constEnd() && ZipArchive::fileHoldsEntry(file, *e);
    };
    if (!holds(pageFile, work.pageFile()))
        return false;
    return !EditionSettings::shared().responsiveMode || holds(m_document.pageName() + u'/' + pageFile, work.designForm());
}

bool PageFileSave::savePageFile(bool publishFlag, QString *error)
{
    // In responsive editions the page file beside the page folder holds the
    // published form; a package without it cannot be opened again, so every
    // save writes it (as the preparation for presentation would).
    SavedPageTexts texts = SavedPageTexts::generate(m_document, publishFlag || EditionSettings::shared().responsiveMode);
    // As in a save: a page that differs is generated once more.
    if (m_document.pagePath().isEmpty() || !areFileContentsTheSame(texts.page, m_document.pagePath()))
        texts = SavedPageTexts::generate(m_document, texts.publishForm);
    return savePageFile(texts, error);
}

bool PageFileSave::savePageFile(const SavedPageTexts &texts, QString *error)
{
    const bool responsive = EditionSettings::shared().responsiveMode;
    bool ok = true;
    if (m_document.pagePath().isEmpty() || !areFileContentsTheSame(texts.page, m_document.pagePath()))
        ok = writePageText(texts.page, error);
    if (ok && responsive) {
        // The design form lives inside the page folder. A page named only
        // by the write above has its design form generated under that name.
        const QString design = texts.pageName == m_document.pageName()
                                   ? texts.designForm
                                   : PageGenerator::generateSourceCode(m_document, m_document.pageName(), false,
                                                                       m_document.documentChangedCounter() > 0,
                                                                       SavedPageTexts::textOnlyInputs());
        const PageWorkFolder work(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension());
        ok = PageSaveSupport::ensureFolder(work.pageFolder(), error)
             && PageSaveSupport::writeFile(work.designForm(), encodedPageText(design, false), error);
    }
    m_document.setFTPUploadFlag(0);
    return ok;
}

bool PageFileSave::saveCSSFile(QString *error)
{
    if (!EditionSettings::shared().separateCSSFile)
        return true;
    const PageWorkFolder work(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension());
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), error))
        return false;
    return PageSaveSupport::writeFile(work.styleFile(m_document.mobileVersionFlag()), encodedPageText(m_document.fullCSSString(), false), error);
}

bool PageFileSave::savePagePreparation(QString *error)
{
    clearTempFolder();
    m_document.setStoreImageNowFlag(true);
    if (m_document.pageName().isEmpty())
        m_document.setPageName(createFileName());
    return savePageFile(false, error) && saveCSSFile(error) && savePictureFiles(m_pictures, error) == SaveOutcome::Saved;
}

PageFileSave::SaveOutcome PageFileSave::savePagePreparation(const SavedPageTexts &texts, QString *error)
{
    if (!savePageFile(texts, error) || !saveCSSFile(error))
        return SaveOutcome::NotWritten;
    return savePictureFiles(m_pictures, error);
}

// ------------------------------------------------------------ save

// One save as it goes from step to step.
struct PageFileSave::SaveRun
{
    QString newPath;
    QString oldPath;
    // The file the page had before: a failed save gives it back.
    QString oldURL;
    SavedPageTexts texts;
    // Whether the page and its file hold the same texts.
    bool same = false;
    // The texts are generated after the canvas is drawn.
    bool textsAfterDrawing = false;
    QString why;
};

bool PageFileSave::saveThisPage(const QString &path, bool publishFlag, QString *error)
{
    return save(path, publishFlag, error) == SaveOutcome::Saved;
}

PageFileSave::SaveOutcome PageFileSave::save(const QString &path, bool publishFlag, QString *error)
{
    // Its long steps share one progress window.
    const savewhileeventsturn::SaveProgress progress;
    if (EditionSettings::shared().readOnlyDocuments) {
        markSaved();
        return SaveOutcome::Saved;
    }
    SaveRun run;
    run.oldURL = m_document.fileURL();
    if (path.isEmpty()) {
        run.why = QStringLiteral("No path was given for the page document.");
        return failSave(run, path, SaveOutcome::NotWritten, error);
    }
    run.newPath = QFileInfo(path).absoluteFilePath();
    run.oldPath = m_document.fileURL().isEmpty() ? QString() : QFileInfo(m_document.fileURL()).absoluteFilePath();
    nameNewParts(run.newPath);
    compareWithTheFiles(run, publishFlag);
    if (putBackUnchangedPresentation(run)) {
        m_document.setDocumentChangedCounter(0);
        markSaved();
        return SaveOutcome::Saved;
    }
    generateTextsToKeep(run);
    // A document that has gone from disk is written again even when unchanged.
    if (!m_document.changeState().saveWrites(run.same, run.newPath == run.oldPath && QFileInfo(run.newPath).isFile(),
                                              m_document.documentChangedCounter())) {
        markSaved();
        return SaveOutcome::Saved;
    }
    run.oldURL = m_document.fileURL();
    if (!mayWriteOverAnotherSave(run)) {
        if (!run.why.isEmpty())
            return failSave(run, path, SaveOutcome::NotWritten, error);
        // Nothing is written; the page keeps its changes.
        m_document.updateWindowTitle();
        return SaveOutcome::Cancelled;
    }
    if (!takeFileAndWorkFolder(run))
        return failSave(run, path, SaveOutcome::NotWritten, error);
    const SaveOutcome written = writeAndPack(run);
    if (written != SaveOutcome::Saved)
        return failSave(run, path, written, error);
    finishSave(run);
    return SaveOutcome::Saved;
}

PageFileSave::SaveOutcome PageFileSave::failSave(const SaveRun &run, const QString &path, SaveOutcome outcome, QString *error)
{
    m_document.setFileURL(run.oldURL);
    // The next save must write again.
    if (m_document.documentChangedCounter() <= 0)
        m_document.setDocumentChangedCounter(1);
    qCWarning(lcPageFile) << "Cannot save the page" << path << run.why;
    PageSaveSupport::setError(error, run.why);
    return outcome;
}

bool PageFileSave::mayWriteOverAnotherSave(SaveRun &run)
{
    if (run.oldPath.isEmpty() || run.newPath != run.oldPath
        || !PageDocumentOrigins::changedSinceTaken(m_document.tempSavePathLocal(), m_document.pageName(), run.newPath))
        return true;
    const QString name = QFileInfo(run.newPath).fileName();
    // Away from the windows (a regeneration's worker) no one can be asked:
    // the saved document stays.
    if (!onMainThread()) {
        run.why = QStringLiteral("The page document %1 was saved from another window after this copy of the page was "
                                 "read; it is left as it is.")
                      .arg(run.newPath);
        return false;
    }
    const int answer = Alert::run(
        StringTables::localized(QStringLiteral("The page \"%1\" was changed in another window")).arg(name),
        StringTables::localized(QStringLiteral("%1 was saved from another window, or by another program, after this "
                                               "window read it. Saving here would replace those changes with this "
                                               "window's copy of the page.\n\nDon't Save leaves the saved page "
                                               "document as it is; this window keeps its changes unsaved."))
            .arg(name),
        {StringTables::localized(QStringLiteral("Don't Save")), StringTables::localized(QStringLiteral("Save Anyway"))});
    if (answer == Alert::SecondButton)
        return true;
    // A focus change asks no more while the document stays as it is.
    PageDocumentOrigins::noteDeclined(m_document.tempSavePathLocal(), m_document.pageName(), run.newPath);
    return false;
}

void PageFileSave::markSaved()
{
    m_document.updateChangeCount(SKTDocument::ChangeType::Cleared);
    m_document.updateWindowTitle();
}

void PageFileSave::nameNewParts(const QString &newPath)
{
    if (m_document.pageFileExtension().isEmpty())
        m_document.setPageFileExtension(FormPage::isFormDocument(newPath) ? QString(FormPage::kPageFileExtension)
                                                                          : QStringLiteral("html"));
    // A page read back gives every object the page's name as its template:
    // objects made since carry it from their first save on, so a page saved,
    // opened and saved again is the same text.
    giveNewGraphicsThePageName();
}

void PageFileSave::compareWithTheFiles(SaveRun &run, bool publishFlag)
{
    const bool responsive = EditionSettings::shared().responsiveMode;
    // In responsive editions the page file holds the published form and the
    // design form lives in the page folder: unchanged means both are. The
    // texts generated here are the ones the save writes.
    run.texts = SavedPageTexts::generate(m_document, publishFlag || responsive);
    run.same = !m_document.pagePath().isEmpty() && holdsPage(m_document.pagePath(), run.texts.page);
    if (run.same && responsive) {
        const PageWorkFolder work(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension());
        run.same = holdsPage(work.designForm(), run.texts.designForm);
    }
    // The designs a stock change refits from are the page's too.
    if (run.same && !m_document.tempSavePathLocal().isEmpty()) {
        QFile kept(PageWorkFolder(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension())
                       .stockDesignsFile());
        run.same = (kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray()) == m_document.keptStockDesigns();
    }
    // A page another edition made that nothing has changed since it was
    // opened keeps that edition's bytes: no edit, nothing to write.
    if (!run.same && m_document.changeState().hasTextsAsOpened() && m_document.changeState().isAsOpened(run.texts.fingerprint()))
        run.same = true;
}

bool PageFileSave::putBackUnchangedPresentation(SaveRun &run)
{
    // A presentation copy's page file is no change of the page: when
    // nothing else changed since the page was read or saved, the work
    // folder gets its page files back and the page document stays as it is.
    const bool onlyPresentationWrites = m_document.changeState().takeOnlyPresentationWrites(m_document.documentChangedCounter());
    if (!onlyPresentationWrites || run.newPath != run.oldPath || ZipArchive::DeferredCommits::current()
        || !QFileInfo(run.newPath).isFile() || m_document.pageName().isEmpty() || m_document.tempSavePathLocal().isEmpty()
        || run.texts.pageName != m_document.pageName() || run.texts.publishForm != EditionSettings::shared().responsiveMode)
        return false;
    // Unchanged means as opened (a page another edition made) or as the
    // page document holds it, never merely as the work folder does: the
    // presentation may have written an edit there.
    const bool asOpened = m_document.changeState().hasTextsAsOpened() && m_document.changeState().isAsOpened(run.texts.fingerprint());
    QString restoreError;
    const bool restored = savePageFile(run.texts, &restoreError);
    if (restored && (asOpened || packageHolds(run.newPath)))
        return true;
    // The whole save writes the page file again and tells the user if that
    // fails too.
    if (!restored)
        qCWarning(lcPageFile) << "Cannot put the unchanged page back" << run.newPath << restoreError;
    return false;
}

void PageFileSave::generateTextsToKeep(SaveRun &run)
{
    // A first generation fills in values the page lacked: a page that
    // differs is generated once more, and that text is the one kept. A
    // generation changes nothing a second one reads, so the page generated
    // after the canvas is drawn serves: a save without a drawing key (a
    // regeneration's) always draws, and one that names nothing new waits
    // for it.
    run.textsAfterDrawing = !run.same && !PageThumbnails(m_document).keepsThumbnailDrawingKey()
                            && run.newPath == run.oldPath && !m_document.pageName().isEmpty()
                            && !m_document.tempSavePathLocal().isEmpty() && !m_document.pagePath().isEmpty();
    if (run.same)
        return;
    // The first texts go before the second are made: a large page is not
    // held twice.
    const bool publishForm = run.texts.publishForm;
    run.texts = {};
    if (!run.textsAfterDrawing)
        run.texts = SavedPageTexts::generate(m_document, publishForm);
    else
        run.texts.publishForm = publishForm;
}

bool PageFileSave::takeFileAndWorkFolder(SaveRun &run)
{
    m_document.setFileURL(run.newPath);
    if (m_document.pageName().isEmpty())
        m_document.setPageName(createFileName());
    if (!PageSaveSupport::isSafeName(m_document.pageName())) {
        run.why = PageSaveSupport::unsafeNameReason(m_document.pageName());
        return false;
    }
    if (m_document.tempSavePathLocal().isEmpty()) {
        // A page never opened from a document gets a work folder of its own.
        const QString work = PagePackage::generateUnzipPath();
        if (work.isEmpty()) {
            run.why = QStringLiteral("The work folder %1 cannot be created.").arg(PagePackage::receivedPagesFolder());
            return false;
        }
        m_document.setTempSavePathLocal(work);
    }
    if (m_document.pagePath().isEmpty())
        m_document.setPagePath(PageWorkFolder(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension()).pageFile());
    return true;
}

namespace {

// Packing a page of hundreds of photos takes seconds: it runs on the save's
// pool while the window paints (the user's input waits for the save, so no
// second save, close or quit meets a half-written document), and the save
// is done only once the document is on disk.
bool packWhileEventsTurn(const std::function<bool()> &pack)
{
    return savewhileeventsturn::runEach(1, 1, [&](int) { return pack(); },
                                        StringTables::localized(QStringLiteral("Saving the page")));
}

} // namespace

PageFileSave::SaveOutcome PageFileSave::writeAndPack(SaveRun &run)
{
    const EditionSettings &edition = EditionSettings::shared();
    const PageWorkFolder work(m_document.tempSavePathLocal(), m_document.pageName(), m_document.pageFileExtension());
    // Under a deferred commit (a regeneration) a page document saved over
    // itself is packed on another thread while the next page is worked on;
    // an earlier pack of it ends before its files change.
    ZipArchive::DeferredCommits *deferred = ZipArchive::DeferredCommits::current();
    if (deferred)
        deferred->waitFor(run.newPath);
    // Only a file that is there has a previous version a failure leaves.
    const bool hadPreviousVersion = QFileInfo(run.newPath).isFile();
    // The thumbnails are written on the thread pool meanwhile; the package
    // is packed once they are on disk.
    auto thumbnails = std::make_shared<ThumbnailWrites>();
    const SaveOutcome prepared = writeThumbnailsAndPageFiles(run, work, thumbnails.get());
    if (prepared != SaveOutcome::Saved)
        return prepared;

    bool packed = false;
    // Why the pack failed, in the system's words; written on the pool
    // before the pack's end is waited for.
    auto packError = std::make_shared<QString>();
    if (deferred && !edition.responsiveMode && run.newPath == run.oldPath) {
        // A pack that fails leaves the old document, and the commit says so.
        deferred->run(run.newPath, [thumbnails, folder = work.pageFolder(), newPath = run.newPath,
                                    notes = m_pictures.pictureCopyNotes(), work] {
            QString error;
            if (!thumbnails->wait(&error)) {
                qCWarning(lcPageFile) << "Cannot save the page" << newPath << error;
                return false;
            }
            if (!PagePackage::zipDocument(folder, newPath, notes))
                return false;
            PageDocumentOrigins::noteNow(work.folder(), work.pageName(), newPath);
            return true;
        });
        packed = true;
    } else if (!thumbnails->wait(&run.why)) {
        return SaveOutcome::NotWritten;
    } else if (edition.responsiveMode) {
        packed = packResponsiveDocument(run, work, packError.get());
    } else {
        packed = packWhileEventsTurn([folder = work.pageFolder(), newPath = run.newPath,
                                      notes = m_pictures.pictureCopyNotes(), packError] {
            return PagePackage::zipDocument(folder, newPath, notes, packError.get());
        });
    }
    if (!packed) {
        if (packError->isEmpty()) {
            run.why = QStringLiteral("The page document %1 could not be written.").arg(run.newPath);
        } else {
            // The system's reason rarely ends its sentence; the next one starts after it.
            const QString reason = packError->endsWith(u'.') ? *packError : *packError + u'.';
            run.why = QStringLiteral("The page document %1 could not be written: %2").arg(run.newPath, reason);
        }
        if (hadPreviousVersion)
            run.why += QStringLiteral(" The previous version is unchanged.");
        return SaveOutcome::NotWritten;
    }
    return SaveOutcome::Saved;
}

PageFileSave::SaveOutcome PageFileSave::writeThumbnailsAndPageFiles(SaveRun &run, const PageWorkFolder &work,
                                                                     ThumbnailWrites *thumbnails)
{
    const bool responsive = EditionSettings::shared().responsiveMode;
    PageThumbnails thumbnailer(m_document);
    const int draws = thumbnailer.thumbnailDrawCount();
    SavedPageTexts drawnTexts;
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), &run.why)
        || !thumbnailer.saveThumbnails(&run.texts, &run.why, thumbnails, &drawnTexts))
        return SaveOutcome::NotWritten;
    clearTempFolder();
    m_document.setStoreImageNowFlag(true);
    // Drawing the canvas places slides and cells, which the page text shows;
    // the page file holds the design form unless the edition is responsive.
    // The texts the drawing's key was taken from are the page's as the
    // drawing left it.
    const bool drawn = thumbnailer.thumbnailDrawCount() != draws;
    if (run.textsAfterDrawing || drawn || run.texts.pageName != m_document.pageName() || run.texts.publishForm != responsive) {
        run.texts = {};
        if (drawn && drawnTexts.pageName == m_document.pageName() && !drawnTexts.pageName.isEmpty()
            && drawnTexts.publishForm == responsive)
            run.texts = std::move(drawnTexts);
        else
            run.texts = SavedPageTexts::generate(m_document, responsive);
    }
    const SaveOutcome prepared = savePagePreparation(run.texts, &run.why);
    if (prepared != SaveOutcome::Saved)
        return prepared;
    return saveKeptStockDesigns(work, &run.why) ? SaveOutcome::Saved : SaveOutcome::NotWritten;
}

bool PageFileSave::packResponsiveDocument(SaveRun &run, const PageWorkFolder &work, QString *packError)
{
    QString folder = work.pageFolder();
    const QString target = QFileInfo(run.newPath).completeBaseName();
    if (target != m_document.pageName() && PageSaveSupport::isSafeName(target)) {
        const QString renamed = PagePackage::prepAndRenameDoc(work.pageFile(), target + u'.' + m_document.pageFileExtension());
        if (!renamed.isEmpty()) {
            folder = PagePackage::pathWithoutExtension(renamed);
            m_document.setPageName(QFileInfo(folder).fileName());
            // The page file moved with the rename; the document follows it.
            m_document.setPagePath(renamed);
        }
    }
    return packWhileEventsTurn([folder, newPath = run.newPath, notes = m_pictures.pictureCopyNotes(), packError] {
        return PagePackage::zipDocument_mailchimp(folder, newPath, notes, packError);
    });
}

void PageFileSave::finishSave(const SaveRun &run)
{
    // The page now lives in this file: a failed reread falls back to it.
    m_document.setLoadedFileURL(run.newPath);
    // The copy and the document are one again (a deferred pack notes it
    // once it is written).
    PageDocumentOrigins::noteNow(m_document.tempSavePathLocal(), m_document.pageName(), run.newPath);
    // ... written as this edition writes it.
    m_document.changeState().setTextsAsOpened({});
    m_document.updateWindowTitle();
    m_document.setDocumentChangedCounter(0);
    m_document.updateChangeCount(SKTDocument::ChangeType::Cleared);
    if (run.newPath != run.oldPath)
        NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), &m_document);
    if (EditionSettings::shared().refreshPageIconAfterSave)
        NotificationCenter::defaultCenter().post(QStringLiteral("refreshDocIcon"), &m_document);
    // Other windows holding this page follow the save (a regeneration's
    // workers save pages no window shows).
    if (onMainThread())
        NotificationCenter::defaultCenter().post(QStringLiteral("pageDocumentSaved"), &m_document);
}

bool PageFileSave::saveToURL(const QString &path)
{
    return saveThisPage(path, false);
}

PageFileSave::SaveOutcome PageFileSave::saveDocument(QString *error)
{
    QString path = m_document.fileURL();
    if (path.isEmpty() && m_savePanel)
        path = m_savePanel();
    const SaveOutcome outcome = path.isEmpty() ? SaveOutcome::Cancelled : save(path, false, error);
    m_document.updateWindowTitle();
    return outcome;
}

bool PageFileSave::saveDocumentWithDelegate(const std::function<void(bool saved)> &didSave)
{
    const bool saved = saveDocument() == SaveOutcome::Saved;
    if (didSave)
        didSave(saved);
    return saved;
}

bool PageFileSave::askPageToSaveItself()
{
    if (m_document.fileURL().isEmpty())
        return saveDocumentWithDelegate();
    return saveThisPage(m_document.fileURL(), false);
}

// ------------------------------------------------------------ published copies

bool PageFileSave::exportPublishVersion(const QString &path, QString *error)
{
    if (m_document.pageName().isEmpty())
        m_document.setPageName(createFileName());
    const QString text = PageGenerator::generateSourceCode(m_document, m_document.pageName(), true, false, SavedPageTexts::textOnlyInputs());
    bool ok = true;
    const QByteArray bytes = encodedPageText(text, true, &ok);
    if (!ok) {
        PageSaveSupport::setError(error, QStringLiteral("The page cannot be written in the encoding \"%1\".").arg(m_document.encodingType()));
        return false;
    }
    return PageSaveSupport::writeFile(path, bytes, error);
}

bool PageFileSave::generatePublishVersion(QString *error)
{
    if (m_document.pageName().isEmpty())
        m_document.setPageName(createFileName());
    if (!PageSaveSupport::isSafeName(m_document.pageName())) {
        PageSaveSupport::setError(error, PageSaveSupport::unsafeNameReason(m_document.pageName()));
        return false;
    }
    const QString extension = m_document.pageFileExtension().isEmpty() ? QStringLiteral("html") : m_document.pageFileExtension();
    const QString folder = PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
    return exportPublishVersion(folder + u'/' + m_document.pageName() + u'.' + extension, error);
}

bool PageFileSave::saveKeptStockDesigns(const PageWorkFolder &work, QString *why)
{
    // A stock change refits from these after the page is opened again.
    const QString path = work.stockDesignsFile();
    const QByteArray data = m_document.keptStockDesigns();
    if (data.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            *why = QStringLiteral("The file %1 cannot be removed.").arg(path);
            return false;
        }
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *why = QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
