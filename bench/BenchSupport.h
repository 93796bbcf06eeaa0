#pragma once
// What every window benchmark's main does before its QApplication: the
// offscreen platform unless one is chosen, and a temporary home so a run
// never touches the user's settings.
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace benchsupport {

inline void useTemporaryHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
}

} // namespace benchsupport
