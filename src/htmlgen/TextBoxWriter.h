#pragma once
// The text box pass of the fixed layout: one ".text" ObjectRule and one body
// element per entry of context.textViewArray (text boxes, then the table
// cells the table pass appended). The last entry is .text0.
#include "htmlgen/WriterSupport.h"

#include <functional>

struct TextBoxPassTexts
{
    QString textBoxRules = QStringLiteral("");
    QString textBoxBody = QStringLiteral("");
};

// Writes the element of a form piece (any text with a form type) for entry
// number N; given by the form writer. A null answer, or no writer, leaves
// the piece a plain box.
using FormControlWriter = std::function<QString(const TextItem &item, int number, WriterContext &context)>;

TextBoxPassTexts writeTextBoxes(WriterContext &context, const FormControlWriter &formControl = {});

// Hover, link, visited and hover rules that follow a text or snippet rule
// (`prefix` "text" or "snippet"); `colour` is the text colour written.
QString textHoverAndLinkRules(const QString &prefix, int number, const QString &hoverColour, const QString &hoverTextColour,
                              const QString &colour, const QString &formType, int formTag, int formOptionTag,
                              int formRequiredFlag, NullText nullText);
