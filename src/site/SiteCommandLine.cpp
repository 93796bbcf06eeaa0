/*
 * Runs one site command from start to end. run picks the command, checks the folder and the
 * options, sets up a SiteSession and refreshes its listing; then it hands over to a page command,
 * prints the listing or regenerates the pages. Results go to the stream given by the caller and
 * error messages to stderr. Bad use ends with 2 and a failure during the work with 1. The settings
 * on the session have to be made before the refresh, and the branches come after it.
 */
#include "site/SiteCommandLine.h"
#include "site/SiteDocumentOpener.h"
#include "site/SiteSession.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/PictureMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

namespace {

// Answers an empty text both when the option is absent and when nothing follows it, so callers
// cannot tell the two apart. The next argument is taken as it is, even when it is another option.
QString valueAfter(const QStringList &arguments, const QString &option)
{
    const qsizetype i = arguments.indexOf(option);
    return i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
}

// Joins the names of the set flags with commas, as in "base-template,no-thumbnail". The "-" keeps
// the last column of the listing from being empty.
QString flags(const PageTileInfo &tile)
{
    QStringList out;
    if (tile.useBaseTemplateFlag)
        out << QStringLiteral("base-template");
    if (tile.inheritMetadataFlag)
        out << QStringLiteral("inherit-metadata");
    if (tile.inheritCustomHeaderCodeFlag)
        out << QStringLiteral("inherit-custom-header");
    if (tile.imagePath.isEmpty())
        out << QStringLiteral("no-thumbnail");
    return out.isEmpty() ? QStringLiteral("-") : out.join(u',');
}

// isSiteOption and run both go through this list, and runPageCommand has a branch for each entry.
// A new command needs both: an entry without a branch would leave ok false and end with 1.
const char *const kPageCommands[] = {"--add-blank-page",   "--add-shared-header",      "--add-shared-footer",
                                     "--duplicate-page",   "--delete-page",            "--rename-page",
                                     "--set-site-description", "--set-favicon", "--set-page-title"};

// The page commands: answers the exit code.
int runPageCommand(SiteSession &session, const QString &command, const QStringList &args, QTextStream &out,
                   QTextStream &err)
{
    // Counts the arguments after the site folder, which the caller has already cut off. Extra ones
    // are accepted and left unread.
    auto needs = [&](int n) {
        if (args.size() >= n)
            return true;
        err << "zib: " << command << " needs " << n << " more argument(s)" << Qt::endl;
        return false;
    };
    SiteError error;
    QString result;
    bool ok = false;
    if (command == QLatin1String("--add-blank-page")) {
        result = session.directlyAddBlankPage(&error);
        ok = !result.isEmpty();
    } else if (command == QLatin1String("--add-shared-header") || command == QLatin1String("--add-shared-footer")) {
        // Both commands take the same call; only the name, chosen by the ending of the command,
        // tells a header from a footer.
        const QString name = command.endsWith(QLatin1String("header")) ? SiteSession::kSharedHeaderName
                                                                         : SiteSession::kSharedFooterName;
        result = session.addWebsiteHeaderPage(name + QStringLiteral(".qmt"), &error);
        ok = !result.isEmpty();
    } else if (command == QLatin1String("--duplicate-page")) {
        if (!needs(1))
            return 2;
        result = session.duplicatePage(args.at(0), &error);
        ok = !result.isEmpty();
    } else if (command == QLatin1String("--delete-page")) {
        if (!needs(1))
            return 2;
        bool addedBlank = false;
        ok = session.deletePageArray({args.at(0)}, &addedBlank, &error);
        // The call answers only success or failure, so the name as typed serves as the result to
        // print.
        result = args.at(0);
        if (ok && addedBlank)
            out << "Active project needs at least one file: a blank page was added" << Qt::endl;
    } else if (command == QLatin1String("--rename-page")) {
        if (!needs(2))
            return 2;
        result = session.renamePage(args.at(0), args.at(1), &error);
        ok = !result.isEmpty();
    } else if (command == QLatin1String("--set-page-title")) {
        if (!needs(2))
            return 2;
        // Only the title is filled in; the other fields of the edit keep their defaults.
        SiteSession::PageSettingsEdit edit;
        edit.title = args.at(1);
        result = session.savePageSettings(args.at(0), edit, &error);
        ok = !result.isEmpty();
    } else if (command == QLatin1String("--set-site-description")) {
        if (!needs(2))
            return 2;
        ok = SiteSession::writeSiteDescription(session.openWebsiteFolderPath, {args.at(0), args.at(1)}, &error);
        result = SiteSession::kSiteDescriptionFile;
    } else if (command == QLatin1String("--set-favicon")) {
        if (!needs(1))
            return 2;
        // The image is null both when the file is missing and when it cannot be decoded. Either
        // counts as a failure, 1, and not as bad use, 2.
        const QImage picture(args.at(0));
        if (picture.isNull()) {
            err << "zib: " << args.at(0) << " is not a picture" << Qt::endl;
            return 1;
        }
        ok = SiteSession::writeFavicon(session.openWebsiteFolderPath, picture, &error);
        result = SiteSession::kFaviconFile;
    }
    if (!ok) {
        err << "zib: " << error.title << ": " << error.text << Qt::endl;
        return 1;
    }
    // Reached only when the command succeeded, so a failed one does not cause the index to be
    // written.
    if (EditionSettings::shared().orderedPages)
        session.writePageOrderIndexFile();
    // Drops the two dashes: "--delete-page" is reported as "delete-page: " and the page's name.
    out << command.mid(2) << ": " << result << Qt::endl;
    return 0;
}

} // namespace

// Compares the whole argument exactly. The accompanying options --sort, --threads and --force do
// not count as site options by themselves.
bool SiteCommandLine::isSiteOption(const char *argument)
{
    if (qstrcmp(argument, "--list-site") == 0 || qstrcmp(argument, "--regenerate-site") == 0)
        return true;
    for (const char *command : kPageCommands)
        if (qstrcmp(argument, command) == 0)
            return true;
    return false;
}

int SiteCommandLine::run(const QStringList &arguments, QTextStream &out)
{
    QTextStream err(stderr);
    const bool list = arguments.contains(QStringLiteral("--list-site"));
    QString option = list ? QStringLiteral("--list-site") : QStringLiteral("--regenerate-site");
    QString pageCommand;
    // There is no break, so with several page commands the one latest in kPageCommands wins,
    // whatever their order among the arguments. A page command also wins over --list-site, because
    // option is overwritten here and its branch below comes first.
    for (const char *command : kPageCommands)
        if (arguments.contains(QLatin1String(command)))
            pageCommand = option = QLatin1String(command);
    const QString path = valueAfter(arguments, option);
    // The argument after the command must be the path: "--list-site --sort fileName" is refused
    // here instead of taking "--sort" for a folder. A folder whose name starts with two dashes can
    // be given as "./--name".
    if (path.isEmpty() || path.startsWith(QStringLiteral("--"))) {
        err << "zib: " << option << " needs the path of a site folder" << Qt::endl;
        return 2;
    }
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        err << "zib: " << path << " is not a folder" << Qt::endl;
        return 2;
    }

    SiteSession session;
    // Made absolute and clean, so that "a/../shop/" given in /home becomes "/home/shop" and paths
    // built from it carry no double slashes.
    session.openWebsiteFolderPath = QDir::cleanPath(folder.absoluteFilePath());
    const QString sort = valueAfter(arguments, QStringLiteral("--sort"));
    if (!sort.isEmpty()) {
        if (sort != QLatin1String("fileName") && sort != QLatin1String("modDate")) {
            err << "zib: --sort takes fileName or modDate" << Qt::endl;
            return 2;
        }
        session.sortListingBy = sort;
    }
    const QString threads = valueAfter(arguments, QStringLiteral("--threads"));
    if (!threads.isEmpty()) {
        bool ok = false;
        // toInt gives 0 and clears ok for text that is no number, so "two", "0" and "-3" all end
        // with 2. Without the option the session keeps its own default.
        session.regenerationThreads = threads.toInt(&ok);
        if (!ok || session.regenerationThreads < 1) {
            err << "zib: --threads takes a number of 1 or more" << Qt::endl;
            return 2;
        }
    }
    // A regeneration's listing shows nothing while it runs.
    session.listsOnManyThreads = !list && pageCommand.isEmpty();
    // Every page unpacked, drawn and packed makes and frees the same blocks.
    const picturememory::HeapKeepsLargeBlocks reuse;
    // Has to follow the settings above, and has to come before the branches that print or count
    // siteIconArray.
    session.refreshWebsite();

    if (!pageCommand.isEmpty()) {
        const qsizetype at = arguments.indexOf(pageCommand);
        // Skips the command and the path: with the command at index 1, the page arguments start at
        // index 3.
        const int status = runPageCommand(session, pageCommand, arguments.mid(at + 2), out, err);
        return status;
    }

    if (list) {
        out << "Site: " << session.openWebsiteFolderPath << Qt::endl;
        out << "Pages: " << session.siteIconArray.size() << Qt::endl;
        for (int i = 0; i < session.siteIconArray.size(); ++i) {
            const PageTileInfo &t = session.siteIconArray.at(i);
            out << i << '\t' << t.pageName << "\ttitle=" << t.pageTitle << "\twidth=" << t.pageWidth
                << "\tpublish=" << t.pagePublishFileName << '\t' << flags(t) << Qt::endl;
        }
        return 0;
    }

    const bool force = arguments.contains(QStringLiteral("--force"));
    out << "Site: " << session.openWebsiteFolderPath << Qt::endl;
    out << "Pages: " << session.siteIconArray.size() << Qt::endl;
    int status = 0;
    // The force flag plays no part in this branch; only the page by page run below uses it.
    if (EditionSettings::shared().responsiveMode) {
        SiteError error;
        const QStringList rebuilt = session.loopThroughPagesResponsive(&error);
        for (const QString &name : rebuilt)
            out << "Rebuilt: " << name << Qt::endl;
        out << "Published files in: " << session.openWebsiteFolderTempPath << Qt::endl;
        // Pages that were rebuilt have already been listed by now; an error adds its text and
        // changes the exit code without hiding them.
        if (!error.isEmpty()) {
            err << "zib: " << error.text << Qt::endl;
            status = 1;
        }
        out << "Rebuilt " << rebuilt.size() << " of " << session.siteIconArray.size() << " pages" << Qt::endl;
    } else {
        SiteDocumentOpener opener(session);
        QStringList opened;
        session.loopThroughPages(force ? 1 : 0, opener, &opened);
        for (const QString &name : opened)
            out << "Opened: " << name << Qt::endl;
        for (const QString &name : opener.writtenPages())
            out << "Rewritten: " << name << Qt::endl;
        for (const QString &name : opener.failedPages())
            err << "zib: the page " << name << " could not be regenerated" << Qt::endl;
        // One failed page is enough for exit code 1, even when the others were rewritten.
        if (!opener.failedPages().isEmpty())
            status = 1;
        // The two counts can differ: a page may be opened and saved without its file changing, and
        // then it is not among the written ones.
        out << "Opened " << opened.size() << ", rewrote " << opener.writtenPages().size() << " of "
            << session.siteIconArray.size() << " pages" << Qt::endl;
    }
    return status;
}
