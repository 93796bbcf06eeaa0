/*
 * Runs the page's save, rename, font and compression operations and turns their results into
 * alerts. Both save calls wrap PageFileSave in a callback and pass it to tellSaveOutcome, which
 * can run it a second time and reduces the outcome to true or false. Renaming saves through
 * savePageTo, so a failed write is told there and not again by the rename.
 */
#include "window/PageFileAnswers.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageRename.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"

#include <QFileInfo>

#include <functional>

namespace {

using SaveOutcome = PageFileSave::SaveOutcome;

QString localizedText(const char *text)
{
    return StringTables::localized(QString::fromUtf8(text));
}

// Tells the user what came of `save`. Picture files that came out empty
// are asked about: "Ignore" saves once more without the check.
bool tellSaveOutcome(SKTDocument &document, const std::function<SaveOutcome(QString *why)> &save, QString *error)
{
    QString why;
    // The callback runs here and perhaps once more below, so it must be repeatable.
    SaveOutcome outcome = save(&why);
    if (outcome == SaveOutcome::PicturesLookEmpty) {
        const int answer = Alert::run(
            localizedText("Could not save image"),
            localizedText("Sorry, images may not have saved properly, please review and try saving this file again."),
            {localizedText("Try again"), localizedText("Ignore")});
        // "Try again" does not save here: it raises the change counter by one and turns the
        // outcome into NotWritten, so the failure alert below follows and the caller gets false.
        if (answer == Alert::FirstButton) {
            document.setDocumentChangedCounter(document.documentChangedCounter() + 1);
            outcome = SaveOutcome::NotWritten;
        } else {
            document.setIgnoreImageSaveErrorFlag(true);
            // Without this, the first attempt's reason could be shown for the second one.
            why.clear();
            // The second outcome is not asked about again; if the pictures still look empty, it
            // counts as a failure below, so the question cannot loop.
            outcome = save(&why);
        }
    }
    if (error)
        *error = why;
    // An outcome other than these two raises no alert here, yet only Saved returns true.
    if (outcome == SaveOutcome::NotWritten || outcome == SaveOutcome::PicturesLookEmpty)
        Alert::run(localizedText("The page could not be saved"),
                   why.isEmpty() ? localizedText("The page document could not be written.") : why);
    return outcome == SaveOutcome::Saved;
}

} // namespace

bool PageFileAnswers::savePage(SKTDocument &document, const std::function<QString()> &savePanel)
{
    // Capturing by reference works because the callback is used only during this call. Each
    // attempt builds its own PageFileSave.
    return tellSaveOutcome(document, [&document, &savePanel](QString *why) { return PageFileSave(document, savePanel).saveDocument(why); },
                           nullptr);
}

bool PageFileAnswers::savePageTo(SKTDocument &document, const QString &path, QString *error,
                                 const std::function<QString()> &savePanel)
{
    return tellSaveOutcome(
        document, [&document, &path, &savePanel](QString *why) { return PageFileSave(document, savePanel).save(path, false, why); }, error);
}


void PageFileAnswers::tellFontsNotSupported(SKTDocument &document)
{
    QStringList families(document.notSupportedFontSet().cbegin(), document.notSupportedFontSet().cend());
    if (families.isEmpty())
        return;
    // Cleared before the first alert, so a call that arrives while an alert is open finds no
    // families and tells nothing twice.
    document.setNotSupportedFontSet({});
    // Gives the alerts a fixed order, whatever order the set had.
    families.sort();
    for (const QString &family : std::as_const(families))
        Alert::run(localizedText("Font Not Supported"),
                   localizedText("Font %1 is not installed on this Mac, it will be replaced with font Helvetica Neue").arg(family),
                   {localizedText("OK")});
}

bool PageFileAnswers::renamePageFile(SKTDocument &document, const QString &newName)
{
    // Filled by the cases that break out of the switch, which share the alert at the end; the
    // other cases return by themselves. They hold the English keys, translated only at that alert.
    QString title;
    QString text;
    const PageRename::SavePage toldSave = [](SKTDocument &d, const QString &path) { return savePageTo(d, path); };
    switch (PageRename::renameFileName(document, newName, toldSave)) {
    case PageRename::Outcome::Renamed:
        return true;
    // Keeping the same name also returns false, without an alert, so false does not always mean a
    // refusal.
    case PageRename::Outcome::Unchanged:
    case PageRename::Outcome::NotWritten: // the save has told why
        return false;
    case PageRename::Outcome::EmptyName:
        title = QStringLiteral("File Name Is Empty");
        text = QStringLiteral("Sorry the new file name can not be empty");
        break;
    case PageRename::Outcome::UnsafeName:
        title = QStringLiteral("File Name Characters");
        text = QStringLiteral("Sorry the new file name can not contain spacing, special characters or symbols");
        break;
    case PageRename::Outcome::SavedElsewhere:
        // The name is filled in after translation and without its folder: /site/home.html shows as
        // home.html.
        Alert::run(StringTables::localized(QStringLiteral("The page \"%1\" was changed in another window"))
                       .arg(QFileInfo(document.fileURL()).fileName()),
                   StringTables::localized(QStringLiteral("It was saved from another window, or by another program, "
                                                          "after this window read it; renamed here, that save would "
                                                          "be lost. The page keeps its name.")),
                   {StringTables::localized(QStringLiteral("OK"))});
        return false;
    case PageRename::Outcome::NameTaken:
        title = QStringLiteral("File Conflict");
        text = QStringLiteral("Sorry a file with the new file name already exists at this location.  File name has "
                              "not been changed.");
        break;
    }
    Alert::run(StringTables::localized(title), StringTables::localized(text),
               {StringTables::localized(QStringLiteral("OK"))});
    return false;
}

void PageFileAnswers::compressAllOriginals(SKTDocument &document)
{
    PageRename::compressAllOriginals(document);
    Alert::run(StringTables::localized(QStringLiteral("All Images Compressed")), QString(),
               {StringTables::localized(QStringLiteral("OK"))});
}
