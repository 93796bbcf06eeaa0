#pragma once
// The line pass: one ".line" ObjectRule per line (lines have no element).
#include "htmlgen/WriterSupport.h"

// Writes the rules of `lines` (document order, front-most first); the
// back-most line is .line0. Stores the normalised template name back.
QString writeLineRules(const SKTGraphicList &lines, WriterContext &context);
