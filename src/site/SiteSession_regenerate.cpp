// Site-wide regeneration: classic pages are opened and saved again when the
// base template is newer; responsive pages are assembled from their parts
// and the shared header and footer parts.
#include "site/SiteSession.h"
#include "site/SiteFiles.h"

#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/HtmlEscape.h"
#include "pagefile/PageMarkers.h"
#include "model/FontFallback.h"
#include "model/PageTextFile.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/ParallelWork.h"
#include "platform/PictureMemory.h"
#include "platform/ZipArchive.h"
#include "model/FormPage.h"

#include <QFileInfo>

#include <array>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

// Modification time in nanoseconds, or -1 when the file is missing.
qint64 modificationTime(const QString &path)
{
    struct stat sb;
    // stat follows symbolic links, so a linked file gives the time of its target. A failed call
    // for another reason, such as a folder that can't be searched, gives -1 as well.
    if (::stat(QFile::encodeName(path).constData(), &sb) != 0)
        return -1;
    // The cast comes before the multiplication, so the product is worked out in 64 bits: 5 s and
    // 20 ns give 5000000020. Whole seconds alone would make two saves within one second look
    // equal.
    return qint64(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec;
}

// A part file's text followed by "\n"; empty when missing.
QString partText(const QString &path)
{
    // Null and empty differ here: a null text gives nothing, while a text that is empty but not
    // null still gives "\n".
    const QString text = PageTextFile::readText(path);
    return text.isNull() ? QString() : text + u'\n';
}

// The last line has no newline of its own; the page assembly adds it after this block.
const char *const kLibraryLinks =
    "<script src=\"https://code.jquery.com/jquery-2.2.2.min.js\"></script>\n"
    "<link rel=\"stylesheet\" href=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/css/bootstrap.min.css\" "
    "charset=\"UTF-8\">\n"
    "<script src=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/js/bootstrap.min.js\" charset=\"UTF-8\"></script>\n"
    "<script src=\"https://oss.maxcdn.com/html5shiv/3.7.2/html5shiv.min.js\"></script>\n"
    "<script src=\"https://oss.maxcdn.com/respond/1.4.2/respond.min.js\"></script>";

// Starts a new row at the first column that no longer fits in twelve: three columns of width 4
// fill a row, so 3n+1 picks the children 1, 4, 7 and so on. On a wide screen several of these
// media blocks match at once and the later one wins, so each block first sets the other sizes back
// to none and the order from narrow to wide must stay.
const char *const kColumnClearing =
    "@media (min-width:767px){\n.col-lg-1:nth-child(12n+1),\n.col-lg-2:nth-child(6n+1),\n.col-lg-3:nth-child(4n+1),\n"
    ".col-lg-4:nth-child(3n+1),\n.col-lg-6:nth-child(2n+1),\n.col-md-1:nth-child(12n+1),\n.col-md-2:nth-child(6n+1),\n"
    ".col-md-3:nth-child(4n+1),\n.col-md-4:nth-child(3n+1),\n.col-md-6:nth-child(2n+1){\nclear: none;\n}\n"
    ".col-sm-1:nth-child(12n+1),\n.col-sm-2:nth-child(6n+1),\n.col-sm-3:nth-child(4n+1),\n.col-sm-4:nth-child(3n+1),\n"
    ".col-sm-6:nth-child(2n+1){\nclear: left;\n}\n}\n"
    "@media (min-width:992px){\n.col-lg-1:nth-child(12n+1),\n.col-lg-2:nth-child(6n+1),\n.col-lg-3:nth-child(4n+1),\n"
    ".col-lg-4:nth-child(3n+1),\n.col-lg-6:nth-child(2n+1),\n.col-sm-1:nth-child(12n+1),\n.col-sm-2:nth-child(6n+1),\n"
    ".col-sm-3:nth-child(4n+1),\n.col-sm-4:nth-child(3n+1),\n.col-sm-6:nth-child(2n+1){\nclear: none;\n}\n"
    ".col-md-1:nth-child(12n+1),\n.col-md-2:nth-child(6n+1),\n.col-md-3:nth-child(4n+1),\n.col-md-4:nth-child(3n+1),\n"
    ".col-md-6:nth-child(2n+1){\nclear: left;\n}\n}\n"
    "@media (min-width:1200px){\n.col-md-1:nth-child(12n+1),\n.col-md-2:nth-child(6n+1),\n.col-md-3:nth-child(4n+1),\n"
    ".col-md-4:nth-child(3n+1),\n.col-md-6:nth-child(2n+1),\n.col-sm-1:nth-child(12n+1),\n.col-sm-2:nth-child(6n+1),\n"
    ".col-sm-3:nth-child(4n+1),\n.col-sm-4:nth-child(3n+1),\n.col-sm-6:nth-child(2n+1){\nclear: none;\n}\n"
    ".col-lg-1:nth-child(12n+1),\n.col-lg-2:nth-child(6n+1),\n.col-lg-3:nth-child(4n+1),\n.col-lg-4:nth-child(3n+1),\n"
    ".col-lg-6:nth-child(2n+1){\nclear: left;\n}}\n";

// Joins the existing pieces with "\n".
QString joined(const QList<std::pair<bool, QString>> &pieces)
{
    QString out;
    // A flag rather than a test for empty output, because a present but empty first piece still
    // earns its separator: an empty piece followed by "b" gives "\nb". An absent piece leaves no
    // separator at all.
    bool first = true;
    for (const auto &[present, text] : pieces) {
        if (!present)
            continue;
        if (!first)
            out += u'\n';
        out += text;
        first = false;
    }
    return out;
}

} // namespace

// Equal times count as newer, so a page written at the same instant as its source is rebuilt
// rather than skipped. A missing first file is never newer, whatever the second one is.
bool SiteSession::isFirstFileNewer(const QString &a, const QString &b)
{
    const qint64 ta = modificationTime(a);
    if (ta < 0)
        return false;
    const qint64 tb = modificationTime(b);
    // A missing second file (a page never published) counts as older.
    return tb < 0 || ta >= tb;
}

// One page in the temporary folder that doesn't use Bootstrap is enough for true, and the search
// stops there. An empty listing needs no refresh.
bool SiteSession::needToForceRefresh() const
{
    if (siteIconArray.isEmpty())
        return false;
    for (const PageTileInfo &tile : siteIconArray)
        if (!PageMarkers::isBootStrapBeingUsed(openWebsiteFolderTempPath + u'/' + tile.pageLocalFileName))
            return true;
    return false;
}

// Collects the stale tiles in listing order, then either hands them to regenerateInParallel or
// opens them one by one here. A force of 1 takes every tile, and 0 sets the flag passed to the
// opener; any other value does neither. Responsive mode leaves early and makes its own choice of
// pages.
void SiteSession::loopThroughPages(int force, SitePageOpener &opener, QStringList *opened,
                                   const std::function<void(int, int, const QString &)> &progress,
                                   const std::atomic_bool *cancel)
{
    const picturememory::HeapKeepsLargeBlocks reuse;
    fillAllTiles(); // a listing that showed its names first reads the rest now
    const EditionSettings &e = EditionSettings::shared();
    if (e.responsiveMode) {
        loopThroughPagesResponsive();
        return;
    }
    SiteFiles::removeStaleTemporaries(openWebsiteFolderPath);
    // The flag holds for this run only, and both ways out below clear it again.
    loopThroughFlag = force == 0;
    const QString baseTemplate = openWebsiteFolderPath + u'/' + SiteFiles::baseTemplateFileName();
    QList<int> stale;
    for (int i = 0; i < siteIconArray.size(); ++i) {
        PageTileInfo &tile = siteIconArray[i];
        tile.tag = i;
        // The template's own tile is left out of the time test: equal times count as newer, so a
        // file measured against itself would always be stale. The two conditions in front still
        // include it.
        const bool needs = force == 1 || e.regenerateAllPages
            || (tile.useBaseTemplateFlag == 1 && tile.pageName != SiteFiles::baseTemplateFileName()
                && isFirstFileNewer(baseTemplate, pagePackagePath(tile.pageName)));
        if (needs) {
            stale.append(i);
            // Names are noted before a page is opened, so the list also holds pages that fail to
            // open or that a cancelled run never reaches.
            if (opened)
                opened->append(tile.pageName);
        }
    }
    // Never more threads than stale pages: 3 pages on 8 usable cores give at most 3. With nothing
    // stale the count is 1, and the run goes on below.
    const int threads = regenerationThreadCount(stale.size());
    if (threads > 1 && opener.takesParallelRuns()) {
        regenerateInParallel(stale, threads, opener, progress, cancel);
        loopThroughFlag = false;
        return;
    }
    // The page documents of the run reach the disk together at its end.
    ZipArchive::DeferredCommits commits;
    // Cursor into stale, which is in ascending order, so one pass over the tiles is enough. With
    // stale {1, 4} it moves on at tiles 1 and 4, and no later tile matches.
    qsizetype nextStale = 0;
    // With nothing stale there is no page to step through (each step
    // redraws the progress window).
    for (int i = 0; !stale.isEmpty() && i < siteIconArray.size(); ++i) {
        // Cancelling takes effect between pages. The break still leads to the save and the commit
        // below, so pages finished before it are kept.
        if (cancel && cancel->load())
            break;
        const PageTileInfo &tile = siteIconArray.at(i);
        const bool needs = nextStale < stale.size() && stale.at(nextStale) == i;
        if (needs)
            ++nextStale;
        // A page that can't be opened is logged and the run goes on with the next one.
        if (needs && !opener.launchSelected(tile, loopThroughFlag))
            qCWarning(lcSite) << "The page" << tile.pageName << "could not be opened for regeneration";
        if (progress) {
            // The progress window lets the user work in other windows meanwhile;
            // what they save is not part of the run.
            const ZipArchive::DeferredCommits::Aside others;
            // Called for tiles that need nothing too, with the position and not a count of
            // finished pages: 5 tiles report 0 to 4.
            progress(i, int(siteIconArray.size()), tile.pageName);
        }
    }
    // This save must come before the commit, so that its document joins the others, and before the
    // flag is cleared, since the flag is passed along.
    opener.askPageToSaveItself(loopThroughFlag);
    loopThroughFlag = false;
    const QStringList notReplaced = commits.commit();
    if (!notReplaced.isEmpty())
        opener.documentsNotReplaced(notReplaced);
}

// Gathers all failures into one alert and shows file names without their folders: "/s/a" and
// "/s/b" read "a, b".
void SitePageOpener::documentsNotReplaced(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    qCWarning(lcSite) << "Regenerated pages not written:" << names;
    Alert::run(QStringLiteral("The page could not be saved"),
               QStringLiteral("The page documents %1 could not be written. The previous versions are unchanged.")
                   .arg(names.join(QStringLiteral(", "))));
}

// The shared header's and footer's parts, read once for a whole run.
struct SiteSession::SharedParts
{
    using Piece = std::pair<bool, QString>;
    // Indexed by the value of PageWorkFolder::Part. Each piece keeps whether the file exists apart
    // from its text, because joined treats an absent piece and an empty one differently.
    std::array<Piece, PageWorkFolder::kPartCount> header, footer;

    static Piece read(const QString &path)
    {
        // A folder of that name counts as absent, since only a regular file or a link to one
        // passes isFile.
        const bool present = QFileInfo(path).isFile();
        return {present, present ? partText(path) : QString()};
    }
    explicit SharedParts(const QString &W)
    {
        const PageWorkFolder h(W, kSharedHeaderName);
        const PageWorkFolder f(W, kSharedFooterName);
        for (int i = 0; i < PageWorkFolder::kPartCount; ++i) {
            header[i] = read(h.partFile(PageWorkFolder::Part(i)));
            footer[i] = read(f.partFile(PageWorkFolder::Part(i)));
        }
    }
};

// Reads the shared parts afresh for a single page. A run over many pages uses the other overload,
// with parts it has read once.
QString SiteSession::assembleResponsivePage(const PageTileInfo &tile) const
{
    return assembleResponsivePage(tile, SharedParts(openWebsiteFolderTempPath));
}

// Runs on several threads at once during loopThroughPagesResponsive, so it may only read the
// session and the shared parts; all it builds is local.
QString SiteSession::assembleResponsivePage(const PageTileInfo &tile, const SharedParts &shared) const
{
    const QString W = openWebsiteFolderTempPath;
    const QString B = tile.baseName();
    // Only the text after the last dot counts: "contact.php" gives "php", and a name without a dot
    // falls back to "html".
    const QString type = QFileInfo(tile.pageLocalFileName).suffix();
    const PageWorkFolder page(W, B, type.isEmpty() ? QStringLiteral("html") : type);
    using Part = PageWorkFolder::Part;

    auto pagePart = [&](Part part) -> std::pair<bool, QString> {
        // The page's own part always takes part, empty when missing.
        return {true, partText(page.partFile(part))};
    };
    auto ofHeader = [&](Part part) { return shared.header[int(part)]; };
    auto ofFooter = [&](Part part) { return shared.footer[int(part)]; };

    // Styles and body follow the page from top to bottom: header, page, footer. The fonts, custom
    // code and scripts below put the page's own part last, after both shared ones.
    const QString styles = joined({ofHeader(Part::Header), pagePart(Part::Header), ofFooter(Part::Header)});
    const QString body = joined({ofHeader(Part::Body), pagePart(Part::Body), ofFooter(Part::Body)});
    const QString fonts = joined({ofFooter(Part::Font), ofHeader(Part::Font), pagePart(Part::Font)});
    const QString custom =
        joined({ofFooter(Part::CustomHeaderCode), ofHeader(Part::CustomHeaderCode), pagePart(Part::CustomHeaderCode)});
    const QString scripts =
        joined({ofFooter(Part::JavaScript), ofHeader(Part::JavaScript), pagePart(Part::JavaScript)});

    // Description and keywords as the design page states them, escaped once.
    const QString design = W + u'/' + B + u'/' + tile.pageLocalFileName;
    // Unescaping first keeps text that is already escaped from being escaped twice: "A &amp; B"
    // would otherwise become "A &amp;amp; B".
    const QString description = HtmlEscape::escapeAttribute(HtmlEscape::unescapeAttribute(PageMarkers::grabMetaDescription(design)));
    const QString keywords = HtmlEscape::escapeAttribute(HtmlEscape::unescapeAttribute(PageMarkers::grabMetaKeywords(design)));
    const QString meta = QStringLiteral("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                                        "<meta name=\"description\" content=\"")
        + description + QStringLiteral("\">\n<meta name=\"keywords\" content=\"") + keywords + QStringLiteral("\">\n");

    // One buffer, appended to in order: the parts are large and many.
    const QString title = HtmlEscape::escapeText(tile.pageTitle);
    const bool php = FormPage::isFormPageFile(tile.pagePublishFileName);
    QString out;
    // Only an estimate to save reallocations; appending still grows the buffer if it falls short.
    // B counts twice because the form tag names it twice.
    out.reserve(meta.size() + title.size() + fonts.size() + styles.size() + scripts.size() + custom.size()
                + body.size() + 2 * B.size() + 2048);
    out += QLatin1String("<!DOCTYPE HTML>\n\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n");
    out += meta;
    out += QLatin1String("\n<title>");
    out += title;
    out += QLatin1String("</title>\n");
    out += QLatin1String(kLibraryLinks);
    out += u'\n';
    out += fonts;
    out += QLatin1String("\n<style type=text/css>\n");
    out += styles;
    out += u'\n';
    // Follows the page's styles, so at equal specificity these clearing rules win.
    out += QLatin1String(kColumnClearing);
    out += QLatin1String("\n</style>\n");
    // Scripts, fonts and custom code go in as they stand, so their parts must bring their own
    // tags. Only the styles are wrapped here.
    out += scripts;
    out += u'\n';
    out += custom;
    out += QLatin1String("\n\n</head>\n\n<body>\n");
    // A form page wraps its whole body in one form, so that its fields are sent together. For a
    // base name of "contact" the form posts to contact.php, unless validateForm returns false.
    if (php) {
        out += QLatin1String("<form name=");
        out += B;
        out += QLatin1String(" action=");
        out += B;
        out += QLatin1String(".php onsubmit=\"return validateForm();\" method=post>\n");
        out += body;
        out += QLatin1String("\n<input type=\"hidden\" name=email value=\"email\"></form>\n</body>\n</html>");
    } else {
        out += body;
        out += QLatin1String("\n</body>\n</html>");
    }
    // The parts keep each family alone, as the design reads it back; the
    // page names the substitutes and a generic family, as a generated one
    // does.
    return FontFallback::completeFontStacks(out);
}

// Returns the names of the pages written, in listing order, or an empty list when nothing was
// stale. After several failures error holds the last one.
QStringList SiteSession::loopThroughPagesResponsive(SiteError *error)
{
    fillAllTiles(); // a listing that showed its names first reads the rest now
    SiteFiles::removeStaleTemporaries(openWebsiteFolderPath);
    const QString W = openWebsiteFolderTempPath;
    const PageWorkFolder header(W, kSharedHeaderName);
    const PageWorkFolder footer(W, kSharedFooterName);
    using Part = PageWorkFolder::Part;
    const QStringList shared = {header.partFile(Part::Header), header.partFile(Part::Body),
                                footer.partFile(Part::Header), footer.partFile(Part::Body)};
    QList<int> stale;
    for (int i = 0; i < siteIconArray.size(); ++i) {
        PageTileInfo &tile = siteIconArray[i];
        tile.tag = i;
        const QString P = W + u'/' + tile.pageLocalFileName;
        bool isStale = false;
        // A shared part that doesn't exist makes no page stale, while a page file that is missing
        // is stale as soon as one of these parts exists. After the first hit the remaining files
        // are not looked at.
        for (const QString &part : shared)
            isStale = isStale || isFirstFileNewer(part, P);
        if (isStale)
            stale.append(i);
    }
    if (stale.isEmpty())
        return {};
    // The shared parts are read once; the pages are then independent.
    const SharedParts parts(W);
    // Chars rather than bools: std::vector<bool> packs its elements into shared bits, which
    // threads can't write side by side without a lock. Here each index writes an element of its
    // own.
    std::vector<char> written(stale.size(), 0);
    parallelwork::forEachIndex(stale.size(), regenerationThreadCount(stale.size()), [&](qsizetype k) {
        const PageTileInfo &tile = siteIconArray.at(stale.at(k));
        // UTF-8, as the page's charset line says.
        written[k] = GeneratorRun::writeFileAtomically(W + u'/' + tile.pageLocalFileName,
                                                       assembleResponsivePage(tile, parts).toUtf8());
    });
    // Results are gathered after the parallel part, so the list keeps the listing order and error
    // is set from one thread only.
    QStringList rebuilt;
    for (qsizetype k = 0; k < stale.size(); ++k) {
        const PageTileInfo &tile = siteIconArray.at(stale.at(k));
        if (written[k]) {
            rebuilt.append(tile.pageName);
            continue;
        }
        const QString P = W + u'/' + tile.pageLocalFileName;
        if (error)
            *error = {QStringLiteral("Pages Not Rebuilt"), QStringLiteral("The page %1 could not be written.").arg(P)};
        qCWarning(lcSite) << "Cannot write" << P;
    }
    return rebuilt;
}
