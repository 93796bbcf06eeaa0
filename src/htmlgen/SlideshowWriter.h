#pragma once
// The slideshow pass: per slideshow its ".slideshow" ObjectRule with the
// strip CSS, the previous/next button CSS, the scrolling script and the HTML
// with one element per slide; the slides then go to the image pass.
#include "htmlgen/WriterSupport.h"

class SKTSlideshow;

struct SlideshowPassTexts
{
    QString slideshowRules = QStringLiteral("");       // rules and strip CSS
    QString slideshowButtonRules = QStringLiteral(""); // button CSS
    QString slideshowScript = QStringLiteral("");
    QString slideshowBody = QStringLiteral("");
};

// `slideshows` in document order (front-most first); the back-most is
// number 0. Appends every slideshow's slides to context.imageViewArray.
SlideshowPassTexts writeSlideshows(const SKTGraphicList &slideshows, WriterContext &context);

// The slides of a slideshow, in slide order.
QList<TransformViewPtr> slidesOf(const SKTSlideshow &slideshow);
