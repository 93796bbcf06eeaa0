#pragma once
// What the end-to-end road figures share: a watch on progress windows and
// the record of one timed step.
#include "../tests/e2e/Road.h"
#include "app/ImportPageWindowController.h"
#include "app/SKTAppDelegate.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "site/SiteSession.h"
#include "window/SKTWindowController.h"
#include "window/dialogs/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace benchroad {

// The edition started as main() starts it, with its merged menus, up to
// its welcome window.
inline std::unique_ptr<SKTAppDelegate> startEdition(const QString &edition)
{
    Bundle::setDisplayName(edition);
    EditionSettings::shared().reset();
    SiteSession::emptyReceivedPagesFolder();
    auto delegate = std::make_unique<SKTAppDelegate>();
    delegate->applicationWillFinishLaunching();
    ImportPageWindowController::installApplicationCommand();
    delegate->installApplicationCommands();
    delegate->showWelcomeWindow();
    return delegate;
}

// Notes every progress window that shows, whatever the step.
class ProgressWatch : public QObject
{
public:
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ProgressIndicatorWindowController *>(watched))
            ++shown;
        return false;
    }
};

struct Step
{
    QString name;
    double seconds = 0;
    bool progress = false;
    double cpu = 0; // processor time of the whole process, where a road notes it
};

// Times named steps, each until its events settle; the first that fails
// stops the road and names itself in `why`.
class Steps
{
public:
    Steps() { qApp->installEventFilter(&m_watch); }
    ~Steps() { qApp->removeEventFilter(&m_watch); }
    Steps(const Steps &) = delete;
    Steps &operator=(const Steps &) = delete;

    bool operator()(const char *name, const std::function<bool()> &body)
    {
        if (!m_ok)
            return false;
        const int before = m_watch.shown;
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu = std::clock();
        m_ok = body();
        e2e::Road::settle();
        list.append({QString::fromLatin1(name), t.nsecsElapsed() / 1e9, m_watch.shown > before,
                     double(std::clock() - cpu) / CLOCKS_PER_SEC});
        if (!m_ok)
            why = QString::fromLatin1(name);
        return m_ok;
    }

    QList<Step> list;
    QString why;

private:
    ProgressWatch m_watch;
    bool m_ok = true;
};

// Prints the road's figure, each step with its processor time, and the
// three slowest; counts the steps over a second that showed no progress.
inline void report(const char *road, double seconds, const QList<Step> &steps, benchmark::State &state)
{
    std::printf("\n%s: %.2f s\n", road, seconds);
    for (const Step &s : steps)
        std::printf("  %-34s %7.3f s wall %7.3f s cpu%s\n", qPrintable(s.name), s.seconds, s.cpu,
                    s.seconds > 1.0 ? (s.progress ? "  (progress shown)" : "  (NO PROGRESS SHOWN)") : "");
    QList<Step> slowest = steps;
    std::sort(slowest.begin(), slowest.end(), [](const Step &a, const Step &b) { return a.seconds > b.seconds; });
    std::printf("three slowest steps:");
    for (int i = 0; i < 3 && i < slowest.size(); ++i)
        std::printf(" %s (%.2f s)%s", qPrintable(slowest.at(i).name), slowest.at(i).seconds,
                    i < 2 && i + 1 < slowest.size() ? "," : "\n");
    int unmarked = 0;
    for (const Step &s : steps)
        unmarked += s.seconds > 1.0 && !s.progress ? 1 : 0;
    state.counters["steps"] = double(steps.size());
    state.counters["slow_steps_without_progress"] = unmarked;
}

// Every window closed (a question takes the benchmarks' answer) and the
// delegate ended, as a quit does.
inline void quitEdition(std::unique_ptr<SKTAppDelegate> &delegate)
{
    for (SKTWindowController *w : delegate ? delegate->documentWindows() : QList<SKTWindowController *>())
        w->close();
    e2e::Road::settle();
    delegate.reset();
}

// The newest document window, where a road's step opened one.
inline SKTWindowController *lastWindow(SKTAppDelegate &d)
{
    return d.documentWindows().isEmpty() ? nullptr : d.documentWindows().last();
}

// Chooses a menu item as a user would; says on stderr what the menu shows when it is not there.
inline bool choose(QMainWindow *w, const char *menu, const char *item)
{
    QString why;
    const bool ok = e2e::Road::chooseMenuItem(w, QString::fromUtf8(menu), QString::fromUtf8(item), &why);
    if (!ok)
        std::fprintf(stderr, "menu: %s\n", qPrintable(why));
    return ok;
}

// The title of the menu of the window's merged bar that holds the item
// `item`, found by its text as a user finds it (an exact title before one
// its validation grew, "Undo" as "Undo Move"); empty when no menu of the
// bar holds it.
inline QString menuHolding(QMainWindow *w, const QString &item)
{
    QString grown;
    for (QAction *top : w ? w->menuBar()->actions() : QList<QAction *>()) {
        if (!top->menu() || !top->isVisible())
            continue;
        const QString title = top->text().remove(u'&');
        QAction *found = e2e::Road::menuItem(w, title, item);
        if (found && found->isVisible() && found->text().remove(u'&') == item)
            return title;
        if (found && grown.isEmpty())
            grown = title;
    }
    return grown;
}

// Chooses the item `item` in whichever menu of the edition's merged bar
// holds it ("Add New" in one edition, "Insert" in another); false, and what
// the bar shows on stderr, when no menu holds it.
inline bool chooseItem(QMainWindow *w, const char *item)
{
    const QString title = menuHolding(w, QString::fromUtf8(item));
    if (title.isEmpty()) {
        QStringList shown;
        for (QAction *top : w ? w->menuBar()->actions() : QList<QAction *>())
            if (top->menu() && top->isVisible())
                shown << top->text().remove(u'&');
        std::fprintf(stderr, "menu: no menu holds \"%s\" (the bar shows: %s)\n", item,
                     qPrintable(shown.join(QStringLiteral("; "))));
        return false;
    }
    return choose(w, title.toUtf8().constData(), item);
}

} // namespace benchroad
