#pragma once
// Photos that carry a colour profile, and how a colour-managed viewer shows
// them on an sRGB screen (littleCMS through ImageMagick's convert).
#include "TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace profiledphoto {

inline QString profilePath(const char *name)
{
    return QStringLiteral("/usr/share/color/icc/ghostscript/") + QLatin1String(name);
}

// `jpeg` with `profile` in an APP2 marker after its start, as cameras and
// editors write it.
inline QByteArray withProfile(const QByteArray &jpeg, const QByteArray &profile)
{
    if (profile.isEmpty())
        return jpeg;
    QByteArray marker("\xFF\xE2", 2);
    const int length = int(2 + 14 + profile.size());
    marker.append(char(length >> 8)).append(char(length & 0xFF));
    marker.append("ICC_PROFILE", 12).append(char(1)).append(char(1)).append(profile);
    return jpeg.left(2) + marker + jpeg.mid(2);
}

// A JPEG of `size` filled with `colour` (grey when `grey`), under the
// profile file `profile` (none when null).
inline QByteArray flatJpeg(QSize size, const QColor &colour, bool grey, const char *profile)
{
    QImage picture(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 100);
    return withProfile(jpeg, profile ? testsupport::readFile(profilePath(profile)) : QByteArray());
}

// The middle pixel of the picture file `path` as shown on an sRGB screen:
// through its own profile, as sRGB when it has none. Invalid when convert
// could not read it.
inline QColor shownInSRgb(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("convert"),
            {path, QStringLiteral("-profile"), profilePath("srgb.icc"), QStringLiteral("-gravity"),
             QStringLiteral("center"), QStringLiteral("-crop"), QStringLiteral("1x1+0+0"), QStringLiteral("-depth"),
             QStringLiteral("8"), QStringLiteral("rgb:-")});
    if (!testsupport::waitFinished(p, QStringLiteral("convert"), 10000))
        return {};
    const QByteArray rgb = p.readAllStandardOutput();
    if (rgb.size() != 3)
        return {};
    return QColor(uchar(rgb[0]), uchar(rgb[1]), uchar(rgb[2]));
}

inline int levelsApart(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

inline std::string named(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

} // namespace profiledphoto
