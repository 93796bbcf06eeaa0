#pragma once
// The gallery pass of the fixed layout: one ".galleryGrid" ObjectRule per
// gallery; its pictures are written by the image pass with their own rules
// and elements. The responsive thumbnail grid slots in here later.
#include "htmlgen/WriterSupport.h"

class SKTGalleryGrid;

// Gives every gallery picture its gallery number (back-most gallery 0) and
// the gallery's shadow and backdrop settings. `galleries` in document order.
void populateGalleryImageDimensions(const SKTGraphicList &galleries);

// Writes the gallery rules; sets every picture's z-index tag and appends the
// pictures to context.imageViewArray.
QString writeGalleries(const SKTGraphicList &galleries, WriterContext &context);

QList<TransformViewPtr> galleryImagesOf(const SKTGalleryGrid &gallery);
