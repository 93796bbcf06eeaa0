/*
 * Decides by exact, case-sensitive comparison whether a page counts as a form page.
 */
#include "model/FormPage.h"

#include <QFileInfo>

namespace FormPage {

bool isFormPage(const QString &documentType, const QString &pageFileExtension)
{
    return documentType == kDocumentType || pageFileExtension == kPageFileExtension;
}

bool isFormPageFile(const QString &pageFileName)
{
    // suffix() is the text after the last dot, so contact.old.php passes.
    return isFormPage(QString(), QFileInfo(pageFileName).suffix());
}

bool isFormDocument(const QString &documentPath)
{
    return QFileInfo(documentPath).suffix() == kDocumentType;
}

} // namespace FormPage
