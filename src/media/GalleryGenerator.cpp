/*
 * Builds static HTML galleries: paged grids of photos or videos, and a one-page table of measured
 * folders, with the style sheet and scripts placed beside them. Photo and video runs share one
 * path: media is copied if asked, each file becomes a list entry, the pages are put together in
 * memory, and only then do several threads write them. Cancelling is polled through an atomic
 * flag, while copy and write failures are collected as text in the result and do not end the run.
 * A gallery's settings are kept as JSON in its output folder and are checked before they are read
 * back or replaced.
 */
#include "media/GalleryGenerator.h"

#include "platform/Bundle.h"
#include "platform/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>
#include <cmath>
#include <thread>
#include <vector>

namespace GalleryGenerator {

namespace {

// A null pointer means the run cannot be cancelled. Relaxed order is enough because only the flag
// itself matters; no other data is handed over through it.
bool stopped(const std::atomic_bool *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Double quotes are escaped too, so the result may stand inside a double-quoted attribute. Single
// quotes are not, so attributes built with it must keep to double quotes.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// The index starts at 0 and is reported as it is. With byInterval the calls are thinned out, but
// index 0 passes since its remainder is 0.
void step(const MediaScan::Progress &progress, int index, int total, const QString &text, bool byInterval = true)
{
    if (progress && (!byInterval || index % MediaScan::progressInterval(total) == 0))
        progress(index, total, text);
}

// The libraries beside the pages (see writeLibraries()).
QString libraryLinks()
{
    // The names are picked by position, so this depends on the order of libraryFileNames(). They
    // are relative links: the pages find the files only in their own folder.
    const QStringList names = libraryFileNames();
    return QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n<script src=\"%2\"></script>\n<script src=\"%3\"></script>\n")
        .arg(names[0], names[1], names[2]);
}

QString fixedHead(const QString &title)
{
    // The head element stays open, and each caller adds its own style block and the closing tag.
    // The library links come first so that page rules of equal weight win over Bootstrap's.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                          "<meta name=\"description\" content=\"\">\n<meta name=\"author\" content=\"\">\n"
                          "<title>%1</title>\n")
               .arg(esc(title))
           + libraryLinks();
}

QString themeRules(const Theme &theme)
{
    // The colours go in unescaped, so they must be plain CSS values such as those from themeFor().
    return QStringLiteral(".jumbotron {\nbackground-color: %1 !important;\n}\n"
                          "body {\nbackground-color: %2 !important;\ncolor: %3 !important;\n}\n")
        .arg(theme.band, theme.page, theme.text);
}

QString photoHead(const QString &title, const Theme &theme)
{
    // The resize handler keeps the enlarged picture 100 pixels lower than the window: at a height
    // of 800 the limit is 700. The viewer script triggers the same event after each change,
    // because a newly made picture has no limit yet.
    return fixedHead(title) + QStringLiteral("<style>\n"
                                             "ul {\npadding:0 0 0 0;\nmargin:0 0 0 0;\n}\n"
                                             "ul li {\nlist-style:none;\nmargin-bottom:25px;\n}\n"
                                             "ul li img {\ncursor: pointer;\n}\n"
                                             ".modal img {\ntext-align:center;\nmargin:0 auto;\n"
                                             "box-shadow: 0 5px 15px rgba(0, 0, 0, .5);\n}\n"
                                             ".modal {\noverflow-y: auto;\npadding:20px;\n}\n"
                                             ".modal-backdrop {\nbackground-color: white;\n}\n"
                                             ".controls {\nwidth:50px;\ndisplay:block;\nfont-size:11px;\n"
                                             "padding-top:8px;\nfont-weight:bold;\n}\n"
                                             ".next {\nfloat:right;\ntext-align:right;\n}\n")
           + themeRules(theme)
           + QStringLiteral("</style>\n<script>\n"
                            "$(document).ready(function () {\n"
                            "  $(window).resize(function () {\n"
                            "    $('.modal img').css('max-height', $(window).height() - 100);\n"
                            "  });\n"
                            "  $(window).trigger('resize');\n"
                            "});\n</script>\n</head>\n");
}

QString videoHead(const QString &title, const Theme &theme)
{
    // The popover text is set to black because it would otherwise inherit the body colour, which
    // is white in the dark themes.
    return fixedHead(title) + QStringLiteral("<style>\n"
                                             "ul {\npadding:0 0 0 0;\nmargin:0 0 0 0;\n}\n"
                                             "ul li {\nlist-style:none;\nmargin-bottom:25px;\n}\n"
                                             ".popover {\nword-wrap: break-word;\n}\n")
           + themeRules(theme)
           + QStringLiteral(".popover-title {\ncolor:#000000;\n}\n.popover-content {\ncolor:#000000;\n}\n"
                            "</style>\n</head>\n");
}

// An empty shell for the enlarged picture: kViewerScript fills it on a click and empties it again
// once it is hidden. The id must match the one used there.
const QString kModal = QStringLiteral("<div class=\"modal fade\" id=\"myModal\" tabindex=\"-1\" role=\"dialog\" "
                                      "aria-labelledby=\"myModalLabel\" aria-hidden=\"true\">\n</div>");

// Positions start at 1 and follow the list items of one page, so next and previous do not cross to
// another page. A control's href holds the target position, not an address: with 12 pictures,
// position 12 hides "next" and gives "previous" 11. The controls are created anew on each click,
// which is why their handler sits on the document. Page links are not counted as pictures because
// their list lacks the "row" class.
const QString kViewerScript = QStringLiteral(
    "<script>\n"
    "$(document).ready(function () {\n"
    "  var items = $('ul.row li');\n"
    "  function showAt(position) {\n"
    "    var picture = items.eq(position - 1).find('img');\n"
    "    $('#myModal .modal-body img').attr('src', picture.attr('src'));\n"
    "    $('#myModal .controls.next').attr('href', position + 1).toggle(position < items.length);\n"
    "    $('#myModal .controls.previous').attr('href', position - 1).toggle(position > 1);\n"
    "    $(window).trigger('resize');\n"
    "  }\n"
    "  $('li img').on('click', function () {\n"
    "    var position = items.index($(this).closest('li')) + 1;\n"
    "    $('#myModal').html('<div class=\"modal-dialog\"><div class=\"modal-content\"><div class=\"modal-body\">'\n"
    "      + '<img class=\"img-responsive\"><div style=\"height:25px;\">'\n"
    "      + '<a class=\"controls next\" href=\"#\">next &raquo;</a>'\n"
    "      + '<a class=\"controls previous\" href=\"#\">&laquo; prev</a></div></div></div></div>');\n"
    "    showAt(position);\n"
    "    $('#myModal').modal('show');\n"
    "  });\n"
    "  $('#myModal').on('hidden.bs.modal', function () { $(this).html(''); });\n"
    "  $(document).on('click', '#myModal .controls', function (event) {\n"
    "    event.preventDefault();\n"
    "    showAt(parseInt($(this).attr('href'), 10));\n"
    "    return false;\n"
    "  });\n"
    "});\n"
    "</script>");

// Bootstrap does not start popovers by itself; without this call the Path buttons would do
// nothing.
const QString kPopoverScript = QStringLiteral("<script>\n$(document).ready(function () {\n"
                                              "  $('[data-toggle=\"popover\"]').popover();\n});\n</script>");

// The container div opened here is closed by the caller, after the list or table that goes into
// it.
QString bodyStart(const QString &title, int alignment)
{
    const QString heading =
        QStringLiteral("<div class=\"jumbotron\"><h1 style=\"padding-left:20px;\">%1</h1></div>").arg(esc(title));
    // Alignment 1 centres the heading; any other value leaves it at the left.
    if (alignment == 1)
        return QStringLiteral("<body>\n<center>%1</center>\n<div class=\"container\">").arg(heading);
    return QStringLiteral("<body>\n%1\n<div class=\"container\">").arg(heading);
}

// Both the files on disk and the links between pages take their names from here, so they agree:
// prefix "trip" and page 2 give "trip2.html".
QString pageName(const QString &prefix, int page)
{
    return QStringLiteral("%1%2.html").arg(prefix).arg(page);
}

QString pagination(const QString &prefix, int current, int pages)
{
    QString text = QStringLiteral("<nav>\n<ul class=\"pagination\">");
    for (int k = 1; k <= pages; ++k) {
        text += u'\n';
        // The parentheses let one arg() call fill whichever of the two patterns was chosen.
        text += (k == current ? QStringLiteral("<li class=\"active\"><a href=\"%1\">%2</a></li>")
                              : QStringLiteral("<li><a href=\"%1\">%2</a></li>"))
                    .arg(esc(pageName(prefix, k)), QString::number(k));
    }
    return text + QStringLiteral("\n</ul></nav>");
}

QString captions(const ZibFileHelper &file, const Settings &settings)
{
    QString text;
    // The name comes from the original path, so a copied file is still captioned with its own name
    // and not with the numbered name of the copy.
    if (settings.filename)
        text += QStringLiteral("\n<center><br>%1</center>").arg(esc(QFileInfo(file.filePath).fileName()));
    if (settings.timestamp)
        text += QStringLiteral("\n<center><br>%1</center>").arg(esc(file.fileModDateString));
    return text;
}

bool writePage(const QString &path, const QString &text, QStringList *failures)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so an older page stays
    // whole until the new one is complete. After a short write commit is not reached, and the
    // temporary file is dropped.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
    }
    failures->append(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return false;
}

// Splits the entries into pages and writes them; nothing is written when
// the run was cancelled while the pages were made.
Result writeGrid(const QStringList &entries, const Settings &settings, const QString &head, const QString &tail,
                 const QString &modal, const std::atomic_bool *cancel)
{
    Result result;
    // The path is set even when no page gets written; pagesWritten tells whether there is
    // something to open.
    result.firstPage = QDir(settings.outputFolder).filePath(pageName(settings.prefix, 1));
    if (entries.isEmpty())
        return result;
    // At least 1, since the next line divides by it. That division rounds up: 25 entries at 10 per
    // page give (25 + 9) / 10 = 3 pages.
    const int perPage = std::max(1, settings.perPage);
    const int pages = (int(entries.size()) + perPage - 1) / perPage;
    const QString start = bodyStart(settings.title, settings.alignment);
    QList<QPair<QString, QString>> texts;
    for (int p = 1; p <= pages; ++p) {
        if (stopped(cancel)) {
            result.cancelled = true;
            return result;
        }
        QString items = QStringLiteral("<ul class=\"row\">\n");
        // The last page may be short: with 25 entries at 10 per page, page 3 takes indexes 20 to
        // 24.
        for (int i = (p - 1) * perPage; i < std::min<int>(p * perPage, entries.size()); ++i)
            items += u'\n' + entries.at(i);
        items += QStringLiteral("\n</ul></div>");
        QString text = head + u'\n' + start + u'\n';
        // A single page gets no page links, as they would lead only to itself.
        if (pages > 1)
            text += pagination(settings.prefix, p, pages) + u'\n';
        text += items + u'\n' + modal + QStringLiteral("\n\n</body>\n") + tail + QStringLiteral("\n</html>");
        texts.append({QDir(settings.outputFolder).filePath(pageName(settings.prefix, p)), text});
    }
    // The last look at the flag: once the writers start, each page is attempted even if the run is
    // cancelled meanwhile.
    if (stopped(cancel)) {
        result.cancelled = true;
        return result;
    }
    // Each page is synced to disk on commit: several at once keep the
    // waits from adding up.
    const int threads = std::min<int>(8, int(texts.size()));
    // Each thread has its own failure list, so no lock is needed; only the page counter is shared,
    // and it is atomic.
    std::vector<QStringList> failures(threads);
    std::atomic_int written{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            // Thread t takes each page whose index leaves remainder t, so no page is written
            // twice. With 20 pages and 8 threads, thread 3 writes indexes 3, 11 and 19. The texts
            // are read through at(), which never detaches the shared list.
            for (int i = t; i < texts.size(); i += threads)
                if (writePage(texts.at(i).first, texts.at(i).second, &failures[t]))
                    ++written;
        });
    // The writers hold references to local variables, so they must be joined before the lists are
    // read and before the function returns.
    for (std::thread &w : writers)
        w.join();
    // Failures come out grouped by thread, not in page order.
    for (const QStringList &f : failures)
        result.failures += f;
    result.pagesWritten = written;
    return result;
}

} // namespace

Theme themeFor(int segment)
{
    // Segments 1 and 2 give white text on a dark page; any other value, 0 included, falls back to
    // black text on white.
    switch (segment) {
    case 1:
        return {QStringLiteral("#000"), QStringLiteral("#000000"), QStringLiteral("#ffffff")};
    case 2:
        return {QStringLiteral("#00688B"), QStringLiteral("#00688B"), QStringLiteral("#ffffff")};
    default:
        return {QStringLiteral("#eee"), QStringLiteral("#FFFFFF"), QStringLiteral("#000000")};
    }
}

// The generated pages link to the local copy, not to this address. Its last part is the first name
// in libraryFileNames().
QString bootstrapCssUrl()
{
    return QStringLiteral("https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/css/bootstrap.min.css");
}

QString bootstrapJsUrl()
{
    return QStringLiteral("https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/js/bootstrap.min.js");
}

QString jqueryUrl()
{
    return QStringLiteral("https://code.jquery.com/jquery-1.11.1.min.js");
}

// libraryLinks() uses these by position and writeLibraries() looks them up in the bundle by name,
// so a change here affects both. jQuery must come before Bootstrap's script, which needs it while
// loading.
QStringList libraryFileNames()
{
    // Bootstrap's style sheet, then jQuery, then Bootstrap's script: the order the page loads them in.
    return {QStringLiteral("bootstrap.min.css"), QStringLiteral("jquery-1.11.1.min.js"), QStringLiteral("bootstrap.min.js")};
}

// A file that fails is noted and the loop goes on, so one missing library does not hold back the
// others. The result is true only if each file was written or was already up to date.
bool writeLibraries(const QString &folder, QStringList *failures)
{
    bool ok = true;
    for (const QString &name : libraryFileNames()) {
        const QString source = Bundle::pathForResource(name);
        const QString target = QDir(folder).filePath(name);
        QFile in(source);
        if (source.isEmpty() || !in.open(QIODevice::ReadOnly)) {
            failures->append(QStringLiteral("%1: the bundled copy is missing").arg(name));
            ok = false;
            continue;
        }
        const QByteArray bytes = in.readAll();
        QFile existing(target);
        // A copy with the same bytes is left alone, which spares a write and a sync on each new
        // run into the folder; one that differs is replaced.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            continue;
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            failures->append(QStringLiteral("%1: %2").arg(target, out.errorString()));
            ok = false;
        }
    }
    return ok;
}

QString mediaAddress(const ZibFileHelper &file)
{
    // A copied file gets an address relative to the page, with slashes kept: "my trip/my
    // trip0.jpg" becomes "my%20trip/my%20trip0.jpg". Without a copy it is a file: URL, which works
    // only where the original can be reached. Callers still escape the result for HTML, as a URL
    // may hold an ampersand.
    if (!file.updatedFilePath.isEmpty())
        return QString::fromLatin1(QUrl::toPercentEncoding(file.updatedFilePath, "/"));
    return QString::fromLatin1(QUrl::fromLocalFile(file.filePath).toEncoded(QUrl::FullyEncoded));
}

// Returns false only when cancelled. A file that cannot be copied is noted and skipped, and its
// updatedFilePath stays as it was; if that is empty, the page links to the original.
bool duplicatePhotoRepository(ZibFileList &files, const Settings &settings, const MediaScan::Progress &progress,
                              const std::atomic_bool *cancel, QStringList *failures)
{
    const QString folder = QDir(settings.outputFolder).filePath(settings.prefix);
    // Makes one level only, so the output folder must exist. The answer is not checked: an
    // existing folder is fine, and a real failure shows up in the copies below.
    QDir().mkdir(folder);
    for (int i = 0; i < files.size(); ++i) {
        if (stopped(cancel))
            return false;
        step(progress, i, files.size(), QStringLiteral("Step 1: Preparing to generate grid"));
        ZibFileHelper &file = files[i];
        const QString suffix = QFileInfo(file.filePath).suffix();
        // Copies are numbered by list position, so files of the same name from different folders
        // do not collide: with prefix "trip" the fourth file becomes "trip3.jpg". A failed copy
        // leaves a gap in the numbers.
        const QString name = suffix.isEmpty() ? QStringLiteral("%1%2").arg(settings.prefix).arg(i)
                                              : QStringLiteral("%1%2.%3").arg(settings.prefix).arg(i).arg(suffix);
        const QString target = QDir(folder).filePath(name);
        // An older copy is replaced: a kept one would show an old picture.
        const QString partial = target + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a partial file left by an interrupted run would make
        // this copy fail.
        QFile::remove(partial);
        if (!QFile::copy(file.filePath, partial)) {
            failures->append(QStringLiteral("%1: could not be copied").arg(file.filePath));
            continue;
        }
        // QFile::rename does not overwrite either, so the old copy has to go first. It goes only
        // now, when the new one is complete.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            failures->append(QStringLiteral("%1: could not be copied").arg(file.filePath));
            continue;
        }
        // Set only after the rename, so that no page links to a copy that is not there. The path
        // is relative to the output folder, where the pages lie.
        file.updatedFilePath = settings.prefix + u'/' + name;
    }
    return true;
}

namespace {

// Copies the media where asked, makes one grid entry per file and writes the pages; a cancelled run writes nothing.
template<typename EntryOf>
Result generateGrid(ZibFileList &files, const Settings &settings, const MediaScan::Progress &progress,
                    const std::atomic_bool *cancel, const QString &stepText, bool stepByInterval, const QString &head,
                    const QString &tail, const QString &modal, EntryOf entryOf)
{
    Result cancelled;
    cancelled.cancelled = true;
    QStringList failures;
    // Copying has to come first, because the entries take their addresses from updatedFilePath,
    // which it fills in. Copies already made stay on disk when the run is cancelled here; only
    // pages and libraries are held back.
    if (settings.copyMedia && !duplicatePhotoRepository(files, settings, progress, cancel, &failures))
        return cancelled;
    QStringList entries;
    entries.reserve(files.size());
    for (int i = 0; i < files.size(); ++i) {
        if (stopped(cancel))
            return cancelled;
        step(progress, i, files.size(), stepText, stepByInterval);
        entries.append(entryOf(files.at(i)));
    }
    Result result = writeGrid(entries, settings, head, tail, modal, cancel);
    // An empty gallery has no page that would need the libraries. The return value can be dropped,
    // since failures receives the messages.
    if (!result.cancelled && !entries.isEmpty())
        writeLibraries(settings.outputFolder, &failures);
    // Copy and library failures are listed ahead of page failures.
    result.failures = failures + result.failures;
    return result;
}

} // namespace

// The list is taken by value: copying the media fills in updatedFilePath, and that change stays
// within this run and does not reach the caller's list.
Result generatePhotoGalleryCode(ZibFileList files, const Settings &settings, const MediaScan::Progress &progress,
                                const std::atomic_bool *cancel)
{
    return generateGrid(files, settings, progress, cancel, QStringLiteral("Step 2: Generating Photo Grid"), true,
                        photoHead(settings.title, themeFor(settings.theme)), kViewerScript, kModal,
                        [&](const ZibFileHelper &file) {
                            return QStringLiteral("<li class=\"col-lg-2 col-md-2 col-sm-3 col-xs-4\"><img "
                                                  "class=\"img-responsive\" src=\"%1\">")
                                       .arg(esc(mediaAddress(file)))
                                   + captions(file, settings) + QStringLiteral("\n</li>");
                        });
}

Result generateVideoGalleryCode(ZibFileList files, const Settings &settings, const MediaScan::Progress &progress,
                                const std::atomic_bool *cancel)
{
    // Unlike photos, each video is reported as progress, without thinning. The modal text is empty
    // because the videos play in place.
    return generateGrid(
        files, settings, progress, cancel, QStringLiteral("Generating Grid"), false,
        videoHead(settings.title, themeFor(settings.theme)), kPopoverScript, QString(), [&](const ZibFileHelper &file) {
            // The 16by9 wrapper gives the box its height, which the player's 100% sizes then fill.
            QString entry = QStringLiteral("<li class=\"col-lg-4 col-md-4 col-sm-6 col-xs-12\">\n"
                                           "<div class=\"embed-responsive embed-responsive-16by9\">\n"
                                           "<video width=\"100%\" height=\"100%\" controls>\n"
                                           "<source src=\"%1\" type=\"video/mp4\">\n</video>\n</div>")
                                .arg(esc(mediaAddress(file)));
            entry += captions(file, settings);
            if (settings.filePath) {
                // This path is meant for reading, so it is not percent-encoded: the copy's
                // relative path if there is one, else the original path.
                const QString plain = file.updatedFilePath.isEmpty() ? file.filePath : file.updatedFilePath;
                // The popover shows its content as text, never as markup.
                entry += QStringLiteral("\n<button type=\"button\" class=\"btn btn-md btn-success\" "
                                        "data-toggle=\"popover\" data-html=\"false\" title=\"%1\" "
                                        "data-content=\"%2\">Path</button>")
                             .arg(esc(QFileInfo(file.filePath).fileName()), esc(plain));
            }
            return entry + QStringLiteral("\n</li>");
        });
}

Result generateFileGalleryCode(const ZibFileList &files, const Settings &settings, const MediaScan::Progress &progress,
                               const std::atomic_bool *cancel)
{
    Result result;
    result.firstPage = QDir(settings.outputFolder).filePath(pageName(settings.prefix, 1));
    // The page title is the edition name here; settings.title is not used for this kind of page.
    const QString head = fixedHead(settings.editionName)
                         + QStringLiteral("<style type=\"text/css\">\n.table{\ntable-layout: fixed;\n"
                                          "word-wrap:break-word;\n}\n</style>\n\n</head>");
    QString table = QStringLiteral(
        "<table class=\"table table-bordered table-striped\">\n<thead><tr><th class=\"col-md-1\"></th>"
        "<th class=\"col-md-1\">Size</th><th class=\"col-md-9\">Path</th><th class=\"col-md-1\">Show</th></tr></thead>\n"
        "<tbody>\n");
    int rows = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (stopped(cancel)) {
            result.cancelled = true;
            return result;
        }
        const ZibFileHelper &file = files.at(i);
        // Only folders above the threshold are listed. One exactly at it is skipped, so a
        // threshold of 0 leaves out folders of size 0.
        if (qint64(file.fileSizeBytes) <= settings.threshold)
            continue;
        // Counts listed folders only, so the row numbers have no gaps and the summary can derive
        // the rest: 40 folders with 12 rows means 28 skipped.
        ++rows;
        // The row number goes in first, and the three texts follow in a single arg() call, which
        // does not scan inserted text again. A path holding "%3" therefore stays as it is.
        table += QStringLiteral("\n<tr><td>%1</td><td>%2</td><td>%3</td><td><a href=\"%4\"><button type=\"button\" "
                                "class=\"btn btn-success\">Show</button></a></td></tr>")
                     .arg(rows)
                     .arg(esc(file.fileSize), esc(file.filePath), esc(mediaAddress(file)));
        // Skipped folders do not get here, so the reported index can jump and may end well before
        // the total.
        step(progress, i, files.size(), QStringLiteral("Generating..."), false);
    }
    const QString summary =
        QStringLiteral("<h3>Dirvana</h3><br><ul><li class=\"text-info\">Generated on: %1<li>Path: %2<li>Total: %3 folders"
                       "<li>Indexed: %4 folders<li>Skipped: %5 folders<li>Skip criteria selected: %6"
                       "<li>Folder Size Calculation: Files contained in each folder are measured and then summed up to "
                       "calculate total size of the folder.  Subfolders are not included in calculation (no roll-up).  "
                       "Each subfolder is measured and indexed separately in the catalog.</ul>")
            .arg(esc(QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd yyyy hh:mm a dddd"))),
                 esc(settings.scannedFolder), QString::number(files.size()), QString::number(rows),
                 QString::number(files.size() - rows), esc(settings.thresholdLabel));
    // The summary is filled into the body pattern alone; the table is added afterwards, so percent
    // signs in its paths are not taken for placeholders.
    const QString text = head + u'\n'
                         + QStringLiteral("<body>\n<div class=\"jumbotron\">%1</div>\n<div class=\"container\">").arg(summary)
                         + QStringLiteral("\n\n") + table + QStringLiteral("\n</tbody></table></div>\n\n</body>\n\n</html>");
    if (stopped(cancel)) {
        result.cancelled = true;
        return result;
    }
    // The libraries are written only once the page is in place, since they serve nothing without
    // it.
    if (writePage(result.firstPage, text, &result.failures)) {
        ++result.pagesWritten;
        writeLibraries(settings.outputFolder, &result.failures);
    }
    return result;
}

bool keepSettings(const QString &outputFolder, const Settings &settings)
{
    // What cannot be read may still be the user's: it is never written over.
    if (readKeptSettings(outputFolder, nullptr) == KeptState::Damaged) {
        qCWarning(lcPlatform) << "the damaged gallery settings in" << outputFolder << "are left as they are";
        return false;
    }
    // Keys and value types must agree with kKeys in readKeptSettings(), or the next read reports
    // the file as damaged. The output folder is not stored, as the reader takes it from its
    // argument.
    QJsonObject o;
    o.insert(QStringLiteral("edition"), settings.editionName);
    o.insert(QStringLiteral("title"), settings.title);
    o.insert(QStringLiteral("perPage"), settings.perPage);
    o.insert(QStringLiteral("filename"), settings.filename);
    o.insert(QStringLiteral("timestamp"), settings.timestamp);
    o.insert(QStringLiteral("filePath"), settings.filePath);
    o.insert(QStringLiteral("theme"), settings.theme);
    o.insert(QStringLiteral("alignment"), settings.alignment);
    o.insert(QStringLiteral("copyMedia"), settings.copyMedia);
    o.insert(QStringLiteral("skipSegment"), settings.skipSegment);
    QSaveFile file(outputFolder + u'/' + QLatin1String(kKeptSettingsFileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of the write needs no check of its own: after a failed write commit() returns
    // false and the older file stays in place.
    file.write(QJsonDocument(o).toJson());
    return file.commit();
}

// A missing file and a damaged one both give false here; callers that must tell them apart use
// readKeptSettings().
bool keptSettings(const QString &outputFolder, Settings *settings)
{
    return readKeptSettings(outputFolder, settings) == KeptState::Read;
}

// The caller's settings are changed only after each check has passed, so None and Damaged leave
// them untouched. The reason in why is set only for Damaged.
KeptState readKeptSettings(const QString &outputFolder, Settings *settings, QString *why)
{
    const auto damaged = [why](const QString &what) {
        if (why)
            *why = what;
        return KeptState::Damaged;
    };
    QFile file(outputFolder + u'/' + QLatin1String(kKeptSettingsFileName));
    if (!file.exists())
        return KeptState::None;
    // A file that exists but cannot be opened counts as damaged, not missing; otherwise
    // keepSettings() would replace it.
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    // Far more than settings ever take.
    constexpr qint64 kMostBytes = 1 << 20;
    // One byte more than the limit is asked for, so an oversized file shows itself without being
    // loaded whole: 1,048,576 bytes pass, and a read of 1,048,577 is refused.
    const QByteArray bytes = file.read(kMostBytes + 1);
    if (bytes.size() > kMostBytes)
        return damaged(QStringLiteral("the file is too large"));
    if (bytes.contains('\0'))
        return damaged(QStringLiteral("the file holds a NUL byte"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return damaged(error.errorString());
    // Valid JSON is not enough: a top-level array parses well but has no keys to read.
    if (!doc.isObject())
        return damaged(QStringLiteral("the file holds no settings"));
    const QJsonObject o = doc.object();
    // A key missing takes its default; one of another type is damage.
    struct Key
    {
        const char *name;
        // JSON has a single number type, so whole numbers such as perPage are checked as Double
        // too.
        QJsonValue::Type type;
    };
    static const Key kKeys[] = {
        {"edition", QJsonValue::String},   {"title", QJsonValue::String},    {"perPage", QJsonValue::Double},
        {"filename", QJsonValue::Bool},    {"timestamp", QJsonValue::Bool},  {"filePath", QJsonValue::Bool},
        {"theme", QJsonValue::Double},     {"alignment", QJsonValue::Double}, {"copyMedia", QJsonValue::Bool},
        {"skipSegment", QJsonValue::Double},
    };
    for (const Key &key : kKeys) {
        const QJsonValue v = o.value(QLatin1String(key.name));
        // An explicit null is not the same as a missing key and counts as damage. Keys outside the
        // table are ignored.
        if (!v.isUndefined() && v.type() != key.type)
            return damaged(QStringLiteral("\"%1\" is not a %2")
                               .arg(QLatin1String(key.name),
                                    key.type == QJsonValue::String   ? QStringLiteral("text")
                                    : key.type == QJsonValue::Bool ? QStringLiteral("yes or no")
                                                                     : QStringLiteral("number")));
    }
    if (!settings)
        return KeptState::Read;
    // Work starts from a copy of the caller's settings, so fields the file does not hold keep
    // their values.
    Settings s = *settings;
    s.editionName = o.value(QStringLiteral("edition")).toString();
    s.title = o.value(QStringLiteral("title")).toString();
    // A missing or fractional perPage keeps the caller's value, and 0 or less becomes 1. The other
    // keys do not fall back to the caller: when missing they become empty text, false or 0.
    s.perPage = std::max(1, o.value(QStringLiteral("perPage")).toInt(s.perPage));
    s.filename = o.value(QStringLiteral("filename")).toBool();
    s.timestamp = o.value(QStringLiteral("timestamp")).toBool();
    s.filePath = o.value(QStringLiteral("filePath")).toBool();
    s.theme = o.value(QStringLiteral("theme")).toInt();
    s.alignment = o.value(QStringLiteral("alignment")).toInt();
    s.copyMedia = o.value(QStringLiteral("copyMedia")).toBool();
    s.skipSegment = o.value(QStringLiteral("skipSegment")).toInt();
    // Taken from the argument, so a gallery folder that was moved still gets its present location.
    s.outputFolder = outputFolder;
    *settings = s;
    return KeptState::Read;
}

// Returns the new path, or an empty string if the file could not be moved, in which case it stays
// where it was. After a move readKeptSettings() finds no file, and keepSettings() can write again.
QString setDamagedSettingsAside(const QString &outputFolder)
{
    const QString live = outputFolder + u'/' + QLatin1String(kKeptSettingsFileName);
    // UTC keeps the stamps in order when local time is set back.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The loop only looks for a free name: first the plain stamp, then "-1" up to "-999". The
    // rename itself is tried once, and its outcome is final.
    for (int n = 0; n < 1000; ++n) {
        const QString aside = outputFolder + QStringLiteral("/.gallery-settings.unreadable-") + stamp
                              + (n ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".json");
        // A rename moves the bytes as they are, and never replaces a file.
        if (!QFileInfo::exists(aside))
            return QFile::rename(live, aside) ? aside : QString();
    }
    return QString();
}

} // namespace GalleryGenerator
