// Site regeneration: assembling stale responsive pages from their parts,
// a classic run where nothing is stale (listing included), and forced
// classic runs over sites of 25, 50 and 100 pages of 20 objects each, every
// page changed before each run.
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "site/SiteDocumentOpener.h"
#include "site/SiteSession.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Creates the missing parent folders first, since QFile does not. An existing file is replaced;
// one that cannot be opened is left unwritten, without a report.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Puts the shared settings into a known state for one benchmark and restores them afterwards. The
// copy in saved is a member initializer, so it is taken before the constructor body changes
// anything. Declare it ahead of any session: locals are destroyed in reverse order, so the session
// then goes while these settings still hold.
struct Edition
{
    EditionSettings saved = EditionSettings::shared();
    QTemporaryDir temp;
    Edition(bool responsive)
    {
        EditionSettings &e = EditionSettings::shared();
        // Selected first, so that the assignments below stand whatever the edition itself sets.
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.pageDocumentExtension = responsive ? QStringLiteral("qmt") : QStringLiteral("varudid");
        e.legacyPageDocumentExtension = QString();
        // Uses the extension chosen just above: basetemplate.varudid for a classic site, which is
        // the name makeClassicSite gives its base template file.
        e.baseTemplateFileName = QStringLiteral("basetemplate.") + e.pageDocumentExtension;
        e.tempWorkFolderPath = temp.path() + QStringLiteral("/work");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.responsiveMode = responsive;
        e.usesPageTitles = true;
        e.orderedPages = false;
        e.regenerateAllPages = false;
        e.pageNamePrefix = QStringLiteral("page");
        QDir().mkpath(PagePackage::receivedPagesFolder());
    }
    ~Edition() { EditionSettings::shared() = saved; }
};

// A classic site of `pages` pages with 20 text boxes each, saved by our
// own page save; `round` goes into every text, so each round changes every
// page.
// With `baseTemplate`, the site has a base template page of 20 text boxes
// too, beneath every page.
QString makeClassicSite(const QString &root, int pages, int round = 0, bool baseTemplate = false)
{
    // The folder name depends only on the page count, so a second call with the same root and
    // count rewrites the same files. BM_ClassicForcedRun relies on this to change its pages in
    // place.
    const QString site = root + QStringLiteral("/site%1").arg(pages);
    QDir().mkpath(site);
    // Index -1 stands for the base template. With two pages and a base template the loop writes
    // basetemplate, page1 and page2; without one it starts at page1.
    for (int p = baseTemplate ? -1 : 0; p < pages; ++p) {
        SKTDocument doc;
        const QString name = p < 0 ? QStringLiteral("basetemplate") : QStringLiteral("page%1").arg(p + 1);
        // Only ordinary pages ask for the base template; the template page itself never does.
        doc.setUseBaseTemplateFlag(baseTemplate && p >= 0 ? 1 : 0);
        doc.setPageName(name);
        doc.setPageOfficialName(QStringLiteral("Page %1").arg(p + 1));
        for (int i = 0; i < 20; ++i) {
            auto t = std::make_shared<SKTText>();
            t->setTemplateName(name);
            t->setTextType(QStringLiteral("Text"));
            // The page number here is the loop index, one less than in the file name: page1 says
            // "page 0". What matters is that the round changes each text.
            t->setTextString(QStringLiteral("Text %1 of page %2, round %3").arg(i).arg(p).arg(round));
            // Boxes are 30 high and 40 apart, so they run from y 10 to y 770 without touching.
            // Those of the base template start at x 450, clear of the page's own, which end at x
            // 410.
            t->setBounds(QRectF(p < 0 ? 450 : 10, 10 + i * 40, 400, 30));
            t->setFontFamily(QStringLiteral("DejaVu Sans"));
            t->setFontSize(15);
            t->setTextHexColorString(QStringLiteral("333333"));
            t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
            t->setBorderHexColorString(QStringLiteral("000000"));
            t->setLinkType(QStringLiteral("text"));
            t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
            doc.insertGraphic(t, 0);
        }
        PageFileSave(doc).saveThisPage(site + u'/' + name + QStringLiteral(".varudid"), false);
    }
    return site;
}

// Assembles 100 pages, each from five parts of 8,000 bytes, together with a shared header and
// footer of five 2,000-byte parts each. The parts are written once; only the assembled pages are
// removed between rounds.
void BM_ResponsiveAssembly100StalePages(benchmark::State &state)
{
    Edition edition(true);
    SiteSession session;
    const QString W = PagePackage::receivedPagesFolder() + QStringLiteral("/Site_1");
    session.openWebsiteFolderTempPath = W;
    for (const QString &shared : {SiteSession::kSharedHeaderName, SiteSession::kSharedFooterName})
        for (const char *part : {"_body.txt", "_header.txt", "_font.txt", "_javascript.txt", "_customHeaderCode.txt"})
            writeFile(W + u'/' + shared + u'/' + shared + QLatin1String(part), QByteArray(2000, 'x'));
    for (int p = 0; p < 100; ++p) {
        const QString B = QStringLiteral("page%1").arg(p);
        PageTileInfo t;
        t.pageName = B + QStringLiteral(".qmt");
        t.pageLocalFileName = B + QStringLiteral(".html");
        t.pagePublishFileName = t.pageLocalFileName;
        t.pageTitle = B;
        session.siteIconArray.append(t);
        for (const char *part : {"_body.txt", "_header.txt", "_font.txt", "_javascript.txt", "_customHeaderCode.txt"})
            writeFile(W + u'/' + B + u'/' + B + QLatin1String(part), QByteArray(8000, 'y'));
        // This file lies in the page's own subfolder. It is not the assembled page0.html directly
        // under the site folder, which the loop below deletes, so its meta lines survive from
        // round to round.
        writeFile(W + u'/' + B + u'/' + B + QStringLiteral(".html"),
                  "<meta name=\"description\" content=\"About page\">\n<meta name=\"keywords\" content=\"a, b\">\n");
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The removal is not timed. In the first round there is nothing to remove yet, and
        // QFile::remove then just returns false.
        for (const PageTileInfo &t : std::as_const(session.siteIconArray))
            QFile::remove(W + u'/' + t.pageLocalFileName); // stale: never published
        state.ResumeTiming();
        const QStringList rebuilt = session.loopThroughPagesResponsive();
        if (rebuilt.size() != 100)
            state.SkipWithError("not every page was rebuilt");
    }
}

// The timed part covers refreshWebsite as well as the run over the pages. An empty opened list
// would also result from a site with no pages, so the listing must hold all 100 as well.
void BM_ClassicRunNothingStale100Pages(benchmark::State &state)
{
    Edition edition(false);
    const QString site = makeClassicSite(edition.temp.path(), 100);
    SiteSession session;
    session.openWebsiteFolderPath = site;
    for (auto _ : state) {
        session.refreshWebsite();
        SiteDocumentOpener opener(session);
        QStringList opened;
        session.loopThroughPages(0, opener, &opened);
        if (!opened.isEmpty() || session.siteIconArray.size() != 100)
            state.SkipWithError("pages were opened");
    }
}

// The site is listed once, before the loop. Later rounds rewrite the same file names, so the set
// of pages stays the same. Passing 1 rather than 0 to loopThroughPages is what sets this run apart
// from the one above.
void BM_ClassicForcedRun(benchmark::State &state)
{
    Edition edition(false);
    const int pages = int(state.range(0));
    const QString site = makeClassicSite(edition.temp.path(), pages);
    SiteSession session;
    session.openWebsiteFolderPath = site;
    session.refreshWebsite();
    int round = 0;
    for (auto _ : state) {
        // Every page changed since the last run, as a user's edits leave it.
        state.PauseTiming();
        // The site was first written as round 0, so the increment comes before the call: the first
        // timed run already meets texts that differ from those on disk.
        makeClassicSite(edition.temp.path(), pages, ++round);
        state.ResumeTiming();
        // A new opener each round, so its failed and written pages count for this round alone.
        SiteDocumentOpener opener(session);
        QStringList opened;
        session.loopThroughPages(1, opener, &opened);
        if (opened.size() != pages || !opener.failedPages().isEmpty() || opener.writtenPages().size() != pages)
            state.SkipWithError("a page failed or was not rewritten");
    }
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(BM_ResponsiveAssembly100StalePages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClassicRunNothingStale100Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClassicForcedRun)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // Has to be set before QGuiApplication is constructed, which loads the platform plug-in. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // `--make-site ROOT PAGES ROUND [--base-template]`: writes (or changes)
    // the classic site ROOT/site<PAGES> for a whole-process run of
    // `zib --regenerate-site`.
    if ((argc == 5 || (argc == 6 && qstrcmp(argv[5], "--base-template") == 0)) && qstrcmp(argv[1], "--make-site") == 0) {
        // Needed for the classic file extension while saving. Its temporary folder goes at the end
        // of this block, but the site is written under the given root and stays.
        Edition edition(false);
        // Text that is not a number becomes 0, and with 0 pages only the folder is made, plus the
        // base template if asked for.
        const QString site = makeClassicSite(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                                             QByteArray(argv[4]).toInt(), argc == 6);
        std::printf("%s\n", qPrintable(site));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
