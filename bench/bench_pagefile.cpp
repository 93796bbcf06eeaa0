// Packing and unpacking page documents, against the zip and unzip tools on
// the same files: a site of 100 pages of about 200 KB each, once as 100 page
// documents (one archive per page, as saving and listing a site do) and once
// as one archive of the whole site (pure archive throughput, no process
// start-up on the tools' side).
#include "edition/EditionSettings.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/ZipArchive.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

// posix_spawnp takes the child's environment as an argument, so runTool hands on this process's
// own; the tools then see the same settings as the benchmark.
extern char **environ;

namespace {

constexpr int kPages = 100;

struct Site
{
    // Every folder and archive below lies inside this one, so destroying the Site deletes all test
    // data from the disk.
    QTemporaryDir dir;
    QString pages;  // the SiteWorkFolder with every page
    QString out;    // page documents
    QString back;   // unpacked copies
    // Unpacked size of the files written, 201,000 bytes a page and so 20,100,000 for 100 pages.
    // All the benchmarks use it for their throughput, so packing and unpacking figures share one
    // base whatever the archives' sizes.
    qint64 bytes = 0;
};

void writeFile(const QString &path, const QByteArray &data, qint64 *total)
{
    // QFile creates no missing folders, so the parent path comes first. A short write aborts,
    // because the byte total must match what is on disk.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        std::abort();
    *total += data.size();
}

// Random bytes hardly deflate, much like real picture data.
QByteArray noise(QRandomGenerator &rng, int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // Filled as 32-bit words, so the size must be a multiple of 4: 45000 bytes are 11250 words.
    // With any other size the last one to three bytes would stay uninitialised.
    rng.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

// Repeats a style rule and a matching paragraph with changing numbers, which gives text that
// deflates roughly as markup does. For the first pair next is 1: left 7px, top 13px, colour
// #3301FF. At next = 130 the left position wraps, as 910 % 900 is 10.
QByteArray pageText(int page, int size)
{
    QByteArray text;
    int line = 0;
    while (text.size() < size) {
        const int next = line + 1;
        text += QStringLiteral(".text%1{position:absolute;left:%2px;top:%3px;width:320px;color:#33%4FF;}\n"
                               "<div class=text%1>Paragraph %1 of page %5 with some words in it.</div>\n")
                    .arg(line)
                    .arg(next * 7 % 900)
                    .arg(next * 13)
                    .arg(next % 100, 2, 10, QLatin1Char('0'))
                    .arg(page)
                    .toLatin1();
        line = next;
    }
    // The loop appends whole pairs and so usually overshoots; cutting to the exact size keeps the
    // byte total predictable, even if the last tag is left incomplete.
    text.truncate(size);
    return text;
}

// Held until main ends, so its temporary folder is removed after the run.
std::unique_ptr<Site> &siteHolder()
{
    static std::unique_ptr<Site> holder;
    return holder;
}

// Builds the test site on the first call and hands out the same one afterwards. The benchmarks
// call it before their loops, so the building is not in their times.
Site &site()
{
    std::unique_ptr<Site> &s = siteHolder();
    if (!s) s = [] {
        auto site = std::make_unique<Site>();
        site->pages = site->dir.path() + "/site";
        site->out = site->dir.path() + "/docs";
        site->back = site->dir.path() + "/back";
        // The folder for page documents has to exist before something is packed into it. The site
        // folder appears through writeFile, and the unpack folder through clearFolder.
        QDir().mkpath(site->out);
        // A fixed seed gives the same bytes on every run, so results can be compared between runs.
        QRandomGenerator rng(20240501);
        for (int i = 0; i < kPages; ++i) {
            PageWorkFolder w(site->pages, QStringLiteral("page%1").arg(i));
            writeFile(w.pageFile(), pageText(i, 40000), &site->bytes);
            writeFile(w.thumbnail(), noise(rng, 8000), &site->bytes);
            writeFile(w.thumbnail2x(), noise(rng, 20000), &site->bytes);
            writeFile(w.designForm(), pageText(i + 1000, 40000), &site->bytes);
            writeFile(w.styleFile(), pageText(i + 2000, 6000), &site->bytes);
            writeFile(w.partFile(PageWorkFolder::Part::Body), pageText(i + 3000, 12000), &site->bytes);
            writeFile(w.pageFolder() + "/image0.JPG", noise(rng, 30000), &site->bytes);
            writeFile(w.pageFolder() + "/image0@2x.JPG", noise(rng, 45000), &site->bytes);
        }
        return site;
    }();
    return *s;
}

// The zip tool told to store what we store: pictures are not deflated
// (its suffix match is case-sensitive, so both spellings are named).
const QStringList kZipStoreSuffixes = {"-n", ".jpg:.jpeg:.png:.JPG:.JPEG:.PNG"};

// Runs a tool in a folder and waits for it.
void runTool(const QString &folder, const QStringList &args)
{
    // Owns the encoded arguments. The pointers are taken in a second loop, once this vector has
    // stopped growing, and it must outlive the spawn call.
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    // The argument array must end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(folder);
    // The change of folder happens in the child, so the benchmark's own working folder stays as it
    // is. The tools resolve relative names such as page0 against this folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = 0;
    // Looks the tool up along PATH. A result other than zero means that no child was started.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting here puts the tool's whole run inside the caller's timing. An end by signal or a
    // non-zero exit code aborts, so a failed tool cannot pass for a fast one.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
}

// Leaves an empty folder, whether or not it existed. This matters for the zip tool, which updates
// an archive it finds instead of starting afresh.
void clearFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

QString pageName(int i) { return QStringLiteral("page%1").arg(i); }

// --- 100 page documents -----------------------------------------------------

void BM_PackPages_Ours(benchmark::State &state)
{
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder(s.out);
        state.ResumeTiming();
        for (int i = 0; i < kPages; ++i)
            if (!PagePackage::zipDocument_mailchimp(s.pages + "/" + pageName(i), s.out + "/" + pageName(i) + ".varudid"))
                std::abort();
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_PackPages_ZipTool(benchmark::State &state)
{
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder(s.out);
        state.ResumeTiming();
        for (int i = 0; i < kPages; ++i) {
            const QString n = pageName(i);
            // Names are relative to the site folder: the page folder, the page file beside it and
            // the two thumbnails. One process starts per page, so a round includes 100 start-ups.
            runTool(s.pages, QStringList{"zip", "-r", "-q"} + kZipStoreSuffixes
                                 + QStringList{s.out + "/" + n + ".varudid", n, n + ".html", n + ".png", n + "@2x.png"});
        }
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

// Both unpacking benchmarks call this before their loops, so our code and the unzip tool read
// archives made by the same packer.
void packAllPagesOnce()
{
    Site &s = site();
    clearFolder(s.out);
    for (int i = 0; i < kPages; ++i)
        PagePackage::zipDocument_mailchimp(s.pages + "/" + pageName(i), s.out + "/" + pageName(i) + ".varudid");
}

void BM_UnpackPages_Ours(benchmark::State &state)
{
    Site &s = site();
    packAllPagesOnce();
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder(s.back);
        state.ResumeTiming();
        for (int i = 0; i < kPages; ++i)
            if (!PagePackage::unzipDocument(s.out + "/" + pageName(i) + ".varudid", s.back))
                std::abort();
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_UnpackPages_UnzipTool(benchmark::State &state)
{
    Site &s = site();
    packAllPagesOnce();
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder(s.back);
        state.ResumeTiming();
        // The -o option overwrites without asking, so the tool cannot stop at a prompt.
        for (int i = 0; i < kPages; ++i)
            runTool(s.back, {"unzip", "-q", "-o", s.out + "/" + pageName(i) + ".varudid"});
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

// --- the whole site as one archive ------------------------------------------

void BM_PackSiteArchive_Ours(benchmark::State &state)
{
    Site &s = site();
    // The archive lies beside the site folder and not in it, so it never packs itself.
    const QString archive = s.dir.path() + "/site.zip";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        ZipArchive zip;
        if (!zip.createNew(archive) || !zip.appendFolder(s.pages) || !zip.writeAndClose())
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_PackSiteArchive_ZipTool(benchmark::State &state)
{
    Site &s = site();
    const QString archive = s.dir.path() + "/site.zip";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        // Packing "." from inside the site folder gives entry names that start at the pages,
        // without a leading site folder.
        runTool(s.pages, QStringList{"zip", "-r", "-q"} + kZipStoreSuffixes + QStringList{archive, "."});
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_UnpackSiteArchive_Ours(benchmark::State &state)
{
    Site &s = site();
    const QString archive = s.dir.path() + "/site.zip";
    QFile::remove(archive);
    // The zip tool makes the input here and in the unzip benchmark below, so both unpack the same
    // content packed the same way.
    runTool(s.pages, QStringList{"zip", "-r", "-q"} + kZipStoreSuffixes + QStringList{archive, "."});
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder(s.back);
        state.ResumeTiming();
        // A negative result means failure; zero or more passes.
        if (ZipArchive::unzip(archive, s.back) < 0)
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_UnpackSiteArchive_UnzipTool(benchmark::State &state)
{
    Site &s = site();
    const QString archive = s.dir.path() + "/site.zip";
    QFile::remove(archive);
    runTool(s.pages, QStringList{"zip", "-r", "-q"} + kZipStoreSuffixes + QStringList{archive, "."});
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder(s.back);
        state.ResumeTiming();
        runTool(s.back, {"unzip", "-q", "-o", archive});
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

} // namespace

// Real time is needed for a fair comparison: the tools work in child processes, whose processor
// time would not show in this process's own figure.
BENCHMARK(BM_PackPages_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PackPages_ZipTool)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_UnpackPages_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_UnpackPages_UnzipTool)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PackSiteArchive_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PackSiteArchive_ZipTool)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_UnpackSiteArchive_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_UnpackSiteArchive_UnzipTool)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char **argv)
{
    // Pages lay out and draw text (readers, thumbnails), which needs fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    // A value set by the user is kept.
    QGuiApplication app(argc, argv);
    // Takes the library's own options out of argv; whatever is left counts as unrecognised and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deletes the test site now, while the application object still exists. If no benchmark built
    // it, this does nothing.
    siteHolder().reset();
    return 0;
}
