// The branch popover: its choices, its defaults, and the add button making
// the branches of the selected text box through real clicks.
#include "InsertionTestSupport.h"

#include "window/choosers/MultiplyViewController.h"
#include "platform/Alert.h"

#include <QApplication>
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
