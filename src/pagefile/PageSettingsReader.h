#pragma once
// Input and result of SKTDocument::readPageSettings: the page settings a
// stored page carries besides its objects.
#include <QString>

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
};
