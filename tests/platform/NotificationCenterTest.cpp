/*
 * Exercises the one notification center shared by the whole process: who is called for a post, in
 * what order, on which thread, and how an observer ends. Posts on the main thread call the
 * observers before returning, while posts from a worker wait for the main event loop. The
 * observers capture local variables of the test, so each test must take its own away again before
 * it returns.
 */
#include <gtest/gtest.h>
#include "platform/NotificationCenter.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace {
struct Listener : QObject {
    int calls = 0;
    void *lastObject = nullptr;
    void refresh() { ++calls; }
    void withNote(const NotificationCenter::Notification &n) { ++calls; lastObject = n.object; }
};
} // namespace

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
    auto &nc = NotificationCenter::defaultCenter();
    Listener a, b;
    int docA = 0, docB = 0;
    QStringList order;
    nc.addObserver("websiteUpdated", &a, [&](const auto &) { order << "a"; });
    nc.addObserver("websiteUpdated", &b, [&](const auto &) { order << "b"; });
    // The last argument limits this observer to posts about docA; the next one names no sender and
    // hears them all. So docB reaches only b, and docA reaches both.
    nc.addObserver("refreshDocIcon", &a, &Listener::withNote, &docA);
    nc.addObserver("refreshDocIcon", &b, &Listener::refresh);

    nc.post("websiteUpdated");
    EXPECT_EQ(order, (QStringList{"a", "b"})); // synchronous on the main thread
    nc.post("refreshDocIcon", &docB);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
    nc.post("refreshDocIcon", &docA);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.lastObject, &docA);
    EXPECT_EQ(b.calls, 2);
    nc.post("otherName");
    EXPECT_EQ(order.size(), 2);
    nc.removeObserver(&a);
    nc.removeObserver(&b);
}

TEST(NotificationCenter, RemovalByTokenOwnerAndDestruction)
{
    auto &nc = NotificationCenter::defaultCenter();
    // Other observers may already be registered in the shared center, so the end compares with
    // this count and not with zero.
    const int before = nc.observerCount();
    int hits = 0;
    auto owner = std::make_unique<QObject>();
    const auto token = nc.addObserver("n", nullptr, [&](const auto &) { ++hits; });
    nc.addObserver("n", owner.get(), [&](const auto &) { hits += 10; });
    nc.addObserver("m", owner.get(), [&](const auto &) { hits += 100; });
    nc.post("n");
    // 1 from the token's observer and 10 from the owner's; "m" was not posted.
    EXPECT_EQ(hits, 11);
    nc.removeObserver(token);
    nc.removeObserver(owner.get(), "m");
    nc.post("m");
    nc.post("n");
    // Only the owner's "n" observer is left, so the post of "m" adds nothing and "n" adds 10: 11 +
    // 10 = 21.
    EXPECT_EQ(hits, 21);
    owner.reset();
    nc.post("n");
    EXPECT_EQ(hits, 21);
    EXPECT_EQ(nc.observerCount(), before);
}

TEST(NotificationCenter, ObserverMayRemoveAnotherOrDeleteItsOwnerDuringDelivery)
{
    auto &nc = NotificationCenter::defaultCenter();
    int second = 0;
    auto *victim = new QObject;
    // Registered first and so called first: it deletes the owner of the second observer while the
    // same post is still being delivered, and that observer must then be passed over.
    nc.addObserver("x", nullptr, [&](const auto &) { delete victim; victim = nullptr; });
    const auto t1 = nc.addObserver("x", victim, [&](const auto &) { ++second; });
    nc.post("x");
    EXPECT_EQ(second, 0);
    EXPECT_EQ(victim, nullptr);
    nc.removeObserver(t1);
    // Tokens count up by one, so this is the first observer, which has no owner to end it. The
    // token removed just before went with its owner already, and removing it again must do no
    // harm.
    nc.removeObserver(t1 - 1);
}

TEST(NotificationCenter, PostFromWorkerThreadArrivesOnMainThread)
{
    auto &nc = NotificationCenter::defaultCenter();
    Listener owner;
    QThread *seenOn = nullptr;
    int calls = 0;
    nc.addObserver("uploadFinished", &owner, [&](const auto &) { seenOn = QThread::currentThread(); ++calls; });
    QThread *worker = QThread::create([&nc] { nc.post("uploadFinished"); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(calls, 0); // queued, not run on the worker
    QElapsedTimer t;
    t.start();
    // The queued call runs only when the main thread handles events; the limit of 5 seconds turns
    // a lost post into a failure instead of a hang.
    while (calls == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenOn, QCoreApplication::instance()->thread());
    nc.removeObserver(&owner);
}
