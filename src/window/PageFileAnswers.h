#pragma once
// The window's side of the page file operations that answer with a result:
// it asks the operation and tells the user what came of it.
#include <QString>

class SKTDocument;

namespace PageFileAnswers {

// Renames the page document; a refused name is told in an alert. True when renamed.
bool renamePageFile(SKTDocument &document, const QString &newName);
// Writes the page's picture originals again and says when it is done.
void compressAllOriginals(SKTDocument &document);

} // namespace PageFileAnswers
