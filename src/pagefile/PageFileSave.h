#pragma once
// Saving a page: compare the regenerated page with the file on disk, write
// the page files, images and thumbnails only when something changed, pack
// the page document; and the published copies in the page's encoding.
// Made where used: `PageFileSave(document).saveThisPage(...)`; a window hands
// in the save panel it shows.
#include "pagefile/PagePictureFiles.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>

class PageWorkFolder;
class SKTDocument;
class ThumbnailWrites;
struct SavedPageTexts;

class PageFileSave
{
public:
    // Asked for a path when a page without a file is saved; empty cancels.
    using SavePanel = std::function<QString()>;
    explicit PageFileSave(SKTDocument &document, SavePanel savePanel = {});
    PageFileSave(const PageFileSave &) = delete;
    PageFileSave &operator=(const PageFileSave &) = delete;

    // Page base name: the document file name without extension, else the
    // template the page came from, else "untitled".
    QString createFileName() const;
    // What came of a save. The window tells the user (window/PageFileAnswers).
    enum class SaveOutcome {
        Saved,
        NotWritten,        // `error` says why
        PicturesLookEmpty, // every picture file came out empty: try again, or ignore it and save again
        Cancelled,         // the save panel gave no path
    };
    // Saves the page to `path` (its own document or a new one), writing only
    // when something changed. When a write failed the document stays
    // changed and keeps its file, and the previous page document is left as
    // it was.
    SaveOutcome save(const QString &path, bool publishFlag, QString *error = nullptr);
    // The same, true when saved.
    bool saveThisPage(const QString &path, bool publishFlag, QString *error = nullptr);
    bool saveToURL(const QString &path);
    // Saves to the document's file, or asks the save panel for one.
    SaveOutcome saveDocument(QString *error = nullptr);
    // The same; calls `didSave` with whether it saved.
    bool saveDocumentWithDelegate(const std::function<void(bool saved)> &didSave = {});
    bool askPageToSaveItself();
    // The page as it stands is the page as opened: what was put on it
    // without an edit of the user's (the label maker's address box on an
    // empty page) makes no save write, and any edit after it writes it too.
    void keepAsOpened();
    // Called by a read with the page text it read.
    void rememberTextsAsOpened(const QString &storedText, bool underAnotherName);
    // True when a newly generated page equals the page file on disk.
    bool compareSource(bool publishFlag);
    // True when `text` equals the file's text (read as a page file).
    static bool areFileContentsTheSame(const QString &text, const QString &path);
    bool savePagePreparation(QString *error = nullptr);
    bool savePageFile(bool publishFlag, QString *error = nullptr);
    bool directlySavePageFile(QString *error = nullptr);
    bool saveCSSFile(QString *error = nullptr);
    bool clearTempFolder();
    // The published page in the page's encoding, at tempFiles/N.E or `path`.
    bool generatePublishVersion(QString *error = nullptr);
    bool exportPublishVersion(const QString &path, QString *error = nullptr);
    // Bytes of a page text: in the page's chosen encoding for upload and
    // export, else ASCII when the text allows and UTF-16 otherwise.
    QByteArray encodedPageText(const QString &text, bool chosenEncoding, bool *ok = nullptr) const;

private:
    // One temporary folder for the process: pages saved on several threads
    // take turns clearing it (clearTempFolder).
    static QMutex s_tempFolderMutex;
    bool savePageFile(const SavedPageTexts &texts, QString *error);
    SaveOutcome savePagePreparation(const SavedPageTexts &texts, QString *error);
    // The document's kept stock designs into the page folder (none: no file).
    bool saveKeptStockDesigns(const PageWorkFolder &work, QString *why);
    // The steps of a save, in order.
    struct SaveRun;
    SaveOutcome failSave(const SaveRun &run, const QString &path, SaveOutcome outcome, QString *error);
    // Whether the write may go on when another window saved the page
    // document since this copy of the page was taken from it.
    bool mayWriteOverAnotherSave(SaveRun &run);
    void markSaved();
    void nameNewParts(const QString &newPath);
    void compareWithTheFiles(SaveRun &run, bool publishFlag);
    bool putBackUnchangedPresentation(SaveRun &run);
    void generateTextsToKeep(SaveRun &run);
    bool takeFileAndWorkFolder(SaveRun &run);
    SaveOutcome writeAndPack(SaveRun &run);
    SaveOutcome writeThumbnailsAndPageFiles(SaveRun &run, const PageWorkFolder &work, ThumbnailWrites *thumbnails);
    bool packResponsiveDocument(SaveRun &run, const PageWorkFolder &work, QString *packError);
    void finishSave(const SaveRun &run);
    bool writePageText(const QString &text, QString *error);
    // Whether the page document at `path` holds the page files of the work
    // folder as they are.
    bool packageHolds(const QString &path) const;
    // The fingerprint of the texts this edition generates for the page now.
    QByteArray fingerprintAsOpened();
    // Objects added since the read take the page's name as their template.
    void giveNewGraphicsThePageName();

    SKTDocument &m_document;
    SavePanel m_savePanel;
    // The picture files of this object's saves: their copy notes go to the pack.
    PagePictureFiles m_pictures;
};
