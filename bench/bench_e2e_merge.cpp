// The merge road of "Pelorin Label Maker", timed from start to its checked
// sheet: welcome window, template chooser, new site, the full-address block
// and a greeting on the label page, three cards imported through the
// address book, four records picked and generated, each new page opened,
// the sheet of every page exported and drawn by pdftoppm. Reports each step
// and whether every step a user waits over a second for showed progress.
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "../tests/e2e/Road.h"
#include "../tests/common/CheckIndicator.h"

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
#include "platform/ContactsStore.h"
#include "platform/FilePanel.h"
#include "site/SiteSession.h"
#include "widgets/ContactPickerView.h"
#include "widgets/SegmentedControl.h"
#include "window/DragIconView.h"
#include "window/print/PrintCommands.h"
#include "window/mail/RecordCommands.h"
#include "window/SKTWindowController.h"
#include "window/mail/ContactViewController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/listing/ZibNSButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

using e2e::Road;

namespace {

// Three people with four postal addresses, as the first card has two. The road counts on both
// figures: three rows after the import, four records ticked. One literal is split after \x98
// because the letters "de" that follow are hex digits and would be read as part of the escape.
const QByteArray kMergeCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b-arne\r\nN:Lindqvist;Arne;;Dr.;\r\n"
                               "ADR:;;12 Birch Lane;Portland;OR;97201;USA\r\nADR:;;400 Harbor Blvd;Astoria;;97103;USA\r\n"
                               "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nUID:b-zoe\r\nN:\xc3\x98" "deg\xc3\xa5rd;Zo\xc3\xab;;Ms.;\r\n"
                               "ADR:;;Storgata 5;Troms\xc3\xb8;;9008;Norway\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b-chidi\r\nN:Okafor;Chidi;;Mr.;\r\n"
                               "ADR:;;77 Elm Street;Springfield;IL;62701;USA\r\nEND:VCARD\r\n";

using MergeStep = benchroad::Step;

// The palette entry dropped on the canvas at `at`, as the drag loop would.
bool paletteDrop(SKTWindowController *w, const QString &dragName, QPoint at)
{
    // The first entry with the code name is taken; without one nothing is dragged and the result
    // is false.
    DragIconView *entry = nullptr;
    for (DragIconView *e : w->sideBarEntries().dragIconViews())
        if (!entry && e->dragAndDropCodeName == dragName)
            entry = e;
    if (!entry)
        return false;
    bool dropped = false;
    QWidget *canvas = w->graphicView();
    // The runner stands in for Qt's own drag loop, which would wait for a real pointer. It hands
    // the canvas an enter event and then a drop, and reports to the drag source whether the drop
    // was accepted.
    DragIconView::setDragRunner([&](QDrag *drag) {
        // The events get a copy of each format, since the original data belongs to the drag.
        QMimeData data;
        for (const QString &f : drag->mimeData()->formats())
            data.setData(f, drag->mimeData()->data(f));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drop);
        dropped = drop.isAccepted();
        return dropped ? Qt::CopyAction : Qt::IgnoreAction;
    });
    // The pointer moves 40 pixels across and 10 down, 50 in all, where Qt's default distance for
    // starting a drag is 10.
    Road::drag(entry, entry->rect().center(), entry->rect().center() + QPoint(40, 10));
    // The runner holds references to this call's variables, so it must be taken out before the
    // return; a later drag would otherwise use them after they are gone.
    DragIconView::setDragRunner({});
    return dropped;
}

// Clicks the middle of the check box itself, in the viewport's coordinates, because a click
// elsewhere on the row might only select it.
void tickRow(QTreeView *tree, const QModelIndex &row)
{
    Road::click(tree->viewport(), testsupport::checkIndicatorCenter(tree, row));
}

// The label maker reaches the address book and the sheet of every page
// from its toolbar, as a user clicks them.
bool clickToolbarItem(SKTWindowController *w, const char *objectName)
{
    // A disabled action counts as unreachable, as does one whose button sits on a hidden bar. An
    // unknown name gives null and ends the same way, with the name on stderr.
    QAction *item = w->findChild<QAction *>(QString::fromLatin1(objectName));
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (item && item->isEnabled() && bar->isVisible() && bar->actions().contains(item))
            if (QWidget *button = bar->widgetForAction(item)) {
                Road::click(button);
                return true;
            }
    std::fprintf(stderr, "toolbar: %s not reachable\n", objectName);
    return false;
}

// The label maker started, its template chooser and a new site of its
// first template, each a step; false where the road could not go on.
bool openLabelSite(benchroad::Steps &step, std::unique_ptr<SKTAppDelegate> &delegate, SKTWindowController *&w,
                   const QString &root)
{
    // The delegate and the window are handed back through the reference parameters even when a
    // later step fails, so the caller must still call closeRoad.
    bool ok = step("start to welcome window", [&] {
        // The name is set first, so that the settings are reset and the delegate is built under
        // this edition.
        Bundle::setDisplayName(QStringLiteral("Pelorin Label Maker"));
        EditionSettings::shared().reset();
        SiteSession::emptyReceivedPagesFolder();
        delegate = std::make_unique<SKTAppDelegate>();
        delegate->applicationWillFinishLaunching();
        ImportPageWindowController::installApplicationCommand();
        delegate->installApplicationCommands();
        return delegate->showWelcomeWindow() != nullptr;
    });
    ok = ok && step("template chooser", [&] {
        Road::click(delegate->welcomeWindow()->addNewWebsiteButton());
        // The icons are read in the next step, so the chooser must be visible and also done with
        // preparing its templates.
        return Road::waitFor([&] { return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                                          && !delegate->isPreparingTemplates(); });
    });
    ok = ok && step("new site", [&] {
        QWidget *chooser = delegate->templateWindow();
        if (!QTest::qWaitForWindowExposed(chooser))
            return false;
        TemplateIconButton *icon = nullptr;
        // Takes the first icon that can be seen, so no category has to be opened when one already
        // shows its templates.
        for (TemplateIconButton *i : delegate->siteIconArray())
            if (!icon && i->isVisibleTo(chooser))
                icon = i;
        // With templates present but none in view, the first one is used and its category is
        // opened so that it can be clicked. With no templates at all the icon stays null and the
        // step fails.
        if (!icon && !delegate->siteIconArray().isEmpty()) {
            // Its category first.
            icon = delegate->siteIconArray().first();
            Road::click(chooser->findChild<QPushButton *>(QStringLiteral("category:") + icon->categoryFolder()));
        }
        if (!icon)
            return false;
        Road::click(icon);
        // Queued before the select button is clicked, because that click leads to the question of
        // where the site goes.
        FilePanel::queueAnswer(root + QStringLiteral("/Letters"));
        Road::click(delegate->templateWindow()->selectButton());
        return Road::waitFor([&] {
            w = delegate->documentWindows().isEmpty() ? nullptr : delegate->documentWindows().last();
            return w != nullptr;
        });
    });
    return ok;
}

// Closes the documents while the delegate still exists, lets pending events run, and only then
// destroys it. The loop walks its own copy of the list, so closing a window cannot disturb it. A
// null delegate, left by a road that stopped at once, is allowed.
void closeRoad(std::unique_ptr<SKTAppDelegate> &delegate)
{
    for (SKTWindowController *d : delegate ? delegate->documentWindows() : QList<SKTWindowController *>())
        d->close();
    Road::settle();
    delegate.reset();
    Road::settle();
}

// Travels the whole merge road and returns true if each step succeeded. Steps and reason are
// filled in on failure too, and the application is closed in either case, so the next run starts
// afresh.
bool runMergeRoad(const QString &root, QList<MergeStep> &steps, QString *why)
{
    std::unique_ptr<SKTAppDelegate> delegate;
    SKTWindowController *w = nullptr;
    benchroad::Steps step;
    bool ok = openLabelSite(step, delegate, w, root);
    ok = ok && step("address block and greeting", [&] {
        // Removes the first text block of the template by selecting it with a click and pressing
        // Delete. The break matters: the deletion changes the list being walked, so the loop must
        // not go on.
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g)) {
                Road::click(w->graphicView(), w->graphicView()->widgetRectFromCanvas(t->bounds()).center());
                QTest::keyClick(w->graphicView(), Qt::Key_Delete);
                Road::settle();
                break;
            }
        Road::click(w->sidebarSwitchSegmentedControl()->segment(0));
        // The position is given in canvas units and turned into widget pixels, which is what the
        // drop event carries; the block lands at the same spot of the label whatever the zoom.
        const QPoint corner = w->graphicView()->widgetRectFromCanvas(QRectF(8, 6, 1, 1)).topLeft();
        if (!paletteDrop(w, QStringLiteral("zib_personaltag_fulladdress"), corner) || w->document()->graphics().isEmpty())
            return false;
        // Relies on a new graphic being put at the end of the list. The cast then makes sure that
        // it is a text block and can be edited.
        auto block = std::dynamic_pointer_cast<SKTText>(w->document()->graphics().last());
        if (!block)
            return false;
        Road::doubleClick(w->graphicView(), w->graphicView()->widgetRectFromCanvas(block->bounds()).center());
        auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
        if (!editing)
            return false;
        // The cursor goes to the end first, so the greeting follows the address tags instead of
        // landing among them; the leading line break gives it a line of its own.
        QTest::keyClick(editing, Qt::Key_End, Qt::ControlModifier);
        Road::type(editing, QStringLiteral("\nDear [TITLE] [LAST_NAME],"));
        // A click near the opposite corner, 5 pixels in from each edge, leaves the text block
        // before the page is saved.
        Road::click(w->graphicView(), QPoint(w->graphicView()->width() - 5, w->graphicView()->height() - 5));
        return benchroad::chooseItem(w, "Save");
    });
    ContactViewController *picker = nullptr;
    ok = ok && step("address book and vCard import", [&] {
        const QString vcf = root + QStringLiteral("/people.vcf");
        QFile f(vcf);
        // A short write fails the step here, rather than showing up later as a wrong number of
        // people.
        if (!f.open(QIODevice::WriteOnly) || f.write(kMergeCards) != kMergeCards.size())
            return false;
        f.close();
        if (!clickToolbarItem(w, "addressBookToolbarItem"))
            return false;
        picker = RecordCommands::contactViewController();
        if (!picker || !Road::waitFor([&] { return picker->isVisible(); }, 5000)) {
            std::fprintf(stderr, "road: the address book did not open\n");
            return false;
        }
        FilePanel::queueAnswer(vcf);
        Road::click(picker->findChild<QAbstractButton *>(QStringLiteral("importVCardButton")));
        // Only top-level rows are counted, which are people and not addresses. The test is for
        // exactly 3, so the address book must be empty when the road starts.
        const QAbstractItemModel *rows = picker->peoplePickerView()->treeView()->model();
        if (Road::waitFor([rows] { return rows->rowCount() == 3; }, 10000))
            return true;
        std::fprintf(stderr, "road: %d people listed after the import\n", rows->rowCount());
        return false;
    });
    ok = ok && step("pick four records and generate", [&] {
        QTreeView *tree = picker->peoplePickerView()->treeView();
        const QAbstractItemModel *rows = tree->model();
        // People are the top rows and their addresses the rows beneath. Ticking each child row
        // gives 2 + 1 + 1 = 4 records, where ticking people would give 3.
        for (int i = 0; i < rows->rowCount(); ++i)
            for (int c = 0; c < rows->rowCount(rows->index(i, 0)); ++c)
                tickRow(tree, rows->index(c, 0, rows->index(i, 0)));
        // The answer to the alert is queued before the click that brings it up, so that nothing
        // waits for a user.
        Alert::queueResponse(Alert::FirstButton);
        Road::click(picker->saveContactsButton());
        // Four records give four new pages, and the design page makes the fifth tile.
        return Road::waitFor([w] { return w->pageTiles().size() == 5; }, 60000);
    });
    ok = ok && step("open each new page", [&] {
        // The design's name is read before the loop, as the document's file changes with each page
        // opened.
        const QString design = QFileInfo(w->document()->fileURL()).fileName();
        for (ZibNSButton *t : w->pageTiles()) {
            if (t->pageName() == design)
                continue;
            // A copy of the name is kept for the wait, which ends once the window's document is
            // the page that was clicked.
            const QString name = t->pageName();
            Road::click(t);
            if (!Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == name; }, 20000))
                return false;
        }
        return true;
    });
    const QString pdf = root + QStringLiteral("/sheet.pdf");
    ok = ok && step("export sheet of different labels", [&] {
        bool ended = false;
        QString output;
        // Connected before the click, so a run that finishes at once is not missed, and
        // disconnected before the lambda returns, because the slot writes to its local variables.
        auto c = QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished,
                                  [&](const QString &o, const QString &) {
                                      ended = true;
                                      output = o;
                                  });
        FilePanel::queueAnswer(pdf);
        const bool chosen = clickToolbarItem(w, "exportDifferentLabelsToolbarItem");
        // If the toolbar item could not be clicked, the minute's wait is skipped. The run must
        // also name the very file that was queued, not just end.
        const bool done = chosen && Road::waitFor([&] { return ended; }, 60000);
        QObject::disconnect(c);
        return done && output == pdf;
    });
    ok = ok && step("sheet drawn by pdftoppm", [&] {
        QProcess p;
        // With -singlefile, pdftoppm draws one page and adds no page number, so the picture is
        // exactly sheet.png. At 144 dots an inch each PDF point, 1/72 inch, becomes 2 pixels. The
        // program must be on the PATH.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, root + QStringLiteral("/sheet")});
        // A clean exit is not taken as proof: the picture must also load.
        return p.waitForFinished(60000) && p.exitCode() == 0
               && !QImage(root + QStringLiteral("/sheet.png")).isNull();
    });
    steps = step.list;
    // Alerts are answered from a queue without being seen, so their titles are added to the
    // reason, as in "new site (alerts: A;B)".
    if (!step.why.isEmpty()) {
        QStringList alerts;
        for (const Alert::Record &r : Alert::recorded())
            alerts << r.title;
        *why = step.why + QStringLiteral(" (alerts: ") + alerts.join(u';') + u')';
    }
    closeRoad(delegate);
    return ok;
}

void BM_MergeRoadToCheckedSheet(benchmark::State &state)
{
    int run = 0;
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/zibmerge-XXXXXX"));
    for (auto _ : state) {
        const QString root = work.path() + QStringLiteral("/run%1").arg(++run);
        QDir().mkpath(root);
        QList<MergeStep> steps;
        QString why;
        QElapsedTimer total;
        total.start();
        const bool ok = runMergeRoad(root, steps, &why);
        const double seconds = total.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped at: ") + why));
            return;
        }
        std::printf("\nmerge road, start to checked sheet: %.2f s\n", seconds);
        for (const MergeStep &s : steps)
            std::printf("  %-34s %7.3f s%s\n", qPrintable(s.name), s.seconds,
                        s.seconds > 1.0 ? (s.progress ? "  (progress shown)" : "  (NO PROGRESS SHOWN)") : "");
        // Sorts a copy, so that steps keeps the order of the road.
        QList<MergeStep> slowest = steps;
        std::sort(slowest.begin(), slowest.end(), [](const MergeStep &a, const MergeStep &b) { return a.seconds > b.seconds; });
        std::printf("three slowest steps:");
        for (int i = 0; i < 3 && i < slowest.size(); ++i)
            std::printf(" %s (%.2f s)%s", qPrintable(slowest.at(i).name), slowest.at(i).seconds, i < 2 ? "," : "\n");
        int unmarked = 0;
        // Counts a step when it lasted over a second and showed no progress: 1.4 s without it adds
        // 1, while 0.9 s adds nothing. The sum becomes a counter in the benchmark's results.
        for (const MergeStep &s : steps)
            unmarked += s.seconds > 1.0 && !s.progress ? 1 : 0;
        state.counters["slow_steps_without_progress"] = unmarked;
    }
}
BENCHMARK(BM_MergeRoadToCheckedSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// An address book as a large export holds it: `count` distinct people from
// `first` on, each with a title, organisation, two e-mail addresses, two
// telephone numbers and a postal address (about 430 bytes a card).
QByteArray exportedCards(int first, int count)
{
    static const char *const given[] = {"Anna", "Bram", "Chloé", "Dmitri", "Eva", "Farid", "Greta", "Hugo",
                                        "Ines", "Jonas", "Kaito", "Lena", "Mateo", "Nora", "Oskar", "Priya"};
    static const char *const family[] = {"Andersson", "Brennan", "Castillo", "Dubois", "Eriksen", "Fischer",
                                         "García", "Hoffmann", "Ivanova", "Jensen", "Kowalski", "Lindqvist",
                                         "Moreau", "Nakamura", "Okafor", "Petrov", "Quinn", "Rossi"};
    // Each entry holds the last four parts of a vCard address: town, region, postal code and
    // country. Two semicolons in a row mean an empty region.
    static const char *const cities[] = {"Springfield;IL;62701;USA", "Portland;OR;97201;USA",
                                         "Tromsø;;9008;Norway", "Lyon;;69002;France", "Graz;;8010;Austria"};
    QByteArray data;
    // Reserves a little more than a card needs, so the buffer need not grow again and again:
    // 96,000 cards ask for 42,240,000 bytes at once.
    data.reserve(qsizetype(count) * 440);
    for (int i = first; i < first + count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The pairs of names repeat after 16 * 18 = 288 people, so the number is added to the
        // family name to keep each person distinct. For i = 35 this takes given name 3 and family
        // name 35 / 16 = 2, followed by -35.
        const QByteArray g = given[i % 16], f = QByteArray(family[(i / 16) % 18]) + '-' + n;
        // The number, padded to 12 digits, ends the UID: 35 gives 000000000035, so no two cards
        // share one. The doubled backslashes put vCard escapes into the text, for a comma in the
        // company and a line break in the street.
        data += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:5d1c0000-0000-4000-8000-" + n.rightJustified(12, '0')
                + "\r\nN:" + f + ';' + g + ";;" + (i % 3 ? "Ms." : "Dr.") + ";\r\nFN:" + g + ' ' + f
                + "\r\nORG:Company " + QByteArray::number(i % 977) + "\\, Ltd.\r\nTITLE:Buyer\r\n"
                + "EMAIL;TYPE=work:" + g.toLower() + '.' + n + "@company" + QByteArray::number(i % 977) + ".example\r\n"
                + "EMAIL;TYPE=home:" + n + "@home.example.org\r\nTEL;TYPE=cell:+1 555 01" + n + "\r\n"
                + "TEL;TYPE=work:+1 555 02" + n + "\r\nADR;TYPE=home:;;" + n + " Long Street Name\\nApartment "
                + QByteArray::number(i % 40) + ';' + cities[i % 5] + "\r\nEND:VCARD\r\n";
    }
    return data;
}

// A new process opens an address book of 100,000 people from the label
// maker's toolbar: the figure is the time from the click to the first paint
// of the list. The book (two files, 96,000 and 4,000 people) is written
// before the clock. One round a process (the book, once read, stays in the
// process): run it as its own process for each round.
bool runAddressBookRoad(const QString &root, double *opened, QString *why)
{
    // The book goes into the application's own contacts folder, not under root, and before the
    // delegate is made, so it is already there when the address book opens.
    const QString folder = ContactsStore::folder();
    QDir().mkpath(folder);
    // The second file starts where the first stops: numbers 0 to 95,999, then 96,000 to 99,999.
    // With no person in both, the list must come to exactly 100,000.
    for (const auto &[name, first, count] : {std::tuple{"exported.vcf", 0, 96000}, std::tuple{"club.vcf", 96000, 4000}}) {
        QFile f(folder + u'/' + QLatin1String(name));
        const QByteArray cards = exportedCards(first, count);
        if (!f.open(QIODevice::WriteOnly) || f.write(cards) != cards.size())
            return false;
    }
    std::unique_ptr<SKTAppDelegate> delegate;
    SKTWindowController *w = nullptr;
    benchroad::Steps step;
    bool ok = openLabelSite(step, delegate, w, root);
    ok = ok && step("address book of 100,000 to its first paint", [&] {
        // The list's viewport paints: the first paint with people shown ends the step.
        struct FirstPaint : QObject
        {
            bool seen = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Installed on the application, the filter sees the events of all its widgets. The
                // paint goes to the tree's viewport, so the tree is found as its parent; a paint
                // of a still empty list does not count. Returning false lets each event go on to
                // its target.
                if (event->type() == QEvent::Paint && watched->parent()
                    && watched->parent()->objectName() == QLatin1String("contactTreeView"))
                    if (auto *list = qobject_cast<QTreeView *>(watched->parent()); list && list->model()->rowCount() > 0)
                        seen = true;
                return false;
            }
        } painted;
        qApp->installEventFilter(&painted);
        // Started just before the click, so finding the toolbar button counts but opening the site
        // does not.
        QElapsedTimer clock;
        clock.start();
        const bool clicked = clickToolbarItem(w, "addressBookToolbarItem");
        const bool shown = clicked && Road::waitFor([&] { return painted.seen; }, 60000);
        *opened = clock.nsecsElapsed() / 1e9;
        // Taken off as soon as the time is read, since it runs for each event in the application.
        qApp->removeEventFilter(&painted);
        ContactViewController *picker = RecordCommands::contactViewController();
        // The rows are counted after the clock has been read, so the check does not add to the
        // figure. Without a picker the count is 0 and the step fails.
        const int people = picker ? picker->peoplePickerView()->treeView()->model()->rowCount() : 0;
        if (people != 100000)
            std::fprintf(stderr, "road: %d people listed\n", people);
        return shown && people == 100000;
    });
    if (!step.why.isEmpty())
        *why = step.why;
    closeRoad(delegate);
    return ok;
}

void BM_AddressBookOf100000Opens(benchmark::State &state)
{
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/zibbook-XXXXXX"));
    for (auto _ : state) {
        double opened = 0;
        QString why;
        if (!runAddressBookRoad(work.path(), &opened, &why)) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped at: ") + why));
            return;
        }
        // Only the time from click to paint is reported; writing the book and opening the site
        // stay out of it.
        state.SetIterationTime(opened);
        std::printf("\naddress book of 100,000 people, click to first paint: %.3f s\n", opened);
    }
}
// One iteration only, because a second in the same process would find the book already read and
// measure something else.
BENCHMARK(BM_AddressBookOf100000Opens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
