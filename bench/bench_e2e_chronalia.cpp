// Chronalia's photo collection as a user builds it, one process a run (see
// BenchOnce.h): a new collection from the welcome window's template
// chooser, "Select Photos Folder..." answered with a folder of photos, the
// summary's Next and the settings window's add button; timed from that
// button to the end of the run, with the process's peak resident size.
#include "../bench/BenchOnce.h"
#include "../bench/BenchRoad.h"
#include "../tests/e2e/PeakMemory.h"
#include "../tests/e2e/Road.h"

#include "app/MediaRunner.h"
#include "app/SKTAppDelegate.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "window/SKTWindowController.h"
#include "window/media/AddPhotoSettingsWindowController.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <memory>

using e2e::Road;

namespace benchonce {

namespace {

int stop(const char *why)
{
    std::fprintf(stderr, "the collection road stopped: %s\n", why);
    return 1;
}

} // namespace

int chronaliaCollection(const QStringList &args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "--chronalia-collection PHOTOS ROOT\n");
        return 2;
    }
    const QString photos = args.at(0);
    const QString site = args.at(1) + QStringLiteral("/Collection");
    // The preview offered at the end is declined; everything else takes its
    // first answer.
    Alert::setResponder([](const Alert::Record &r) {
        return int(r.title == QLatin1String("Photos Added To Collection") ? Alert::SecondButton : Alert::FirstButton);
    });
    std::unique_ptr<SKTAppDelegate> delegate = benchroad::startEdition(QStringLiteral("Chronalia"));
    if (!delegate->welcomeWindow())
        return stop("no welcome window");
    Road::click(delegate->welcomeWindow()->addNewWebsiteButton());
    if (!Road::waitFor([&] {
            return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                   && !delegate->isPreparingTemplates();
        }))
        return stop("no template chooser");
    TemplateIconButton *icon = nullptr;
    for (TemplateIconButton *i : delegate->siteIconArray())
        if (!icon && i->isVisibleTo(delegate->templateWindow()))
            icon = i;
    if (!icon)
        return stop("the chooser shows no template");
    Road::click(icon);
    FilePanel::queueAnswer(site);
    Road::click(delegate->templateWindow()->selectButton());
    SKTWindowController *w = nullptr;
    if (!Road::waitFor([&] { return (w = benchroad::lastWindow(*delegate)) && w->isVisible(); }))
        return stop("no collection window");

    int ended = 0;
    QObject::connect(&MediaRunner::shared(), &MediaRunner::runEnded, [&ended] { ++ended; });
    FilePanel::queueAnswer(photos);
    if (!benchroad::chooseItem(w, "Select Photos Folder..."))
        return stop("no \"Select Photos Folder...\" in the menus");
    if (!Road::waitFor([&] { return ended >= 1; }, 120000))
        return stop("the scan did not end");
    AddPhotoSettingsWindowController *settings = AddPhotoSettingsWindowController::shared();
    if (!settings || !settings->isVisible())
        return stop("no photo settings window");
    // Thumbnails that enlarge to the original, with the time taken.
    if (!settings->thumbnailCheckbox->isChecked())
        Road::click(settings->thumbnailCheckbox);
    if (!settings->timestampCheckbox->isChecked())
        Road::click(settings->timestampCheckbox);
    QElapsedTimer timer;
    timer.start();
    Road::click(settings->addButton);
    if (!Road::waitFor([&] { return ended >= 2; }, 1800000))
        return stop("the collection did not end");
    const double ms = timer.nsecsElapsed() / 1e6;
    for (const Alert::Record &r : Alert::recorded())
        if (r.title == QLatin1String("Some photos were not added"))
            return stop("some photos were not added");
    std::printf("Collected the photos in %.1f ms, peak resident %.1f MiB, site %s\n", ms, e2e::peakResidentMiB(), qPrintable(site));
    std::fflush(stdout);
    benchroad::quitEdition(delegate);
    return 0;
}

} // namespace benchonce
