#pragma once
// Whether a page is a form page: a page of the forms document type, or one
// whose page file is a PHP page (its handler goes with it). Every road that
// treats form pages apart asks here: publishing, the exports, previews, the
// generator and the form menus.
#include <QString>

namespace FormPage {

// The document type and extension of a forms page document.
inline constexpr QLatin1String kDocumentType{"drovikforms"};
// The page file extension of a form page.
inline constexpr QLatin1String kPageFileExtension{"php"};

bool isFormPage(const QString &documentType, const QString &pageFileExtension);
// A page listed by its page file name (a site's tile).
bool isFormPageFile(const QString &pageFileName);
// A page document of the forms type, by its path or file name.
bool isFormDocument(const QString &documentPath);

} // namespace FormPage
