#pragma once
#include <QImage>
#include <QString>

// The images the application carries, by name: <resources>/images/NAME.png,
// with NAME@2x.png as the high-resolution form. Names are case-sensitive; a
// name with a "/" or ".." gives nothing. Safe from any thread; images are
// read once and kept.
class ImageResources
{
public:
    // The image of that name (a trailing ".png" is allowed), its device pixel
    // ratio 1; a null image when there is none.
    static QImage named(const QString &name);
    // The @2x form (device pixel ratio 2) when it exists, else named(name).
    static QImage named2x(const QString &name);
    // named(name) scaled into `box` (by default smoothly, keeping its aspect
    // ratio). The result is kept in the user's cache folder, keyed by the
    // file's path, size and time, so a later start reads the small picture
    // instead of decoding and scaling the large one.
    static QImage scaledNamed(const QString &name, const QSize &box, Qt::AspectRatioMode aspect = Qt::KeepAspectRatio,
                              Qt::TransformationMode transformation = Qt::SmoothTransformation);
    // Where the build keeps named(name) of the resource folder `resources`
    // already scaled into `box`, for the pictures a start shows: a first
    // start reads it as a later one reads its cache, with no decoding.
    static QString preparedScaledPath(const QString &resources, const QString &name, const QSize &box,
                                      Qt::AspectRatioMode aspect = Qt::KeepAspectRatio,
                                      Qt::TransformationMode transformation = Qt::SmoothTransformation);
    // The bytes of a scaled-picture file holding `image`; empty when it
    // cannot be kept so (an indexed picture).
    static QByteArray scaledPictureBytes(const QImage &image);
    // Path of the file behind named(name), or an empty string.
    static QString pathForName(const QString &name, bool highResolution = false);
    static void clearCache();

private:
    // Reads a named picture once; later calls get the kept one.
    static QImage load(const QString &path, qreal ratio);
    // The pictures read by load, by path: emptied by clearCache. Process-wide:
    // a resource picture is the same for every window.
    struct Cache;
    static Cache s_cache;
};
