// The page background picture chosen from the page preferences sheet: the
// original written beside the page, the published pair at save, and the
// generated page that uses it.
#include "PagePrefsTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "platform/UserDefaults.h"

using pageprefstest::PagePrefsTest;

namespace {

// Test fixture whose helpers cover both ends of a background change: picture() and choose() bring
// a real file in through the panel, while pageFolder() and identify() let a test look at what was
// written to disk.
class BackgroundTest : public PagePrefsTest
{
protected:
    QString pageFolder() const
    {
        // The folder has the page's path without its last suffix, so page1.varudid gives page1.
        // The path is read from the document on each call and so follows the open page.
        const QFileInfo page(window->document()->pagePath());
        return page.path() + "/" + page.completeBaseName();
    }

    // A picture made by ImageMagick, so the file is a real one of its kind.
    QString picture(const QString &name, const QString &size, const char *colour = "red")
    {
        const QString path = root + "/pictures/" + name;
        QDir().mkpath(root + "/pictures");
        // ImageMagick takes the output format from the suffix in name, and "xc:" fills the whole
        // size with one colour. A failed run is recorded but does not stop the test.
        const auto r = testsupport::run("convert", {"-size", size, QString("xc:") + colour, path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }

    static QString identify(const QString &path, const char *format)
    {
        const auto r = testsupport::run("identify", {"-format", format, path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).trimmed();
    }

    void choose(PageSettingsWindowController *c, const QString &path)
    {
        // The answer must be queued before the press, because the press is what opens the panel.
        FilePanel::queueAnswer(path);
        press(c->applyImageButton);
    }
};

} // namespace

TEST_F(BackgroundTest, GifBecomesAJpegOriginalAndTheSavedPageUsesIt)
{
    ZIB_REQUIRE_PROGRAM("convert");
    ZIB_REQUIRE_PROGRAM("identify");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("page1", "One");
    openWindow();
    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    choose(c, picture("paper.gif", "40x30"));

    const FilePanel::Request asked = FilePanel::recorded().last();
    EXPECT_EQ(asked.prompt, "Select");
    EXPECT_TRUE(asked.extensions.contains("GIF"));
    EXPECT_TRUE(asked.extensions.contains("jpeg"));
    SKTDocument &d = *window->document();
    EXPECT_EQ(d.backgroundImageFlag(), 2);
    // JPG is the document's name for the type and also the suffix of the file on disk.
    EXPECT_EQ(d.backgroundImageType(), "JPG");
    EXPECT_EQ(d.backgroundImage().size(), QSize(40, 30));
    const QString original = pageFolder() + "/backgroundo.JPG";
    ASSERT_TRUE(QFileInfo::exists(original));
    // identify reads the content, not the suffix, so this shows that the GIF was really converted
    // and not just renamed.
    EXPECT_EQ(identify(original, "%m %w %h"), "JPEG 40 30");
    // The sheet comes back with the picture in its well; the canvas shows it.
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->backgroundImageView->pixmap().isNull());
    EXPECT_FALSE(window->graphicView()->backgroundPattern().isNull());

    press(c->saveButton);
    const auto listing = testsupport::run("unzip", {"-l", site + "/page1.varudid"});
    // Neither name contains the other, as the "o" stands before the dot, so each check needs its
    // own file in the package.
    EXPECT_TRUE(listing.out.contains("background.JPG")) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains("backgroundo.JPG"));
    const QString page = pageFileOf(site + "/page1.varudid", "page1.html");
    EXPECT_TRUE(page.contains("background.JPG")) << page.left(1500).toStdString();
}

TEST_F(BackgroundTest, WideOriginalIsScaledToTheMaximumExceptInResponsiveEditions)
{
    ZIB_REQUIRE_PROGRAM("convert");
    ZIB_REQUIRE_PROGRAM("identify");
    savedPackage("page1", "One");
    // With a limit of 1000, a picture of 3000x30 shrinks to a third: 1000 wide and 30 / 3 = 10
    // high.
    UserDefaults::standard().setInteger(1000, "TandelMaxImageSize");
    openWindow();
    struct Case
    {
        bool responsive;
        const char *size;
    };
    for (const Case &k : {Case{false, "1000 10"}, Case{true, "3000 30"}}) {
        PageSettingsWindowController *c = openSheet();
        ASSERT_TRUE(c);
        // The mode is shared by the whole program, so it is on only while the picture is chosen
        // and is put back before the checks.
        EditionSettings::shared().responsiveMode = k.responsive;
        choose(c, picture("wide.png", "3000x30", "blue"));
        EditionSettings::shared().responsiveMode = false;
        EXPECT_EQ(identify(pageFolder() + "/backgroundo.PNG", "%w %h"), k.size) << k.responsive;
        // Cancel keeps the limit for the next round; a save writes TandelMaxImageSize from the
        // sheet's own control.
        press(c->cancelButton);
    }
}

TEST_F(BackgroundTest, NewPictureRemovesTheOldPairAndCancelChangesNothing)
{
    ZIB_REQUIRE_PROGRAM("convert");
    savedPackage("page1", "One");
    openWindow();
    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    choose(c, picture("tile.png", "20x20", "green"));
    press(c->saveButton);
    ASSERT_TRUE(QFileInfo::exists(pageFolder() + "/background.PNG"));
    ASSERT_TRUE(QFileInfo::exists(pageFolder() + "/backgroundo.PNG"));

    c = openSheet();
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->backgroundImageView->pixmap().isNull());
    choose(c, picture("photo.jpg", "30x20", "yellow"));
    // The old pair goes as soon as the new picture is chosen, before any save. Writing
    // backgroundo.JPG would not overwrite the PNG files, since their suffix differs.
    EXPECT_FALSE(QFileInfo::exists(pageFolder() + "/background.PNG"));
    EXPECT_FALSE(QFileInfo::exists(pageFolder() + "/backgroundo.PNG"));
    EXPECT_TRUE(QFileInfo::exists(pageFolder() + "/backgroundo.JPG"));
    EXPECT_EQ(window->document()->backgroundImageType(), "JPG");

    // Cancelling the panel changes nothing and brings the sheet back.
    const QImage shown = window->document()->backgroundImage();
    // No answer is queued this time, so the panel counts as cancelled. With the record emptied, a
    // size of 1 shows that the panel did open.
    FilePanel::clearRecorded();
    press(c->applyImageButton);
    EXPECT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(window->document()->backgroundImageFlag(), 2);
    EXPECT_EQ(window->document()->backgroundImage(), shown);
    EXPECT_TRUE(QFileInfo::exists(pageFolder() + "/backgroundo.JPG"));

    // Removing empties the well and deletes the pair.
    press(c->removeBackgroundButton);
    // Removal takes effect at the press, without a save, and the page colour is then white.
    EXPECT_EQ(window->document()->backgroundImageFlag(), 0);
    EXPECT_EQ(window->document()->pageColorHexString(), "FFFFFF");
    EXPECT_TRUE(c->backgroundImageView->pixmap().isNull());
    EXPECT_FALSE(QFileInfo::exists(pageFolder() + "/backgroundo.JPG"));
}
