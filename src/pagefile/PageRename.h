#pragma once
// Three operations on a page document that its preferences rely on:
// renaming the page document, turning its use of the site's base template
// over, and writing its picture originals again at the maximum image size.
#include "pagefile/PageReadOptions.h"

#include <QString>

#include <functional>

class SKTDocument;

namespace PageRename {

// Saves the page to a path: the window's own tells the user why not. Empty:
// the plain save.
using SavePage = std::function<bool(SKTDocument &document, const QString &path)>;

// Why a page document was not renamed; Renamed when it was.
enum class Outcome {
    Renamed,
    Unchanged,   // the same name, or a page never saved
    EmptyName,
    UnsafeName,  // spacing, special characters or symbols
    NameTaken,   // another file beside it has the name
    NotWritten,  // the page could not be saved under the new name
    SavedElsewhere, // another window saved the document after this copy was read
};

// Renames the page document to `newName` beside it (same extension). The
// new document is written before the old one goes; the window tells the
// user why a name was refused.
Outcome renameFileName(SKTDocument &document, const QString &newName, const SavePage &save = {});
// Turns the page's use of the base template over, saves and rereads it.
void switchBaseTemplate(SKTDocument &document, const PageReadOptions &read, const SavePage &save = {});
// Writes every page picture's original again at TandelMaxImageSize.
// The window tells the user when it is done.
void compressAllOriginals(SKTDocument &document);

} // namespace PageRename
