// A session bus of the test's own (dbus-daemon) and gdbus calls on it, as
// a user's script makes them.
#pragma once

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

namespace apptest {

class SessionBusPeer
{
public:
    ~SessionBusPeer() { testsupport::stopProcess(process); }

    // Starts the bus with its socket in `folder`; its address, or empty.
    QString start(const QString &folder)
    {
        process.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--address=unix:path=") + folder + QStringLiteral("/bus"),
                       QStringLiteral("--print-address=1")});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < testsupport::scaledMs(10000) && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        return QString::fromUtf8(out).trimmed();
    }

    struct Reply
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // `method` of `path` at the bus name `destination`, on the bus of `env`.
    static Reply call(const QProcessEnvironment &env, const QString &destination, const QString &path,
                      const QString &method, const QStringList &arguments = {})
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                                     QStringLiteral("--dest"), destination,
                                                     QStringLiteral("--object-path"), path, QStringLiteral("--method"),
                                                     method} + arguments);
        if (!p.waitForFinished(testsupport::scaledMs(20000)))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }
    // Waits until the instance at `destination`, started as `app`, answers
    // with its one page; empty then, else what went wrong.
    static QString waitForFirstPage(const QProcessEnvironment &env, const QString &destination, QProcess &app)
    {
        Reply documents;
        QElapsedTimer t;
        t.start();
        do {
            documents = call(env, destination, QStringLiteral("/"), QStringLiteral("org.zib.Application.Documents"));
            if (documents.exitCode != 0)
                QTest::qWait(100);
        } while (documents.exitCode != 0 && t.elapsed() < testsupport::scaledMs(30000) && app.state() == QProcess::Running);
        if (documents.exitCode != 0)
            return documents.err + QString::fromUtf8(app.readAllStandardError());
        if (documents.out != QLatin1String("([objectpath '/documents/1'],)"))
            return QStringLiteral("unexpected documents: ") + documents.out;
        return QString();
    }

    // The bus name of an edition's instance: "org.zib." and its name in
    // lower case, letters and digits only.
    static QString nameOf(const QString &edition)
    {
        QString name;
        for (const QChar c : edition.toLower())
            if (c.isLetterOrNumber())
                name += c;
        return QStringLiteral("org.zib.") + name;
    }

    QProcess process;
};

} // namespace apptest
