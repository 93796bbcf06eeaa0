/*
 * Hides a window while a long run edits its page, shows it again afterwards, and measures the
 * process's resident memory. The pause state is kept by the graphic view, so a window without one
 * is still hidden and shown.
 */
#include "window/SKTWindowController_runState.h"

#include "canvas/SKTGraphicView.h"
#include "window/JobWindow.h"

#include <QMainWindow>

#include <QFile>
#include <unistd.h>

namespace windowrun {

bool getPauseDrawGraphicsFlag(const JobWindow &window)
{
    return window.graphicView() && window.graphicView()->pauseDrawGraphicFlag();
}

void pauseDrawGraphicsForRun(JobWindow &window)
{
    if (SKTGraphicView *view = window.graphicView())
        view->setPauseDrawGraphicFlag(true);
    window.mainWindow()->lower();
    window.mainWindow()->setWindowOpacity(0.0);
}

void restoreDrawGraphicFlag(JobWindow &window)
{
    window.mainWindow()->setWindowOpacity(1.0);
    // The flag is cleared only when set, so a repeated call leaves the canvas alone.
    if (SKTGraphicView *view = window.graphicView(); view && view->pauseDrawGraphicFlag())
        view->setPauseDrawGraphicFlag(false);
    window.mainWindow()->raise();
}

void setClearFlag(JobWindow &window, bool clear)
{
    if (SKTGraphicView *view = window.graphicView())
        view->setClearBackground(clear);
}

qint64 getMemoryUsedInBytes()
{
    // The second field of statm is the resident set, in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // With 1200 as second field and pages of 4096 bytes the result is 4915200. A missing field
    // fails to convert and gives 0.
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0)
        return 0;
    return pages * pageSize;
}

qint64 getMemoryUsedInMegaBytes()
{
    // Rounds down: 4915200 bytes give 4.
    return getMemoryUsedInBytes() / 1048576;
}

} // namespace windowrun
