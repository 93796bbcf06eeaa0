#include "TestSupport.h"
#include "ZibBuildPaths.h"
#include "platform/Bundle.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

void useTemporaryHome(const QString &root)
{
    const QStringList sub = {"config", "data", "cache", "runtime", "tmp"};
    for (const QString &s : sub)
        QDir().mkpath(root + "/" + s);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("TMPDIR", (root + "/tmp").toUtf8());
}

ProcessResult run(const QString &program, const QStringList &args, int timeoutMs, const QByteArray &input)
{
    ProcessResult r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    r.started = true;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

bool haveProgram(const QString &program)
{
    if (program.startsWith('/'))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString systemPython()
{
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QString fixturePath(const QString &relative)
{
    return QStringLiteral(ZIB_TEST_FIXTURES) + "/" + relative;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

bool copyWebLibraries(const QString &folder)
{
    for (const QString &name : {QStringLiteral("jquery-2.2.2.min.js"), QStringLiteral("bootstrap.min.js"),
                               QStringLiteral("bootstrap.min.css")}) {
        const QString from = Bundle::pathForResource(name);
        const QString target = folder + u'/' + name;
        QFile::remove(target);
        if (from.isEmpty() || !QFile::copy(from, target))
            return false;
    }
    return true;
}

} // namespace testsupport
