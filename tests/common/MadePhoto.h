#pragma once
// A photo of its own for tests and benchmarks: a gradient and shapes that
// differ with `number`, and, when asked, the grain a camera's sensor leaves,
// so that it compresses as a real photo does.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QString>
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

// A camera-sized photo file (4000 x 3000) made quickly: a gradient that
// differs with `number` under a tile of sensor grain, so its JPEG is a few
// megabytes, as a camera's is.
inline bool writeCameraPhoto(const QString &path, int number)
{
    QImage grain(509, 499, QImage::Format_ARGB32);
    QRandomGenerator random{quint32(number)};
    for (int y = 0; y < grain.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grain.scanLine(y));
        for (int x = 0; x < grain.width(); ++x) {
            const quint32 r = random.generate();
            line[x] = qRgba(r & 255, (r >> 8) & 255, (r >> 16) & 255, 16);
        }
    }
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient g(0, 0, photo.width(), photo.height());
    g.setColorAt(0, QColor::fromHsv(number * 70 % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv((number * 70 + 120) % 360, 200, 90));
    p.fillRect(photo.rect(), g);
    p.drawTiledPixmap(photo.rect(), QPixmap::fromImage(grain));
    p.end();
    return photo.save(path, "JPG", 92);
}
