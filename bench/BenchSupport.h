#pragma once
// What every window benchmark's main does before its QApplication: the
// offscreen platform unless one is chosen, and a temporary home so a run
// never touches the user's settings.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"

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

// `count` distinct camera-like JPEG photos of `size`: a gradient of their
// own, shapes and grain, about 5 MB each at 4000 x 3000. Made once into
// "bench-photos" beside the benchmarks and kept for later runs, so every
// run reads the same files (from the disk, not made in the run).
inline QStringList cameraPhotos(int count, QSize size)
{
    const QString folder = QCoreApplication::applicationDirPath()
                           + QStringLiteral("/bench-photos/%1x%2").arg(size.width()).arg(size.height());
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        paths << path;
        if (QFileInfo(path).size() > 0)
            continue;
        QImage photo(size, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient g(0, 0, size.width(), size.height());
        g.setColorAt(0, QColor::fromHsv(i * 37 % 360, 150, 210));
        g.setColorAt(1, QColor::fromHsv(i * 91 % 360, 190, 80));
        p.fillRect(photo.rect(), g);
        QRandomGenerator random(quint32(i + 1));
        for (int k = 0; k < 60; ++k) {
            p.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
            p.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
                          random.bounded(20, size.width() / 8), random.bounded(20, size.height() / 8));
        }
        p.end();
        // Grain, as a camera's sensor leaves it.
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const quint32 r = random.generate();
                auto grain = [r](int c, int shift) { return std::clamp(c + int((r >> shift) & 15) - 8, 0, 255); };
                line[x] = qRgb(grain(qRed(line[x]), 0), grain(qGreen(line[x]), 8), grain(qBlue(line[x]), 16));
            }
        }
        const QString part = path + QStringLiteral(".part");
        if (photo.save(part, "JPG", 92))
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
