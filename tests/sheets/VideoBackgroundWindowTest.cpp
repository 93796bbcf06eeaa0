// The background video window of a page section, reached from the Page menu.
#include "window/WindowSheets.h"
#include "SheetsTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "window/media/VideoBackgroundWindowController.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

// Drives the background video window as a user would: pick a section on the canvas, open the
// window from its menu item, answer the two file choosers, press save. The fixture supplies a fake
// video, a real picture and a saved page with two sections; the tests then look at the recorded
// alerts, the section's stored video name and the files beside the page. File choosers take their
// answers from a queue, so an answer has to be queued before the button that asks for it is
// clicked. Recorded alerts pile up within a test, which is why later checks address them by
// position.
class VideoBackgroundWindow : public sheetstest::SheetsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below rely on what it prepares, such as
        // the temporary folder and the edition switch.
        SheetsTest::SetUp();
        useEdition(QStringLiteral("Brask"));
        FilePanel::clearRecorded();
        video = temp.path() + QStringLiteral("/clip.mp4");
        // The length is given because the data holds a null byte, at which a plain C string would
        // end. The 37 characters of text, the three escaped bytes and the literal's own closing
        // null make 41, so a copy that stops at the first null is noticed.
        ASSERT_TRUE(testsupport::writeFile(video, QByteArray("not really a video, but bytes to copy\0\1\2", 41)));
        image = temp.path() + QStringLiteral("/still.png");
        // The still has to be a real picture, unlike the video, since the section later reports
        // its image type as PNG.
        QImage still(64, 36, QImage::Format_RGB32);
        still.fill(QColor(20, 120, 200));
        ASSERT_TRUE(still.save(image));
    }
    // A saved page of two sections, opened again in a window.
    SKTWindowController *pageWithSections()
    {
        // One window builds and saves the page and a second one opens it, so the tests work on
        // sections read from disk and on a document that has a page path. The path stays in the
        // fixture for tests that save again.
        SKTWindowController *maker = makeWindow();
        maker->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
        maker->inserter()->addSection({QStringLiteral("6"), QStringLiteral("6")}, 2, QPointF(0, 500));
        path = savePage(maker, QStringLiteral("landing"));
        SKTWindowController *w = makeWindow();
        QString error;
        EXPECT_TRUE(w->openPage(path, &error)) << error.toStdString();
        return w;
    }
    // Finds the first section in the document's graphics list. The position goes to `index`
    // because selection works by index and the video's file name is derived from it; without a
    // match `index` is left untouched and the result is null.
    static std::shared_ptr<SKTTable> section(SKTWindowController *w, int *index)
    {
        const SKTGraphicList &graphics = w->document()->graphics();
        for (int i = 0; i < graphics.size(); ++i)
            if (auto t = std::dynamic_pointer_cast<SKTTable>(graphics.at(i)); t && t->isSection()) {
                *index = i;
                return t;
            }
        return nullptr;
    }
    // Titles in the order the alerts were raised. Callers read later ones with value(n), which
    // yields an empty string when there are too few, so an absent alert fails a comparison instead
    // of stopping the run.
    static QStringList alertTitles()
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }
    QString video, image, path;
};

// Walks through the refusals in order: nothing chosen, only a video, then, after reopening, only
// an image. The image is asked for before the video, and a refused save leaves the window open.
TEST_F(VideoBackgroundWindow, AsksForTheImageFirstAndForgetsThePathsAtEachOpening)
{
    SKTWindowController *w = pageWithSections();
    int index = -1;
    const std::shared_ptr<SKTTable> target = section(w, &index);
    ASSERT_TRUE(target);
    // With nothing selected there is no section to work on, so the menu item has to be disabled.
    w->validateActions();
    EXPECT_FALSE(w->actionForSelector(QStringLiteral("launchVideoBackgroundWindowController:"))->isEnabled());
    // No validateActions call follows: choose() asserts that the item is enabled once the menu
    // shows, so selecting the section or opening the menu has to bring it up to date.
    w->editor()->changeSelectionIndexes({index});

    choose(w, "launchVideoBackgroundWindowController:");
    VideoBackgroundWindowController *win = w->sheets().videoBackgroundWindowController();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Add background video"));
    EXPECT_EQ(win->selectVideoButton->text(), QStringLiteral("Select Video"));
    EXPECT_EQ(win->selectImageButton->text(), QStringLiteral("Select Image"));

    click(win->saveBackgroundButton);
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Please select image")});
    EXPECT_TRUE(win->isVisible());

    // A video without an image still asks for the image.
    FilePanel::queueAnswer(video);
    click(win->selectVideoButton);
    EXPECT_EQ(win->videoPath, video);
    EXPECT_EQ(win->videoPathLabel->text(), QStringLiteral("Selected video file path: ") + video);
    click(win->saveBackgroundButton);
    EXPECT_EQ(alertTitles().value(1), QStringLiteral("Please select image"));
    EXPECT_EQ(Alert::recorded().value(1).text,
              QStringLiteral("Background image is displayed before video loads and on browsers that do not support "
                             "video backgrounds."));
    EXPECT_TRUE(win->isVisible());
    sheetstest::SheetsTest::shot(win, QStringLiteral("video-window-video-chosen"));

    // Opening again forgets both paths.
    win->hide();
    choose(w, "launchVideoBackgroundWindowController:");
    // The same window object serves both openings, so paths from the earlier visit would survive
    // unless opening clears them.
    EXPECT_EQ(w->sheets().videoBackgroundWindowController(), win);
    EXPECT_TRUE(win->videoPath.isEmpty());
    EXPECT_TRUE(win->imagePath.isEmpty());
    EXPECT_TRUE(win->videoPathLabel->text().isEmpty());
    EXPECT_TRUE(win->imagePathLabel->text().isEmpty());

    FilePanel::queueAnswer(image);
    click(win->selectImageButton);
    EXPECT_EQ(win->imagePathLabel->text(), QStringLiteral("Selected image file path: ") + image);
    click(win->saveBackgroundButton);
    EXPECT_EQ(alertTitles().value(2), QStringLiteral("Please select video"));
    EXPECT_EQ(Alert::recorded().value(2).text, QStringLiteral("Please select a video file in mp4 or mov format"));
    // No save in this test had both files, so the section must still be without a video.
    EXPECT_TRUE(target->videoBackground().isEmpty());
}

// The complete path: both files chosen, the window closes without an alert, the video is copied
// next to the page, and the section still names it after a save and a fresh read.
TEST_F(VideoBackgroundWindow, BothFilesGiveTheSectionItsVideoAndStill)
{
    SKTWindowController *w = pageWithSections();
    int index = -1;
    const std::shared_ptr<SKTTable> target = section(w, &index);
    ASSERT_TRUE(target);
    w->editor()->changeSelectionIndexes({index});
    choose(w, "launchVideoBackgroundWindowController:");
    VideoBackgroundWindowController *win = w->sheets().videoBackgroundWindowController();
    ASSERT_NE(win, nullptr);
    FilePanel::queueAnswer(video);
    click(win->selectVideoButton);
    FilePanel::queueAnswer(image);
    click(win->selectImageButton);
    sheetstest::SheetsTest::shot(win, QStringLiteral("video-window-both-chosen"));
    click(win->saveBackgroundButton);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u',').toStdString();
    EXPECT_FALSE(win->isVisible());

    const int count = int(w->document()->graphics().size());
    // The number is the count of graphics minus the section's index: with 2 graphics and index 0
    // the name is landing_background2.mov. The ending is .mov even though the chosen file was
    // clip.mp4, and the bytes are copied unchanged.
    const QString name = QStringLiteral("landing_background%1.mov").arg(count - index);
    EXPECT_EQ(target->videoBackground(), name);
    // The page's files live in a folder named after the page, beside the page document.
    const QString folder = QFileInfo(w->document()->pagePath()).path() + QStringLiteral("/landing");
    EXPECT_EQ(testsupport::readFile(folder + u'/' + name), testsupport::readFile(video));
    const TransformViewPtr still = target->tableBackgroundImage();
    ASSERT_TRUE(still);
    EXPECT_EQ(still->imageType(), QStringLiteral("PNG"));
    EXPECT_TRUE(QFileInfo::exists(still->originalImagePath())) << still->originalImagePath().toStdString();
    EXPECT_TRUE(w->document()->isDocumentEdited());

    // Saved and read again, the section keeps its video.
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    SKTWindowController *reread = makeWindow();
    ASSERT_TRUE(reread->openPage(path, &error)) << error.toStdString();
    int again = -1;
    const std::shared_ptr<SKTTable> kept = section(reread, &again);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->videoBackground(), name);
}

} // namespace

// Covers two hazards of the derived file name and of a half-finished save: a name already in use
// by another section must not be overwritten, and a failure on the picture must leave the
// section's old video and still in place.
TEST_F(VideoBackgroundWindow, EachSectionKeepsItsOwnVideoAndAFailedStillChangesNothing)
{
    SKTWindowController *w = pageWithSections();
    SKTDocument *doc = w->document();
    // Each section is kept with its list index, since selecting needs the index and checking needs
    // the object.
    std::vector<std::pair<int, std::shared_ptr<SKTTable>>> sections;
    for (int i = 0; i < doc->graphics().size(); ++i)
        if (auto t = std::dynamic_pointer_cast<SKTTable>(doc->graphics().at(i)); t && t->isSection())
            sections.push_back({i, t});
    ASSERT_GE(sections.size(), 2u);
    const QString folder = QFileInfo(doc->pagePath()).path() + QStringLiteral("/landing");
    // Runs the whole dialog for one section, given as a position in `sections`, not in the
    // graphics list. It checks no result itself, so each caller states whether success or an alert
    // is expected.
    auto give = [&](int which) {
        w->editor()->changeSelectionIndexes({sections[size_t(which)].first});
        choose(w, "launchVideoBackgroundWindowController:");
        VideoBackgroundWindowController *win = w->sheets().videoBackgroundWindowController();
        FilePanel::queueAnswer(video);
        click(win->selectVideoButton);
        FilePanel::queueAnswer(image);
        click(win->selectImageButton);
        click(win->saveBackgroundButton);
    };
    // The second section already uses the number the first would get.
    const int count = int(doc->graphics().size());
    // Same formula as for a normal save, worked out for the first section and then handed to the
    // second together with a file of recognisable content.
    const QString clash = QStringLiteral("landing_background%1.mov").arg(count - sections[0].first);
    sections[1].second->setVideoBackground(clash);
    ASSERT_TRUE(testsupport::writeFile(folder + u'/' + clash, "the second section's own video"));
    give(0);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u',').toStdString();
    const QString first = sections[0].second->videoBackground();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, clash);
    EXPECT_EQ(testsupport::readFile(folder + u'/' + clash), QByteArray("the second section's own video"));
    EXPECT_EQ(testsupport::readFile(folder + u'/' + first), testsupport::readFile(video));

    // The still picture's original cannot be written: one alert, the section as it was.
    const TransformViewPtr before = sections[1].second->tableBackgroundImage();
    const QString next = doc->getNextImageName({});
    // A folder placed under the file name the picture's original would get makes writing that file
    // fail. This relies on getNextImageName giving the same name again when the dialog runs.
    ASSERT_TRUE(QDir().mkpath(folder + u'/' + next + QStringLiteral("o.PNG")));
    Alert::clearRecorded();
    give(1);
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Background video not added")});
    EXPECT_EQ(sections[1].second->videoBackground(), clash);
    // Compares pointers, so even an equal picture put in place of the old one would fail.
    EXPECT_EQ(sections[1].second->tableBackgroundImage(), before);
    EXPECT_EQ(testsupport::readFile(folder + u'/' + clash), QByteArray("the second section's own video"));
}
