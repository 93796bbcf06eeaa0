#pragma once
// An X server of the test's own (Xvfb picks a free display and holds it),
// and cases of this test program run again there with the xcb platform.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace testsupport {

struct XvfbChildResult
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Starts Xvfb with one screen of `screen` ("WxHxD") in `server`; Xvfb
// chooses a free display number itself and writes it to fd 5 once it takes
// clients. The number, or an empty string with `why`.
inline QString startOwnXvfb(QProcess &server, const QString &folder, const QString &screen, QString *why)
{
    const QString displayFile = folder + QStringLiteral("/display");
    server.setStandardErrorFile(folder + QStringLiteral("/xvfb.log"));
    server.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("exec Xvfb -displayfd 5 -screen 0 %1 -nolisten tcp 5>'%2'")
                                            .arg(screen, displayFile)});
    if (!server.waitForStarted(scaledMs(10000))) {
        *why = QStringLiteral("Xvfb did not start: ") + server.errorString();
        return {};
    }
    QString display;
    const QDeadlineTimer ready(scaledMs(10000));
    while (display.isEmpty() && !ready.hasExpired() && server.state() == QProcess::Running) {
        QFile f(displayFile);
        if (f.open(QIODevice::ReadOnly))
            display = QString::fromLatin1(f.readAll()).trimmed();
        if (display.isEmpty())
            QThread::msleep(50);
    }
    if (display.isEmpty())
        *why = QStringLiteral("Xvfb gave no display number: ")
               + QString::fromUtf8(readFile(folder + QStringLiteral("/xvfb.log")));
    return display;
}

// The environment of a program shown on `display` with the xcb platform,
// with a private runtime folder under `folder`.
// A picture of the whole screen of `env`'s display, through a file in
// `folder`; null when none could be taken.
inline QImage screenShot(const QProcessEnvironment &env, const QString &folder)
{
    QProcess p;
    p.setProcessEnvironment(env);
    const QString png = folder + QStringLiteral("/shot.png");
    QFile::remove(png);
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), png});
    p.waitForFinished(scaledMs(20000));
    return QImage(png);
}

inline QProcessEnvironment xcbEnvironment(const QString &display, const QString &folder)
{
    const QString runtime = folder + QStringLiteral("/xdg");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    return env;
}

// Runs `--gtest_filter=filter` (disabled cases included) of this program
// with `env`, for `timeoutMs` at most.
inline XvfbChildResult runChild(const QString &filter, const QProcessEnvironment &env, int timeoutMs)
{
    XvfbChildResult result;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(scaledMs(10000))) {
        result.output = QStringLiteral("the child process did not start: ") + child.errorString();
        return result;
    }
    result.finished = child.waitForFinished(scaledMs(timeoutMs));
    if (!result.finished)
        child.kill();
    result.output = QString::fromUtf8(child.readAll());
    result.exitCode = result.finished ? child.exitCode() : -1;
    return result;
}

// Starts openbox on the environment's display; true once it manages the
// screen (it runs its start-up command then), else false with `why`.
inline bool startOpenbox(QProcess &manager, const QProcessEnvironment &env, const QString &folder, QString *why)
{
    manager.setProcessEnvironment(env);
    manager.setStandardOutputFile(folder + QStringLiteral("/openbox.log"));
    manager.setStandardErrorFile(folder + QStringLiteral("/openbox.log"), QIODevice::Append);
    const QString managing = folder + QStringLiteral("/managing");
    manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                              QStringLiteral("touch '%1'").arg(managing)});
    const QDeadlineTimer ready(scaledMs(20000));
    while (!QFile::exists(managing) && !ready.hasExpired() && manager.state() != QProcess::NotRunning)
        QThread::msleep(50);
    if (!QFile::exists(managing))
        *why = QStringLiteral("openbox did not start: ") + QString::fromUtf8(readFile(folder + QStringLiteral("/openbox.log")));
    return QFile::exists(managing);
}

// Runs `--gtest_filter=filter` (disabled cases included) on a fresh Xvfb of
// `screen`, with openbox managing it when asked and `extra` added to the
// child's environment; the server is stopped before this returns.
inline XvfbChildResult runOnOwnXvfb(const QString &filter, const QString &screen, int timeoutMs,
                                    bool windowManager = false, const QProcessEnvironment &extra = {})
{
    XvfbChildResult result;
    QTemporaryDir work;
    QProcess server;
    QProcess manager;
    const QString display = startOwnXvfb(server, work.path(), screen, &result.output);
    if (!display.isEmpty()) {
        QProcessEnvironment env = xcbEnvironment(display, work.path());
        if (windowManager) {
            env.insert(QStringLiteral("HOME"), work.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.path() + QStringLiteral("/config"));
        }
        if (!windowManager || startOpenbox(manager, env, work.path(), &result.output)) {
            for (const QString &key : extra.keys())
                env.insert(key, extra.value(key));
            result = runChild(filter, env, timeoutMs);
        }
    }
    stopProcess(manager);
    stopProcess(server);
    return result;
}

} // namespace testsupport
