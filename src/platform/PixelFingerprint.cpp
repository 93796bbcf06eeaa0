#include "platform/PixelFingerprint.h"

#include <QByteArray>

#include <cstring>

namespace pixelfingerprint {
namespace {

// Bytes folded into `h` eight at a time (multiply and shift).
quint64 foldedPixelBytes(const uchar *bytes, size_t size, quint64 h)
{
    constexpr quint64 kOdd = 0x9e3779b97f4a7c15ULL;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, bytes + i, 8);
        h = (h ^ word) * kOdd;
        h ^= h >> 29;
    }
    quint64 tail = 0;
    memcpy(&tail, bytes + i, size - i);
    h = (h ^ tail ^ quint64(size)) * kOdd;
    return h ^ (h >> 32);
}

} // namespace

QString of(const QImage &image)
{
    // Two 64-bit hashes of the pixels, chained row by row.
    const QByteArray header = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + ':'
        + QByteArray::number(int(image.format())) + ':';
    const auto *head = reinterpret_cast<const uchar *>(header.constData());
    quint64 first = foldedPixelBytes(head, size_t(header.size()), 1);
    quint64 second = foldedPixelBytes(head, size_t(header.size()), 2);
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        first = foldedPixelBytes(image.constScanLine(y), size_t(rowBytes), first);
        second = foldedPixelBytes(image.constScanLine(y), size_t(rowBytes), ~second);
    }
    return QStringLiteral("%1%2").arg(first, 16, 16, QLatin1Char('0')).arg(second, 16, 16, QLatin1Char('0'));
}

} // namespace pixelfingerprint
