/*
 * Gives each test an application delegate of its own over a temporary resource folder, and helpers
 * to fill that folder and drive the template chooser. SetUp sends Bundle to the folder, sets the
 * shared edition settings to known values and creates the delegate last. A test then packs
 * templates with templatePackage(), starts an edition with launchEdition() or opens the grid with
 * openChooser(), and only then looks up icons and category buttons. Bundle, EditionSettings and
 * FilePanel are process-wide state, so what one test changes reaches the next unless it is set
 * again here.
 */
#pragma once
// The application delegate over template and theme folders made here,
// packed with the real `zip`, and a site folder of its own.
#include "../sitewindow/SiteWindowTestSupport.h"
#include "ZibBuildPaths.h"

#include "app/SKTAppDelegate.h"
#include "window/dialogs/ProgressWindow.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "app/TemplateChooser.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

namespace apptest {

// A picture of a window for a person to look at: into $ZIB_SHOTS when set,
// else beside the test's files.
inline void saveShot(QWidget *widget, const QString &root, const QString &name)
{
    // The result of save() is not checked: a picture that cannot be written does not fail a test.
    // A second picture with the same name replaces the first.
    const QString folder = qEnvironmentVariableIsSet("ZIB_SHOTS") ? qEnvironmentVariable("ZIB_SHOTS") : root;
    QDir().mkpath(folder);
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

class AppTest : public sitewindowtest::SiteWindowTest
{
protected:
    void SetUp() override
    {
        // The base comes first because `root`, used for the resource folder right below, belongs
        // to it. The old resource path is kept so that TearDown can restore it.
        SiteWindowTest::SetUp();
        m_savedResources = Bundle::resourcePath();
        resources = root + QStringLiteral("/resources");
        QDir().mkpath(resources + QStringLiteral("/templates"));
        QFile::copy(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/templateCategories.json"),
                    resources + QStringLiteral("/templateCategories.json"));
        Bundle::setResourcePath(resources);
        // The settings object is shared by all tests in the process. These fields are set every
        // time so that a test does not inherit, say, the sample name another one chose.
        EditionSettings &e = EditionSettings::shared();
        e.templateThumbnailWidth = 200;
        e.starterPageFiles.setAbsent();
        e.sampleDocumentName = QString();
        e.newSiteFolderName = QStringLiteral("New Website");
        e.singleDocumentMode = false;
        e.offerEditorTypeChoice = false;
        e.simplifiedGalleryEdition = false;
        e.templateViewerMode = false;
        FilePanel::setResponder(FilePanel::defaultTestResponder());
        FilePanel::clearRecorded();
        delegate = std::make_unique<SKTAppDelegate>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the delegate goes first, while its resource path and the base's
        // folders are still in place.
        delegate.reset();
        Bundle::setResourcePath(m_savedResources);
        SiteWindowTest::TearDown();
    }

    // Starts `edition` as the application starts: a new delegate, the
    // edition's menus and commands, then the launch.
    void launchEdition(const QString &edition)
    {
        // Resetting first matters: a plain assignment would build the new delegate while the old
        // one still exists, and two would be alive for a moment.
        delegate.reset();
        delegate = std::make_unique<SKTAppDelegate>();
        Bundle::setDisplayName(edition);
        delegate->applicationWillFinishLaunching();
        delegate->installApplicationCommands();
        delegate->applicationDidFinishLaunching();
    }

    // A classic template package `name`.<ext> in `folder` with a thumbnail
    // of `thumb` filled with `colour`.
    QString templatePackage(const QString &folder, const QString &name, QSize thumb, QColor colour,
                            const QString &ext = QStringLiteral("varudid"))
    {
        // Each package gets its own staging folder, tstaging-1, tstaging-2 and so on. In a shared
        // one, the files of an earlier package would be zipped into the next.
        const QString staging = root + QStringLiteral("/tstaging-%1").arg(++m_packages);
        const QString type = ext == QLatin1String("drovikforms") ? QStringLiteral("php") : QStringLiteral("html");
        sitetest::put(staging + u'/' + name + u'.' + type, sitetest::pageText(name, name).toUtf8());
        // `thumb` is the size of the @2x picture, and the plain one has half of it: 200 x 150
        // gives 100 x 75. The division is integral, so an odd size loses a pixel.
        EXPECT_TRUE(sitetest::pixels(thumb.width() / 2, thumb.height() / 2, colour).save(staging + u'/' + name + QStringLiteral(".png")));
        EXPECT_TRUE(sitetest::pixels(thumb.width(), thumb.height(), colour).save(staging + u'/' + name + QStringLiteral("@2x.png")));
        QDir().mkpath(folder);
        // zip runs inside the staging folder so that entries are stored relative to it. `folder`
        // must therefore be absolute, or the archive would land in staging. An archive already
        // there is added to, not started afresh.
        const QString archive = folder + u'/' + name + u'.' + ext;
        const auto r = sitetest::runIn(staging, QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return archive;
    }

    QString templates(const QString &category) const { return resources + QStringLiteral("/templates/") + category; }

    // Ten 200 x 150 templates: five blank, five business.
    void tenTemplates()
    {
        for (int i = 0; i < 5; ++i) {
            templatePackage(templates(QStringLiteral("blank")), QStringLiteral("Blank%1").arg(i), {200, 150}, Qt::white);
            templatePackage(templates(QStringLiteral("business")), QStringLiteral("biz%1").arg(i), {200, 150}, Qt::blue);
        }
    }

    // Opens the chooser through the application and waits for its grid.
    void openChooser(bool newDesign = true)
    {
        // The spy is connected before the command, then wait() runs the event loop for up to 30
        // seconds. A failed ASSERT only leaves this helper; the calling test goes on.
        QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
        if (newDesign)
            delegate->showTemplateWebsite();
        else
            delegate->showTemplate();
        ASSERT_TRUE(shown.wait(30000));
    }

    TemplateIconButton *icon(const QString &fileName) const
    {
        // Null when the grid has no such file name, so callers check before use.
        for (TemplateIconButton *i : delegate->siteIconArray())
            if (i->fileName() == fileName)
                return i;
        return nullptr;
    }

    QPushButton *categoryButton(const QString &key) const
    {
        // The buttons are found by object name, "category:" followed by the key. The template
        // window must exist, so open the chooser first.
        return delegate->templateWindow()->findChild<QPushButton *>(QStringLiteral("category:") + key);
    }

    QStringList alertTitles() const
    {
        QStringList titles;
        for (const Alert::Record &r : Alert::recorded())
            titles << r.title;
        return titles;
    }

    QString resources;
    std::unique_ptr<SKTAppDelegate> delegate;

private:
    QString m_savedResources;
    int m_packages = 0;
};

} // namespace apptest
