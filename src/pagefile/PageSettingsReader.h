#pragma once
// The page settings a stored page carries besides its objects, read into
// the page.
#include "edition/PrintGeometry.h"

#include <QSize>
#include <QString>

class SKTDocument;

struct PageSettingsReadInput
{
    QString pageText;       // the whole stored page
    QString templateName;   // "basetemplate" while the base template is read
    QString pageFolder;     // the page's folder (background pictures); may be empty
    bool formPage = false;  // read the form settings too
    bool ownPageSettings = true; // false: the page uses the base template's settings
};

struct PageSettingsReadResult
{
    // The page text with the custom header code block taken out: what the
    // later reading steps work on.
    QString remainingText;
    // The canvas size type of e-mail pages ("Standard" or other).
    QString canvasSizeType;
    // True when a background picture was applied in this read.
    bool backgroundApplied = false;
    // The print stock the page is laid out on (empty: none), its geometry
    // and the canvas it gives (empty: the edition's), as set on the page.
    QString printStock;
    PrintGeometry printGeometry;
    QSize printCanvasSize;
};

class PageSettingsReader
{
public:
    explicit PageSettingsReader(SKTDocument &document) : m_document(document) {}

    // Reads the page settings of a stored page text into the page. On
    // failure answers false with `error` set and leaves the page as it was.
    bool readPageSettings(const PageSettingsReadInput &input, PageSettingsReadResult *result,
                          QString *error = nullptr);

private:
    SKTDocument &m_document;
};
