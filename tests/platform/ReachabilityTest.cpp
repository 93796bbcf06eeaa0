/*
 * Checks the network probe against what the kernel's routing table says, once on the machine as it
 * is and once where no network exists. The second test starts this same binary again in an empty
 * network namespace, filtered to the first test. An environment variable carries the expected
 * answer to that child, which then returns before it needs the ip program.
 */
#include <gtest/gtest.h>
#include "platform/Reachability.h"
#include "TestSupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {
// The kernel's own answer through iproute2: a route to a public address
// whose device is not loopback.
bool routeTableSaysReachable(QString *device)
{
    // IPv4 is asked first and IPv6 only if it gives no usable device, so a machine with just one
    // of the two still counts as reachable.
    for (const QStringList &args : {QStringList{"-4", "route", "get", "1.1.1.1"},
                                    QStringList{"-6", "route", "get", "2606:4700:4700::1111"}}) {
        const auto r = testsupport::run("ip", args, 10000);
        const QStringList words = QString::fromUtf8(r.out).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        const int dev = words.indexOf("dev");
        // The device is the word after "dev". The bounds check covers output that ends there, and
        // "lo" is refused because a loopback route leads nowhere outside.
        if (r.exitCode == 0 && dev >= 0 && dev + 1 < words.size() && words[dev + 1] != "lo") {
            *device = words[dev + 1];
            return true;
        }
    }
    return false;
}
} // namespace

// Also run inside an empty network namespace by FalseWithoutAnyNetwork, where
// ZIB_EXPECT_REACHABLE=0 says what to expect.
TEST(Reachability, Probe)
{
    QElapsedTimer t;
    t.start();
    const bool reachable = Reachability::isInternetConnection(1500);
    EXPECT_LT(t.elapsed(), 1500);
    const QByteArray expect = qgetenv("ZIB_EXPECT_REACHABLE");
    if (!expect.isEmpty()) {
        EXPECT_EQ(reachable, expect == "1");
        return;
    }
    ZIB_REQUIRE_PROGRAM("ip");
    QString device;
    const bool table = routeTableSaysReachable(&device);
    EXPECT_EQ(reachable, table);
    if (table) {
        EXPECT_EQ(Reachability::routeInterface(), device);
    }
    EXPECT_EQ(Reachability::isDefaultRouteReachable(), reachable);
}

TEST(Reachability, FalseWithoutAnyNetwork)
{
    ZIB_REQUIRE_PROGRAM("unshare");
    // Running "true" in a new namespace shows whether this is permitted at all. A refusal skips
    // the test, except under CI, where it fails so that the check cannot drop out unnoticed.
    const auto probe = testsupport::run("unshare", {"-rn", "true"}, 10000);
    if (probe.exitCode != 0) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "cannot make a network namespace: " << probe.err.toStdString();
        GTEST_SKIP() << "network namespaces not permitted here: " << probe.err.toStdString();
    }
    qputenv("ZIB_EXPECT_REACHABLE", "0");
    const auto r = testsupport::run("unshare", {"-rn", QCoreApplication::applicationFilePath(),
                                                "--gtest_filter=Reachability.Probe"}, 60000);
    qunsetenv("ZIB_EXPECT_REACHABLE");
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // A filter that matches no test also exits with 0, so the output must show that one test
    // really ran and passed.
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}
