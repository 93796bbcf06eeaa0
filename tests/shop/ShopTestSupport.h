#pragma once
// A shop folder of the test's own, over a fresh copy of the bundled store.
#include "../common/LoopbackPorts.h"
#include "../common/TestSupport.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace shoptest {

class ShopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        folder = root + QStringLiteral("/shop");
        ShopFolder::setPathOverride(folder);
    }
    void TearDown() override { ShopFolder::setPathOverride({}); }

    // Runs the sqlite3 program on the store; its standard output.
    QString sql(const QString &statement)
    {
        const auto r = testsupport::run(QStringLiteral("sqlite3"), {ShopFolder::databasePath(), statement});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).trimmed();
    }

    static ShopProduct product(const QString &name, const QString &code, const QString &price = QStringLiteral("1.00"))
    {
        ShopProduct p;
        p.Product_Name = name;
        p.Product_Code = code;
        p.Product_Price = price;
        return p;
    }
    static ShopCategory category(const QString &name)
    {
        ShopCategory c;
        c.Product_Category_Name = name;
        c.Product_Category_Code = name.left(3);
        c.Product_Category_Weight = 100;
        return c;
    }

    QTemporaryDir tmp;
    QString root;
    QString folder;
};

// php's own web server over `folder` on `port`, as a web host serves the
// shop; true once it answers.
inline bool startPhpServer(QProcess &php, const QString &folder, int port)
{
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start(QStringLiteral("php"), {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"),
                                      folder, QStringLiteral("-d"), QStringLiteral("display_errors=1")});
    if (!php.waitForStarted(testsupport::scaledMs(5000)))
        return false;
    QElapsedTimer t;
    t.start();
    while (!testsupport::portAnswers(port) && t.elapsed() < testsupport::scaledMs(10000))
        QThread::msleep(50);
    return testsupport::portAnswers(port);
}

// Values that once broke statements, pages or PHP code.
inline QStringList hostileValues()
{
    return {QStringLiteral("Men's shirt"), QStringLiteral("x'); DROP TABLE Products;--"),
            QStringLiteral("' OR '1'='1"), QStringLiteral("\\"), QStringLiteral("%s%n"),
            QStringLiteral("Crème ✓"), QString(65536, u'k') + QStringLiteral("ü")};
}

} // namespace shoptest
