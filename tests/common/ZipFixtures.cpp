/*
 * Builds zip files directly from their records, using zlib only for deflate streams and checksums.
 * writeZip() goes through writeZeroBomb() with no bomb name, so both share one layout: local
 * headers each followed by data, then the central directory, then the end record. Each entry
 * written leaves a Written record, from which the central directory is built afterwards, so both
 * headers state the same sizes and checksum.
 */
#include "ZipFixtures.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <zlib.h>

namespace testsupport {
namespace {

// Zip fields are little-endian, so the bytes come out the same on any host.
void put16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

// Raw deflate of `data`, ended by a full flush (byte-aligned, no history)
// when `final` is false.
QByteArray deflateRaw(const QByteArray &data, bool final, QByteArray *tail = nullptr)
{
    z_stream z{};
    // Negative window bits give raw deflate without zlib's header and trailer, which is what a zip
    // entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The output must fit in one deflate() call, since nothing here loops; the 64 spare bytes
    // leave room for the flush marker.
    QByteArray out(int(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, final ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(int(z.total_out));
    if (tail) {
        // What ends the stream after the flushed block.
        QByteArray end(64, '\0');
        z.next_out = reinterpret_cast<Bytef *>(end.data());
        z.avail_out = uInt(end.size());
        const uLong before = z.total_out;
        deflate(&z, Z_FINISH);
        // total_out keeps counting across both calls, so the tail's length is the difference.
        end.truncate(int(z.total_out - before));
        *tail = end;
    }
    deflateEnd(&z);
    return out;
}

struct Written
{
    QString name;
    quint32 crc, compressed, stated, offset;
};

} // namespace

bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    return writeZeroBomb(path, entries, QString(), 0);
}

bool writeZeroBomb(const QString &path, const QList<ZipEntry> &plain, const QString &bombName, quint64 size,
                   qint64 statedSize)
{
    constexpr quint32 kChunk = 1 << 20;
    // Sizes must fit the 32-bit fields and be whole chunks: 1 GiB becomes 1024 copies, while 1.5
    // MiB is refused before the file is touched.
    if (size >= 0xffffffffULL || size % kChunk != 0)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QList<Written> done;
    quint32 offset = 0;
    auto entry = [&](const QString &name, quint32 crc, quint32 compressed, quint32 stated, const QList<QByteArray> &parts,
                     int repeat) {
        const QByteArray n = name.toUtf8();
        QByteArray h;
        put32(h, 0x04034b50);
        put16(h, 20);
        put16(h, 0x0800); // UTF-8 names
        put16(h, 8);      // deflate
        put16(h, 0);      // 00:00
        put16(h, (40 << 9) | (1 << 5) | 1); // 2020-01-01
        put32(h, crc);
        put32(h, compressed);
        put32(h, stated);
        put16(h, quint16(n.size()));
        put16(h, 0);
        h.append(n);
        bool ok = f.write(h) == h.size();
        // Only the first part is repeated; the later ones follow once, which puts the bomb's tail
        // after its last copy.
        for (int i = 0; i < repeat && ok; ++i)
            ok = f.write(parts.at(0)) == parts.at(0).size();
        for (int i = 1; i < parts.size() && ok; ++i)
            ok = f.write(parts.at(i)) == parts.at(i).size();
        done.append({name, crc, compressed, stated, offset});
        // The header already includes the name, so an empty entry named "a" advances this by 30 +
        // 1 + 2 = 33 bytes.
        offset += quint32(h.size()) + compressed;
        return ok;
    };
    bool ok = true;
    // The deflate stream of nothing: one empty final block.
    const QByteArray empty = deflateRaw(QByteArray(), true);
    for (const ZipEntry &e : plain) {
        const QByteArray d = e.data.isEmpty() ? empty : deflateRaw(e.data, true);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        ok = ok && entry(e.name, crc, quint32(d.size()), quint32(e.data.size()), {d}, 1);
    }
    if (!bombName.isEmpty()) {
        // One megabyte of zeros, flushed so that its bytes can follow
        // themselves; the stream's end after the last copy.
        QByteArray tail;
        const QByteArray zeros(kChunk, '\0');
        const QByteArray block = deflateRaw(zeros, false, &tail);
        const int copies = int(size / kChunk);
        const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), kChunk);
        uLong crc = 0;
        // Joins the checksums of adjoining chunks arithmetically, so the full run of zeros is
        // never read.
        for (int i = 0; i < copies; ++i)
            crc = crc32_combine(crc, chunkCrc, kChunk);
        const quint32 compressed = quint32(block.size()) * quint32(copies) + quint32(tail.size());
        // A given statedSize changes only the size in the headers; checksum and data still belong
        // to the true size.
        ok = ok && entry(bombName, quint32(crc), compressed, quint32(statedSize < 0 ? size : quint64(statedSize)), {block, tail}, copies);
    }

    QByteArray central;
    for (const Written &w : std::as_const(done)) {
        const QByteArray n = w.name.toUtf8();
        put32(central, 0x02014b50);
        put16(central, (3 << 8) | 20); // made on Unix
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 8);
        put16(central, 0);
        put16(central, (40 << 9) | (1 << 5) | 1);
        put32(central, w.crc);
        put32(central, w.compressed);
        put32(central, w.stated);
        put16(central, quint16(n.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The upper 16 bits carry the Unix mode, here a regular file with rw-r--r--.
        put32(central, quint32(0100644) << 16);
        put32(central, w.offset);
        central.append(n);
    }
    // Taken before the end record joins the same buffer, as that record must not be counted.
    const quint32 centralSize = quint32(central.size());
    put32(central, 0x06054b50);
    put16(central, 0);
    put16(central, 0);
    // Capped because the field has 16 bits: 65536 entries would otherwise wrap to 0.
    put16(central, quint16(std::min<qsizetype>(done.size(), 0xffff)));
    put16(central, quint16(std::min<qsizetype>(done.size(), 0xffff)));
    put32(central, centralSize);
    // After the last entry, offset is where the central directory starts.
    put32(central, offset);
    put16(central, 0);
    ok = ok && f.write(central) == central.size();
    // QFile buffers writes, so a full disk may show only at the flush.
    return f.flush() && ok;
}

} // namespace testsupport
