#pragma once
// Web-form fields of a form page's stored text, read into holders of the page.
#include "model/myTextView.h"
#include "pagefile/InstalledFontFamilies.h"

#include <QString>

class SKTDocument;

class FormFieldReader
{
public:
    // `fonts` answers which families are installed over a whole read.
    FormFieldReader(SKTDocument &document, const InstalledFontFamilies &fonts) : m_document(document), m_fonts(fonts) {}
    // One rule read on its own: it asks the font database itself.
    explicit FormFieldReader(SKTDocument &document) : m_document(document), m_fonts(m_ownFonts) {}

    // A web-form field holder from one tokenised text rule of a form page;
    // null when the rule's form type is none of the field kinds or the rule
    // lacks "position", "left", "top" or "z-index".
    myTextViewPtr generateAFormField(const QString &ruleLine);

private:
    SKTDocument &m_document;
    InstalledFontFamilies m_ownFonts;
    const InstalledFontFamilies &m_fonts;
};
