#pragma once
// Fitting the width= and height= values inside an HTML snippet to the size
// of its box on the page.
#include <QString>

namespace SnippetSize {

// The width= (or height=) token that starts at `start`: up to the first
// blank, ">", "/" or line end after it. Empty when nothing ends it, so a
// token never swallows the rest of the snippet.
QString tokenAt(const QString &text, qsizetype start);

// `text` with every copy of its first width= token replaced by
// "width=<width>" and of its first height= token by "height=<height>"
// (integer parts, no quotes). Unchanged when either is missing.
QString fittedText(const QString &text, double width, double height);

} // namespace SnippetSize
