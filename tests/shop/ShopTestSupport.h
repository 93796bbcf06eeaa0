#pragma once
// A shop folder of the test's own, over a fresh copy of the bundled store.
#include "../common/LoopbackPorts.h"
#include "../common/PhpServer.h"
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

// php's own web server over `folder`, as a web host serves the shop, on a
// port of its own; the port once it answers, else 0.
inline int startPhpServer(QProcess &php, const QString &folder)
{
    return testsupport::startPhpOnOwnPort(php, {QStringLiteral("-t"), folder, QStringLiteral("-d"), QStringLiteral("display_errors=1")});
}

// Values that once broke statements, pages or PHP code.
inline QStringList hostileValues()
{
    return {QStringLiteral("Men's shirt"), QStringLiteral("x'); DROP TABLE Products;--"),
            QStringLiteral("' OR '1'='1"), QStringLiteral("\\"), QStringLiteral("%s%n"),
            QStringLiteral("Crème ✓"), QString(65536, u'k') + QStringLiteral("ü")};
}

} // namespace shoptest
