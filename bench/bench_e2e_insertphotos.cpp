// Photos chosen at once in Add New > Photo... of a page opened as `zib
// PAGE` opens it, one process a run (see BenchOnce.h): timed from the
// menu choice to the end of the following Save, with the process's peak
// resident size and the longest the window went without its events in
// all that time.
#include "../bench/BenchOnce.h"
#include "../bench/BenchRoad.h"
#include "../tests/e2e/PeakMemory.h"
#include "../tests/e2e/Road.h"

#include "app/SKTAppDelegate.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "platform/FilePanel.h"
#include "window/SKTWindowController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using e2e::Road;

namespace benchonce {

namespace {

int stopped(const char *why)
{
    std::fprintf(stderr, "the photo road stopped: %s\n", why);
    return 1;
}

} // namespace

int insertPhotos(const QStringList &args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "--insert-photos EDITION PAGE PHOTOS\n");
        return 2;
    }
    std::unique_ptr<SKTAppDelegate> delegate = benchroad::startEdition(args.at(0));
    if (!delegate->openHandedOver(args.at(1)))
        return stopped("the page did not open");
    SKTWindowController *w = nullptr;
    if (!Road::waitFor([&] { return (w = benchroad::lastWindow(*delegate)) && w->isVisible(); }))
        return stopped("no page window");
    QStringList photos;
    for (const QFileInfo &f : QDir(args.at(2)).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos << f.absoluteFilePath();
    const qsizetype before = w->document()->images().size();
    // How long the main loop goes without turning while the photos go in.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.elapsed());
        sinceTick.restart();
    });
    FilePanel::queueAnswer(photos);
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    watch.start();
    if (!benchroad::choose(w, "Add New", "Photo..."))
        return stopped("no Add New > Photo...");
    const double insertMs = timer.nsecsElapsed() / 1e6;
    if (w->document()->images().size() - before != photos.size())
        return stopped("not every photo was inserted");
    if (!benchroad::choose(w, "File", "Save"))
        return stopped("no File > Save");
    // The save counts too: the stretch since the last turn is one.
    watch.stop();
    longest = std::max(longest, sinceTick.elapsed());
    Road::settle();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("Inserted %lld photos in %.1f ms, saved in %.1f ms, longest still %lld ms, peak resident %.1f MiB\n",
                qint64(photos.size()), insertMs, ms, qint64(longest), e2e::peakResidentMiB());
    std::fflush(stdout);
    benchroad::quitEdition(delegate);
    return 0;
}

} // namespace benchonce
