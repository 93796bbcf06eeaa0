#pragma once
// Record pages of the record editions: a new page in the open site made
// from a template with the record's NamedBlocks appended.
#include <QString>

class SiteSession;
struct SiteError;

namespace RecordPages {

// The template with `recordText` appended, the base template used and the
// title set, packed as `fileName` in the site; the file is its owner's only.
// False with the alert's title and text when the name may not be used or
// the page could not be written.
bool addRecordPage(SiteSession &session, const QString &templatePackage, const QString &fileName,
                   const QString &recordText, const QString &title, SiteError *error = nullptr);

} // namespace RecordPages
