#include "platform/PixelFingerprint.h"

#include <QByteArray>

#include <cstring>

namespace pixelfingerprint {
namespace {

constexpr quint64 kOdd = 0x9e3779b97f4a7c15ULL;

quint64 foldedWord(quint64 h, quint64 word)
{
    h = (h ^ word) * kOdd;
    return h ^ (h >> 29);
}

quint64 foldedTail(quint64 h, quint64 tail, size_t size)
{
    h = (h ^ tail ^ quint64(size)) * kOdd;
    return h ^ (h >> 32);
}

// The same bytes folded into two values at once, eight at a time (multiply
// and shift): each chain waits on its own multiply, so side by side they
// take the time of one.
void foldedPixelBytes(const uchar *bytes, size_t size, quint64 *first, quint64 *second)
{
    quint64 a = *first;
    quint64 b = *second;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, bytes + i, 8);
        a = foldedWord(a, word);
        b = foldedWord(b, word);
    }
    quint64 tail = 0;
    memcpy(&tail, bytes + i, size - i);
    *first = foldedTail(a, tail, size);
    *second = foldedTail(b, tail, size);
}

} // namespace

QString of(const QImage &image)
{
    // Two 64-bit hashes of the pixels, chained row by row.
    const QByteArray header = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + ':'
        + QByteArray::number(int(image.format())) + ':';
    const auto *head = reinterpret_cast<const uchar *>(header.constData());
    quint64 first = 1;
    quint64 second = 2;
    foldedPixelBytes(head, size_t(header.size()), &first, &second);
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        second = ~second;
        foldedPixelBytes(image.constScanLine(y), size_t(rowBytes), &first, &second);
    }
    return QStringLiteral("%1%2").arg(first, 16, 16, QLatin1Char('0')).arg(second, 16, 16, QLatin1Char('0'));
}

QString ofBytes(QIODevice *device)
{
    // Whole blocks, however the device hands them out, so a file and the
    // same bytes in memory give one value.
    constexpr qint64 kBlock = qint64(1) << 20;
    QByteArray block(kBlock, Qt::Uninitialized);
    quint64 first = 1;
    quint64 second = 2;
    for (;;) {
        qint64 filled = 0;
        while (filled < kBlock) {
            const qint64 got = device->read(block.data() + filled, kBlock - filled);
            if (got <= 0)
                break;
            filled += got;
        }
        if (filled == 0)
            break;
        const auto *bytes = reinterpret_cast<const uchar *>(block.constData());
        second = ~second;
        foldedPixelBytes(bytes, size_t(filled), &first, &second);
        if (filled < kBlock)
            break;
    }
    return QStringLiteral("%1%2").arg(first, 16, 16, QLatin1Char('0')).arg(second, 16, 16, QLatin1Char('0'));
}

} // namespace pixelfingerprint
