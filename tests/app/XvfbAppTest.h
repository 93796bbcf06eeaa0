// A test that runs the application as a separate process on an X server of
// its own, with its own home and runtime folder, and reaches its windows
// through xdotool as a user's pointer and keys would.
#pragma once

#include "AppTestSupport.h"
#include "SessionBusPeer.h"
#include "XvfbChild.h"

#include <functional>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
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
        // A key two shortcuts claimed at once was lost to the user.
        EXPECT_FALSE(app.readAllStandardError().contains("Ambiguous shortcut overload"));
        testsupport::stopProcess(bus.process);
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
        // --all: xdotool takes a window that meets any one condition otherwise.
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(app.processId()), QStringLiteral("--name"), name});
        return found.split(u'\n', Qt::SkipEmptyParts);
    }
    // The titles of the application's windows that show, the front-most
    // first: the X server's stacking order, which no window manager changes
    // here.
    QStringList stackedWindows()
    {
        const QStringList shown = visibleWindows();
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
        p.waitForFinished(testsupport::scaledMs(10000));
        static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\": \\("));
        QStringList titles;
        for (const QString &text : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            const QRegularExpressionMatch m = line.match(text);
            if (m.hasMatch() && shown.contains(QString::number(m.captured(1).toULongLong(nullptr, 16))))
                titles.append(m.captured(2));
        }
        return titles;
    }
    // A session bus of the test's own for the application.
    void startSessionBus()
    {
        ZIB_REQUIRE_PROGRAM("dbus-daemon");
        ZIB_REQUIRE_PROGRAM("gdbus");
        const QString address = bus.start(root);
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }
    // The object paths of the pages `edition`'s instance lists on the bus
    // (empty while it has not taken its name).
    QStringList documents(const QString &edition)
    {
        const SessionBusPeer::Reply r = SessionBusPeer::call(env, SessionBusPeer::nameOf(edition), QStringLiteral("/"),
                                                             QStringLiteral("org.zib.Application.Documents"));
        QStringList paths;
        for (const QString &part : r.out.split(u'\'')) {
            if (part.startsWith(QLatin1String("/documents/")))
                paths.append(part);
        }
        return paths;
    }
    // The whole answer of a page's method, as gdbus prints it.
    QString onPage(const QString &edition, const QString &document, const QString &method, const QStringList &arguments = {})
    {
        return SessionBusPeer::call(env, SessionBusPeer::nameOf(edition), document,
                                    QStringLiteral("org.zib.Document.") + method, arguments).out;
    }
    // Reads what the application wrote to its standard output into `out`
    // until `line` is in it; false after `ms` or when the program ended.
    bool waitForOutput(QByteArray &out, const QByteArray &line, int ms)
    {
        return waitFor([&] {
            app.waitForReadyRead(100);
            out += app.readAllStandardOutput();
            return out.contains(line) || app.state() != QProcess::Running;
        }, ms) && out.contains(line);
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

    SessionBusPeer bus;
    QProcess server;
    QProcess app;
    QProcessEnvironment env; // the application's: the test's X server, home and runtime folder
    QString display;
    QString why;
};

} // namespace apptest
