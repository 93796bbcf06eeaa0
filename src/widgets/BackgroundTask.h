#pragma once
// Long work on a worker thread while the window stays responsive: a
// window-modal progress dialog with Cancel shows once the work takes longer
// than a moment, and the events of the application go on meanwhile.
#include <QString>

#include <functional>

class QWidget;

namespace BackgroundTask {

// Told how far the work is (done of total); answers false once the user cancelled.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Runs `work` on a worker and returns when it ended; false when the user
// pressed Cancel (the work learns it from its progress calls).
bool run(QWidget *parent, const QString &title, const std::function<void(const Progress &)> &work);

} // namespace BackgroundTask
