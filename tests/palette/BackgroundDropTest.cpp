// The side bar's background items dragged onto a saved page: on a section
// the section's background picture (or its video window), beside every
// section the page's background picture.
#include "window/WindowSheets.h"
#include "PaletteTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "window/media/VideoBackgroundWindowController.h"

#include <QImageReader>
#include <QPushButton>

using namespace palettetest;

namespace {

// Drops side bar items on a page that has been saved and read back, so the targets come from the
// file and not from the window that made them. Each test queues the file panel's answer, drops at
// a point worked out from the section's bounds, and then checks the section, the document and the
// files on disk. The page's path is shared: pageWithSection sets it, and reopen and the later
// saves use it.
class BackgroundDrop : public SideBarWindow
{
protected:
    void SetUp() override
    {
        SideBarWindow::SetUp();
        useEdition(QStringLiteral("Brask"));
        FilePanel::clearRecorded();
        wide = temp.path() + QStringLiteral("/wide.png");
        // Twice as wide as high, so the expected height after scaling is half the section's width.
        // The single colour survives scaling, which lets a painted pixel be compared exactly.
        QImage picture(2000, 1000, QImage::Format_RGB32);
        picture.fill(kPictureColour);
        ASSERT_TRUE(picture.save(wide));
    }

    // A saved page of one full-width section at y 100, opened again.
    SKTWindowController *pageWithSection()
    {
        SKTWindowController *maker = makeWindow();
        maker->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
        path = docs + QStringLiteral("/landing.") + EditionSettings::shared().pageDocumentExtension;
        maker->document()->setPageName(QStringLiteral("landing"));
        QString error;
        EXPECT_TRUE(PageFileSave(*maker->document()).saveThisPage(path, false, &error)) << error.toStdString();
        return reopen();
    }
    // Reads the page into a new window, so nothing held in memory by an earlier window can hide a
    // loss in the file. It needs the path that pageWithSection sets.
    SKTWindowController *reopen()
    {
        SKTWindowController *w = makeWindow();
        QString error;
        EXPECT_TRUE(w->openPage(path, &error)) << error.toStdString();
        return w;
    }
    // Returns the first table that is a section, passing over ordinary tables, or null when there
    // is none. The pointer shares ownership with the document's list.
    static std::shared_ptr<SKTTable> sectionOf(SKTWindowController *w)
    {
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection())
                return t;
        return nullptr;
    }
    // The page's folder in the work folder, where originals are written.
    static QString pageFolder(SKTWindowController *w) { return insertion::pageFolder(*w->document()); }

    // Full alpha is part of the value because QImage::pixel reports opaque pixels with alpha ff.
    static constexpr QRgb kPictureColour = 0xff2a7a3b;
    QString wide, path;
};

} // namespace

TEST_F(BackgroundDrop, OnASectionThePictureTakesTheSectionWidthAndSurvivesSaving)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    SKTWindowController *w = pageWithSection();
    const std::shared_ptr<SKTTable> section = sectionOf(w);
    ASSERT_TRUE(section);
    // The section starts with a video so that the drop has something to replace. The name must be
    // empty afterwards, and still empty once the page is saved and reopened.
    section->setVideoBackground(QStringLiteral("landing_background1.mov"));
    const QRectF frame = section->bounds();
    // Cuts off any fraction. The size checks below use this same whole number, so the scaled
    // picture has to be rounded down as well.
    const int width = int(frame.width());
    ASSERT_GT(width, 100);

    // Queued before the drop, because the panel is asked for while the drop is being handled.
    FilePanel::queueAnswer(wide);
    ASSERT_TRUE(dropItem(w, "zib_backgroundpattern", frame.center()));

    ASSERT_EQ(FilePanel::recorded().size(), 1);
    const FilePanel::Request asked = FilePanel::recorded().first();
    EXPECT_EQ(asked.title, QStringLiteral("Select image"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Select"));
    // The list is compared in order and in both letter cases, so a reordered or shortened filter
    // fails too.
    EXPECT_EQ(asked.extensions, (QStringList{"jpg", "JPG", "png", "PNG", "jpeg", "JPEG", "GIF", "gif"}));
    EXPECT_TRUE(Alert::recorded().isEmpty());
    const TransformViewPtr background = section->tableBackgroundImage();
    ASSERT_TRUE(background);
    // The 2000 by 1000 picture is scaled to the section's width in its own proportions: a section
    // 960 wide would get 960 by 480.
    EXPECT_EQ(background->image().size(), QSize(width, width / 2));
    EXPECT_EQ(background->imageType(), QStringLiteral("PNG"));
    EXPECT_EQ(background->imageEnlargeFlag(), -99);
    EXPECT_EQ(background->rowSpot(), -99);
    EXPECT_TRUE(background->forceNonRetinaFlag());
    EXPECT_TRUE(section->videoBackground().isEmpty());
    EXPECT_TRUE(w->document()->isDocumentEdited());
    // The original beside the page has the section's width, not the file's.
    const QString original = pageFolder(w) + u'/' + background->imageName() + QStringLiteral("o.PNG");
    EXPECT_EQ(background->originalImagePath(), original);
    // QImageReader gets the size from the file on disk, so this checks what was written and not
    // the picture held in memory.
    EXPECT_EQ(QImageReader(original).size(), QSize(width, width / 2));

    // The canvas paints the picture inside the section.
    QCoreApplication::processEvents();
    const QImage shown = w->graphicView()->grab().toImage();
    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    // Keeps the part of the view down to 100 page units below the section; the zoom factor turns
    // page units into view pixels.
    if (!shots.isEmpty())
        shown.copy(0, 0, shown.width(), int((frame.bottom() + 100) * w->graphicView()->zoomFactor()))
            .save(shots + QStringLiteral("/section-background-drop.png"));
    // The point lies three quarters of the way down the section, then is scaled to view pixels.
    // For a section from y 100 to 500 the centre is 300 and the point 400, which at zoom 1.5 is
    // pixel row 600.
    const QPointF inside = (frame.center() + QPointF(0, frame.height() / 4)) * w->graphicView()->zoomFactor();
    EXPECT_EQ(shown.pixel(inside.toPoint()), kPictureColour);

    // Saved and opened again, the section keeps its picture.
    const QString name = background->imageName();
    // The name is kept before saving, to compare with the section that is read back.
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    SKTWindowController *again = reopen();
    const std::shared_ptr<SKTTable> kept = sectionOf(again);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->tableBackgroundImage());
    EXPECT_EQ(kept->tableBackgroundImage()->imageName(), name);
    EXPECT_EQ(kept->tableBackgroundImage()->image().width(), width);
    EXPECT_TRUE(kept->videoBackground().isEmpty()) << kept->videoBackground().toStdString();

    // The page opened again and saved again still shows the picture, not a video.
    again->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    // This second save works from what was read out of the file, so a background that was only
    // partly restored would show in the page it generates.
    ASSERT_TRUE(PageFileSave(*again->document()).saveThisPage(path, false, &error)) << error.toStdString();

    // The generated page shows the picture file, which the package holds.
    const auto listing = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    const QStringList entries = QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts);
    QString html;
    // Takes the .html entry at the top level and leaves out those in folders. The html stays empty
    // if there is none, and the next assertion then prints the entry list.
    for (const QString &entry : entries)
        if (entry.endsWith(QLatin1String(".html")) && !entry.contains(u'/'))
            html = QString::fromUtf8(testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry}).out);
    ASSERT_FALSE(html.isEmpty()) << entries.join(u' ').toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("<video"))) << html.left(3000).toStdString();
    // Captures everything between the brackets of the first background url, up to the closing
    // bracket.
    const QRegularExpression url(QStringLiteral("background: url\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = url.match(html);
    ASSERT_TRUE(m.hasMatch()) << html.left(3000).toStdString();
    const QString file = m.captured(1);
    EXPECT_TRUE(file.contains(name)) << file.toStdString();
    // The address in the page must equal a package entry exactly, folder included, or the
    // published page would point at nothing.
    EXPECT_TRUE(entries.contains(file)) << file.toStdString() << " in " << entries.join(u' ').toStdString();
    // The page folder holds the picture without the package's subfolder, so only the last part of
    // the address is looked up there.
    EXPECT_TRUE(QFileInfo::exists(pageFolder(again) + u'/' + QFileInfo(file).fileName())) << file.toStdString();
}

TEST_F(BackgroundDrop, CancelledPanelChangesNothing)
{
    SKTWindowController *w = pageWithSection();
    const std::shared_ptr<SKTTable> section = sectionOf(w);
    ASSERT_TRUE(section);
    // A video name is set first so the test can tell a cancelled drop from a finished one, which
    // would clear it.
    section->setVideoBackground(QStringLiteral("landing_background1.mov"));
    // Comparing the folder's file list before and after catches a picture that was copied in
    // before the panel was cancelled.
    const QStringList before = QDir(pageFolder(w)).entryList(QDir::Files);

    // No answer is queued, so the panel comes back cancelled. It must still have been asked for
    // exactly once.
    dropItem(w, "zib_backgroundpattern", section->bounds().center());
    EXPECT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_FALSE(section->tableBackgroundImage());
    EXPECT_EQ(section->videoBackground(), QStringLiteral("landing_background1.mov"));
    EXPECT_EQ(QDir(pageFolder(w)).entryList(QDir::Files), before);
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Beside the section: the page's own background chooser, cancelled too.
    dropItem(w, "zib_backgroundpattern", section->bounds().bottomLeft() + QPointF(40, 200));
    // The count runs on from the first drop, so 2 means that this drop asked once more.
    EXPECT_EQ(FilePanel::recorded().size(), 2);
    EXPECT_EQ(w->document()->backgroundImageFlag(), 0);
    EXPECT_FALSE(section->tableBackgroundImage());
}

TEST_F(BackgroundDrop, BesideEverySectionThePageTakesThePicture)
{
    SKTWindowController *w = pageWithSection();
    const std::shared_ptr<SKTTable> section = sectionOf(w);
    ASSERT_TRUE(section);
    const QString tile = temp.path() + QStringLiteral("/tile.jpg");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(tile));

    FilePanel::queueAnswer(tile);
    // The point is 40 to the right of the section's left edge and 200 below its bottom, outside
    // the page's only section.
    EXPECT_TRUE(dropItem(w, "zib_backgroundpattern", section->bounds().bottomLeft() + QPointF(40, 200)));
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_EQ(FilePanel::recorded().first().prompt, QStringLiteral("Select"));
    SKTDocument &d = *w->document();
    // The flag is 0 while the page has no picture, as the cancelled drop shows, and 2 once this
    // one is taken.
    EXPECT_EQ(d.backgroundImageFlag(), 2);
    EXPECT_EQ(d.backgroundImageType(), QStringLiteral("JPG"));
    // The page's picture keeps its own 30 by 20 size, unlike a section's picture, which is scaled
    // to the section's width.
    EXPECT_EQ(d.backgroundImage().size(), QSize(30, 20));
    EXPECT_TRUE(QFileInfo::exists(pageFolder(w) + QStringLiteral("/backgroundo.JPG")));
    EXPECT_FALSE(section->tableBackgroundImage());
    EXPECT_FALSE(w->graphicView()->backgroundPattern().isNull());
}

TEST_F(BackgroundDrop, VideoItemOpensTheWindowOnASectionOnly)
{
    SKTWindowController *w = pageWithSection();
    const std::shared_ptr<SKTTable> section = sectionOf(w);
    ASSERT_TRUE(section);

    // Beside the section nothing happens.
    EXPECT_FALSE(dropItem(w, "zib_backgroundpattern_video", section->bounds().bottomLeft() + QPointF(40, 200)));
    // The window's controller does not exist until a drop on a section needs it, so null shows
    // that no window was even prepared.
    EXPECT_EQ(w->sheets().videoBackgroundWindowController(), nullptr);
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_TRUE(FilePanel::recorded().isEmpty());

    // On it, the window opens for that section, even with nothing selected.
    w->editor()->changeSelectionIndexes({});
    EXPECT_TRUE(dropItem(w, "zib_backgroundpattern_video", section->bounds().center()));
    VideoBackgroundWindowController *win = w->sheets().videoBackgroundWindowController();
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Saving there gives the section its video and a still as wide as it.
    const QString video = temp.path() + QStringLiteral("/clip.mp4");
    // These bytes are no playable clip, so choosing and saving the video must work without
    // decoding it.
    ASSERT_TRUE(testsupport::writeFile(video, QByteArray("bytes of a clip")));
    FilePanel::queueAnswer(video);
    QTest::mouseClick(win->selectVideoButton, Qt::LeftButton);
    // Each button opens a panel of its own, so each answer is queued just before its click.
    FilePanel::queueAnswer(wide);
    QTest::mouseClick(win->selectImageButton, Qt::LeftButton);
    EXPECT_EQ(FilePanel::recorded().last().title, QStringLiteral("Select image"));
    QTest::mouseClick(win->saveBackgroundButton, Qt::LeftButton);
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_FALSE(section->videoBackground().isEmpty());
    ASSERT_TRUE(section->tableBackgroundImage());
    // The still is made from the 2000 pixel wide picture, so this width shows that it was scaled
    // to the section, with the fraction cut off as in the picture drop.
    EXPECT_EQ(section->tableBackgroundImage()->image().width(), int(section->bounds().width()));
}

TEST_F(BackgroundDrop, RemovingThePictureKeepsTheVideoName)
{
    SKTWindowController *w = pageWithSection();
    const std::shared_ptr<SKTTable> section = sectionOf(w);
    ASSERT_TRUE(section);
    FilePanel::queueAnswer(wide);
    ASSERT_TRUE(dropItem(w, "zib_backgroundpattern", section->bounds().center()));
    ASSERT_TRUE(section->tableBackgroundImage());
    // The path is read now because the section no longer has the picture object after the removal.
    const QString original = section->tableBackgroundImage()->originalImagePath();
    // Set after the drop, since dropping a picture clears the video name. The other way round
    // there would be no name left to keep.
    section->setVideoBackground(QStringLiteral("landing_background1.mov"));

    QAction *remove = w->actionForSelector(QStringLiteral("removeTableBackgroundPattern:"));
    ASSERT_NE(remove, nullptr);
    // Brings the action's enabled state up to date with the section's picture. Triggering a
    // disabled QAction does nothing, so the state is asserted before it is used.
    w->validateActions();
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_FALSE(section->tableBackgroundImage());
    EXPECT_EQ(section->videoBackground(), QStringLiteral("landing_background1.mov"));
    // The picture's file stays beside the page.
    EXPECT_TRUE(QFileInfo::exists(original));
}
