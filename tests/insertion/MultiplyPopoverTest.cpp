// The branch popover: its choices, its defaults, and the add button making
// the branches of the selected text box through real clicks.
#include "InsertionTestSupport.h"

#include "window/choosers/MultiplyViewController.h"
#include "platform/Alert.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace instest;

TEST(MultiplyPopover, ChoicesDefaultsAndAdd)
{
    Page p;
    EditionSettings::shared().showAddBranchCommand = true;
    TextBoxRequest s;
    s.text = QStringLiteral(" ");
    s.frame = QRectF(500, 300, 100, 40);
    s.backgroundHex = QStringLiteral("336699");
    auto style = p.inserter.addTextBox(s);
    p.select(style);

    MultiplyViewController *popover =
        MultiplyViewController::showMultipleNewShapeWindow(p.inserter, QRect(400, 300, 100, 40));
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popover->popupButton()->count(), 100);
    EXPECT_EQ(popover->popupButton()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(popover->sizePopUpButton()->count(), 15);
    EXPECT_EQ(popover->sizePopUpButton()->currentText(), QStringLiteral("0.7"));
    EXPECT_EQ(popover->distancePopUpButton()->count(), 19);
    EXPECT_EQ(popover->distancePopUpButton()->currentText(), QStringLiteral("300"));
    EXPECT_EQ(popover->lineTypePopUpButton()->currentText(), QStringLiteral("dashed"));
    EXPECT_EQ(popover->degreePopUpButton()->count(), 11);
    EXPECT_EQ(popover->degreePopUpButton()->currentText(), QStringLiteral("360"));

    const QImage shot = popover->grab().toImage();
    EXPECT_GE(shot.width(), 200);
    // ZIB_SCREENSHOT_DIR keeps a picture of the popover for a look.
    if (qEnvironmentVariableIsSet("ZIB_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("ZIB_SCREENSHOT_DIR") + QStringLiteral("/multiply_popover.png"));

    popover->popupButton()->setCurrentText(QStringLiteral("3"));
    QPointer<MultiplyViewController> alive(popover);
    QTest::mouseClick(popover->addButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Three lines and copies, the halo, and the style box in front.
    EXPECT_EQ(p.graphics().size(), 1 + 1 + 2 * 3);
    EXPECT_EQ(p.graphics().first(), style);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());

    // Nothing selected: the alert, no popover.
    p.selection.clear();
    Alert::clearRecorded();
    EXPECT_EQ(MultiplyViewController::showMultipleNewShapeWindow(p.inserter, QRect()), nullptr);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().text, QStringLiteral("Please select a text box or shape to generate branch"));
    Alert::clearRecorded();
}

// Where the popover opens for a graphic near each edge of the screen: on
// the graphic's left edge while there is room, else on its right, and whole
// on the screen.
struct PopoverPlace
{
    const char *name;
    int anchorX; // from the screen's left edge; negative: from its right edge
    int anchorY; // from the screen's top edge; negative: from its bottom edge
    bool onTheLeft;
};

class MultiplyPopoverPlace : public ::testing::TestWithParam<PopoverPlace>
{
};

TEST_P(MultiplyPopoverPlace, StaysOnTheScreenBesideItsGraphic)
{
    const PopoverPlace &c = GetParam();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(100, 40);
    const int x = c.anchorX >= 0 ? room.left() + c.anchorX : room.right() + 1 + c.anchorX - size.width();
    const int y = c.anchorY >= 0 ? room.top() + c.anchorY : room.bottom() + 1 + c.anchorY - size.height();
    const QRect anchor(QPoint(x, y), size);

    // How far this platform shifts a popup from where it is moved to.
    QWidget probe(nullptr, Qt::Popup);
    probe.resize(10, 10);
    const QPoint probeAt = room.topLeft() + QPoint(50, 50);
    probe.move(probeAt);
    probe.show();
    const QPoint shift = probe.pos() - probeAt;
    probe.close();

    MultiplyViewController popover;
    popover.showBeside(anchor);
    const QRect placed = QRect(popover.pos(), popover.size()).translated(-shift);
    EXPECT_TRUE(room.contains(placed)) << c.name << ": " << placed.x() << "," << placed.y() << " " << placed.width()
                                       << "x" << placed.height();
    if (c.onTheLeft)
        EXPECT_EQ(placed.right() + 1, anchor.left()) << c.name;
    else
        EXPECT_EQ(placed.left(), anchor.right() + 1) << c.name;
    popover.close();
}

INSTANTIATE_TEST_SUITE_P(Places, MultiplyPopoverPlace,
                         ::testing::Values(PopoverPlace{"Middle", 500, 300, true},
                                           PopoverPlace{"LeftEdge", 10, 300, false},
                                           PopoverPlace{"TopLeftCorner", 0, 0, false},
                                           PopoverPlace{"BottomRightCorner", -10, -5, true}),
                         [](const ::testing::TestParamInfo<PopoverPlace> &info) { return info.param.name; });
