// The program as the desktop meets it: its command line, its start when no
// instance can be reached, and what `cmake --install` puts in a prefix.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/CommandLine.h"

#include "pagefile/PagePackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QString zib()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zib");
}

// A runtime folder only the user can reach.
QString runtimeFolder(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct Ran
{
    int exitCode = -1;
    QString out;
    QString err;
};

Ran runWith(const QProcessEnvironment &env, const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(testsupport::scaledMs(30000))) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("did not end")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The processes whose command line holds `needle` (the test's own folder).
QList<qint64> processesNaming(const QString &needle)
{
    QList<qint64> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray command = testsupport::readFile(QStringLiteral("/proc/%1/cmdline").arg(entry)).replace('\0', ' ');
        if (command.contains(needle.toUtf8()) && command.contains("zib"))
            out.append(pid);
    }
    return out;
}

} // namespace

// Help, the version and a wrong option print and end before anything is
// shown or listened on: with a display that does not exist and a bus that
// is not there, a start that made a window or a socket would fail or leave
// a file behind.
TEST(CommandLine, HelpVersionAndWrongOptionsEndWithoutAWindowOrASocket)
{
    QTemporaryDir dir;
    const QString runtime = runtimeFolder(dir.path() + QStringLiteral("/run"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4097"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/nobus"));
    struct Case
    {
        QStringList arguments;
        int status;
        QString out; // in the standard output
        QString err; // in the error output
    };
    const QList<Case> cases{
        {{QStringLiteral("--help")}, 0, QStringLiteral("--edition <NAME>"), QString()},
        {{QStringLiteral("-h")}, 0, QStringLiteral("Pelorin Responsive Form Designer"), QString()},
        {{QStringLiteral("--help-all")}, 0, QStringLiteral("--regenerate-site"), QString()},
        {{QStringLiteral("--version")}, 0, QStringLiteral("HTML Zib Pro 1."), QString()},
        {{QStringLiteral("--edition"), QStringLiteral("Brask Forms"), QStringLiteral("--version")}, 0, QStringLiteral("Brask Forms 1."), QString()},
        // One dash or two: the option means the same.
        {{QStringLiteral("-edition"), QStringLiteral("Brask"), QStringLiteral("--version")}, 0, QStringLiteral("Brask 1."), QString()},
        {{QStringLiteral("-edition=Brask Forms"), QStringLiteral("-version")}, 0, QStringLiteral("Brask Forms 1."), QString()},
        {{QStringLiteral("--bogus")}, 2, QString(), QStringLiteral("Unknown option 'bogus'")},
        {{QStringLiteral("--edition=Brask"), QStringLiteral("-x")}, 2, QString(), QStringLiteral("Unknown option 'x'")},
        {{QStringLiteral("--edition")}, 2, QString(), QStringLiteral("Missing value after '--edition'")},
        {{QStringLiteral("/tmp/a.varudid"), QStringLiteral("--windoww")}, 2, QString(), QStringLiteral("Unknown option 'windoww'")},
    };
    for (const Case &c : cases) {
        const Ran r = runWith(env, zib(), c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, c.status) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.out)) << what << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << what << "\n" << r.err.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("--help"))) << what;
        }
        EXPECT_FALSE(r.err.contains(QStringLiteral("display"), Qt::CaseInsensitive)) << what << "\n" << r.err.toStdString();
        EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << what;
    }
}

// The site commands run on what the one parser read: one dash or two, the
// options spelled out in full before the command and its plain arguments.
TEST(CommandLine, TheSiteCommandsRunOnWhatTheParserRead)
{
    struct Case
    {
        QStringList arguments;
        QStringList siteArguments; // empty: no site command
        QString edition;
    };
    const QList<Case> cases{
        {{"zib", "-list-site", "/s", "-sort", "modDate"}, {"zib", "--sort", "modDate", "--list-site", "/s"}, ""},
        {{"zib", "--regenerate-site", "/s", "--threads=2", "-force", "-edition", "Brask"},
         {"zib", "--edition", "Brask", "--force", "--threads", "2", "--regenerate-site", "/s"},
         "Brask"},
        {{"zib", "-rename-page", "/s", "a.qmt", "b"}, {"zib", "--rename-page", "/s", "a.qmt", "b"}, ""},
        {{"zib", "-edition=Brask Forms", "/p.qmt"}, {}, "Brask Forms"},
    };
    for (const Case &c : cases) {
        std::vector<QByteArray> bytes;
        std::vector<char *> argv;
        for (const QString &a : c.arguments)
            bytes.push_back(a.toLocal8Bit());
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        CommandLine::Start start;
        ASSERT_FALSE(CommandLine::parse(int(argv.size()), argv.data(), &start).has_value()) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(start.siteCommand, !c.siteArguments.isEmpty()) << c.arguments.join(u' ').toStdString();
        if (start.siteCommand) {
            EXPECT_EQ(start.siteArguments, c.siteArguments) << start.siteArguments.join(u' ').toStdString();
        }
        EXPECT_EQ(start.edition, c.edition) << c.arguments.join(u' ').toStdString();
    }
}

// A runtime folder whose path is too long for a socket: no instance can be
// reached there, so the start says so and goes on as the only one.
TEST(CommandLine, ARuntimePathTooLongForTheSocketStartsWithoutIt)
{
    QTemporaryDir dir;
    const QString runtime = runtimeFolder(dir.path() + u'/' + QString(110, QLatin1Char('r')));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/nobus"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(zib(), {QStringLiteral("--edition"), QStringLiteral("Brask")});
    ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("zib")));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("Edition: Brask") && app.state() == QProcess::Running && t.elapsed() < testsupport::scaledMs(30000)) {
        app.waitForReadyRead(200);
        out += app.readAllStandardOutput();
    }
    const bool running = app.state() == QProcess::Running;
    app.kill();
    app.waitForFinished();
    const QString err = QString::fromUtf8(app.readAllStandardError());
    EXPECT_TRUE(running) << "the start ended: " << err.toStdString();
    EXPECT_TRUE(out.contains("Edition: Brask")) << out.constData() << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("too long for the socket"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("did not answer"))) << err.toStdString();
}

// After an install into a fresh prefix, the desktop knows every page
// document type by its extension, shows our icon for it and opens it in the
// edition that saves it; a staged install (DESTDIR) leaves the caches alone.
TEST(DesktopInstall, EveryPageDocumentTypeIsKnownAndOpensInItsEdition)
{
    for (const char *program : {"cmake", "gio", "xdg-mime", "update-mime-database", "update-desktop-database"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    QTemporaryDir dir;
    const QString build = QCoreApplication::applicationDirPath();
    const QString prefix = dir.path() + QStringLiteral("/prefix");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    const Ran installed = runWith(env, QStringLiteral("cmake"),
                                  {QStringLiteral("--install"), build, QStringLiteral("--component"),
                                   QStringLiteral("desktop"), QStringLiteral("--prefix"), prefix});
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    const QString share = prefix + QStringLiteral("/share");
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/mime/mime.cache")));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/applications/mimeinfo.cache")));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/zib.svg")));
    for (const char *name : {"org.zib.Application.xml", "org.zib.Document.xml"})
        EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/dbus-1/interfaces/") + QLatin1String(name))) << name;

    // A desktop session's view of the prefix (GNOME's tools, as xdg-mime
    // uses them there), with nothing of the machine's own folders above it.
    QProcessEnvironment desktop = env;
    desktop.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data-home"));
    desktop.insert(QStringLiteral("XDG_DATA_DIRS"), share + QStringLiteral(":/usr/share"));
    desktop.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    desktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    desktop.insert(QStringLiteral("HOME"), dir.path());
    const QString runtime = runtimeFolder(dir.path() + QStringLiteral("/run"));
    desktop.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    desktop.insert(QStringLiteral("PATH"), build + u':' + env.value(QStringLiteral("PATH")));
    desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/nobus"));
    const QString docs = dir.path() + QStringLiteral("/docs");
    QDir().mkpath(docs);
    const QStringList types{QStringLiteral("varudid"),      QStringLiteral("qmt"),     QStringLiteral("krandelmails"),
                            QStringLiteral("pressvane"),    QStringLiteral("kdv"),     QStringLiteral("xlv"),
                            QStringLiteral("drovikforms"), QStringLiteral("rvaprofile"), QStringLiteral("profile")};
    // A record package as our save packs it.
    const QString records = dir.path() + QStringLiteral("/records/Home");
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(testsupport::writeFile(records + QStringLiteral(".html"), "<html><body>Class list</body></html>"));
    ASSERT_TRUE(testsupport::writeFile(records + QStringLiteral("/Home.css"), "body { margin: 0 }"));
    ASSERT_TRUE(PagePackage::packageDocument(records, docs + QStringLiteral("/Home.profile")));
    for (const QString &type : types) {
        // A saved page is a zip archive.
        const QString file = docs + QStringLiteral("/Home.") + type;
        if (!QFileInfo::exists(file)) {
            const auto zipped = testsupport::runIn(docs, QStringLiteral("zip"), {QStringLiteral("-q"), file, QStringLiteral("-")}, 20000, "page");
            ASSERT_EQ(zipped.exitCode, 0) << zipped.err.constData();
        }
        const Ran query = runWith(desktop, QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file});
        EXPECT_EQ(query.out.trimmed(), QStringLiteral("application/x-zib-") + type) << query.err.toStdString();
        const Ran icon = runWith(desktop, QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::icon"), file});
        EXPECT_TRUE(icon.out.contains(QStringLiteral("application-x-zib-") + type)) << icon.out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-zib-%1.svg").arg(type)))
            << type.toStdString();
    }

    // Shells' start-up files share the extension and stay text: the
    // content decides, not the name.
    const QList<std::pair<QString, QByteArray>> texts{
        {dir.path() + QStringLiteral("/.profile"), "# executed by the command interpreter for login shells\nPATH=\"$HOME/bin:$PATH\"\n"},
        {docs + QStringLiteral("/login.profile"), "#!/bin/sh\nexport EDITOR=vi\n"}};
    for (const auto &[file, text] : texts) {
        ASSERT_TRUE(testsupport::writeFile(file, text));
        const Ran query = runWith(desktop, QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file});
        EXPECT_EQ(query.out.trimmed().toStdString(), "text/plain") << file.toStdString() << query.err.toStdString();
        const Ran info = runWith(desktop, QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), file});
        EXPECT_TRUE(info.out.contains(QStringLiteral("standard::content-type: text/plain"))) << info.out.toStdString();
    }

    // A double-click on a Brask page starts Brask: its instance takes its
    // edition's socket.
    const Ran open = runWith(desktop, QStringLiteral("gio"), {QStringLiteral("open"), docs + QStringLiteral("/Home.qmt")});
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    const QString socket = runtime + QStringLiteral("/zib-org.zib.brask.socket");
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(socket) && t.elapsed() < testsupport::scaledMs(30000))
        QTest::qWait(100);
    EXPECT_TRUE(QFileInfo::exists(socket)) << QDir(runtime).entryList(QDir::System | QDir::Files).join(u' ').toStdString();
    for (const qint64 pid : processesNaming(docs + QStringLiteral("/Home.qmt")))
        ::kill(pid_t(pid), SIGKILL);

    // Staged for a package: files only, the caches are the package's job.
    const QString staged = dir.path() + QStringLiteral("/stage");
    QProcessEnvironment stage = env;
    stage.insert(QStringLiteral("DESTDIR"), staged);
    const Ran staging = runWith(stage, QStringLiteral("cmake"),
                                {QStringLiteral("--install"), build, QStringLiteral("--component"),
                                 QStringLiteral("desktop"), QStringLiteral("--prefix"), QStringLiteral("/usr/local")});
    ASSERT_EQ(staging.exitCode, 0) << staging.err.toStdString();
    EXPECT_TRUE(staging.err.trimmed().isEmpty()) << staging.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(staged + QStringLiteral("/usr/local/share/mime/packages/zib.xml")));
    EXPECT_FALSE(QFileInfo::exists(staged + QStringLiteral("/usr/local/share/mime/mime.cache")));
    EXPECT_FALSE(QFileInfo::exists(staged + QStringLiteral("/usr/local/share/applications/mimeinfo.cache")));
}
