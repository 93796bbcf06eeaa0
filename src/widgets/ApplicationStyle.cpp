#include "widgets/ApplicationStyle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

ApplicationStyle::ApplicationStyle() = default;

QIcon ApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                     const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const bool rightToLeft = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    const bool vertical = standardIcon == SP_ToolBarVerticalExtensionButton;
    const QString stem = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-")
        + (vertical ? QStringLiteral("v-") : rightToLeft ? QStringLiteral("h-rtl-") : QStringLiteral("h-"));
    static const int verticalSizes[] = {5, 10, 20};
    static const int horizontalSizes[] = {8, 16, 32};
    QIcon icon;
    for (const int size : vertical ? verticalSizes : horizontalSizes) {
        QImageReader reader(stem + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
