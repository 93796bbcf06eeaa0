#pragma once
// Opening and rereading a page document into the page: unpack, read flags,
// title and record fields, read the objects and insert them without undo.
#include "pagefile/PageReadOptions.h"

#include <QString>

class SKTDocument;

class PageFileRead
{
public:
    // A page outside any site unless `options` say otherwise.
    explicit PageFileRead(SKTDocument &document, PageReadOptions options = {})
        : m_document(document), m_options(std::move(options))
    {
    }

    // Points the page at the page document `path` and reads its page.
    // False with `error` set when the page cannot be read: the page then
    // holds its previous page, fields and file, untouched (an empty page
    // without a file when there was none).
    bool readFromURL(const QString &path, QString *error = nullptr);
    // Reads or rereads the page of fileURL() (or, for a page of the open
    // website, the copy in the SiteWorkFolder) with the same failure rule;
    // a failed reread points the page back at the page document it holds.
    bool refreshDocument(QString *error = nullptr);
    // The mobile/full view switch: any segment but 0 shows the mobile view.
    bool updateMobileView(int selectedSegment, QString *error = nullptr);

private:
    SKTDocument &m_document;
    const PageReadOptions m_options;
};
