#pragma once
// SiteCommandLine: the site commands of the application executable, run
// without a window:
//   --list-site PATH [--sort fileName|modDate]   pages in listing order
//   --regenerate-site PATH [--force]             regenerate the site
//   --add-blank-page PATH, --add-shared-header PATH, --add-shared-footer PATH
//   --duplicate-page PATH PAGE, --delete-page PATH PAGE
//   --rename-page PATH PAGE NEWNAME
//   --set-site-description PATH TITLE DESCRIPTION, --set-favicon PATH IMAGE
#include <QStringList>

class QTextStream;

class SiteCommandLine
{
public:
    static bool isSiteOption(const char *argument);
    // Answers the process exit code: 0 done, 1 some pages failed, 2 bad use
    // or no site folder.
    static int run(const QStringList &arguments, QTextStream &out);
};
