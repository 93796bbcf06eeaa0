#pragma once
#include <QString>
#include <QUrl>

// Opens addresses and files with the user's preferred applications.
class Workspace
{
public:
    // Opens an absolute URL (web, mail and file addresses) in the user's
    // browser or handler; false for an empty or relative URL or when nothing opened it.
    static bool openURL(const QUrl &url);
    // Opens an existing file or folder with its default application.
    static bool openFile(const QString &path);
    // Whether an application with that identifier (its desktop entry
    // "<identifier>.desktop") is installed for this user or system-wide.
    static bool isApplicationInstalled(const QString &identifier);
};
