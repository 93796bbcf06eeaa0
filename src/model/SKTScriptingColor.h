#pragma once
// Colour values of the scripting interface: RGB colour descriptors, whose
// data is three unsigned 16-bit components (red, green, blue) in native
// byte order. Alpha does not travel: it is dropped on the way out and 1.0
// on the way in.
#include <QByteArray>
#include <QColor>
#include <optional>

// A scripting descriptor: a four-character type code and its data.
struct SKTScriptDescriptor
{
    quint32 descriptorType = 0;
    QByteArray data;

    // This descriptor as another type; only the identical type converts.
    std::optional<SKTScriptDescriptor> coerceToDescriptorType(quint32 type) const;
};

constexpr quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8)
        | quint32(quint8(code[3]));
}

// The RGB colour type, "cRGB".
inline constexpr quint32 kRGBColorDescriptorType = fourCharCode("cRGB");

namespace SKTScriptingColor {
// A colour from an RGB colour descriptor; none when the descriptor is not
// one or its data is not exactly six bytes.
std::optional<QColor> scriptingRGBColorWithDescriptor(const SKTScriptDescriptor &descriptor);
// The descriptor of a colour: each component times 65535, truncated.
SKTScriptDescriptor scriptingRGBColorDescriptor(const QColor &color);
// The same from components 0.0 to 1.0 (outside values are clamped).
SKTScriptDescriptor scriptingRGBColorDescriptor(double red, double green, double blue);
} // namespace SKTScriptingColor
