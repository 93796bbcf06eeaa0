#pragma once
// A photo of its own for tests and benchmarks: a gradient and shapes that
// differ with `number`, and, when asked, the grain a camera's sensor leaves,
// so that it compresses as a real photo does.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

inline QImage madePhoto(QSize size, int number, bool grain)
{
    QImage photo(size, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(number * 37 % 360, 150, 210));
    g.setColorAt(1, QColor::fromHsv(number * 91 % 360, 190, 80));
    p.fillRect(photo.rect(), g);
    QRandomGenerator random(quint32(number + 1));
    for (int k = 0; k < 60; ++k) {
        p.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
        p.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
                      random.bounded(20, std::max(21, size.width() / 8)), random.bounded(20, std::max(21, size.height() / 8)));
    }
    p.end();
    if (!grain)
        return photo;
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const quint32 r = random.generate();
            auto noise = [r](int c, int shift) { return std::clamp(c + int((r >> shift) & 15) - 8, 0, 255); };
            line[x] = qRgb(noise(qRed(line[x]), 0), noise(qGreen(line[x]), 8), noise(qBlue(line[x]), 16));
        }
    }
    return photo;
}
