#include "widgets/ApplicationStyle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>

#include <functional>

namespace {

// The overflow button's pictures, read when first drawn or measured: every
// menu bar asks for them when it is made, and reading any picture makes Qt
// look through its image plugins.
class OverflowIconEngine : public QIconEngine
{
public:
    OverflowIconEngine(QString stem, QList<int> sizes, std::function<QIcon()> platform)
        : m_stem(std::move(stem)), m_sizes(std::move(sizes)), m_platform(std::move(platform))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("ZibOverflowIcon"); }
    QIconEngine *clone() const override { return new OverflowIconEngine(*this); }

private:
    // Read as the PNGs they are: Qt's own style names no format, which loads
    // every image plugin installed (and their libraries).
    const QIcon &icon()
    {
        if (m_read)
            return m_icon;
        m_read = true;
        for (const int size : std::as_const(m_sizes)) {
            QImageReader reader(m_stem + QString::number(size) + QStringLiteral(".png"), "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (image.isNull()) {
                m_icon = m_platform();
                return m_icon;
            }
            m_icon.addPixmap(QPixmap::fromImage(image));
        }
        return m_icon;
    }

    QString m_stem;
    QList<int> m_sizes;
    std::function<QIcon()> m_platform;
    bool m_read = false;
    QIcon m_icon;
};

} // namespace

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
    // Should Qt's pictures be missing, the platform style's answer, in the
    // direction asked for, while that style lives.
    QStyleOption direction;
    direction.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    auto platform = [base = QPointer<QStyle>(baseStyle()), standardIcon, direction] {
        return base ? base->standardIcon(standardIcon, &direction) : QIcon();
    };
    return QIcon(new OverflowIconEngine(stem, vertical ? QList<int>{5, 10, 20} : QList<int>{8, 16, 32}, platform));
}
