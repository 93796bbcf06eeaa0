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
    // Unpacks into the site folder and answers the page's large thumbnail;
    // `unpackError` gets why a document that is no archive could not be.
    static QString migrateInputFileAndReturnImagePath(const QString &documentPath, const QString &siteFolder,
                                                      bool *renamed = nullptr, QString *unpackError = nullptr);
    // Unpacks into the site folder (`intoSite`) or a new received-pages
    // folder and answers the page file path; empty when the document holds
    // no page or cannot be unpacked. A page stored under another name than
    // the document's is unpacked under the document's name (`renamed`); the
    // document itself is never written.
    static QString migrateInputFileAndReturnPagePath(const QString &documentPath, bool intoSite,
                                                     const QString &siteFolder, bool *renamed = nullptr,
                                                     QString *unpackError = nullptr);
    // The page file name inside the document, under the document's base
    // name; empty when there is none.
    static QString isThereAPageWithTheSameFileNameInWebsite(const QString &documentPath, bool flag = false,
                                                            const QString &folder = QString());
    // Renames the unpacked page to `baseName`; answers the new page file
    // path.
    static QString makeComponentFileNameConsistentWithImportFileName(const QString &pageFilePath,
                                                                     const QString &baseName);
    // Unpacks and normalises into the PageWorkFolder layout; answers a
    // thumbnail path, or the empty string on failure.
    static QString migrateWebsitePage(const QString &documentPath, const QString &folder);

    // The page file extension of a document in the classic layout: "php"
    // for "drovikforms", "html" for the edition's extensions, else empty.
    static QString pageFileExtensionForDocument(const QString &documentPath);
};
