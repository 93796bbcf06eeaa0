#pragma once
#include "model/SKTGraphic.h"

// A gallery grid on the page. Its images and drawing belong to the media
// subsystem; here it is a graphic kind the page model can list and carry.
class SKTGalleryGrid : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTGalleryGrid"); }
    QRectF drawingBounds() const override { return SKTGraphic::drawingBounds().united(bounds().adjusted(-1, -1, 1, 1)); }
    void initWithProperties(const PropertyDictionary &dict) override;

    QVariant imageArray() const { return m_imageArray; }
    void setImageArray(const QVariant &v) { m_imageArray = v; }

private:
    QVariant m_imageArray;
};
