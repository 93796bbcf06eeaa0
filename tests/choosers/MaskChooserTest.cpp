// The mask chooser on its own: which files it offers and that every one of
// them can be reached with the mouse.
#include "ChooserTestSupport.h"

#include "window/choosers/MaskChooser.h"
#include "window/listing/ZibNSButton.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace choosertest;

// Tests the mask chooser against temporary folders filled with small generated pictures. The first
// test asks only for the file list; the others build a chooser on a folder and look at its
// buttons, their layout, their pictures and the signal a click sends.
TEST(MaskChooser, ListsOnlyLowerCasePngFilesDirectlyInTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeMask(dir.filePath("a.png"), QRect(0, 0, 50, 50)));
    ASSERT_TRUE(writeMask(dir.filePath("B.PNG"), QRect(0, 0, 50, 50)));
    // The names differ in their letters as well as in case, so all three files can exist on a file
    // system that ignores case.
    ASSERT_TRUE(writeMask(dir.filePath("c.Png"), QRect(0, 0, 50, 50)));
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    // A folder with a matching name shows that entries are checked for being files, not only by
    // their ending.
    QDir(dir.path()).mkpath("inner.png");
    QDir(dir.path()).mkpath("sub");
    ASSERT_TRUE(writeMask(dir.filePath("sub/d.png"), QRect(0, 0, 50, 50)));

    const QStringList files = MaskChooser::maskFiles(dir.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first(), QDir(dir.path()).absoluteFilePath("a.png"));
    EXPECT_TRUE(MaskChooser::maskFiles(dir.filePath("missing")).isEmpty());
}

TEST(MaskChooser, MissingFolderOffersOnlyUseMyOwn)
{
    MaskChooser chooser(QStringLiteral("/nonexistent/image_masks"));
    EXPECT_TRUE(chooser.maskButtons().isEmpty());
    ASSERT_NE(chooser.useMyOwnButton(), nullptr);
    EXPECT_EQ(chooser.useMyOwnButton()->text(), QStringLiteral("Use My Own"));
}

TEST(MaskChooser, FortyFiveMasksAreAllReachableAndTheButtonCoversNone)
{
    QTemporaryDir dir;
    // The numbers are padded to two digits, m00 to m44, so sorting by name gives the numeric
    // order.
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(writeMask(dir.filePath(QStringLiteral("m%1.png").arg(i, 2, 10, QLatin1Char('0'))),
                              QRect(i, 0, 10, 100)));
    ASSERT_TRUE(writeMask(dir.filePath("UPPER.PNG"), QRect(0, 0, 100, 100)));

    MaskChooser chooser(dir.path());
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_EQ(chooser.size(), QSize(MaskChooser::kWidth, MaskChooser::kHeight));
    ASSERT_EQ(chooser.maskButtons().size(), 45);
    EXPECT_EQ(chooser.findChild<ZibNSButton *>(QStringLiteral("UPPER.PNG")), nullptr);
    // The button lies outside the scrolling grid.
    EXPECT_FALSE(chooser.useMyOwnButton()->geometry().intersects(chooser.scrollView()->geometry()));
    // Five a row, rows 50 points apart.
    const QList<ZibNSButton *> &buttons = chooser.maskButtons();
    EXPECT_EQ(buttons.at(0)->geometry(), QRect(5, 0, 50, 50));
    // Button 7 is row 1, column 2: x = 5 + 2 * 50 = 105, y = 50. Button 44 ends the ninth row, at
    // x = 205 and y = 400.
    EXPECT_EQ(buttons.at(7)->geometry(), QRect(5 + 2 * 50, 50, 50, 50));
    EXPECT_EQ(buttons.at(44)->geometry(), QRect(5 + 4 * 50, 8 * 50, 50, 50));

    // The spy has to exist before the first click, since it records only what is emitted after it
    // was connected.
    QSignalSpy chosen(&chooser, &MaskChooser::maskChosen);
    for (ZibNSButton *button : buttons) {
        clickInScrollArea(chooser.scrollView(), button);
        // The click landed on the button inside the visible part of the grid.
        const QRect inViewport(button->mapTo(chooser.scrollView()->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(chooser.scrollView()->viewport()->rect().contains(inViewport.center()));
    }
    // The count is settled first, so the loop cannot read past the recorded signals; it then
    // checks that each click reported its own button's path.
    ASSERT_EQ(chosen.size(), 45);
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(chosen.at(i).at(0).toString(), buttons.at(i)->imagePath());
    shoot(&chooser, QStringLiteral("mask-chooser-45"));
}

TEST(MaskChooser, ButtonsShowTheShapeInDarkGrey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeMask(dir.filePath("left.png"), QRect(0, 0, 50, 100)));
    MaskChooser chooser(dir.path());
    ASSERT_EQ(chooser.maskButtons().size(), 1);
    const QImage image = chooser.maskButtons().first()->image();
    ASSERT_EQ(image.size(), QSize(50, 50));
    // The 100 x 100 mask is shown at half size, so its opaque left half ends at x = 25. Pixel 10
    // lies inside the shape and pixel 40 outside.
    const QColor opaque = image.pixelColor(10, 25);
    EXPECT_EQ(opaque.alpha(), 255);
    EXPECT_EQ(opaque.rgb(), QColor(Qt::darkGray).rgb());
    EXPECT_EQ(image.pixelColor(40, 25).alpha(), 0);
}
