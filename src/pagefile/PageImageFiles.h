#pragma once
// Rules for the names of a page's image files. A page can come from anyone,
// so an image name or type read from it becomes part of a path only when it
// passes these checks.
#include <QFileInfo>
#include <QString>

namespace PageImageFiles {

// 1 to 64 of A-Z, a-z, 0-9, "_" and "-": no path separator, no dot, no space.
inline bool isSafeImageName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

// "JPG" or "PNG" in any letter case (kept as written: it names the files).
inline bool isSafeImageType(const QString &type)
{
    return type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0;
}

// The page folder of a page file: its path without the extension.
inline QString pageFolderOf(const QString &pagePath)
{
    if (pagePath.isEmpty())
        return QString();
    const QFileInfo info(pagePath);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    if (base.isEmpty())
        return QString();
    return info.path() + QLatin1Char('/') + base;
}

} // namespace PageImageFiles
