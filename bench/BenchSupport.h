#pragma once
// What every window benchmark's main does before its QApplication: the
// offscreen platform unless one is chosen, and a temporary home so a run
// never touches the user's settings.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

// After the QApplication: the edition's data and settings, with a work
// folder in the temporary home.
inline void useEdition(const QString &displayName, const QTemporaryDir &home)
{
    Bundle::setDisplayName(displayName);
    EditionSettings::shared().reset();
    DataCentre::initializeData();
    EditionSettings::shared().tempWorkFolderPath = home.path() + QStringLiteral("/work");
    QDir().mkpath(EditionSettings::shared().tempWorkFolderPath);
}

inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
