// A test that runs the application as a separate process on an X server of
// its own, with its own home and runtime folder, and reaches its windows
// through xdotool as a user's pointer and keys would.
#pragma once

#include "AppTestSupport.h"
#include "XvfbChild.h"

#include <functional>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace apptest {

class XvfbAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ZIB_REQUIRE_PROGRAM("Xvfb");
        ZIB_REQUIRE_PROGRAM("xdotool");
        display = testsupport::startOwnXvfb(server, root, QStringLiteral("1280x800x24"), &why);
        ASSERT_FALSE(display.isEmpty()) << why.toStdString();
        env = testsupport::xcbEnvironment(display, root);
    }
    void TearDown() override
    {
        testsupport::stopProcess(app);
        testsupport::stopProcess(server);
        AppTest::TearDown();
    }

    QString xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), arguments);
        p.waitForFinished(testsupport::scaledMs(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The application's windows that show now (named `name`, a pattern).
    QStringList visibleWindows(const QString &name = QStringLiteral(".*"))
    {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(app.processId()), QStringLiteral("--name"), name});
        return found.split(u'\n', Qt::SkipEmptyParts);
    }
    bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > testsupport::scaledMs(ms))
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    QProcess server;
    QProcess app;
    QProcessEnvironment env; // the application's: the test's X server, home and runtime folder
    QString display;
    QString why;
};

} // namespace apptest
