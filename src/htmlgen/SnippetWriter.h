#pragma once
// The HTML snippet pass: one ".snippet" ObjectRule and one element per entry
// of context.htmlSnippetArray (last entry = .snippet0). The snippet's HTML
// is the user's own code and is written unchanged.
#include "htmlgen/WriterSupport.h"

struct SnippetPassTexts
{
    QString snippetRules = QStringLiteral("");
    QString snippetBody = QStringLiteral("");
};

// Fixed-layout editions. The responsive editions' website-mode rules slot in
// here once the responsive writers exist; until then they get the same text.
SnippetPassTexts writeSnippets(WriterContext &context);
