#pragma once
// Text rules and body texts of a stored page, read into the holders of the
// page's last read (textViewArray, imageViewArray).
#include "model/SKTDocument.h"
#include "pagefile/InstalledFontFamilies.h"

#include <QList>
#include <QString>
#include <QStringList>

class StoredTextReader
{
public:
    // `fonts` answers which families are installed over a whole read.
    StoredTextReader(SKTDocument &document, const InstalledFontFamilies &fonts) : m_document(document), m_fonts(fonts) {}
    // One rule or text read on its own: it asks the font database itself.
    explicit StoredTextReader(SKTDocument &document) : m_document(document), m_fonts(m_ownFonts) {}

    // A text holder from one tokenised text rule; null (logged) when the
    // rule lacks "position", "left", "top" or "z-index".
    myTextViewPtr generateATextView(const QString &ruleLine, const QString &templateName);
    // Takes the content lines of the holders of class `classWord` (snippets)
    // out of `bodyLines` and gives each holder its text; answers the holders.
    SKTTextHolderList grabTextContent(QStringList &bodyLines, const SKTTextHolderList &holders,
                                      const QString &classWord);
    // The body-text steps of a read: texts of the text holders, of the
    // legacy table cells (the caller then appends the cells to
    // textViewArray), and the links and alternative texts of images.
    // `ruleNumbers` holds each holder's rule number (".text%d"); without
    // them a holder's number is its place in textViewArray.
    void readTextContents(const QStringList &bodyLines, const QList<int> &ruleNumbers = {});
    void readLegacyCellTexts(const QStringList &bodyLines, const SKTTextHolderList &legacyCells);
    void readImageLinks(const QStringList &bodyLines);
    // A font family a rule names that is not installed: the page lists it
    // for the user.
    void noteFontNotSupported(const QString &family);

private:
    SKTDocument &m_document;
    InstalledFontFamilies m_ownFonts;
    const InstalledFontFamilies &m_fonts;
};
