// Figures of Chronalia's photo pages: 200 distinct camera-like photos of
// 4000 x 3000 (about 5 MB each, made once and kept), each
// read, placed 200 wide with click to enlarge (its original written beside
// the page) and captioned, 20 photos to a day page, each day page saved when
// the next begins, as the builder does. Counters give the seconds per photo
// and the peak resident memory after 20 and after 200 photos, in MiB.
#include "BenchSupport.h"
#include "EditionPage.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "platform/Bundle.h"
#include "platform/PictureMemory.h"
#include "platform/UndoManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <ctime>
#include <memory>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPerDay = 20;

// 200 photos; ZIB_BENCH_PHOTOS asks for fewer on a busy machine.
int photoCount()
{
    const int asked = qEnvironmentVariableIntValue("ZIB_BENCH_PHOTOS");
    return asked > 0 ? asked : 200;
}

// Peak resident set of the process (VmHWM), in MiB; 0 when unknown.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Processor time of the whole process since construction, in seconds.
struct ProcessCpu
{
    double start = now();
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    }
    double elapsed() const { return now() - start; }
};

void BM_ChronaliaPhotoPages(benchmark::State &state)
{
    fixture::EditionPage page(QStringLiteral("Chronalia"));
    const int kPhotos = photoCount();
    // Distinct photos, each read from its file as the builder reads a folder.
    const QStringList photos = benchsupport::cameraPhotos(kPhotos, QSize(4000, 3000));
    const QString site = page.temp.path() + QStringLiteral("/site/");
    QDir().mkpath(site);
    const EditionSettings &e = EditionSettings::shared();
    const int widthLimit = e.defaultImageWidth > 0 ? e.defaultImageWidth : 600;
    const QString extension = e.pageDocumentExtension.isEmpty() ? QStringLiteral("html") : e.pageDocumentExtension;

    double cpuSeconds = 0;
    double seconds = 0, after20 = 0, after200 = 0;
    for (auto _ : state) {
        std::unique_ptr<SKTDocument> doc;
        std::unique_ptr<ObjectInserter> inserter;
        QElapsedTimer t;
        t.start();
        ProcessCpu cpu;
        int position = 110;
        for (int i = 0; i < kPhotos; ++i) {
            if (i % kPerDay == 0) {
                // The day page before is saved; the next one starts empty.
                if (doc && !PageFileSave(*doc).saveThisPage(doc->fileURL(), false)) {
                    state.SkipWithError("a day page was not saved");
                    return;
                }
                inserter.reset();
                doc = std::make_unique<SKTDocument>();
                doc->undoManager()->setGroupsByEvent(false);
                inserter = std::make_unique<ObjectInserter>(doc.get());
                // As a page read from its package: a work folder of its own.
                const QString day = QStringLiteral("2026%1").arg(1201 + i / kPerDay);
                const QString work = page.temp.path() + QStringLiteral("/unzip/") + day;
                QDir().mkpath(work + u'/' + day);
                doc->setTempSavePathLocal(work);
                doc->setPageName(day);
                doc->setPagePath(work + u'/' + day + QStringLiteral(".html"));
                doc->setFileURL(site + day + u'.' + extension);
                position = 110;
            }
            QImageReader reader(photos.at(i));
            reader.setAutoTransform(true);
            // As the builder reads them.
            const QImage picture = picturememory::readPicture(reader);
            const QSize size = picture.size().scaled(widthLimit, 100000, Qt::KeepAspectRatio);
            ImageRequest r;
            r.image = picture;
            r.imageType = QStringLiteral("JPG");
            r.point = QPointF(100, position);
            r.pixelSize = size;
            r.displaySize = size;
            r.enlargeFlag = 1;
            r.frame = QRectF(100, position, size.width(), size.height());
            if (!inserter->addImageIntoArray(r)) {
                state.SkipWithError("a photo was not placed");
                return;
            }
            TextBoxRequest caption;
            caption.text = QStringLiteral("Dec 15 2026 10:00 AM Tuesday\n");
            caption.frame = QRectF(100, position + size.height(), 800, 50);
            inserter->addTextBox(caption);
            position += size.height() + 60;
            if (i + 1 == kPerDay + 1)
                after20 = peakMiB(); // the first day page saved too
        }
        if (!PageFileSave(*doc).saveThisPage(doc->fileURL(), false)) {
            state.SkipWithError("the last day page was not saved");
            return;
        }
        seconds = t.nsecsElapsed() / 1e9;
        cpuSeconds = cpu.elapsed();
        after200 = peakMiB();
    }
    state.counters["s_per_photo"] = seconds / kPhotos;
    // On a busy machine the processor time tells more than the clock.
    state.counters["cpu_s_per_photo"] = cpuSeconds / kPhotos;
    state.counters["peak_MiB_after_20"] = after20;
    state.counters["peak_MiB_after_200"] = after200;
}
BENCHMARK(BM_ChronaliaPhotoPages)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
