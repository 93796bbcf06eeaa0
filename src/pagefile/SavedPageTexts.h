#pragma once
// The page texts of one save, generated once and handed to every step that
// compares or writes them (the page file, the thumbnails' drawing key).
#include <QByteArray>
#include <QString>

class SKTDocument;
struct GeneratorInputs;

struct SavedPageTexts
{
    QString pageName;
    bool publishForm = false; // the page file's text is the published form
    QString page;
    QString designForm; // responsive editions: the design form's text

    // The page's texts as the generator writes them now; the design form is
    // generated last, so it is the text the generator keeps.
    static SavedPageTexts generate(SKTDocument &document, bool publishForm);
    // The generator run for comparison and text only: the save writes the
    // picture files itself, after it knows that something changed.
    static GeneratorInputs textOnlyInputs();
    // What the page's changed state keeps of a page as opened.
    QByteArray fingerprint() const;
};
