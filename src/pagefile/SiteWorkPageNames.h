#pragma once
// SiteWorkPageNames: the name a page of the open website has in the
// SiteWorkFolder when it differs from its document's. Two pages of one base
// name (Blank.varudid and Blank.drovikforms) cannot share the page folder
// and thumbnails there, so the listing numbers the later one (Blank4) and
// notes it here; the page read finds the page by it. Responsive pages
// cannot be numbered so: the later one is left out and named here.
//
// Each site session owns one and notes its listing in it; a read of one of
// the site's pages is handed it (PageReadOptions).
#include <QHash>
#include <QMutex>
#include <QString>

class SiteWorkPageNames
{
public:
    SiteWorkPageNames() = default;
    SiteWorkPageNames(const SiteWorkPageNames &) = delete;
    SiteWorkPageNames &operator=(const SiteWorkPageNames &) = delete;

    // The page of `documentName` lies in `workFolder` as `pageName` (the
    // base name of its page file, thumbnails and page folder).
    void note(const QString &workFolder, const QString &documentName, const QString &pageName);
    // A page left out of `workFolder` because the page `holder` of the same
    // base name has that name's files there (responsive pages keep their
    // base name inside their files); an empty holder takes the note back.
    void noteHeldBy(const QString &workFolder, const QString &documentName, const QString &holder);

    // The page's name in `workFolder`: the one noted, else the document's
    // base name.
    QString pageNameOf(const QString &workFolder, const QString &documentName) const;
    // The page holding this one's base name, or empty.
    QString heldBy(const QString &workFolder, const QString &documentName) const;
    // Why the listing could not unpack the page into `workFolder` (a page
    // damaged on disk); an empty `why` takes the note back.
    void noteUnpackError(const QString &workFolder, const QString &documentName, const QString &why);
    QString unpackErrorOf(const QString &workFolder, const QString &documentName) const;
    // The page was stored under another name than its document's and was
    // unpacked under the document's: its document holds the old names until
    // the page is saved.
    void noteStoredUnderAnotherName(const QString &workFolder, const QString &documentName, bool storedUnderAnother);
    bool storedUnderAnotherName(const QString &workFolder, const QString &documentName) const;

private:
    // Work folder -> document file name -> noted name.
    using Table = QHash<QString, QHash<QString, QString>>;
    void put(Table &table, const QString &workFolder, const QString &documentName, const QString &value);
    QString get(const Table &table, const QString &workFolder, const QString &documentName) const;

    // Guards the tables: a site's pages are listed on several threads.
    mutable QMutex m_mutex;
    // The pages whose names in the working copy differ from their documents'.
    Table m_names;
    // The pages left out for the page holding their base name.
    Table m_holders;
    // The pages the listing could not unpack, and why.
    Table m_unpackErrors;
    // The pages unpacked under another name than they were stored with.
    Table m_storedUnderAnother;
};
