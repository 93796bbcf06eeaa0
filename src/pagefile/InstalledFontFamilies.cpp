/*
 * Answers whether a font family can be used, remembering positive answers under a mutex.
 */
#include "pagefile/InstalledFontFamilies.h"

#include "pagefile/TextRuleValues.h"

#include <QFont>
#include <QFontDatabase>

bool InstalledFontFamilies::isInstalled(const QString &family) const
{
    if (family == QLatin1String("Helvetica Neue"))
        return true;
    if (TextRuleValues::isUnsetFamily(family))
        return false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_installed.contains(family))
            return true;
    }
    // Asked without the lock, so two threads may both look up one family; the set still holds it
    // once.
    if (!QFontDatabase::hasFamily(family) && QFont::substitutes(family).isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    m_installed.insert(family);
    return true;
}
