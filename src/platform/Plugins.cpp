/*
 * Finds a plugin file by walking an ordered list of folders and returns the root object of the
 * first copy that loads. A copy that fails does not end the search: its error is logged and kept,
 * and reaches the caller only when no later folder succeeds.
 */
#include "platform/Plugins.h"

#include "platform/Logging.h"

#include "ZibBuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Plugins {

QStringList folders()
{
    // Set but empty still counts as set: the list is then empty and load() finds nothing.
    if (qEnvironmentVariableIsSet("ZIB_PLUGIN_PATH"))
        return qEnvironmentVariable("ZIB_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/plugins"), dir + QStringLiteral("/../plugins"),
            dir + QStringLiteral("/../lib/zib/plugins"), QStringLiteral(ZIB_BUILD_PLUGINS)};
}

QObject *load(const QString &fileName, QString *error)
{
    const QStringList searched = folders();
    QStringList failures;
    for (const QString &folder : searched) {
        const QString file = QDir(folder).filePath(fileName);
        if (!QFileInfo::exists(file))
            continue;
        // The loader's end does not unload the library, so the returned root outlives this loop.
        QPluginLoader loader(file);
        if (QObject *root = loader.instance())
            return root;
        qCWarning(lcPlatform) << "plugin not loaded:" << loader.errorString();
        failures << loader.errorString();
    }
    if (error) {
        *error = failures.isEmpty()
                     ? QStringLiteral("%1 was not found (looked in %2)").arg(fileName, searched.join(QStringLiteral(", ")))
                     : QStringLiteral("%1 could not be loaded: %2").arg(fileName, failures.join(QStringLiteral("; ")));
    }
    return nullptr;
}

} // namespace Plugins
