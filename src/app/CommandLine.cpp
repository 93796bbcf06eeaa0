/*
 * Turns argv into either an exit status or a filled Start, with one option table behind the
 * parser, the help text and the argument list rebuilt for the site commands. Parsing first maps
 * the arguments to text, with a mark standing in for one whose bytes are not text, and then
 * answers help, version and errors itself. On the path that goes on, marks become bytes again for
 * the pages and displayable text elsewhere. The caller's Start is written at the very end, so an
 * early exit leaves it untouched.
 */
#include "app/CommandLine.h"

#include "app/LocalFileName.h"

#include "edition/DataCentre.h"
#include "platform/Bundle.h"
#include "site/SiteCommandLine.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

struct OptionRow
{
    // Written without dashes: the same spelling registers the option, asks isSet for it and, with
    // "--" put before it, goes into the site arguments.
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *description;
    // A hidden row is accepted on the command line but left out of the help and of the site
    // arguments.
    bool hidden = false;
};

// Every option the executable takes. The site commands read their own
// arguments, which follow them as plain arguments.
const OptionRow kOptions[] = {
    {"edition", "NAME", "Starts as the edition NAME (see the list below)."},
    {"window", nullptr, "Opens a page window on an empty page, or on the page given."},
    {"print-settings", nullptr, "Prints the edition's settings as JSON and ends."},
    {"publishing-settings", nullptr, "Opens the publishing settings window."},
    {"list-site", nullptr, "PATH [--sort fileName|modDate]: lists a site folder's pages and ends."},
    {"sort", "KEY", "The order of --list-site: fileName or modDate."},
    {"regenerate-site", nullptr, "PATH: regenerates a site folder's pages and ends."},
    {"force", nullptr, "With --regenerate-site: every page, changed or not."},
    {"threads", "N", "With --regenerate-site: pages worked on at once (1: one after the other)."},
    {"add-blank-page", nullptr, "PATH: adds a blank page to a site folder."},
    {"add-shared-header", nullptr, "PATH: adds the shared header page to a site folder."},
    {"add-shared-footer", nullptr, "PATH: adds the shared footer page to a site folder."},
    {"duplicate-page", nullptr, "PATH PAGE: duplicates a page of a site folder."},
    {"delete-page", nullptr, "PATH PAGE: deletes a page of a site folder."},
    {"rename-page", nullptr, "PATH PAGE NEWNAME: renames a page of a site folder."},
    {"set-page-title", nullptr, "PATH PAGE TITLE: sets a page's title."},
    {"set-site-description", nullptr, "PATH TITLE DESCRIPTION: sets a site's title and description."},
    {"set-favicon", nullptr, "PATH IMAGE: sets a site's icon."},
    {"cloud-signin", "ADDRESS", "Completes a cloud storage sign-in (the handler of zibmail: addresses)."},
    {"exit-when-shown", nullptr, "Starts on its own and ends once the first window shows."},
    {"exit-when-painted", nullptr, "Starts on its own and ends once a page's canvas has painted."},
    // The toolkit's own options, which a desktop or session manager may pass.
    {"platform", "NAME", "", true},
    {"platformpluginpath", "PATH", "", true},
    {"platformtheme", "NAME", "", true},
    {"plugin", "NAME", "", true},
    {"display", "DISPLAY", "", true},
    {"style", "NAME", "", true},
    {"stylesheet", "FILE", "", true},
    {"session", "ID", "", true},
    {"qwindowgeometry", "GEOMETRY", "", true},
    {"qwindowtitle", "TITLE", "", true},
    {"qwindowicon", "ICON", "", true},
    {"reverse", nullptr, "", true},
};

// Shared by helpText and parse, so that the help lists the same options the parser accepts.
void addOptions(QCommandLineParser &parser)
{
    // Reads "-window" as "--window"; by default Qt would take it for the short options w, i, n, d,
    // o and w.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Designs web pages, sites, mailings and printed pages, and publishes them."));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const OptionRow &row : kOptions) {
        QCommandLineOption option(QString::fromLatin1(row.name), QString::fromLatin1(row.description));
        // A value name is what makes the parser expect a value. "--sort modDate" takes the next
        // argument with it, while the path after "--list-site" stays a plain argument.
        if (row.valueName)
            option.setValueName(QString::fromLatin1(row.valueName));
        if (row.hidden)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // This feeds the usage line and the help text; the parser does not check how many plain
    // arguments are given.
    parser.addPositionalArgument(QStringLiteral("pages"),
                                 QStringLiteral("Page documents, site folders or addresses to open."),
                                 QStringLiteral("[pages...]"));
}

} // namespace

QString CommandLine::helpText(const QString &executable)
{
    QCommandLineParser parser;
    addOptions(parser);
    QString text = parser.helpText();
    // The toolkit names the program by its path; a person types its name.
    const qsizetype usage = text.indexOf(QLatin1String("Usage: "));
    // "Usage: " is seven characters long, so the program's name starts at usage + 7 and runs to
    // the next space: "Usage: /opt/bin/zib [options]" becomes "Usage: zib [options]". Text without
    // that wording, such as a translated one, stays as it is.
    if (usage >= 0) {
        const qsizetype end = text.indexOf(QLatin1Char(' '), usage + 7);
        text.replace(usage + 7, end - usage - 7, QFileInfo(executable).fileName());
    }
    QTextStream out(&text);
    out << "\nEditions (--edition NAME; without it the executable's name, else " << Bundle::kDefaultDisplayName
        << "):\n";
    for (const QString &name : DataCentre::editionDisplayNames())
        out << "  " << name << '\n';
    return text;
}

// `start` must point to a Start whenever parsing can succeed, as it is written without a test.
std::optional<int> CommandLine::parse(int argc, char **argv, Start *start)
{
    // An argument whose bytes are no text stands as a mark of its own while
    // parsed, so that a page's name keeps its bytes.
    QStringList arguments;
    QHash<QString, QByteArray> unreadable;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // An option stays one: the parser names it when it does not know it.
        if (LocalFileName::readable(bytes) || bytes.startsWith('-')) {
            arguments.append(QFile::decodeName(bytes));
        } else {
            // The index keeps two unreadable names apart: the argument at index 3 becomes the
            // character U+0001 followed by "3". As the mark does not begin with a dash, the parser
            // takes it for a plain argument or an option's value.
            const QString mark = QStringLiteral("\u0001%1").arg(i);
            unreadable.insert(mark, bytes);
            arguments.append(mark);
        }
    }
    // Turns a mark back into displayable text and passes other arguments through, so that values
    // handed on as text do not carry marks.
    const auto shown = [&unreadable](const QString &argument) {
        return unreadable.contains(argument) ? LocalFileName::shown(unreadable.value(argument)) : argument;
    };
    const QString executable = arguments.isEmpty() ? QStringLiteral("zib") : QFileInfo(shown(arguments.first())).fileName();
    QCommandLineParser parser;
    addOptions(parser);
    // Unlike process(), parse() neither prints nor exits by itself, which leaves the wording and
    // the status to this function.
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << executable << ": " << parser.errorText() << "\nTry '" << executable
                            << " --help' for the options." << Qt::endl;
        return 2;
    }
    // addHelpOption registers --help-all beside --help; both get the same text. Help is tested
    // before the version and wins when both are given.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << helpText(executable);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        // The edition is chosen before the name is printed, so that the name can be that of the
        // edition asked for.
        Bundle::chooseEdition(shown(parser.value(QStringLiteral("edition"))), shown(arguments.value(0)),
                              DataCentre::editionDisplayNames());
        QTextStream(stdout) << Bundle::displayName() << ' ' << Bundle::version() << Qt::endl;
        return 0;
    }
    Start s;
    s.edition = shown(parser.value(QStringLiteral("edition")));
    s.window = parser.isSet(QStringLiteral("window"));
    s.exitWhenShown = parser.isSet(QStringLiteral("exit-when-shown"));
    s.exitWhenPainted = parser.isSet(QStringLiteral("exit-when-painted"));
    s.printSettings = parser.isSet(QStringLiteral("print-settings"));
    s.publishingSettings = parser.isSet(QStringLiteral("publishing-settings"));
    s.cloudSignIn = parser.isSet(QStringLiteral("cloud-signin"));
    s.cloudSignInAddress = shown(parser.value(QStringLiteral("cloud-signin")));
    QStringList positional;
    for (const QString &argument : parser.positionalArguments()) {
        // A plain argument is kept twice: as bytes for opening it, and as text for the site
        // commands. For an unreadable name the bytes are the original ones and the text is the
        // displayable form.
        s.pages.append(unreadable.contains(argument) ? unreadable.value(argument) : QFile::encodeName(argument));
        positional.append(shown(argument));
    }
    // "-list-site" and "--list-site" alike: the site commands read the
    // options in full, their values after them, then the command and its
    // plain arguments.
    QStringList siteCommands;
    // The list is laid out like an argv, program first; value(0) gives empty text when there were
    // no arguments at all.
    s.siteArguments = QStringList{shown(arguments.value(0))};
    for (const OptionRow &row : kOptions) {
        const QString name = QString::fromLatin1(row.name);
        if (row.hidden || !parser.isSet(name))
            continue;
        const QString spelled = QStringLiteral("--") + name;
        if (SiteCommandLine::isSiteOption(spelled.toLatin1().constData())) {
            siteCommands.append(spelled);
            continue;
        }
        s.siteArguments.append(spelled);
        if (row.valueName)
            s.siteArguments.append(shown(parser.value(name)));
    }
    // The list is filled for an ordinary start too; this flag tells whether a site command was
    // among the options.
    s.siteCommand = !siteCommands.isEmpty();
    s.siteArguments += siteCommands;
    s.siteArguments += positional;
    *start = s;
    return std::nullopt;
}
