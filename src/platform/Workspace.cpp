/*
 * Screens each argument before Qt's desktop services or standard paths see it, and keeps no state
 * between calls.
 */
#include "platform/Workspace.h"
#include "platform/Logging.h"
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>

bool Workspace::openURL(const QUrl &url)
{
    // "example.org" has no scheme, so it counts as relative and is refused.
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) {
        qCWarning(lcPlatform) << "not an address that can be opened:" << url.toString(QUrl::RemovePassword);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool Workspace::openFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        qCWarning(lcPlatform) << "cannot open missing file" << path;
        return false;
    }
    // A relative path would give a URL without a full location.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool Workspace::isApplicationInstalled(const QString &identifier)
{
    // A slash would let "../x" look outside the applications folders.
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')))
        return false;
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, identifier + QStringLiteral(".desktop")).isEmpty();
}
