// What the page's window shows of it: its title, and whether it is edited or
// a draft.
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"

#include <QFileInfo>

void SKTDocument::updateWindowTitle()
{
    // A page without a title of its own goes by its file, never by the page
    // shown before it; one with a title is named with its file beside it.
    const QString official = pageOfficialName().trimmed();
    const QString file = fileURL().isEmpty() ? QString() : QFileInfo(fileURL()).fileName();
    QString title;
    if (official.isEmpty())
        title = file;
    else if (file.isEmpty())
        title = official;
    else
        title = QStringLiteral("%1 (%2)").arg(official, file);
    title.replace(QStringLiteral("%20"), QStringLiteral(" "));
    m_windowTitle = title;
    Q_EMIT windowTitleChanged();
}

bool SKTDocument::isDocumentEdited() const
{
    if (EditionSettings::shared().readOnlyDocuments)
        return false;
    return hasUnsavedChanges();
}

bool SKTDocument::isDraft() const
{
    if (EditionSettings::shared().readOnlyDocuments)
        return false;
    return fileURL().isEmpty();
}
