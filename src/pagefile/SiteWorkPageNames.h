#pragma once
// SiteWorkPageNames: the name a page of the open website has in the
// SiteWorkFolder when it differs from its document's. Two pages of one base
// name (Blank.varudid and Blank.drovikforms) cannot share the page folder
// and thumbnails there, so the listing numbers the later one (Blank4) and
// notes it here; the page read finds the page by it. Responsive pages
// cannot be numbered so: the later one is left out and named here.
#include <QString>

class SiteWorkPageNames
{
public:
    // The page of `documentName` lies in `workFolder` as `pageName` (the
    // base name of its page file, thumbnails and page folder).
    static void note(const QString &workFolder, const QString &documentName, const QString &pageName);
    // The page's name in `workFolder`: the one noted, else the document's
    // base name.
    static QString pageNameOf(const QString &workFolder, const QString &documentName);
    // A page left out of `workFolder` because the page `holder` of the same
    // base name has that name's files there (responsive pages keep their
    // base name inside their files); an empty holder takes the note back.
    static void noteHeldBy(const QString &workFolder, const QString &documentName, const QString &holder);
    // The page holding this one's base name, or empty.
    static QString heldBy(const QString &workFolder, const QString &documentName);
};
