/*
 * Runs UrlLoader against a local HTTP peer that serves a small site written to a temporary folder,
 * so each result can be compared with bytes the tests made themselves. The fixture builds the site
 * and starts the peer before each test. Most tests then go through the static get with explicit
 * options and look at the returned result, while others use a loader's getData and read its
 * lastError afterwards. Between them they cover bodies, error statuses, time-outs, size limits,
 * schemes, redirects and use from threads.
 */
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "../peers/HttpPeer.h"
#include "platform/UrlLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <thread>

namespace {

class UrlLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
        site = m_temp.path() + "/site";
        QDir().mkpath(site + "/sub");
        page = "<html><head><title>T</title></head><body>Hello &amp; bye</body></html>\n";
        ASSERT_TRUE(testsupport::writeFile(site + "/page.html", page));
        ASSERT_TRUE(testsupport::writeFile(site + "/sub/empty.txt", QByteArray()));
        // 204800 bytes: twice the limit of 102400 that the size test sets, yet well under the
        // 1048576 that fetch allows by default.
        ASSERT_TRUE(testsupport::writeFile(site + "/big.bin", QByteArray(200 * 1024, 'b')));
        peer = std::make_unique<testpeer::HttpPeer>(site);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the peer
        // without checking it again.
        ASSERT_TRUE(peer->running()) << peer->log().toStdString();
    }

    // The path is handed to the peer's url as it is, so a caller that puts a whole address into
    // the query must percent-encode it first.
    UrlLoader::Result fetch(const QString &path, int timeoutMs = 5000, qint64 maxBytes = 1 << 20, int redirects = 5)
    {
        UrlLoader::Options o;
        o.timeoutMs = timeoutMs;
        o.maxBytes = maxBytes;
        o.maxRedirects = redirects;
        return UrlLoader::get(peer->url(path), o);
    }

    // Declared before the peer on purpose: members are destroyed in reverse order, so the peer
    // goes before the folder it was started on is removed.
    QTemporaryDir m_temp;
    QString site;
    QByteArray page;
    std::unique_ptr<testpeer::HttpPeer> peer;
};

TEST_F(UrlLoaderTest, FetchesABodyExactly)
{
    const auto r = fetch("page.html");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.body, page);
    EXPECT_TRUE(r.contentType.startsWith("text/html")) << r.contentType.toStdString();
    EXPECT_TRUE(r.error.isEmpty());

    // An empty file is an empty body, not a failure.
    UrlLoader loader;
    // getData returns bytes alone, so a null array is its sign of failure and an empty one that is
    // not null means success with nothing in it.
    const QByteArray empty = loader.getData(peer->url("sub/empty.txt"));
    EXPECT_FALSE(empty.isNull()) << loader.lastError().toStdString();
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(UrlLoaderTest, ErrorStatusIsAFailureWithItsNumber)
{
    // One loader makes both calls, so an error left over from the 404 would still be seen after
    // the success.
    UrlLoader loader;
    EXPECT_TRUE(loader.getData(peer->url("missing.html")).isNull());
    EXPECT_TRUE(loader.lastError().contains("404")) << loader.lastError().toStdString();
    // A later success clears the error.
    EXPECT_EQ(loader.getData(peer->url("page.html")), page);
    EXPECT_TRUE(loader.lastError().isEmpty());
}

TEST_F(UrlLoaderTest, SlowServersTimeOut)
{
    struct Case { const char *path; int timeoutMs; };
    // A server that waits before answering, and one that trickles its body:
    // the time-out covers the whole transfer.
    for (const Case c : {Case{"slow/5/page.html", 500}, Case{"trickle/60", 800}}) {
        QElapsedTimer t;
        t.start();
        const auto r = fetch(c.path, c.timeoutMs);
        const qint64 elapsed = t.elapsed();
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_TRUE(r.body.isEmpty()) << c.path;
        EXPECT_TRUE(r.error.contains("did not answer within")) << r.error.toStdString();
        // The lower bound shows that the time-out ended the transfer and not some earlier failure.
        // With 500 ms the call must take from 450 to under 2500 ms, with 800 ms from 750 to under
        // 2800.
        EXPECT_GE(elapsed, c.timeoutMs - 50) << c.path;
        EXPECT_LT(elapsed, c.timeoutMs + 2000) << c.path;
    }
    // Within the time-out the slow page arrives.
    const auto ok = fetch("slow/0.3/page.html", 5000);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.body, page);
}

TEST_F(UrlLoaderTest, BodiesOverTheLimitAreRefused)
{
    // With a length (refused before the body) and without one (stopped
    // while streaming).
    for (const char *path : {"big.bin", "endless"}) {
        QElapsedTimer t;
        t.start();
        // The time-out of 10 seconds is twice the 5 seconds allowed below, so a transfer that ran
        // until its time-out could not pass as one stopped for its size.
        const auto r = fetch(path, 10000, 100 * 1024);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_TRUE(r.body.isEmpty()) << path;
        EXPECT_TRUE(r.error.contains("larger than the limit of 102400 bytes")) << r.error.toStdString();
        EXPECT_LT(t.elapsed(), 5000) << path;
    }
    // Exactly at the limit is fine.
    const auto at = fetch("big.bin", 10000, 200 * 1024);
    ASSERT_TRUE(at.ok) << at.error.toStdString();
    EXPECT_EQ(at.body.size(), 200 * 1024);
}

TEST_F(UrlLoaderTest, OnlyHttpAndHttpsAreSpoken)
{
    const QString secret = m_temp.path() + "/secret.txt";
    // The file exists, so the file address below has to fail for its scheme and not because
    // nothing is there.
    ASSERT_TRUE(testsupport::writeFile(secret, "top secret"));
    for (const QString &url : {"file://" + secret, QString("ftp://127.0.0.1/x"), QString("gopher://127.0.0.1/"),
                               QString("127.0.0.1/page.html"), QString("http://"), QString()}) {
        const auto r = UrlLoader::get(url, UrlLoader::Options());
        EXPECT_FALSE(r.ok) << url.toStdString();
        EXPECT_TRUE(r.body.isEmpty()) << url.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << url.toStdString();
    }
    // The scheme's case does not matter.
    const QString upper = peer->url("page.html").replace("http://", "HTTP://");
    EXPECT_TRUE(UrlLoader::get(upper, UrlLoader::Options()).ok);

    // Redirects stay on http: one to a file address is refused.
    const auto toFile = fetch("redirect?to=" + QUrl::toPercentEncoding("file://" + secret));
    EXPECT_FALSE(toFile.ok);
    EXPECT_FALSE(toFile.body.contains("secret"));
    EXPECT_FALSE(toFile.error.isEmpty());

    // Encoding keeps the colon and slashes of the address inside the value of the query parameter.
    const QString back = QUrl::toPercentEncoding(peer->url("page.html"));
    const auto followed = fetch("redirect?to=" + back);
    ASSERT_TRUE(followed.ok) << followed.error.toStdString();
    EXPECT_EQ(followed.body, page);
    EXPECT_TRUE(followed.effectiveUrl.endsWith("/page.html"));

    // With no redirects allowed the very first one is too many, although the same address was
    // followed above with five.
    const auto notFollowed = fetch("redirect?to=" + back, 5000, 1 << 20, 0);
    EXPECT_FALSE(notFollowed.ok);
    EXPECT_TRUE(notFollowed.error.contains("redirect")) << notFollowed.error.toStdString();
}

TEST_F(UrlLoaderTest, UnreachableServerAndWorkerThread)
{
    // Nothing listens on a port of a stopped peer.
    const int port = peer->port();
    peer.reset();
    const auto refused = UrlLoader::get(QString("http://127.0.0.1:%1/page.html").arg(port), UrlLoader::Options());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith("Could not load")) << refused.error.toStdString();

    // Loaders run on worker threads side by side.
    testpeer::HttpPeer again(site);
    ASSERT_TRUE(again.running());
    // Each thread has its own loader and writes its own array, and both are joined before the
    // arrays are read, so no lock is needed here.
    QByteArray a, b;
    std::thread t1([&] { a = UrlLoader().getData(again.url("page.html")); });
    std::thread t2([&] { b = UrlLoader().getData(again.url("big.bin")); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, page);
    EXPECT_EQ(b.size(), 200 * 1024);
}

} // namespace
