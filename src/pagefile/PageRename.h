#pragma once
// Three operations on a page document that its preferences rely on:
// renaming the page document, turning its use of the site's base template
// over, and writing its picture originals again at the maximum image size.
#include "pagefile/PageReadOptions.h"

#include <QString>

class SKTDocument;

namespace PageRename {

// Renames the page document to `newName` beside it (same extension); true
// when renamed. A name another file holds gets the "File Conflict" alert,
// an empty or unsafe one its own alert; the new document is written before
// the old one goes.
bool renameFileName(SKTDocument &document, const QString &newName);
// Turns the page's use of the base template over, saves and rereads it.
void switchBaseTemplate(SKTDocument &document, const PageReadOptions &read);
// Writes every page picture's original again at TandelMaxImageSize.
void compressAllOriginals(SKTDocument &document);

} // namespace PageRename
