#pragma once
// Helpers of the chooser tests: pictures made on the spot and a grab of a
// widget when ZIB_SHOT_DIR names a folder.
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QString>
#include <QTest>
#include <QWidget>

namespace choosertest {

inline void settle()
{
    QCoreApplication::processEvents();
}

inline void shoot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A PNG whose alpha is opaque in `opaque` (in a 100 x 100 picture) and
// transparent elsewhere.
inline bool writeMask(const QString &path, const QRect &opaque)
{
    QImage mask(100, 100, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.fillRect(opaque, QColor(30, 60, 90));
    p.end();
    return mask.save(path, "PNG");
}

// Clicks `button` after its scroll area brought it into view.
inline void clickInScrollArea(QScrollArea *area, QWidget *button)
{
    area->ensureWidgetVisible(button, 0, 0);
    settle();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
}

} // namespace choosertest
