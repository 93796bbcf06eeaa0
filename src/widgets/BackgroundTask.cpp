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
    std::unique_ptr<QThread> worker(QThread::create([shared, &work] {
        work([shared](qint64 done, qint64 total) {
            shared->done.store(done);
            shared->total.store(total);
            return !shared->cancel.load();
        });
    }));
    QProgressDialog dialog(title, StringTables::localized(QStringLiteral("Cancel")), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("importProgressDialog"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [shared] { shared->cancel.store(true); });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&dialog, shared] {
        const qint64 total = shared->total.load();
        if (total > 0)
            dialog.setValue(int(shared->done.load() * 1000 / total));
    });
    tick.start(50);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    tick.stop();
    dialog.hide();
    return !shared->cancel.load();
}
