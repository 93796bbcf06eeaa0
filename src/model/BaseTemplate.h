#pragma once
// The name of a site's base template page: the page whose objects stand on
// every page that uses it, and the folder its pictures go to.
#include <QLatin1String>

inline constexpr QLatin1String kBaseTemplateName{"basetemplate"};
// Its page file in a site's folder.
inline constexpr QLatin1String kBaseTemplatePageFile{"basetemplate.html"};
