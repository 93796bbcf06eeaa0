#pragma once
// What every window benchmark's main does before its QApplication: the
// offscreen platform unless one is chosen, and a temporary home so a run
// never touches the user's settings.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "../tests/common/MadePhoto.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace benchsupport {

// JPEG quality of the benchmark photos: with their grain, about 5 MB at
// 4000 x 3000, as a camera writes them (quality 92 gave 2.6 MB).
constexpr int kCameraQuality = 96;

// `count` distinct camera-like JPEG photos of `size`: a gradient of their
// own, shapes and grain, about 5 MB each at 4000 x 3000. Made once into
// "bench-photos" beside the benchmarks and kept for later runs, so every
// run reads the same files (from the disk, not made in the run).
inline QStringList cameraPhotos(int count, QSize size)
{
    const QString folder = QCoreApplication::applicationDirPath()
                           + QStringLiteral("/bench-photos/%1x%2-q%3").arg(size.width()).arg(size.height()).arg(kCameraQuality);
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        paths << path;
        if (QFileInfo(path).size() > 0)
            continue;
        const QImage photo = madePhoto(size, i, true);
        const QString part = path + QStringLiteral(".part");
        if (photo.save(part, "JPG", kCameraQuality))
            QFile::rename(part, path);
    }
    return paths;
}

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
