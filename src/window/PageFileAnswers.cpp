#include "window/PageFileAnswers.h"

#include "pagefile/PageRename.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"


bool PageFileAnswers::renamePageFile(SKTDocument &document, const QString &newName)
{
    QString title;
    QString text;
    switch (PageRename::renameFileName(document, newName)) {
    case PageRename::Outcome::Renamed:
        return true;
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
