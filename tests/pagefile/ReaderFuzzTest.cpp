// A bounded mutation loop over the stored-page reader: pages made from the
// fixtures and a generated page by byte flips, inserts, deletes, line
// duplications and truncations are read for a fixed time. No read may
// crash, throw, take long, or create, change or open a file outside the
// page folder.
//
//   ZIB_FUZZ_SECONDS  run time (default 20 under CI, else 5)
//   ZIB_FUZZ_START    start value of the mutation sequence (default 9)
//   ZIB_FUZZ_KEEP     a path: every input is written there before it is read,
//                     so the last one is at hand after a crash
//   ZIB_FUZZ_SLOWEST  a path: the slowest input so far is written there
//   ZIB_FUZZ_READ_MS  longest time one read may take (default 5000; raise
//                     it for sanitizer builds, which run several times slower)
#include "ReaderTestUtil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/inotify.h>
#include <unistd.h>

using namespace readertest;

namespace {

// Tokens that steer mutations into the reader's own syntax.
const char *const kTokens[] = {
    ":", ";", "{", "}", "=", "\"", "#", "px", "%", "\n", "\r\n", " ", "\t", "{position:", "position:absolute;",
    "z-index:", "left:", "top:", "width:", "height:", "width:100%;", "nlines:", "nlines:999999999;",
    "nlines:-5;", "2147483647", "-2147483648", "99999999999999999999", "-99", "1e308", "nan", "inf",
    "imagename:", "imagename:../../x;", "imagename:/etc/passwd;", "imagetype:", "imagetype:PNG;",
    "imagetype:../x;", "galleryNumber:", "slideShowNumber:", "slideNumber:", "tableNumber:", "tableNumber:0;",
    "gridType:section;", "formType:", "formType:submit;", "formType:text;", "formType:radio;", "formOptionTag:-22;",
    "formOptionTag:-11;", "reflection-fraction:", "reflection-fraction:-1;", "reflection-fraction:1e30;",
    "originalHeight:", "border-width:", "border-style:solid;", "font-family:", "font-size:99999999;",
    "<div class=text0>", "<div class=text", "<div class=snippet0>", "<div class=ttext0>", "<div class=image1 ",
    "<a href=", "target=", "title=", "href=", "#popup_image", "</style></head>", "</html>",
    "<!--Custom Header Code:", "<!--Custom Header Code:999999999-->", "<!--Drovik Forms Custom Header Code:3-->",
    "bgcolor=", "body{background-image:url(", "<!--BASE TEMPLATE DUPLICATED-->", "templateName:basetemplate;",
    "<!--", "-->", "<!====NotesSTARTSTRING--", "--NotesENDSTRING====>", "FORMSUBMIT", "FORMSUBMITEND",
    "//====SMTP_EMAIL_PASSWORD_START==", "==SMTP_EMAIL_PASSWORD_END", ".text", ".image", ".line",
    ".snippet", ".slideshow", ".galleryGrid", ".tableGrid", ".table0{position:", ".ttext0{position:",
    "\xc3\xa9", "\xe2\x80\x9c", "\xef\xbf\xbd", "\xff", "&lt;", "&amp;", "<br>", "<p class=\"tab\">"};

class Mutator
{
public:
    explicit Mutator(unsigned startValue) : m_rng(startValue) {}

    int below(int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }

    QByteArray mutate(QByteArray data)
    {
        const int rounds = 1 + below(6);
        for (int r = 0; r < rounds; ++r)
            mutateOnce(data);
        // Keep inputs from growing without bound.
        if (data.size() > 400000)
            data.truncate(400000);
        return data;
    }

private:
    void mutateOnce(QByteArray &d)
    {
        const int pos = below(int(d.size()) + 1);
        switch (below(10)) {
        case 0: // flip a bit
            if (!d.isEmpty()) {
                const int i = below(int(d.size()));
                d[i] = char(d[i] ^ (1 << below(8)));
            }
            break;
        case 1: // a random byte
            d.insert(pos, char(below(256)));
            break;
        case 2:
        case 3: // a token of the page syntax
            d.insert(pos, kTokens[below(int(std::size(kTokens)))]);
            break;
        case 4: // delete a range
            if (!d.isEmpty())
                d.remove(pos, 1 + below(qMin<int>(200, int(d.size()))));
            break;
        case 5: { // duplicate a line, sometimes many times
            const QList<QByteArray> lines = d.split('\n');
            const QByteArray line = lines.value(below(int(lines.size())));
            const int copies = below(4) == 0 ? 1 + below(300) : 1;
            QByteArray block;
            for (int i = 0; i < copies; ++i)
                block += line + '\n';
            const int at = d.indexOf('\n', pos);
            d.insert(at < 0 ? d.size() : at + 1, block);
            break;
        }
        case 6: // truncate
            d.truncate(pos);
            break;
        case 7: { // a number becomes an extreme one
            static const char *const numbers[] = {"0", "-1", "-99", "2147483647", "-2147483648", "999999999999",
                                                  "1e30", "-1e30", "0.0000001", "100%"};
            int start = pos;
            while (start < d.size() && !(d[start] >= '0' && d[start] <= '9'))
                ++start;
            int end = start;
            while (end < d.size() && ((d[end] >= '0' && d[end] <= '9') || d[end] == '.'))
                ++end;
            if (start < d.size())
                d.replace(start, end - start, numbers[below(int(std::size(numbers)))]);
            break;
        }
        case 8: { // swap two lines
            QList<QByteArray> lines = d.split('\n');
            if (lines.size() > 2) {
                lines.swapItemsAt(below(int(lines.size())), below(int(lines.size())));
                d = lines.join('\n');
            }
            break;
        }
        default: { // copy a slice elsewhere
            if (d.size() > 2) {
                const int from = below(int(d.size()));
                const QByteArray slice = d.mid(from, 1 + below(120));
                d.insert(below(int(d.size()) + 1), slice);
            }
            break;
        }
        }
    }

    std::mt19937 m_rng;
};

struct StartPage
{
    QString pageName;
    QString extension;
    QByteArray text;
    QString folderFixture; // page folder to lay beside the page, or empty
    bool recordEdition = false;
};

QList<StartPage> startPages()
{
    QList<StartPage> out;
    const QString dir = testsupport::fixturePath(QStringLiteral("pagefile"));
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.page.*")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        StartPage s;
        s.pageName = file.section(QLatin1Char('.'), 0, 0);
        s.extension = file.section(QLatin1Char('.'), -1);
        s.text = testsupport::readFile(QDir(dir).filePath(file));
        s.folderFixture = QDir(dir).filePath(s.pageName);
        s.recordEdition = s.pageName.startsWith(QLatin1String("record"));
        out.append(s);
    }
    StartPage generated;
    generated.pageName = QStringLiteral("everykind");
    generated.extension = QStringLiteral("html");
    generated.text = testsupport::readFile(testsupport::fixturePath(QStringLiteral("htmlgen/everykind.design.html")));
    out.append(generated);
    StartPage asForm = generated;
    asForm.pageName = QStringLiteral("everyform");
    asForm.extension = QStringLiteral("php");
    out.append(asForm);
    return out;
}

// Watches the folders around the page for files opened, created or changed
// there. The page folder itself (a sub-folder) is not watched.
class OutsideWatch
{
public:
    OutsideWatch(const QStringList &folders)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QString &f : folders) {
            const int wd = inotify_add_watch(m_fd, QFile::encodeName(f).constData(),
                                             IN_OPEN | IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE | IN_ATTRIB);
            m_names.insert(wd, f);
        }
    }
    ~OutsideWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0 && !m_names.contains(-1); }

    // Events since the last call, leaving out those on `allowed` names and
    // on folders themselves.
    QStringList drain(const QSet<QString> &allowed)
    {
        QStringList out;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + i);
                const QString name = e->len ? QString::fromLocal8Bit(e->name) : QString();
                const bool isDir = e->mask & IN_ISDIR;
                if (!isDir && !name.isEmpty() && !allowed.contains(name))
                    out.append(QStringLiteral("%1/%2 (mask %3)").arg(m_names.value(e->wd), name).arg(e->mask, 0, 16));
                i += sizeof(inotify_event) + e->len;
            }
        }
        return out;
    }

private:
    int m_fd = -1;
    QHash<int, QString> m_names;
};

void resetFolder(const QString &folder, const QString &fixtureFolder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!fixtureFolder.isEmpty())
        copyTree(fixtureFolder, folder);
}

} // namespace

TEST(ReaderFuzz, MutatedPagesNeverEscapeOrCrash)
{
    const double seconds = qEnvironmentVariableIsSet("ZIB_FUZZ_SECONDS")
                               ? qEnvironmentVariable("ZIB_FUZZ_SECONDS").toDouble()
                               : (qEnvironmentVariableIsSet("CI") ? 20.0 : 5.0);
    const unsigned startValue = qEnvironmentVariableIsSet("ZIB_FUZZ_START") ? qEnvironmentVariable("ZIB_FUZZ_START").toUInt() : 9u;
    const QString keep = qEnvironmentVariable("ZIB_FUZZ_KEEP");
    const QString keepSlowest = qEnvironmentVariable("ZIB_FUZZ_SLOWEST");
    const qint64 readLimitMs =
        qEnvironmentVariableIsSet("ZIB_FUZZ_READ_MS") ? qEnvironmentVariable("ZIB_FUZZ_READ_MS").toLongLong() : 5000;

    const QList<StartPage> pages = startPages();
    ASSERT_GE(pages.size(), 10);

    // root/ is the working folder; root/site/ the site work folder with the
    // page file and its page folder; root/beside.PNG and site/outside.PNG
    // are files no read may touch.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString site = QDir(root.path()).filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    QImage decoy(9, 9, QImage::Format_RGB32);
    decoy.fill(Qt::red);
    ASSERT_TRUE(decoy.save(QDir(root.path()).filePath(QStringLiteral("beside.PNG"))));
    ASSERT_TRUE(decoy.save(QDir(site).filePath(QStringLiteral("outside.PNG"))));
    const QString previousCurrent = QDir::currentPath();
    QDir::setCurrent(root.path());

    OutsideWatch watch({root.path(), site});
    ASSERT_TRUE(watch.ok());

    EditionGuard edition;
    Mutator mutator(startValue);
    QElapsedTimer clock;
    clock.start();
    qint64 iterations = 0;
    qint64 slowest = 0;
    SKTDocument shared; // some reads reuse one document, as a site does
    QStringList problems;

    while (clock.elapsed() < qint64(seconds * 1000) && problems.isEmpty()) {
        const StartPage &s = pages.at(mutator.below(int(pages.size())));
        const QByteArray input = mutator.mutate(s.text);
        if (!keep.isEmpty()) {
            QFile f(keep);
            if (f.open(QIODevice::WriteOnly))
                f.write(input);
        }
        EditionSettings::shared().pageDocumentExtension =
            s.recordEdition ? QStringLiteral("rvaprofile") : QStringLiteral("varudid");
        PagePlace place{site, s.pageName, s.extension};
        resetFolder(place.pageFolder(), QFileInfo(s.folderFixture).isDir() ? s.folderFixture : QString());
        watch.drain({}); // our own set-up

        const bool base = mutator.below(8) == 0;
        QElapsedTimer one;
        one.start();
        try {
            std::unique_ptr<SKTDocument> own;
            SKTDocument *doc = &shared;
            if (mutator.below(3) != 0) {
                own = std::make_unique<SKTDocument>();
                doc = own.get();
            }
            const ReadOutcome read =
                readStoredPage(*doc, place, QString::fromUtf8(input), base ? QStringLiteral("basetemplate") : QString());
            for (const SKTGraphicPtr &g : read.graphics)
                (void)g->properties();
        } catch (const std::exception &e) {
            problems << QStringLiteral("exception: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            problems << QStringLiteral("unknown exception");
        }
        if (one.elapsed() > slowest && !keepSlowest.isEmpty()) {
            QFile f(keepSlowest);
            if (f.open(QIODevice::WriteOnly))
                f.write(input);
        }
        slowest = qMax(slowest, one.elapsed());
        if (one.elapsed() > readLimitMs)
            problems << QStringLiteral("one read took %1 ms").arg(one.elapsed());

        // Only the page file itself may be touched beside the page folder.
        const QStringList outside = watch.drain({place.fileName()});
        if (!outside.isEmpty())
            problems << QStringLiteral("touched outside the page folder: ") + outside.join(QStringLiteral(", "));
        const QStringList inRoot = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (QSet<QString>(inRoot.begin(), inRoot.end()) != QSet<QString>{QStringLiteral("site"), QStringLiteral("beside.PNG")})
            problems << QStringLiteral("a file appeared in the working folder: ") + inRoot.join(QStringLiteral(", "));
        if (!problems.isEmpty()) {
            const QString saved = QDir(QDir::tempPath()).filePath(QStringLiteral("zib-reader-fuzz-failure.%1").arg(s.extension));
            QFile f(saved);
            if (f.open(QIODevice::WriteOnly))
                f.write(input);
            problems << QStringLiteral("input kept in %1 (start value %2, iteration %3, page %4)")
                            .arg(saved).arg(startValue).arg(iterations).arg(s.pageName);
        }
        // Clean the site folder of anything but the page and the decoy.
        for (const QString &name : QDir(site).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("outside.PNG"))
                QFile::remove(QDir(site).filePath(name));
        ++iterations;
    }
    QDir::setCurrent(previousCurrent);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    std::cout << "[ fuzz     ] " << iterations << " reads in " << clock.elapsed() << " ms, slowest " << slowest
              << " ms, start value " << startValue << std::endl;
    EXPECT_GT(iterations, 10);
}
