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
    // Path of the file behind named(name), or an empty string.
    static QString pathForName(const QString &name, bool highResolution = false);
    static void clearCache();
};
