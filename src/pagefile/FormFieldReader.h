#pragma once
// Web-form fields of a form page's stored text, read into holders of the page.
#include "model/myTextView.h"

#include <QString>

class SKTDocument;

class FormFieldReader
{
public:
    explicit FormFieldReader(SKTDocument &document) : m_document(document) {}

    // A web-form field holder from one tokenised text rule of a form page;
    // null when the rule's form type is none of the field kinds or the rule
    // lacks "position", "left", "top" or "z-index".
    myTextViewPtr generateAFormField(const QString &ruleLine);

private:
    SKTDocument &m_document;
};
