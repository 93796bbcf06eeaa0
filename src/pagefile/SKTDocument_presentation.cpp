// Bringing the page's working files up to date before it is shown as a
// browser would show it (preview, publishing, export, e-mail).
#include "model/SKTDocument.h"


#include <QDir>
#include <QFileInfo>

bool SKTDocument::prepForPresentation(bool publishFlag, QString *error)
{
    if (pageName().isEmpty())
        setPageName(createFileName());
    const QString folder = tempSavePathLocal() + u'/' + pageName();
    if (!tempSavePathLocal().isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    // The page's pictures are written during this save.
    setStoreImageNowFlag(true);
    return savePageFile(publishFlag, error);
}
