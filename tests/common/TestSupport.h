#pragma once
#include <QString>
#include <QStringList>
#include <QByteArray>

namespace testsupport {

// Points HOME and the XDG folders at `root` (created as needed).
void useTemporaryHome(const QString &root);

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool started = false;
};

// Runs a program to its end (time-out in ms); output is captured.
ProcessResult run(const QString &program, const QStringList &args,
                  int timeoutMs = 60000, const QByteArray &input = {});

// True when a program is on PATH. Under CI a missing tool fails the test.
bool haveProgram(const QString &program);

// Debian's interpreter, which sees the python3-* packages.
QString systemPython();

QString fixturePath(const QString &relative);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);
// The bundle's jQuery 2.2.2 and Bootstrap 3.3.4 copied into `folder` under
// the names our responsive pages link to when offline.
bool copyWebLibraries(const QString &folder);

} // namespace testsupport

// Skips a test when a peer tool is missing, but fails under CI where every
// peer must be installed.
#define ZIB_REQUIRE_PROGRAM(prog)                                                   \
    do {                                                                            \
        if (!testsupport::haveProgram(prog)) {                                      \
            if (qEnvironmentVariableIsSet("CI"))                                    \
                FAIL() << "missing peer program " << QString(prog).toStdString();   \
            GTEST_SKIP() << "missing peer program " << QString(prog).toStdString(); \
        }                                                                           \
    } while (0)
