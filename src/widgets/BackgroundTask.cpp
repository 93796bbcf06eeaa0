/*
 * Runs a function on its own thread while a nested event loop keeps the calling thread handling
 * events. The two sides share only atomic values: the worker stores its progress and reads the
 * cancel flag, while a timer shows the progress in a dialog whose Cancel sets the flag. Cancelling
 * doesn't stop the thread; the work has to return by itself.
 */
#include "widgets/BackgroundTask.h"

#include "platform/StringTables.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

bool BackgroundTask::run(QWidget *parent, const QString &title, const std::function<void(const Progress &)> &work)
{
    struct Shared
    {
        std::atomic<bool> cancel{false};
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
    };
    auto shared = std::make_shared<Shared>();
    // Holding work by reference is possible because run waits for the thread before it returns.
    std::unique_ptr<QThread> worker(QThread::create([shared, &work] {
        work([shared](qint64 done, qint64 total) {
            shared->done.store(done);
            shared->total.store(total);
            return !shared->cancel.load();
        });
    }));
    // The dialog is made only once the work takes a moment: a quick import
    // pays for no window.
    std::unique_ptr<QProgressDialog> dialog;
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!dialog) {
            dialog = std::make_unique<QProgressDialog>(title, StringTables::localized(QStringLiteral("Cancel")), 0,
                                                       1000, parent);
            dialog->setObjectName(QStringLiteral("importProgressDialog"));
            dialog->setWindowModality(Qt::WindowModal);
            // Otherwise reaching 1000 would reset and hide the dialog while the work is still
            // running.
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setMinimumDuration(0);
            QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop,
                             [shared] { shared->cancel.store(true); });
            tick.setInterval(50);
        }
        const qint64 total = shared->total.load();
        // Scaled to 0..1000: 3 of 12 gives 250. An unknown total shows 0 and avoids dividing by
        // zero.
        dialog->setValue(total > 0 ? int(shared->done.load() * 1000 / total) : 0);
    });
    tick.start(400);
    worker->start();
    // The quit call is queued to this thread, so a worker that ends between this check and exec
    // still ends the loop.
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    tick.stop();
    if (dialog)
        dialog->hide();
    return !shared->cancel.load();
}
