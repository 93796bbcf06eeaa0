#pragma once
// The window's side of the page file operations that answer with a result:
// it asks the operation and tells the user what came of it.
#include <QString>

#include <functional>

class SKTDocument;

namespace PageFileAnswers {

// Saves the page to its file, or asks the save panel where; a failed save
// is told, and picture files that came out empty are asked about. True
// when saved.
// `savePanel` is the window's (none: the program's own).
bool savePage(SKTDocument &document, const std::function<QString()> &savePanel = {});
// The same to `path`; `error` gets why it was not saved.
bool savePageTo(SKTDocument &document, const QString &path, QString *error = nullptr,
                const std::function<QString()> &savePanel = {});
// Tells each font family the page's read found not installed, once: the
// families are told and forgotten.
void tellFontsNotSupported(SKTDocument &document);

// Renames the page document; a refused name is told in an alert. True when renamed.
bool renamePageFile(SKTDocument &document, const QString &newName);
// Writes the page's picture originals again and says when it is done.
void compressAllOriginals(SKTDocument &document);

} // namespace PageFileAnswers
