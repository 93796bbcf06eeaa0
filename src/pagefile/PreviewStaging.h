#pragma once
// PreviewStaging: the copy of a page's folder that a web preview loads, made
// in a folder of its own under the TempWorkFolder's "tempFiles", so that two
// previews never share (or silently reuse) a copy.
#include <QString>
#include <QStringList>

class SKTDocument;

namespace PreviewStaging {

// Brings the page's working files up to date before it is shown as a
// browser would show it: the page file (published form with
// `publishFlag`) and its pictures, written into the page work folder.
bool prepForPresentation(SKTDocument &document, bool publishFlag, QString *error = nullptr);

// Holds a page's presentation mode for its lifetime: the page generated
// meanwhile links the script copies beside it (a preview, a folder export);
// other pages, in other windows or on other threads, are not affected.
class PresentationMode
{
public:
    explicit PresentationMode(SKTDocument &document);
    ~PresentationMode();
    PresentationMode(const PresentationMode &) = delete;
    PresentationMode &operator=(const PresentationMode &) = delete;

private:
    SKTDocument &m_document;
    bool m_was;
};

// The folder a preview copies: the SiteWorkFolder for a page of the open
// website (links to the other pages resolve), else the folder of the page file.
QString sourceFolder(const SKTDocument &document);

// Copies `source` into a new folder under `tempFilesFolder` (created when
// missing); answers the new folder, or empty with `error` set when the copy
// failed (nothing half-copied is left). The copy is removed when the
// application quits.
QString stage(const QString &source, const QString &tempFilesFolder, QString *error = nullptr);

// Removes every copy this process staged (run when the application quits).
void removeStagedCopies();

// Copies a folder's contents below `to` (which must exist); symbolic links
// are not followed.
bool copyFolderContents(const QString &from, const QString &to, QString *error = nullptr);

} // namespace PreviewStaging
