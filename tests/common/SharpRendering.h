#pragma once
// How far a picture as the canvas showed it is from a sharp rendering of its
// full picture at the same size: the mean difference of the colour channels
// (0 to 255). A copy held smaller and enlarged loses the fine detail a sharp
// rendering keeps.
#include <QImage>

#include <cmath>

// Compared at the size shown, or at the full picture's when it is shown
// larger: an enlargement has no more detail than its source.
inline double meanErrorAgainstSharp(const QImage &shown, const QImage &full)
{
    if (shown.isNull() || full.isNull())
        return 255;
    const QSize at = shown.width() > full.width() ? full.size() : shown.size();
    const QImage a = shown.scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage b = full.scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) + std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// A picture of fine waves (about twelve pixels from crest to crest) across
// and down: detail a copy reduced to a third loses.
inline QImage finelyDetailedPhoto(const QSize &size)
{
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int v = int(128 + 90 * std::sin(x * 0.52) * std::cos(y * 0.5));
            line[x] = qRgb(v, 255 - v, (v + x / 8) & 255);
        }
    }
    return photo;
}
