// The application's style draws what the platform's style draws; only the way
// it reads the menu bar's overflow pictures differs.
#include <gtest/gtest.h>

#include "widgets/ApplicationStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyleOption>

namespace {

// Icons cannot be compared directly, so each available size is drawn into an image. All are
// converted to one format because QImage treats images of different formats as unequal.
QList<QImage> images(const QIcon &icon)
{
    QList<QImage> list;
    for (const QSize &size : icon.availableSizes())
        list << icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    return list;
}

} // namespace

TEST(ApplicationStyle, GivesThePlatformStylesPictures)
{
    ApplicationStyle style;
    // The reference is the very style that `style` wraps, so a difference can only come from the
    // wrapper.
    QStyle *platform = style.baseStyle();
    ASSERT_NE(platform, nullptr);
    QStyleOption leftToRight, rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    // The extension button is tried in both directions and without an option, because a null
    // option is allowed and must not be dereferenced.
    const struct
    {
        QStyle::StandardPixmap pixmap;
        const QStyleOption *option;
    } cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft},
        {QStyle::SP_ToolBarVerticalExtensionButton, &leftToRight},
        {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
        {QStyle::SP_MessageBoxWarning, nullptr},
        {QStyle::SP_LineEditClearButton, nullptr},
    };
    for (const auto &c : cases) {
        const QIcon ours = style.standardIcon(c.pixmap, c.option);
        const QIcon theirs = platform->standardIcon(c.pixmap, c.option);
        // Two empty icons would compare as equal and prove nothing, so the platform must really
        // supply a picture.
        ASSERT_FALSE(theirs.isNull()) << c.pixmap;
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << c.pixmap;
        EXPECT_EQ(images(ours), images(theirs)) << c.pixmap;
    }
    // The two directions really differ, so the comparison above sees a wrong one.
    EXPECT_NE(images(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight)),
              images(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft)));
}
