#pragma once
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <gtest/gtest.h>

class QComboBox;
class QProcess;

class QObject;
class QWidget;

namespace testsupport {

// Points HOME and the XDG folders at `root` (created as needed).
void useTemporaryHome(const QString &root);

// Keeps this process, and every program it starts, on two cores shared with
// at most one other test process, when the machine has four cores or more
// and such a pair is free. Test processes spread over every core make each
// other's page-table changes interrupt all of them, which on a virtual
// machine costs more than the tests themselves. Call first thing in main(),
// before any thread starts; ZIB_TEST_ALL_CORES=1 turns it off.
void keepToACorePair();

// useTemporaryHome() for one test: the process's own home comes back when it
// ends, so later tests in the same process don't write into a removed folder.
class TemporaryHome
{
public:
    TemporaryHome() = default;
    ~TemporaryHome() { restore(); }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;
    void use(const QString &root);
    void restore();

private:
    QList<QPair<QByteArray, QByteArray>> m_saved;
    bool m_active = false;
};

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool started = false;
};

// Runs a program to its end; output is captured. The time-out (ms, as on an
// idle machine) is scaled by timeScale(); a program that does not start or
// end in time is named in `err` and on the test's error output.
ProcessResult run(const QString &program, const QStringList &args,
                  int timeoutMs = 60000, const QByteArray &input = {});
// The same in the working folder `folder`.
ProcessResult runIn(const QString &folder, const QString &program, const QStringList &args,
                    int timeoutMs = 60000, const QByteArray &input = {});

// For a test that needs a process of its own (settings made once a process):
// it starts with `if (testsupport::ranInOwnProcess("ZIB_TEST_X")) return;`.
// In the test's process that runs the test again in a child with the variable
// set to `value`, checks that it passed there, and answers true; in the child
// it answers false and the test goes on.
bool ranInOwnProcess(const char *variable, const QByteArray &value = "1", int timeoutMs = 60000);

// How many times longer than on an idle machine a wait may take: the load
// per processor (at least 1, at most 10), or ZIB_TEST_TIME_SCALE when set.
double timeScale();
// `ms` scaled by timeScale().
int scaledMs(int ms);

// Waits for a started process to run; on failure the message names `what`
// and the reason.
::testing::AssertionResult waitStarted(QProcess &p, const QString &what, int timeoutMs = 10000);
// Waits for a process to end within `timeoutMs` (as on an idle machine,
// scaled by timeScale()); one that does not is killed and the message names
// `what` and the limit it ran past.
::testing::AssertionResult waitFinished(QProcess &p, const QString &what, int timeoutMs);
// Ends a peer or helper: asks it to stop, then kills it if it does not.
void stopProcess(QProcess &p, int timeoutMs = 5000);

// True when a program is on PATH. Under CI a missing tool fails the test.
bool haveProgram(const QString &program);

// Debian's interpreter, which sees the python3-* packages.
QString systemPython();

QString fixturePath(const QString &relative);

QByteArray readFile(const QString &path);
// Sets the file's modification time `seconds` into the past, so that any
// rewrite shows in it however coarse the file system's clock is.
bool backdate(const QString &path, int seconds = 3600);
bool writeFile(const QString &path, const QByteArray &data);

// A self-signed certificate for `name` with the subject names `san`
// ("DNS:localhost,IP:127.0.0.1"), made by openssl in `folder`; it is also
// the CA file a client trusts.
struct SelfSignedCert
{
    QString cert;
    QString key;
    bool ok = false;
};
SelfSignedCert makeSelfSignedCert(const QString &folder, const QString &name, const QString &san);

// Files an import must refuse at once, made in `folder` with `extension`: a
// link to /dev/zero, a FIFO nobody writes and a 70 MB file; each with a word
// its refusal holds. Empty when one could not be made.
struct RefusedImport
{
    QString path;
    QString why;
};
QList<RefusedImport> makeRefusedImports(const QString &folder, const QString &extension);
// The bundle's jQuery 2.2.2 and Bootstrap 3.3.4 copied into `folder` under
// the names our responsive pages link to when offline.
bool copyWebLibraries(const QString &folder);

// Opens the pop-up of `box` and clicks the item titled `text`, wherever it
// sits in the list (typing its name depends on the machine's timing and
// on what else the list holds). False, with `why`, when it is not there or
// the click did not choose it.
bool chooseComboItem(QComboBox *box, const QString &text, QString *why = nullptr);

// The button of the toolbar item `objectName` (a QAction) of `window` on a
// toolbar shown, when it is shown and enabled; else null, with `why` set.
QWidget *shownToolbarButton(QObject *window, const QString &objectName, QString *why);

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
