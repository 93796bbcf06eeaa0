// The site commands run as a user runs them, each a fresh process of the
// application: after a regeneration killed part way, and beside a page far
// too large to open.
#include "TestSupport.h"

#include "platform/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
    qint64 peakKb = -1; // the largest resident set, from the kernel's own count
    qint64 ms = -1;
};

class SiteFaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        root = m_temp.path();
        site = root + QStringLiteral("/Site");
        QDir().mkpath(site);
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/xdg"));
        QFile::setPermissions(root + QStringLiteral("/xdg"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/xdg"));
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.remove(QLatin1String(v));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    static QString zib() { return QCoreApplication::applicationDirPath() + QStringLiteral("/zib"); }
    QStringList edition(const QStringList &rest) const
    {
        return QStringList{QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro")} + rest;
    }

    // Runs the application to its end, measuring its peak memory as the
    // kernel counts it for a waited-for child.
    CommandRun run(const QStringList &arguments, int timeoutMs = 120000) const
    {
        static const char *kMeasure =
            "import resource, subprocess, sys, time\n"
            "t = time.monotonic()\n"
            "r = subprocess.run(sys.argv[1:])\n"
            "ms = int((time.monotonic() - t) * 1000)\n"
            "kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss\n"
            "print('measured: status %d peak-kb %d ms %d' % (r.returncode, kb, ms), file=sys.stderr)\n";
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QLatin1String(kMeasure), zib()} + arguments);
        CommandRun r;
        if (!p.waitForFinished(testsupport::scaledMs(timeoutMs))) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("did not end in time");
            return r;
        }
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("measured: status (-?\\d+) peak-kb (\\d+) ms (\\d+)")).match(r.err);
        if (m.hasMatch()) {
            r.status = m.captured(1).toInt();
            r.peakKb = m.captured(2).toLongLong();
            r.ms = m.captured(3).toLongLong();
        }
        return r;
    }

    // The page document the program makes for a new blank page.
    QString blankPage()
    {
        const CommandRun r = run(edition({QStringLiteral("--add-blank-page"), site}));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return site + QStringLiteral("/page1.varudid");
    }

    // A page document beside `neighbour` whose head holds `copies` copies of
    // one text rule carrying `padKeys` keys no reader knows; answers the
    // size of its page text.
    qint64 writeRulePage(const QString &neighbour, const QString &document, qint64 copies, int padKeys)
    {
        const QString staging = root + QStringLiteral("/staging");
        if (!QFileInfo::exists(staging + QStringLiteral("/page1.html")) && ZipArchive::unzip(neighbour, staging) <= 0)
            return -1;
        const QByteArray text = testsupport::readFile(staging + QStringLiteral("/page1.html"));
        const qsizetype cut = text.indexOf("</style></head>");
        if (cut <= 0)
            return -1;
        QByteArray rule = ".text1{position:absolute;left:10px;top:10px;width:300px;height:30px;z-index:1;padding:0px;"
                          "border-width:0px;border-style:none;font-size:15px;font-family:DejaVu Sans;color:#333333;"
                          "text-align:left;background-color:CLEAR0;textAlpha:1.000000;fixed:0;border-color:#000000;"
                          "linkType:text;lineBreakType:Add Line Breaks;backgroundOpacity:1.000000;templateName:big;";
        for (int i = 0; i < padKeys; ++i)
            rule += "pad" + QByteArray::number(i) + ":0;";
        rule += "}\n";
        const QString base = QFileInfo(document).completeBaseName();
        const QString pageText = root + u'/' + base + u'/' + base + QStringLiteral(".html");
        QDir().mkpath(QFileInfo(pageText).absolutePath());
        {
            QFile f(pageText);
            if (!f.open(QIODevice::WriteOnly))
                return -1;
            f.write(text.left(cut));
            QByteArray block;
            for (int i = 0; i < 1000; ++i)
                block += rule;
            for (qint64 written = 0; written < copies; written += 1000)
                f.write(copies - written >= 1000 ? block : block.left(rule.size() * (copies - written)));
            f.write(text.mid(cut));
        }
        const qint64 size = QFileInfo(pageText).size();
        ZipArchive zip;
        QFile::remove(document);
        const bool zipped = zip.createNew(document) && zip.appendFile(pageText)
            && zip.appendFile(staging + QStringLiteral("/page1.png"), base + QStringLiteral(".png")) && zip.writeAndClose();
        QFile::remove(pageText);
        return zipped ? size : -1;
    }

    QStringList hiddenFiles() const
    {
        return QDir(site).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression(QStringLiteral("^\\.")));
    }

    QTemporaryDir m_temp;
    QString root;
    QString site;
    QProcessEnvironment env;
};

class KilledRegeneration : public SiteFaultsTest, public ::testing::WithParamInterface<const char *>
{
};

} // namespace

// A regeneration killed part way leaves packs of its pages under hidden
// temporary names; the next listing or regeneration removes them, and every
// page still opens.
TEST_P(KilledRegeneration, TheNextCommandLeavesNoTemporaryAndEveryPageOpens)
{
    const QString first = blankPage();
    constexpr int kPages = 300;
    for (int i = 2; i <= kPages; ++i)
        ASSERT_TRUE(QFile::copy(first, site + QStringLiteral("/page%1.varudid").arg(i)));

    QProcess regeneration;
    regeneration.setProcessEnvironment(env);
    regeneration.start(zib(), edition({QStringLiteral("--regenerate-site"), site, QStringLiteral("--force")}));
    ASSERT_TRUE(testsupport::waitStarted(regeneration, QStringLiteral("the regeneration")));
    // Killed once a fair part of the pages is packed and waits for the end;
    // with a margin, as a pack may still be placed between the look and the kill.
    QElapsedTimer waited;
    waited.start();
    while (hiddenFiles().size() < 50 && regeneration.state() == QProcess::Running
           && waited.elapsed() < testsupport::scaledMs(60000))
        QThread::msleep(5);
    ::kill(pid_t(regeneration.processId()), SIGKILL);
    regeneration.waitForFinished(testsupport::scaledMs(10000));
    ASSERT_EQ(regeneration.exitStatus(), QProcess::CrashExit) << "the regeneration ended before the kill";
    const QStringList left = hiddenFiles();
    ASSERT_GE(left.size(), 40) << left.join(u' ').toStdString();
    for (const QString &name : left)
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\.page\\d+\\.varudid\\.[A-Za-z0-9]{6}")).match(name).hasMatch())
            << name.toStdString();

    const QString command = QLatin1String(GetParam());
    const CommandRun next = run(edition({command, site}));
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_TRUE(next.out.contains(QStringLiteral("Pages: %1").arg(kPages))) << next.out.toStdString();
    EXPECT_EQ(hiddenFiles(), QStringList());

    // Every page opens: a forced regeneration opens each one.
    const CommandRun all = run(edition({QStringLiteral("--regenerate-site"), site, QStringLiteral("--force")}));
    EXPECT_EQ(all.status, 0) << all.err.toStdString();
    EXPECT_TRUE(all.out.contains(QStringLiteral("Opened %1,").arg(kPages))) << all.out.toStdString();
    EXPECT_FALSE(all.err.contains(QStringLiteral("could not be regenerated"))) << all.err.toStdString();
    EXPECT_EQ(hiddenFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Commands, KilledRegeneration, ::testing::Values("--list-site", "--regenerate-site"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param + 2) == "list-site" ? std::string("ListSite")
                                                                               : std::string("RegenerateSite");
                         });

// How many pages a regeneration works on at once is the user's to choose
// on the command line; what is not a number of 1 or more is refused.
TEST_F(SiteFaultsTest, TheThreadsOptionSetsThePagesWorkedOnAtOnceOrIsRefused)
{
    const QString first = blankPage();
    for (int i = 2; i <= 3; ++i)
        ASSERT_TRUE(QFile::copy(first, site + QStringLiteral("/page%1.varudid").arg(i)));
    struct Case
    {
        QString threads;
        int status;
        QString out;
        QString err;
    };
    const QList<Case> cases{
        // The copies name another page inside: the first run rewrites them,
        // the next finds nothing changed.
        {QStringLiteral("2"), 0, QStringLiteral("Opened 3, rewrote 3 of 3 pages"), QString()},
        {QStringLiteral("1"), 0, QStringLiteral("Opened 3, rewrote 0 of 3 pages"), QString()},
        {QStringLiteral("0"), 2, QString(), QStringLiteral("--threads takes a number of 1 or more")},
        {QStringLiteral("many"), 2, QString(), QStringLiteral("--threads takes a number of 1 or more")},
    };
    for (const Case &c : cases) {
        const CommandRun r = run(edition({QStringLiteral("--regenerate-site"), site, QStringLiteral("--force"),
                                          QStringLiteral("--threads"), c.threads}));
        EXPECT_EQ(r.status, c.status) << c.threads.toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.out)) << c.threads.toStdString() << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << c.threads.toStdString() << "\n" << r.err.toStdString();
    }
}

// A page whose text is hundreds of megabytes of one repeated style rule is
// refused by name, quickly and within a bounded memory, and the page beside
// it still lists and regenerates.
TEST_F(SiteFaultsTest, AHugePageIsRefusedByNameAndItsNeighbourStillListsAndRegenerates)
{
    const QString neighbour = blankPage();
    // The page text of the neighbour, with 340 MB of one text rule in its head.
    ASSERT_GT(writeRulePage(neighbour, site + QStringLiteral("/big.varudid"), 346000, 80), qint64(340) * 1000 * 1000);

    constexpr qint64 kPeakLimitKb = 1024 * 1024;
    const CommandRun listing = run(edition({QStringLiteral("--list-site"), site}));
    EXPECT_EQ(listing.status, 0) << listing.err.toStdString();
    EXPECT_LT(listing.ms, 20000) << listing.err.toStdString();
    EXPECT_GT(listing.peakKb, 0);
    EXPECT_LT(listing.peakKb, kPeakLimitKb);
    EXPECT_TRUE(listing.out.contains(QStringLiteral("Pages: 2"))) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QStringLiteral("\tpage1.varudid\t"))) << listing.out.toStdString();

    const CommandRun regeneration = run(edition({QStringLiteral("--regenerate-site"), site, QStringLiteral("--force")}));
    EXPECT_LT(regeneration.ms, 20000) << regeneration.err.toStdString();
    EXPECT_GT(regeneration.peakKb, 0);
    EXPECT_LT(regeneration.peakKb, kPeakLimitKb);
    // The program ends by itself and says which page it refused, and why.
    EXPECT_EQ(regeneration.status, 1) << regeneration.err.toStdString();
    EXPECT_TRUE(regeneration.err.contains(QStringLiteral("The page \"big.varudid\" is too large to open")))
        << regeneration.err.toStdString();
    EXPECT_TRUE(regeneration.err.contains(QStringLiteral("the page big.varudid could not be regenerated")));
    EXPECT_TRUE(regeneration.out.contains(QStringLiteral("Rewritten: page1.varudid"))) << regeneration.out.toStdString();
    EXPECT_FALSE(regeneration.out.contains(QStringLiteral("Rewritten: big.varudid")));
    std::printf("huge page: listing %lld ms, %lld MB; regeneration %lld ms, %lld MB\n", listing.ms,
                listing.peakKb / 1024, regeneration.ms, regeneration.peakKb / 1024);
}

// A page of many objects is read and regenerated with memory that grows as
// a small multiple of its text, and in time that grows with its objects:
// the page at four times the size takes no more than that in proportion.
TEST_F(SiteFaultsTest, APageOfManyObjectsTakesMemoryAndTimeInProportionToItsText)
{
    const QString neighbour = blankPage();
    const QString big = site + QStringLiteral("/big.varudid");
    struct Size
    {
        qint64 copies = 0;
        qint64 textBytes = 0;
        CommandRun listing, regeneration;
    };
    // Long rules: the objects are few beside the text, so what the text costs shows.
    Size sizes[2];
    sizes[0].copies = 1500;
    sizes[1].copies = 6000;
    for (Size &s : sizes) {
        s.textBytes = writeRulePage(neighbour, big, s.copies, 400);
        ASSERT_GT(s.textBytes, 0);
        ASSERT_LT(s.textBytes, qint64(32) << 20);
        s.listing = run(edition({QStringLiteral("--list-site"), site}));
        ASSERT_EQ(s.listing.status, 0) << s.listing.err.toStdString();
        ASSERT_TRUE(s.listing.out.contains(QStringLiteral("\tbig.varudid\t"))) << s.listing.out.toStdString();
        s.regeneration = run(edition({QStringLiteral("--regenerate-site"), site, QStringLiteral("--force")}));
        ASSERT_EQ(s.regeneration.status, 0) << s.regeneration.err.toStdString();
        ASSERT_TRUE(s.regeneration.out.contains(QStringLiteral("Rewritten: big.varudid"))) << s.regeneration.out.toStdString();
        std::printf("%lld rules, %lld MB of text: listing %lld ms, %lld MB; regeneration %lld ms, %lld MB\n", s.copies,
                    s.textBytes >> 20, s.listing.ms, s.listing.peakKb >> 10, s.regeneration.ms,
                    s.regeneration.peakKb >> 10);
    }
    const Size &small = sizes[0], &large = sizes[1];
    const double textGrowth = double(large.textBytes - small.textBytes);
    // The text is held once, in UTF-16; the objects and the page written
    // again come on top in the regeneration.
    EXPECT_LT(double(large.listing.peakKb - small.listing.peakKb) * 1024.0, 3.0 * textGrowth);
    EXPECT_LT(double(large.regeneration.peakKb - small.regeneration.peakKb) * 1024.0, 7.5 * textGrowth);
    // Four times the rules in well under the sixteen times a step that
    // looks at every object for every object would take.
    const double objects = double(large.copies) / double(small.copies);
    EXPECT_LT(double(large.regeneration.ms), 3.0 * objects * double(std::max<qint64>(small.regeneration.ms, 200)));
}
