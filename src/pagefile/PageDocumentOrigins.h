#pragma once
// PageDocumentOrigins: which state of its page document each unpacked copy
// of a page was taken from. A page is worked on in a copy (a PageWorkFolder,
// or its place in a SiteWorkFolder); when the document on disk is no longer
// the one the copy came from, another window (or program) saved it since,
// and writing the copy back would undo that save.
//
// Process-wide and thread-safe: sites are listed and regenerated on several
// threads.
#include <QByteArray>
#include <QString>

class PageDocumentOrigins
{
public:
    // One written state of a document: its file (a save writes a new file
    // and renames it into place) and what it holds (the entries' names,
    // sizes and checksums), so that a file only touched since is the same.
    struct Stamp
    {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        QByteArray entries;
        bool exists() const { return size >= 0; }
        bool sameFile(const Stamp &o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
        }
    };
    static Stamp stampOf(const QString &path);

    // The copy of a page at `workFolder`/`pageName` was taken from (or
    // written back to) the page document in the state `stamp`.
    static void note(const QString &workFolder, const QString &pageName, const Stamp &stamp);
    // The same, with the document's state now.
    static void noteNow(const QString &workFolder, const QString &pageName, const QString &documentPath)
    {
        note(workFolder, pageName, stampOf(documentPath));
    }
    // Whether `documentPath` holds another page than the copy was taken
    // from: false when nothing is known of the copy, or the document is gone
    // (nothing of anyone's would be written over).
    static bool changedSinceTaken(const QString &workFolder, const QString &pageName, const QString &documentPath);
    // The user chose not to write the copy over `documentPath` as it is now;
    // forgotten once the copy is taken or written anew.
    static void noteDeclined(const QString &workFolder, const QString &pageName, const QString &documentPath);
    // Whether that choice was made for `documentPath` as it is now.
    static bool declinedAsItIs(const QString &workFolder, const QString &pageName, const QString &documentPath);
    // The copies inside `workFolder` are gone.
    static void forgetFolder(const QString &workFolder);
};
