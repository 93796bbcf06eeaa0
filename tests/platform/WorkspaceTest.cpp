/*
 * Tests how Workspace opens addresses and files and how it finds installed applications, without
 * touching the real desktop. Opened addresses are caught by a URL handler, and an application is
 * made to exist by writing its desktop entry into the user's data folder.
 */
#include <gtest/gtest.h>
#include "platform/Workspace.h"
#include "TestSupport.h"
#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>

namespace {
// QDesktopServices calls the handler's slot by name, so this needs Q_OBJECT and the moc include at
// the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

TEST(Workspace, OpensAbsoluteAddressesAndExistingFilesOnly)
{
    UrlCatcher catcher;
    for (const char *scheme : {"https", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QTemporaryDir dir;
    testsupport::writeFile(dir.path() + "/page one.html", "<html></html>");

    EXPECT_TRUE(Workspace::openURL(QUrl("https://example.org/a?b=c")));
    EXPECT_TRUE(Workspace::openURL(QUrl("mailto:anna@example.org")));
    EXPECT_FALSE(Workspace::openURL(QUrl()));
    EXPECT_FALSE(Workspace::openURL(QUrl("relative/page.html")));
    EXPECT_TRUE(Workspace::openFile(dir.path() + "/page one.html"));
    EXPECT_FALSE(Workspace::openFile(dir.path() + "/missing.html"));
    EXPECT_FALSE(Workspace::openFile(""));
    // Handlers apply to the whole process and point to the local catcher, so they are removed
    // before an assertion that may leave the test early.
    for (const char *scheme : {"https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);

    ASSERT_EQ(catcher.opened.size(), 3);
    EXPECT_EQ(catcher.opened[0], QUrl("https://example.org/a?b=c"));
    EXPECT_EQ(catcher.opened[2].toLocalFile(), dir.path() + "/page one.html");
}

TEST(Workspace, InstalledApplicationsAreFoundByIdentifier)
{
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(apps);
    ASSERT_TRUE(testsupport::writeFile(apps + "/org.zib.brask.desktop", "[Desktop Entry]\nType=Application\nName=Brask\n"));
    EXPECT_TRUE(Workspace::isApplicationInstalled("org.zib.brask"));
    EXPECT_FALSE(Workspace::isApplicationInstalled("org.zib.notinstalled"));
    // Joined to the folder, this would lead back to the entry just written, so the identifier
    // itself has to be refused.
    EXPECT_FALSE(Workspace::isApplicationInstalled("../applications/org.zib.brask"));
    QFile::remove(apps + "/org.zib.brask.desktop");
}

#include "WorkspaceTest.moc"
