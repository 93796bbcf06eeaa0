#include "model/FormPage.h"

#include <QFileInfo>

namespace FormPage {

bool isFormPage(const QString &documentType, const QString &pageFileExtension)
{
    return documentType == kDocumentType || pageFileExtension == kPageFileExtension;
}

bool isFormPageFile(const QString &pageFileName)
{
    return isFormPage(QString(), QFileInfo(pageFileName).suffix());
}

} // namespace FormPage
