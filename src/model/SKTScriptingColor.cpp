/*
 * Converts between QColor and a six-byte scripting descriptor. Reading checks the descriptor's
 * type and size first, so the raw copy fills exactly three 16-bit components. Writing from a
 * QColor converts it to RGB and hands the parts to the overload that takes components.
 */
#include "model/SKTScriptingColor.h"

#include <algorithm>
#include <cstring>

std::optional<SKTScriptDescriptor> SKTScriptDescriptor::coerceToDescriptorType(quint32 type) const
{
    if (type == descriptorType)
        return *this;
    return std::nullopt;
}

namespace SKTScriptingColor {

std::optional<QColor> scriptingRGBColorWithDescriptor(const SKTScriptDescriptor &descriptor)
{
    const std::optional<SKTScriptDescriptor> rgb = descriptor.coerceToDescriptorType(kRGBColorDescriptorType);
    if (!rgb || rgb->data.size() != 3 * qsizetype(sizeof(quint16)))
        return std::nullopt;
    quint16 c[3];
    std::memcpy(c, rgb->data.constData(), sizeof c);
    return QColor::fromRgbF(float(c[0] / 65535.0), float(c[1] / 65535.0), float(c[2] / 65535.0), 1.0f);
}

SKTScriptDescriptor scriptingRGBColorDescriptor(double red, double green, double blue)
{
    // Clamping first keeps numbers outside 0.0 to 1.0 from overflowing the cast; 0.5 gives
    // 32767.5, stored as 32767.
    auto component = [](double v) { return quint16(std::clamp(v, 0.0, 1.0) * 65535.0); };
    const quint16 c[3] = {component(red), component(green), component(blue)};
    SKTScriptDescriptor d;
    d.descriptorType = kRGBColorDescriptorType;
    d.data = QByteArray(reinterpret_cast<const char *>(c), sizeof c);
    return d;
}

SKTScriptDescriptor scriptingRGBColorDescriptor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return scriptingRGBColorDescriptor(rgb.redF(), rgb.greenF(), rgb.blueF());
}

} // namespace SKTScriptingColor
