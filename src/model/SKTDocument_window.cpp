// What the page's window shows of it: its title, and whether it is edited or
// a draft.
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"

#include <QFileInfo>

void SKTDocument::updateWindowTitle()
{
    // Every window of every edition names its page the same way, whatever
    // road named the page: "name (file)", the name being the page's title
    // or, without one, its file's name; a page without a file goes by its
    // name alone. Never by the page shown before it.
    QString file = fileURL().isEmpty() ? QString() : QFileInfo(fileURL()).fileName();
    file.replace(QStringLiteral("%20"), QStringLiteral(" "));
    QString name = pageOfficialName();
    name.replace(QStringLiteral("%20"), QStringLiteral(" "));
    name = name.trimmed();
    if (name.isEmpty())
        name = QFileInfo(file).completeBaseName();
    m_windowTitle = file.isEmpty() || name.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, file);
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
