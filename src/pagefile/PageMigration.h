#pragma once
// PageMigration: bringing page documents into a site or received-pages
// folder, with inner names made to match the document's own base name.
//
// Class operations of DataCentre in the page-file group; they live here
// until DataCentre's page-file section is opened.
#include <QString>

class PageMigration
{
public:
    // Unpacks into the site folder and answers the page's large thumbnail.
    static QString migrateInputFileAndReturnImagePath(const QString &documentPath, const QString &siteFolder);
    // Unpacks into the site folder (`intoSite`) or a new received-pages
    // folder and answers the page file path; empty when the document holds
    // no page or cannot be unpacked.
    static QString migrateInputFileAndReturnPagePath(const QString &documentPath, bool intoSite,
                                                     const QString &siteFolder);
    // The page file name inside the document, after making the document
    // consistent; empty when there is none.
    static QString isThereAPageWithTheSameFileNameInWebsite(const QString &documentPath, bool flag = false,
                                                            const QString &folder = QString());
    // Renames the unpacked page to `baseName` and packs it into the
    // document again; answers the new page file path.
    static QString makeComponentFileNameConsistentWithImportFileName(const QString &documentPath,
                                                                     const QString &pageFilePath,
                                                                     const QString &baseName);
    // Unpacks and normalises into the PageWorkFolder layout; answers a
    // thumbnail path, or the empty string on failure.
    static QString migrateWebsitePage(const QString &documentPath, const QString &folder);

    // The page file extension of a document in the classic layout: "php"
    // for "drovikforms", "html" for the edition's extensions, else empty.
    static QString pageFileExtensionForDocument(const QString &documentPath);
};
