/*
 * Checks the conversion between colours and script descriptors, which hold a type code and three
 * 16-bit components, six bytes in all. One helper unpacks a descriptor into numbers and the other
 * builds one from raw bytes, so each direction can be tested without relying on the other. Input
 * of the wrong length or type must give no colour.
 */
#include <gtest/gtest.h>
#include "model/SKTScriptingColor.h"

#include <cstring>

namespace {

QList<quint16> componentsOf(const SKTScriptDescriptor &d)
{
    QList<quint16> out;
    // Stops before an incomplete pair, so a stray last byte is left out and not read past the end.
    for (int i = 0; i + 1 < d.data.size(); i += 2) {
        quint16 v;
        // Copying the bytes keeps the machine's own byte order and works at any address, where a
        // cast pointer might be misaligned.
        std::memcpy(&v, d.data.constData() + i, 2);
        out.append(v);
    }
    return out;
}

SKTScriptDescriptor rgbDescriptor(const QByteArray &data, quint32 type = kRGBColorDescriptorType)
{
    SKTScriptDescriptor d;
    d.descriptorType = type;
    d.data = data;
    return d;
}

TEST(ScriptingColor, DescriptorsOutAndBack)
{
    using namespace SKTScriptingColor;
    EXPECT_EQ(kRGBColorDescriptorType, 0x63524742u); // "cRGB"

    const SKTScriptDescriptor white = scriptingRGBColorDescriptor(QColor(Qt::white));
    EXPECT_EQ(white.descriptorType, kRGBColorDescriptorType);
    EXPECT_EQ(componentsOf(white), QList<quint16>({65535, 65535, 65535}));
    const auto back = scriptingRGBColorWithDescriptor(white);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba(), QColor(Qt::white).rgba());
    EXPECT_EQ(back->alphaF(), 1.0f);

    // Components are truncated, not rounded; alpha is dropped.
    EXPECT_EQ(componentsOf(scriptingRGBColorDescriptor(0.5, 0.25, 1.0)), QList<quint16>({32767, 16383, 65535}));
    const auto opaque = scriptingRGBColorWithDescriptor(scriptingRGBColorDescriptor(QColor(255, 0, 0, 128)));
    ASSERT_TRUE(opaque.has_value());
    EXPECT_EQ(opaque->alpha(), 255);
    EXPECT_EQ(opaque->red(), 255);
    // A colour in another model goes out as its RGB form.
    EXPECT_EQ(componentsOf(scriptingRGBColorDescriptor(QColor::fromHsv(120, 255, 255))),
              QList<quint16>({0, 65535, 0}));

    // Native byte order in, exact values back.
    const quint16 raw[3] = {0, 32768, 65535};
    const auto in = scriptingRGBColorWithDescriptor(rgbDescriptor(QByteArray(reinterpret_cast<const char *>(raw), 6)));
    ASSERT_TRUE(in.has_value());
    // The 16-bit form is compared because the 8-bit getters would hide a loss in the lower bits.
    EXPECT_EQ(in->rgba64().red(), 0);
    EXPECT_EQ(in->rgba64().green(), 32768);
    EXPECT_EQ(in->rgba64().blue(), 65535);
}

TEST(ScriptingColor, WrongDescriptorsGiveNoColour)
{
    using namespace SKTScriptingColor;
    // Lengths 5 and 7 sit on either side of the valid 6, and 12 shows that a multiple of it is
    // refused too.
    for (int size : {0, 5, 7, 12})
        EXPECT_FALSE(scriptingRGBColorWithDescriptor(rgbDescriptor(QByteArray(size, '\x10'))).has_value()) << size;
    // The length is right here, so the refusal can come from the type alone.
    EXPECT_FALSE(scriptingRGBColorWithDescriptor(rgbDescriptor(QByteArray(6, '\x10'), fourCharCode("TEXT"))).has_value());
}

} // namespace
