#include "model/SKTSlideshow.h"
#include "model/SKTGalleryGrid.h"

void SKTSlideshow::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    m_imageArray = dict.value(QStringLiteral("imageArray"));
}

void SKTGalleryGrid::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    m_imageArray = dict.value(QStringLiteral("imageArray"));
}
