#include "platform/QuickJpeg.h"

#include "platform/PictureMemory.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QThread>
#include <QtMath>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace quickjpeg {

namespace {

constexpr qint64 kReadBlock = qint64(64) << 10;
// A thread keeps room up to the reduced decode of a large camera photo;
// larger ones get memory of their own.
constexpr qsizetype kRoomAtMost = qsizetype(64) << 20;

struct Failure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool warned;
};

[[noreturn]] void failedJpeg(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure *>(info->err)->jump, 1);
}

void notedJpegMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning (corrupt or short data); the rest is tracing.
    if (level < 0)
        reinterpret_cast<Failure *>(info->err)->warned = true;
}

void silentJpegOutput(j_common_ptr) {}

// libjpeg's errors jump back out of the step that failed, its warnings are
// noted, and nothing is printed.
jpeg_error_mgr *quietErrors(Failure &failure)
{
    jpeg_error_mgr *manager = jpeg_std_error(&failure.manager);
    manager->error_exit = failedJpeg;
    manager->emit_message = notedJpegMessage;
    manager->output_message = silentJpegOutput;
    return manager;
}

struct DeviceSource
{
    jpeg_source_mgr manager;
    QIODevice *device;
    JOCTET *block;
    Failure *failure;
};

void startJpegSource(j_decompress_ptr) {}

boolean fillJpegSource(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<DeviceSource *>(info->src);
    const qint64 got = source->device->read(reinterpret_cast<char *>(source->block), kReadBlock);
    if (got <= 0) {
        // The end of the picture, as libjpeg's own sources give it at a
        // short file; the warning hands the file to the usual reader.
        source->failure->warned = true;
        source->block[0] = 0xFF;
        source->block[1] = JPEG_EOI;
        source->manager.next_input_byte = source->block;
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    source->manager.next_input_byte = source->block;
    source->manager.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipJpegSource(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<DeviceSource *>(info->src);
    while (count > long(source->manager.bytes_in_buffer)) {
        count -= long(source->manager.bytes_in_buffer);
        fillJpegSource(info);
    }
    if (count > 0) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
    }
}

void endJpegSource(j_decompress_ptr) {}

// One decode: libjpeg's state and what it reads from. Each step runs under
// its own setjmp and touches no object with a destructor.
struct JpegRead
{
    jpeg_decompress_struct info;
    Failure failure;
    DeviceSource source;
};

// The header, the output set up and its size worked out; false when the
// picture is none this decodes.
bool readJpegHeader(JpegRead &r, const QSize &scaledSize)
{
    if (setjmp(r.failure.jump))
        return false;
    jpeg_save_markers(&r.info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&r.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&r.info, TRUE) != JPEG_HEADER_OK || r.failure.warned)
        return false;
    if (r.info.num_components == 1 && r.info.jpeg_color_space == JCS_GRAYSCALE)
        r.info.out_color_space = JCS_GRAYSCALE;
    else if (r.info.num_components == 3
             && (r.info.jpeg_color_space == JCS_YCbCr || r.info.jpeg_color_space == JCS_RGB))
        r.info.out_color_space = JCS_EXT_BGRX;
    else
        return false;
    if (!scaledSize.isEmpty() && r.info.image_width > 0 && r.info.image_height > 0) {
        // The smallest of the decoder's own sizes that covers the size
        // asked, chosen as Qt's reader chooses it.
        const double f = std::min(double(r.info.image_width) / scaledSize.width(),
                                  double(r.info.image_height) / scaledSize.height());
        r.info.scale_num = qBound(1, qCeil(8 / f), 8);
        r.info.scale_denom = 8;
    }
    jpeg_calc_output_dimensions(&r.info);
    return !r.failure.warned;
}

bool readJpegRows(JpegRead &r, uchar *bits, qsizetype bytesPerLine)
{
    if (setjmp(r.failure.jump))
        return false;
    if (!jpeg_start_decompress(&r.info))
        return false;
    while (r.info.output_scanline < r.info.output_height) {
        JSAMPROW row = bits + qsizetype(r.info.output_scanline) * bytesPerLine;
        if (jpeg_read_scanlines(&r.info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&r.info);
    return !r.failure.warned;
}

// The texts, resolution and colour space Qt's reader gives a picture, from
// the header's markers (gone once the picture is decoded): comments as
// "key: value" (a Description when there is no key) and the ICC
// profile's pieces joined.
struct JpegMetadata
{
    QList<QPair<QString, QString>> texts;
    QByteArray profile;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;

    static JpegMetadata of(const jpeg_decompress_struct &info)
    {
        JpegMetadata out;
        for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
            if (m->marker == JPEG_COM) {
                const QString s = QString::fromUtf8(reinterpret_cast<const char *>(m->data), qsizetype(m->data_length));
                const qsizetype index = s.indexOf(QLatin1String(": "));
                if (index == -1 || s.indexOf(QLatin1Char(' ')) < index)
                    out.texts.append({QStringLiteral("Description"), s});
                else
                    out.texts.append({s.left(index), s.mid(index + 2)});
            } else if (m->marker == JPEG_APP0 + 2 && m->data_length > 128 + 4 + 14
                       && std::memcmp(m->data, "ICC_PROFILE", 12) == 0) {
                out.profile.append(reinterpret_cast<const char *>(m->data) + 14, qsizetype(m->data_length) - 14);
            }
        }
        if (info.density_unit == 1) {
            out.dotsPerMeterX = int(100. * info.X_density / 2.54);
            out.dotsPerMeterY = int(100. * info.Y_density / 2.54);
        } else if (info.density_unit == 2) {
            out.dotsPerMeterX = int(100. * info.X_density);
            out.dotsPerMeterY = int(100. * info.Y_density);
        }
        return out;
    }

    void giveTo(QImage &picture) const
    {
        for (const auto &[key, value] : texts)
            picture.setText(key, value);
        if (!profile.isEmpty())
            picture.setColorSpace(QColorSpace::fromIccProfile(profile));
        if (dotsPerMeterX > 0)
            picture.setDotsPerMeterX(dotsPerMeterX);
        if (dotsPerMeterY > 0)
            picture.setDotsPerMeterY(dotsPerMeterY);
    }
};

// The room a worker thread keeps: a photo's reduced decode, smoothed into a
// picture of its own, leaves it for the next photo.
struct KeptRoom
{
    std::unique_ptr<uchar[]> bytes;
    qsizetype size = 0;
};
thread_local KeptRoom tKeptRoom;

bool onWorkerThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() != app->thread();
}

// Where an encode writes: room grown as the bytes come, kept by a worker
// thread for its next picture (fresh memory is costly, as above).
struct GrowingDestination
{
    jpeg_destination_mgr manager;
    std::vector<JOCTET> *room;
};

void startJpegDestination(j_compress_ptr info)
{
    auto *d = reinterpret_cast<GrowingDestination *>(info->dest);
    d->manager.next_output_byte = d->room->data();
    d->manager.free_in_buffer = d->room->size();
}

boolean growJpegDestination(j_compress_ptr info)
{
    // Called when the room is full: as much again.
    auto *d = reinterpret_cast<GrowingDestination *>(info->dest);
    const size_t used = d->room->size();
    d->room->resize(used * 2);
    d->manager.next_output_byte = d->room->data() + used;
    d->manager.free_in_buffer = d->room->size() - used;
    return TRUE;
}

void endJpegDestination(j_compress_ptr) {}

struct JpegWrite
{
    jpeg_compress_struct info;
    Failure failure;
    GrowingDestination destination;
};

// The resolution as Qt's writer puts it in the JFIF header: dots per inch
// when they come nearer whole numbers than dots per centimetre.
void giveDensity(jpeg_compress_struct &info, const QImage &image)
{
    const int x = image.dotsPerMeterX();
    const int y = image.dotsPerMeterY();
    const qreal diffInch = qAbs(x * 2.54 / 100. - qRound(x * 2.54 / 100.)) + qAbs(y * 2.54 / 100. - qRound(y * 2.54 / 100.));
    const qreal diffCm = (qAbs(x / 100. - qRound(x / 100.)) + qAbs(y / 100. - qRound(y / 100.))) * 2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(x * 2.54 / 100.));
        info.Y_density = UINT16(qRound(y * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((x + 50) / 100);
        info.Y_density = UINT16((y + 50) / 100);
    }
}

// The whole encode under one setjmp; rows go in as they lie in the
// picture, several at a call.
bool writeJpeg(JpegWrite &w, const QImage &image, int quality)
{
    if (setjmp(w.failure.jump))
        return false;
    jpeg_create_compress(&w.info);
    w.info.dest = &w.destination.manager;
    w.info.image_width = JDIMENSION(image.width());
    w.info.image_height = JDIMENSION(image.height());
    // RGB32 lies in memory as blue, green, red and a filler byte.
    w.info.input_components = 4;
    w.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&w.info);
    giveDensity(w.info, image);
    jpeg_set_quality(&w.info, quality, TRUE);
    jpeg_start_compress(&w.info, TRUE);
    constexpr JDIMENSION kRowsAtOnce = 16;
    JSAMPROW rows[kRowsAtOnce];
    while (w.info.next_scanline < w.info.image_height) {
        const JDIMENSION first = w.info.next_scanline;
        const JDIMENSION count = std::min(kRowsAtOnce, w.info.image_height - first);
        for (JDIMENSION k = 0; k < count; ++k)
            rows[k] = const_cast<JSAMPROW>(image.constScanLine(int(first + k)));
        jpeg_write_scanlines(&w.info, rows, count);
    }
    jpeg_finish_compress(&w.info);
    return !w.failure.warned;
}

thread_local std::vector<JOCTET> tEncodeRoom;

} // namespace

QByteArray encode(const QImage &image, int quality)
{
    // Qt's writer adds a comment for each text and the colour profile; those
    // pictures are left to it.
    if (image.isNull() || image.format() != QImage::Format_RGB32 || image.width() > 65500 || image.height() > 65500
        || !image.textKeys().isEmpty() || image.colorSpace().isValid() || quality < 0 || quality > 100)
        return {};
    std::vector<JOCTET> own;
    std::vector<JOCTET> &room = onWorkerThread() ? tEncodeRoom : own;
    // Best-quality camera copies take a little over half a byte a pixel.
    const size_t first = std::max<size_t>(size_t(64) << 10, size_t(image.width()) * size_t(image.height()));
    if (room.size() < first)
        room.resize(first);
    JpegWrite w;
    std::memset(&w, 0, sizeof w);
    w.info.err = quietErrors(w.failure);
    w.destination.manager.init_destination = startJpegDestination;
    w.destination.manager.empty_output_buffer = growJpegDestination;
    w.destination.manager.term_destination = endJpegDestination;
    w.destination.room = &room;
    QByteArray bytes;
    if (writeJpeg(w, image, quality))
        bytes = QByteArray(reinterpret_cast<const char *>(room.data()),
                           qsizetype(room.size() - w.destination.manager.free_in_buffer));
    jpeg_destroy_compress(&w.info);
    // A picture far larger than the usual ones leaves no room behind.
    if (room.size() > size_t(kRoomAtMost))
        std::vector<JOCTET>().swap(room);
    return bytes;
}

qsizetype keptRoomBytes()
{
    return tKeptRoom.size;
}

QImage decode(QIODevice *device, const QSize &scaledSize)
{
    if (!device || !device->isOpen() || !device->isReadable() || device->isSequential())
        return {};
    const qint64 start = device->pos();
    std::vector<JOCTET> block(size_t(kReadBlock) + 2);
    JpegRead r;
    std::memset(&r, 0, sizeof r);
    r.info.err = quietErrors(r.failure);
    jpeg_create_decompress(&r.info);
    r.source.manager.init_source = startJpegSource;
    r.source.manager.fill_input_buffer = fillJpegSource;
    r.source.manager.skip_input_data = skipJpegSource;
    r.source.manager.resync_to_restart = jpeg_resync_to_restart;
    r.source.manager.term_source = endJpegSource;
    r.source.device = device;
    r.source.block = block.data();
    r.source.failure = &r.failure;
    r.info.src = &r.source.manager;

    QImage out;
    if (readJpegHeader(r, scaledSize)) {
        const JpegMetadata metadata = JpegMetadata::of(r.info);
        const QSize decoded(int(r.info.output_width), int(r.info.output_height));
        const bool gray = r.info.out_color_space == JCS_GRAYSCALE;
        const QImage::Format format = gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
        const bool smoothed = !scaledSize.isEmpty() && scaledSize != decoded;
        const qsizetype line = ((qsizetype(decoded.width()) * (gray ? 1 : 4) + 3) / 4) * 4;
        const qsizetype bytes = line * decoded.height();
        if (decoded.isEmpty() || bytes / line != decoded.height()) {
            // nothing to decode into
        } else if (smoothed) {
            // Decoded into room, smoothed from there into the picture kept.
            std::unique_ptr<uchar[]> own;
            uchar *room = nullptr;
            if (onWorkerThread() && bytes <= kRoomAtMost) {
                if (tKeptRoom.size < bytes) {
                    tKeptRoom.bytes.reset();
                    tKeptRoom.size = 0;
                    tKeptRoom.bytes = std::make_unique_for_overwrite<uchar[]>(size_t(bytes));
                    tKeptRoom.size = bytes;
                }
                room = tKeptRoom.bytes.get();
            } else {
                own = std::make_unique_for_overwrite<uchar[]>(size_t(bytes));
                room = own.get();
            }
            if (readJpegRows(r, room, line)) {
                const QImage reduced(room, decoded.width(), decoded.height(), line, format);
                out = reduced.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        } else {
            QImage picture = picturememory::newPicture(decoded, format);
            if (!picture.isNull() && readJpegRows(r, picture.bits(), picture.bytesPerLine()))
                out = std::move(picture);
        }
        if (!out.isNull())
            metadata.giveTo(out);
    }
    jpeg_destroy_decompress(&r.info);
    if (out.isNull())
        device->seek(start);
    return out;
}

QByteArray withProfile(const QByteArray &jpeg, const QByteArray &profile)
{
    static const QByteArray kIccTag("ICC_PROFILE", 12);
    if (profile.isEmpty() || jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return jpeg;
    // None is added beside one the header holds; the profile goes after
    // the APP0 headers, where readers look first.
    qsizetype at = 2;
    bool leading = true;
    for (qsizetype next = 2; next + 4 <= jpeg.size() && uchar(jpeg[next]) == 0xFF && uchar(jpeg[next + 1]) != 0xDA;) {
        const uchar marker = uchar(jpeg[next + 1]);
        const qsizetype length = (qsizetype(uchar(jpeg[next + 2])) << 8) | uchar(jpeg[next + 3]);
        if (length < 2 || next + 2 + length > jpeg.size())
            return jpeg;
        if (marker == 0xE2 && jpeg.mid(next + 4, kIccTag.size()) == kIccTag)
            return jpeg;
        next += 2 + length;
        leading = leading && marker == 0xE0;
        if (leading)
            at = next;
    }
    // In pieces of at most a marker's room, numbered from 1.
    constexpr qsizetype kPiece = 65535 - 2 - 14;
    const qsizetype pieces = (profile.size() + kPiece - 1) / kPiece;
    if (pieces > 255)
        return jpeg;
    QByteArray markers;
    for (qsizetype i = 0; i < pieces; ++i) {
        const QByteArray piece = profile.mid(i * kPiece, kPiece);
        const qsizetype length = 2 + kIccTag.size() + 2 + piece.size();
        markers.append(char(0xFF)).append(char(0xE2)).append(char(length >> 8)).append(char(length & 0xFF));
        markers.append(kIccTag).append(char(i + 1)).append(char(pieces)).append(piece);
    }
    return QByteArray(jpeg).insert(at, markers);
}

} // namespace quickjpeg
