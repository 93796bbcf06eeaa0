// Two roads timed from start to their result, step by step: the records of
// "Ruvanta Vet Edition" (new database, the clinic's name on the base
// template, two pets, an update with a new file name, the profile badge,
// quit and reopen, the base template refused) and the folder gallery of
// "Tessel Photo" (new gallery folder, settings, 23 photos scanned and
// written as three pages). Each reports its whole figure, its three
// slowest steps and whether every step over a second showed the progress
// window.
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "../tests/e2e/Road.h"

#include "app/ImportPageWindowController.h"
#include "app/SKTAppDelegate.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTTextEditingView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "site/SiteSession.h"
#include "widgets/SegmentedControl.h"
#include "window/SKTWindowController.h"
#include "window/choosers/ProfileViewController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/mail/RecordFormView.h"
#include "window/listing/ZibNSButton.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using e2e::Road;

namespace {

using benchroad::chooseItem;
using benchroad::lastWindow;

using benchroad::report;
using benchroad::Steps;
using benchroad::startEdition;

// Closes the page windows first and destroys the delegate second, settling after each. The pointer
// is taken by reference so that the caller's own is null afterwards: recordsRoad can then put a
// newly started edition into it, and calling this with nothing started does nothing.
void quit(std::unique_ptr<SKTAppDelegate> &delegate)
{
    if (!delegate)
        return;
    for (SKTWindowController *w : delegate->documentWindows())
        w->close();
    Road::settle();
    delegate.reset();
    Road::settle();
}


// The welcome window must exist, which the step before this one checks. The template window is
// asked for anew at each poll, since it may not be there yet right after the click, and being
// visible is not enough: the templates must also be prepared.
bool chooserShown(SKTAppDelegate &d)
{
    Road::click(d.welcomeWindow()->addNewWebsiteButton());
    return Road::waitFor([&] { return d.templateWindow() && d.templateWindow()->isVisible() && !d.isPreparingTemplates(); });
}

QString fileNameOf(SKTWindowController *w)
{
    return QFileInfo(w->document()->fileURL()).fileName();
}

// Succeeds at once when the page is already shown. Otherwise the tile with exactly this name is
// clicked and the document's file name tells when the switch is done. The loop is left right after
// the click, so the tile list is not walked on while the page changes.
bool openPage(SKTWindowController *w, const QString &fileName)
{
    if (fileNameOf(w) == fileName)
        return true;
    for (ZibNSButton *t : w->pageTiles())
        if (t->pageName() == fileName) {
            Road::click(t);
            return Road::waitFor([&] { return fileNameOf(w) == fileName; }, 20000);
        }
    return false;
}

// Looks among the window's own children first, then under every top-level widget, so a form in a
// separate window is found too. Hidden forms are passed over; null when none is visible.
RecordFormView *shownForm(SKTWindowController *w)
{
    for (RecordFormView *f : w->findChildren<RecordFormView *>())
        if (f->isVisible())
            return f;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (RecordFormView *f : top->findChildren<RecordFormView *>())
            if (f->isVisible())
                return f;
    return nullptr;
}

// The titles of the alerts shown, in order.
QStringList g_alerts;

// Compares the whole title, case included. A title stays in the list until it is cleared, so
// callers clear g_alerts before the action whose alert they mean to see.
bool alerted(const char *title)
{
    return g_alerts.contains(QString::fromUtf8(title));
}

// The owner is the same for each pet, so the page is told by the pet alone: "Biscuit" must end as
// "Biscuit.rvaprofile". The pet has to differ from the page already shown, or the wait would hold
// before the save had any effect.
bool addPatient(SKTWindowController *w, const QString &pet, const QString &breed)
{
    if (!chooseItem(w, "Add New Patient..."))
        return false;
    RecordFormView *form = shownForm(w);
    if (!form)
        return false;
    Road::type(form->firstNameTextField, QStringLiteral("Maria"));
    Road::type(form->lastNameTextField, QStringLiteral("Rossi"));
    Road::type(form->petNameTextField, pet);
    Road::type(form->petBreedTextField, breed);
    // The button sits beside the form, not inside it, hence the search from the parent.
    Road::click(form->parentWidget()->findChild<QPushButton *>(QStringLiteral("saveButton")));
    return Road::waitFor([&] { return fileNameOf(w) == pet + QStringLiteral(".rvaprofile"); }, 20000);
}

// The steps share delegate and w, and each builds on what the one before left: the page shown, the
// files written, the window open. Their order cannot be changed freely.
bool recordsRoad(const QString &root, Steps &step)
{
    std::unique_ptr<SKTAppDelegate> delegate;
    SKTWindowController *w = nullptr;
    const QString site = root + QStringLiteral("/Harbour Vets");
    const QString edition = QStringLiteral("Ruvanta Vet Edition");
    step("start to welcome window", [&] { return (delegate = startEdition(edition)) && delegate->welcomeWindow(); });
    step("template chooser", [&] { return chooserShown(*delegate); });
    step("new records database", [&] {
        // Queued before the click, because the click is what asks for the folder.
        FilePanel::queueAnswer(site);
        Road::click(delegate->templateWindow()->selectButton());
        return Road::waitFor([&] { return (w = lastWindow(*delegate)) != nullptr; });
    });
    step("clinic name on the base template", [&] {
        if (!openPage(w, QStringLiteral("basetemplate.rvaprofile")))
            return false;
        // The new box is found by comparing with this list, since the template may hold other
        // texts already. If what was added is not a text, the cast gives null and the step fails.
        const SKTGraphicList before = w->document()->graphics();
        if (!chooseItem(w, "Text Box"))
            return false;
        std::shared_ptr<SKTText> text;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (!before.contains(g))
                text = std::dynamic_pointer_cast<SKTText>(g);
        if (!text)
            return false;
        Road::doubleClick(w->graphicView(), w->graphicView()->widgetRectFromCanvas(text->bounds()).center());
        auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
        if (!editing)
            return false;
        Road::type(editing, QStringLiteral("Harbour Vets"));
        // A click 20 pixels in from the lower-right corner, away from the box, leaves the editor
        // before the text is read back from the model. In a view of 800 x 600 it lands at (780,
        // 580).
        Road::click(w->graphicView(), QPoint(w->graphicView()->width() - 20, w->graphicView()->height() - 20));
        return text->textString() == QLatin1String("Harbour Vets");
    });
    step("add first patient", [&] { return addPatient(w, QStringLiteral("Biscuit"), QStringLiteral("Beagle")); });
    step("add second patient", [&] { return addPatient(w, QStringLiteral("Luna"), QStringLiteral("Siamese")); });
    // Works on Luna's page, the last one added and so the one shown; Biscuit's is left alone.
    step("update profile with a new name", [&] {
        if (!chooseItem(w, "Update Profile..."))
            return false;
        RecordFormView *form = shownForm(w);
        if (!form)
            return false;
        Road::click(form->fileNameGenerationSegmentedControl->segment(1));
        Road::type(form->pageFileNameTextField, QStringLiteral("LunaBerg"));
        Road::click(form->parentWidget()->findChild<QPushButton *>(QStringLiteral("saveButton")));
        return Road::waitFor([&] { return fileNameOf(w) == QLatin1String("LunaBerg.rvaprofile"); }, 20000);
    });
    step("profile badge", [&] {
        if (!chooseItem(w, "Show Profile Badge"))
            return false;
        // The badge is expected to show the pet's name, still "Luna", and not the new file name
        // "LunaBerg".
        auto *profile = w->findChild<ProfileViewController *>();
        return profile && Road::waitFor([&] { return profile->isVisible(); }, 5000)
               && profile->labelTextField->text() == QLatin1String("Luna");
    });
    // From here until the next step sets it again, w belongs to the closed run and must not be
    // used.
    step("quit", [&] {
        quit(delegate);
        return true;
    });
    step("start and open the database", [&] {
        delegate = startEdition(edition);
        FilePanel::queueAnswer(site);
        Road::click(delegate->welcomeWindow()->openNewWebsiteButton());
        // Three tiles are the base template, Biscuit and the renamed Luna. Their number is read
        // once, as soon as there is a window, without waiting for more.
        return Road::waitFor([&] { return (w = lastWindow(*delegate)) != nullptr; }) && w->pageTiles().size() >= 3;
    });
    step("base template refused", [&] {
        if (!openPage(w, QStringLiteral("basetemplate.rvaprofile")))
            return false;
        // Cleared so that only an alert raised by this command counts. It is looked for as soon as
        // chooseItem returns.
        g_alerts.clear();
        return chooseItem(w, "Update Profile...") && alerted("This is the base template");
    });
    quit(delegate);
    return step.why.isEmpty();
}

bool galleryRoad(const QString &root, Steps &step)
{
    // Spaces, "#" and accented letters in the folder and file names take the road through paths
    // that need escaping in a URL. Making the photos is outside the steps but inside the road's
    // whole time.
    const QString photos = root + QStringLiteral("/My photos #2/été");
    QDir().mkpath(photos);
    for (int i = 0; i < 23; ++i) {
        QImage image(48, 32, QImage::Format_RGB32);
        // Hues run from 0 to 22 * 15 = 330, so each photo has its own colour. A 25th photo would
        // reach 360, beyond the range QColor accepts.
        image.fill(QColor::fromHsv(i * 15, 200, 220));
        image.save(photos + QStringLiteral("/Café #%1 day.jpg").arg(i + 1), "JPG");
    }
    std::unique_ptr<SKTAppDelegate> delegate;
    PhotoCatalogSettingsWindowController *settings = nullptr;
    const QString out = root + QStringLiteral("/Summer gallery");
    step("start to welcome window", [&] { return (delegate = startEdition(QStringLiteral("Tessel Photo"))) && delegate->welcomeWindow(); });
    step("template chooser", [&] { return chooserShown(*delegate); });
    step("new gallery folder", [&] {
        FilePanel::queueAnswer(out);
        Road::click(delegate->templateWindow()->selectButton());
        return Road::waitFor([&] {
            settings = PhotoCatalogSettingsWindowController::shared();
            return settings && settings->isVisible();
        }, 10000);
    });
    step("gallery settings", [&] {
        Road::type(settings->photoCatalogTitleTextField, QStringLiteral("Summer"));
        // With 10 to a page, 23 photos make pages of 10, 10 and 3. findText gives -1 when there is
        // no such choice, and the step then fails.
        const int ten = settings->numPerPagePopupButton->findText(QStringLiteral("10"));
        settings->numPerPagePopupButton->setCurrentIndex(ten);
        return ten >= 0;
    });
    step("scan, summary and pages written", [&] {
        g_alerts.clear();
        FilePanel::queueAnswer(photos);
        Road::click(settings->selectFolderButton);
        const bool done = Road::waitFor([] { return alerted("Done!"); }, 60000);
        // The third page is the last one, so its file shows that the writing went through to the
        // end; the alert alone is not taken as proof.
        return done && QFileInfo::exists(out + QStringLiteral("/photo3.html"));
    });
    // Still null when the road stopped before the settings appeared. The window comes from
    // shared(), not from the delegate's document windows, so quit does not close it.
    if (settings)
        settings->close();
    quit(delegate);
    return step.why.isEmpty();
}

// Points to a local of the running benchmark function, so it must be set before runRoad and is
// good only until that function returns.
QTemporaryDir *g_root = nullptr;

// Runs one road per iteration and reports its time by hand. The roads share g_root, g_alerts and
// the alert responder, so they must run one after the other.
void runRoad(benchmark::State &state, const char *name, bool (*road)(const QString &, Steps &))
{
    int run = 0;
    // "Done!" is dismissed: no browser starts; every other alert takes its first answer.
    Alert::setResponder([](const Alert::Record &r) {
        g_alerts << r.title;
        return int(r.title == QLatin1String("Done!") ? Alert::SecondButton : Alert::FirstButton);
    });
    for (auto _ : state) {
        // The counter gives each iteration its own folder, such as "records road-1", so no run
        // meets the files of an earlier one.
        const QString root = g_root->path() + QStringLiteral("/%1-%2").arg(QString::fromLatin1(name)).arg(++run);
        QDir().mkpath(root);
        Steps steps;
        QElapsedTimer total;
        // Started after the folder is made; the time does include the road's own quitting at its
        // end.
        total.start();
        const bool ok = road(root, steps);
        const double seconds = total.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped at: ") + steps.why));
            // Leaves the loop, as the benchmark library requires after an error, and still reaches
            // the line that replaces the responder.
            break;
        }
        report(name, seconds, steps.list, state);
    }
    // Later alerts still get their first answer but are no longer added to g_alerts.
    Alert::setResponder([](const Alert::Record &) { return int(Alert::FirstButton); });
}

void BM_RecordsRoad(benchmark::State &state)
{
    // Removed with all the road wrote when this function returns, by which time the road has quit
    // the edition.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zibroad-XXXXXX"));
    g_root = &root;
    runRoad(state, "records road", recordsRoad);
}
// Manual time makes the library use the figure from SetIterationTime, not its own clock.
BENCHMARK(BM_RecordsRoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GalleryRoad(benchmark::State &state)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zibroad-XXXXXX"));
    g_root = &root;
    runRoad(state, "gallery road", galleryRoad);
}
BENCHMARK(BM_GalleryRoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
