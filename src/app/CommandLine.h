#pragma once
// The options of the application executable, parsed before any window or
// socket is made: --help and --version print and end, and an option the
// program does not know ends the start with a short error (status 2). This
// parser alone reads the command line; what it found is handed on.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CommandLine
{
public:
    // What a start that goes on asks for.
    struct Start
    {
        QString edition;     // --edition; empty: by the executable's name
        // The plain arguments, each a page, site folder or address, as
        // the command line's bytes: a file name need not be text.
        QList<QByteArray> pages;
        bool window = false; // --window
        bool exitWhenShown = false;
        bool exitWhenPainted = false;
        bool printSettings = false;
        bool publishingSettings = false;
        bool siteCommand = false;
        // The site command with its arguments, each option as the parser
        // read it, spelled out in full: what the site commands run on.
        QStringList siteArguments;
        bool cloudSignIn = false;
        QString cloudSignInAddress; // --cloud-signin
    };

    // Parses argv. When the start ends here (help, version, a wrong option)
    // it prints what it has to say and answers the exit status; otherwise
    // it answers nothing and fills `start`.
    static std::optional<int> parse(int argc, char **argv, Start *start);

    // The text of --help for `executable`.
    static QString helpText(const QString &executable);
};
