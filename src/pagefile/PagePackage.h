#pragma once
// PagePackage: a page document on disk, the zip archive of one page's files,
// and the PageWorkFolder it is unpacked into.
//
// PageWorkFolder PW of page N with page file extension E:
//   PW/N.E, PW/N.png, PW/N@2x.png, PW/N/ (page folder: images, style file,
//   and in responsive editions the design form N/N.E and the page parts).
// Classic archives hold the page folder's files at the top level beside
// N.html (N.php for "drovikforms"), N.png and N@2x.png; website archives
// hold them under "N/".
//
// The zip wrappers are operations of UploadFTPS and the others class
// operations of DataCentre; they live here until those classes carry them.
// Every write of an archive goes to a temporary name first and replaces the
// document only when complete, so a failed pack leaves the old document.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class PagePackage
{
public:
    // Folders of the TempWorkFolder used by page documents.
    static const QString kScratchFolderName;      // "tempFiles"
    static const QString kBaseTemplateTempName;   // "baseTemplateTemp"
    static const QString kDefaultReceivedPagesName; // "0000Received_Pages"
    static const QString kFormsDocumentExtension; // "drovikforms"

    // --- Zip wrappers ---
    // Classic layout. True when the archive was written. `notes` name the
    // entries of files in the page folder (by their path in it) with what
    // they were made from. `error` gets why the archive was not written.
    static bool zipDocument(const QString &pageFolder, const QString &archivePath,
                            const QHash<QString, QByteArray> &notes = {}, QString *error = nullptr);
    // Website layout.
    static bool zipDocument_mailchimp(const QString &pageFolder, const QString &archivePath,
                                      const QHash<QString, QByteArray> &notes = {}, QString *error = nullptr);
    // Unpacks into `destination`; false when the archive cannot be opened or
    // is refused.
    static bool unzipDocument(const QString &archivePath, const QString &destination);
    // The same, answering the number of files unpacked (negative on failure)
    // and why it failed.
    static qint64 unzipDocumentCount(const QString &archivePath, const QString &destination,
                                     QString *error = nullptr);
    // Loads, on a thread of the pool, what the first read of a page needs
    // once a process (the archive library, the picture readers), while the
    // start goes on.
    static void loadReadersInBackground();

    // --- Package operations ---
    // Packs the folder `folderPath` less its extension into `archivePath`
    // in the edition's layout; the folder is created when missing.
    static bool zipDoc(const QString &archivePath, const QString &folderPath);
    // Packs in the classic layout in every edition.
    static bool packageDocument(const QString &pageFolder, const QString &archivePath);
    // A new received-pages folder, made empty for the caller alone; empty
    // when it cannot be made.
    static QString generateUnzipPath();
    // Unpacks a page document into "baseTemplateTemp" for use outside its
    // site and answers its page file path with `extension`.
    static QString prepTempDocPath(const QString &documentPath, const QString &extension);
    // Gives an unpacked page a new name; answers the new page file path.
    // Names in use by other files are never overwritten: the new name then
    // gets a number.
    static QString prepAndRenameDoc(const QString &pageFilePath, const QString &newFileName);

    // --- Names and folders ---
    static QString tempWorkFolder();
    static QString receivedPagesFolder();

    // Moves a file or folder without replacing anything at the target;
    // false when the target exists or the move failed.
    static bool movePath(const QString &from, const QString &to);
    // Removes a file or a whole folder (links are removed, not followed).
    static bool removePath(const QString &path);
    // The path less the extension of its last component.
    static QString pathWithoutExtension(const QString &path);
};
