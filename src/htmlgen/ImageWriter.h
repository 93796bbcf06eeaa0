#pragma once
// The image pass: one image ObjectRule per picture, a retina rule for
// pictures with retina files, the picture elements of the fixed layout, and
// the picture files beside the page.
#include "htmlgen/WriterSupport.h"

struct ImagePassTexts
{
    QString imageRules = QStringLiteral("");
    QString retinaRules = QStringLiteral(""); // starts with the media query opening; the page head closes it
    QString imageBody = QStringLiteral("");
};

// The number in a picture name from its sixth character on ("image12" -> 12;
// 0 for shorter names or no digits).
int imageNameIndex(const QString &imageName);

// Writes every picture of context.imageViewArray, sorted by name number
// (image2 before image10). Gives pictures without a usable name the next
// free name, and stores back the normalised values the page keeps.
ImagePassTexts writeImages(WriterContext &context);

// The picture's files in the page folder: the original (N "o." T) and the
// retina copy (N "@2x." T), each written to a temporary name and renamed
// over the old file. False (with a line in context.imageSaveErrors) when a
// file could not be written.
bool saveImage(const PictureItem &picture, WriterContext &context);
// The mask as N "_mask.png"; false when it could not be written.
bool saveMaskImage(const PictureItem &picture, WriterContext &context);
