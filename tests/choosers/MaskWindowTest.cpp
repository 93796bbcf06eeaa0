// Masks through the document window: the Format tab's "Mask Shape" button,
// the chooser in its popover, "Use My Own" and the "Apply Mask" check box,
// checked on the pixels the canvas draws and on the saved page.
#include "window/WindowMasks.h"
#include "../inspector/FormatTabFixture.h"
#include "ChooserTestSupport.h"

#include "TestSupport.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "window/choosers/MaskChooser.h"
#include "window/listing/ZibNSButton.h"

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using choosertest::writeMask;

// Runs masks from the user's click to the pixels and the saved page. Helpers select graphics, open
// the chooser's popover from the Format tab and click a mask or "Use My Own"; the tests then
// compare the images' masks by alpha. File panels are answered from a queue that must be filled
// before the click, and panels and alerts are recorded for checking. SetUp leaves two red images
// with an empty undo history and no unsaved changes, which the undo tests and the test without a
// selected image build on.
class MaskWindow : public inspectortest::FormatTab
{
protected:
    void SetUp() override
    {
        FormatTab::SetUp();
        // A solid red picture makes masking visible: what the mask keeps is red, what it hides is
        // transparent.
        QImage red(100, 100, QImage::Format_ARGB32);
        red.fill(Qt::red);
        image->setInputImage(red);
        image->set_contents(red);
        image->setBounds(QRectF(20, 100, 100, 100));
        image->setImageName(QStringLiteral("image1"));
        image->setImageType(QStringLiteral("PNG"));
        image->setSlideShowNumber(SKTNone);
        second = add(std::make_shared<SKTImage>(), QRectF(200, 300, 100, 100));
        second->setInputImage(red);
        second->set_contents(red);
        second->setSlideShowNumber(SKTNone);
        // The recorded panels and alerts are static, so leftovers of an earlier test would spoil
        // the counts checked here.
        FilePanel::clearRecorded();
        Alert::clearRecorded();
        // The steps above changed the document. The open group is closed before the history is
        // emptied, and the change state is cleared last, so that tests start from an unmodified
        // page.
        document()->undoManager()->closeEventGroup();
        document()->undoManager()->removeAllActions();
        document()->updateChangeCount(SKTDocument::ChangeType::Cleared);
    }

    QAbstractButton *maskShapeButton() const
    {
        return qobject_cast<QAbstractButton *>(controls()->control(QStringLiteral("imageMaskButton")));
    }
    QCheckBox *applyMaskCheckbox() const { return controls()->checkBox(QStringLiteral("imageMaskApplyCheckmark")); }

    // The user selects `graphics`, then clicks "Mask Shape" in the Format tab.
    MaskChooser *openChooser(const SKTGraphicList &graphics)
    {
        select(graphics);
        QAbstractButton *button = maskShapeButton();
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        EXPECT_TRUE(button->isVisibleTo(window.get()));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
        QWidget *popover = window->zibPopOver();
        EXPECT_NE(popover, nullptr);
        if (!popover)
            return nullptr;
        EXPECT_TRUE(popover->isVisible());
        return popover->findChild<MaskChooser *>();
    }
    void clickMask(MaskChooser *chooser, const QString &fileName)
    {
        // Each mask button carries its file name as object name, which is how findChild() picks
        // it.
        ASSERT_NE(chooser, nullptr);
        auto *button = chooser->findChild<ZibNSButton *>(fileName);
        ASSERT_NE(button, nullptr) << fileName.toStdString();
        choosertest::clickInScrollArea(chooser->scrollView(), button);
    }
    void clickUseMyOwn(MaskChooser *chooser)
    {
        ASSERT_NE(chooser, nullptr);
        QTest::mouseClick(chooser->useMyOwnButton(), Qt::LeftButton);
        settle();
    }

    // The image as the canvas draws it, 100 x 100 from its top left corner.
    static QImage drawn(SKTImage &g)
    {
        QImage out(100, 100, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // Moves the image's top left corner to the canvas origin: bounds at (20, 100) are shifted
        // by (-20, -100). The canvas starts transparent, so hidden parts read as alpha 0.
        p.translate(-g.bounds().topLeft());
        g.drawContentsInView(&p, false);
        p.end();
        return out;
    }
    static QImage alphaOf(const QImage &image)
    {
        // Masks are compared by alpha because a stored mask is tinted white and its colours differ
        // from the file's. Both sides pass through ARGB32 first, so the source format does not
        // matter.
        return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
    }
    static QImage bundledMask(const QString &name)
    {
        return QImage(QDir(WindowMasks::imageMasksFolder()).filePath(name));
    }

    std::shared_ptr<SKTImage> second;
    QTemporaryDir files;
};

TEST_F(MaskWindow, BundledCircleMasksTheRealPixels)
{
    // QImage is null when a file cannot be read. Checking this first separates a missing mask
    // folder from a masking error.
    ASSERT_FALSE(bundledMask(QStringLiteral("circle4.png")).isNull())
        << WindowMasks::imageMasksFolder().toStdString();
    MaskChooser *chooser = openChooser({image});
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->maskButtons().size(), MaskChooser::maskFiles(WindowMasks::imageMasksFolder()).size());
    choosertest::shoot(window->zibPopOver(), QStringLiteral("mask-popover"));
    clickMask(chooser, QStringLiteral("circle4.png"));
    ASSERT_FALSE(image->maskImage().isNull());
    // Choosing a mask leaves the chooser open.
    EXPECT_TRUE(window->zibPopOver() && window->zibPopOver()->isVisible());

    const QImage out = drawn(*image);
    EXPECT_EQ(out.pixelColor(50, 50), QColor(Qt::red));
    // Both corners lie outside the circle, at opposite ends of the picture.
    EXPECT_EQ(out.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(out.pixelColor(98, 98).alpha(), 0);
    int partial = 0;
    // Walks along the middle row from the left edge into the circle. A hard edge would give only
    // alpha 0 or 255, so one value between them proves smoothing.
    for (int x = 0; x < 20; ++x) {
        const int a = out.pixelColor(x, 50).alpha();
        if (a > 0 && a < 255)
            ++partial;
    }
    EXPECT_GT(partial, 0) << "a soft edge";
    // Stored tinted white, so only the alpha counts; the other image is untouched.
    EXPECT_EQ(image->maskImage().pixelColor(200, 200).rgb(), QColor(Qt::white).rgb());
    EXPECT_TRUE(second->maskImage().isNull());
    EXPECT_EQ(image->maskFlag(), 1);
}

TEST_F(MaskWindow, MaskChangeIsOneUndoStep)
{
    // Both images are masked by a single click, so one undo must clear both masks, and one redo
    // must bring both back.
    clickMask(openChooser({image, second}), QStringLiteral("circle4.png"));
    ASSERT_FALSE(image->maskImage().isNull());
    ASSERT_FALSE(second->maskImage().isNull());
    document()->undoManager()->closeEventGroup();
    document()->undoManager()->undo();
    EXPECT_TRUE(image->maskImage().isNull());
    EXPECT_TRUE(second->maskImage().isNull());
    // The flag follows the mask through undo; otherwise the image would still count as masked
    // without having one.
    EXPECT_EQ(image->maskFlag(), 0);
    document()->undoManager()->redo();
    EXPECT_FALSE(image->maskImage().isNull());
    EXPECT_FALSE(second->maskImage().isNull());
}

TEST_F(MaskWindow, OwnFilesTheLastWinsAndAnUnreadableOneKeepsTheMask)
{
    const QString left = files.filePath(QStringLiteral("left.png"));
    const QString right = files.filePath(QStringLiteral("right.png"));
    ASSERT_TRUE(writeMask(left, QRect(0, 0, 50, 100)));
    ASSERT_TRUE(writeMask(right, QRect(50, 0, 50, 100)));
    MaskChooser *chooser = openChooser({image});
    // The answer is queued before the click because the click opens the panel, which takes it at
    // once.
    FilePanel::queueAnswer(QStringList{left, right});
    clickUseMyOwn(chooser);
    const QList<FilePanel::Request> asked = FilePanel::recorded();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, QStringLiteral("Select image"));
    EXPECT_EQ(asked.first().prompt, QStringLiteral("Select"));
    EXPECT_EQ(asked.first().mode, FilePanel::OpenFiles);
    // The panel offers both spellings, while the chooser's grid lists only the lower-case one.
    EXPECT_EQ(asked.first().extensions, (QStringList{QStringLiteral("png"), QStringLiteral("PNG")}));
    ASSERT_FALSE(image->maskImage().isNull());
    // Two files were chosen, and the second one in the list decides the mask.
    EXPECT_EQ(alphaOf(image->maskImage()), alphaOf(QImage(right)));
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Not a picture: the mask stays and the user is told.
    const QString broken = files.filePath(QStringLiteral("broken.png"));
    ASSERT_TRUE(testsupport::writeFile(broken, "not a picture"));
    FilePanel::queueAnswer(broken);
    clickUseMyOwn(chooser);
    EXPECT_EQ(alphaOf(image->maskImage()), alphaOf(QImage(right)));
    // Alerts add up over the test. None was recorded before this, so the count of one belongs to
    // the unreadable file.
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("The mask could not be read"));
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("broken.png")));

    // Cancelling the panel changes nothing.
    clickUseMyOwn(chooser);
    EXPECT_EQ(alphaOf(image->maskImage()), alphaOf(QImage(right)));
}

TEST_F(MaskWindow, UpperCasePngIsOfferedByThePanelNotByTheChooser)
{
    const QString upper = files.filePath(QStringLiteral("SHAPE.PNG"));
    ASSERT_TRUE(writeMask(upper, QRect(0, 0, 100, 30)));
    FilePanel::queueAnswer(upper);
    clickUseMyOwn(openChooser({image}));
    ASSERT_FALSE(image->maskImage().isNull());
    EXPECT_EQ(alphaOf(image->maskImage()), alphaOf(QImage(upper)));
}

TEST_F(MaskWindow, ApplyMaskCheckboxPutsTheDefaultOnEveryImageAndTakesItOff)
{
    const QString own = files.filePath(QStringLiteral("own.png"));
    ASSERT_TRUE(writeMask(own, QRect(0, 0, 100, 30)));
    // The text box is selected along with the images, so the command has to pick the images out of
    // a mixed selection.
    MaskChooser *chooser = openChooser({image, second, text});
    FilePanel::queueAnswer(own);
    clickUseMyOwn(chooser);
    window->zibPopOver()->close();
    settle();
    // Ends the step that set the own mask, so that the check box starts a new one.
    document()->undoManager()->closeEventGroup();

    QCheckBox *check = applyMaskCheckbox();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isVisibleTo(window.get()));
    // Starts from an unchecked box whatever the own mask did to it. setChecked() does not emit
    // clicked(), so only the mouse click below counts as the user's action.
    check->setChecked(false);
    // The click aims at the indicator at the left end, since the widget may be wider than the part
    // that reacts.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    settle();
    ASSERT_TRUE(check->isChecked());
    const QImage circle = alphaOf(bundledMask(QStringLiteral("circle4.png")));
    EXPECT_EQ(alphaOf(image->maskImage()), circle);
    EXPECT_EQ(alphaOf(second->maskImage()), circle);
    EXPECT_EQ(image->maskFlag(), 1);
    document()->undoManager()->closeEventGroup();

    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    settle();
    ASSERT_FALSE(check->isChecked());
    EXPECT_TRUE(image->maskImage().isNull());
    EXPECT_TRUE(second->maskImage().isNull());
    document()->undoManager()->closeEventGroup();

    // Undo brings the circle back, and once more the own mask.
    document()->undoManager()->undo();
    EXPECT_EQ(alphaOf(image->maskImage()), circle);
    // Three steps were made: own mask, circle, no mask. The first undo returned to the circle, and
    // this one returns to the own mask on both images.
    document()->undoManager()->undo();
    EXPECT_EQ(alphaOf(image->maskImage()), alphaOf(QImage(own)));
    EXPECT_EQ(alphaOf(second->maskImage()), alphaOf(QImage(own)));
}

TEST_F(MaskWindow, NoImageSelectedChangesNothing)
{
    MaskChooser *chooser = openChooser({image});
    ASSERT_NE(chooser, nullptr);
    // The selection moves to the text box while the chooser is open.
    select({text});
    // The mask goes to the selection at the time of the click, not to the one the chooser was
    // opened with.
    clickMask(chooser, QStringLiteral("circle4.png"));
    EXPECT_TRUE(image->maskImage().isNull());
    EXPECT_TRUE(second->maskImage().isNull());
    // This can be checked only because SetUp emptied the history and cleared the change state: a
    // click without an image must not even leave an empty undo step.
    EXPECT_FALSE(document()->undoManager()->canUndo());
    EXPECT_FALSE(document()->hasUnsavedChanges());
}

TEST_F(MaskWindow, OwnMaskIsSavedWithThePageAndReadBack)
{
    // The saved page is listed with this program further down.
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString own = files.filePath(QStringLiteral("own.png"));
    ASSERT_TRUE(writeMask(own, QRect(20, 10, 60, 40)));
    FilePanel::queueAnswer(own);
    clickUseMyOwn(openChooser({image}));
    ASSERT_FALSE(image->maskImage().isNull());
    // Kept from before saving, as the reference for the mask read back at the end.
    const QImage saved = alphaOf(image->maskImage());

    const QString docs = files.filePath(QStringLiteral("docs"));
    QDir().mkpath(docs);
    const QString path = docs + QStringLiteral("/Masked.") + EditionSettings::shared().pageDocumentExtension;
    document()->setPageName(QStringLiteral("Masked"));
    QString error;
    ASSERT_TRUE(PageFileSave(*document()).saveThisPage(path, false, &error)) << error.toStdString();
    const auto listing = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), path});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    // The mask is a file of its own in the page's archive, named after the image: "image1" gives
    // "image1_mask.png".
    EXPECT_TRUE(listing.out.contains("image1_mask.png")) << listing.out.toStdString();

    // A second window reads the page from disk, so nothing held by the first document can make the
    // test pass.
    auto reopened = windowtest::shownWindow();
    ASSERT_TRUE(reopened->openPage(path, &error)) << error.toStdString();
    std::shared_ptr<SKTImage> back;
    QStringList names;
    for (const SKTGraphicPtr &g : reopened->document()->graphics())
        if (auto i = std::dynamic_pointer_cast<SKTImage>(g)) {
            // The names are collected for the failure message, and the image is found by name
            // because the page holds a second one.
            names << i->imageName();
            if (i->imageName() == QStringLiteral("image1"))
                back = i;
        }
    ASSERT_NE(back, nullptr) << names.join(QLatin1Char(',')).toStdString() << " of "
                             << reopened->document()->graphics().size();
    ASSERT_FALSE(back->maskImage().isNull());
    // The mask may come back in another size, so it is brought to the saved size before the exact
    // comparison.
    EXPECT_EQ(alphaOf(back->maskImage()).scaled(saved.size()), saved);
}

} // namespace
