#pragma once
// Which font families a page's text rules name are installed, asked once
// per family for one read: asking the font database costs a fontconfig
// substitution each time, and a page names a few families over and over.
#include <QMutex>
#include <QSet>
#include <QString>

class InstalledFontFamilies
{
public:
    InstalledFontFamilies() = default;
    InstalledFontFamilies(const InstalledFontFamilies &) = delete;
    InstalledFontFamilies &operator=(const InstalledFontFamilies &) = delete;

    // The fallback "Helvetica Neue" counts as installed (the page keeps
    // naming it and the system substitutes a sans-serif face); an unset
    // family does not. Any thread.
    bool isInstalled(const QString &family) const;

private:
    // Only "installed" answers are kept: a font activated later is found.
    mutable QMutex m_mutex;
    mutable QSet<QString> m_installed;
};
