#pragma once
// The image holder record: one picture of a page, a slide of a slideshow,
// an image of a gallery grid, an image in a table cell, or a table's
// background image. Plain stored values: getters and setters load and store
// and check nothing. A record fresh from initWithFrame has 0, false or none
// in every field (also rowSpot, columnSpot and the slideshow, table and
// gallery numbers: creators set -99 where they mean "none"), except that it
// is opaque: alpha, opacity and alphaValue are 1.
#include "model/BoxModelFields.h"
#include "model/PictureOnDemand.h"
#include "model/PlainRecordFields.h"
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QImageReader;

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define TRANSFORM_VIEW_FIELDS(X) \
    /* Picture and file */ \
    X(QString, imageName, ImageName, QString()) \
    X(QString, imageType, ImageType, QString()) \
    X(QString, dropboxLink, DropboxLink, QString()) \
    X(float, imageRotation, ImageRotation, 0.0f) \
    X(QString, displayType, DisplayType, QString()) \
    X(bool, retinaFlag, RetinaFlag, false) \
    X(QDateTime, imageLastModDate, ImageLastModDate, QDateTime()) \
    X(int, originalWidth, OriginalWidth, 0) \
    X(int, originalHeight, OriginalHeight, 0) \
    X(float, reflection, Reflection, 0.0f) \
    X(QImage, maskImage, MaskImage, QImage()) \
    X(bool, forceNonRetinaFlag, ForceNonRetinaFlag, false) \
    X(QString, originalImagePath, OriginalImagePath, QString()) \
    /* The file the full picture is read from when `image` holds a copy */ \
    /* reduced to what the canvas shows; empty when it holds the picture */ \
    X(QString, fullPicturePath, FullPicturePath, QString()) \
    /* Identity, grouping and locking */ \
    X(float, BorderRed, BorderRed, 0.0f) \
    X(float, BorderBlue, BorderBlue, 0.0f) \
    X(float, BorderGreen, BorderGreen, 0.0f) \
    X(int, border, Border, 0) \
    X(int, arrayTag, ArrayTag, 0) \
    X(int, tag, Tag, 0) \
    X(bool, selected, Selected, false) \
    X(bool, moveLock, MoveLock, false) \
    X(bool, infoShownFlag, InfoShownFlag, false) \
    X(int, groupNumber, GroupNumber, 0) \
    X(bool, toRemoveFlag, ToRemoveFlag, false) \
    X(QString, templateName, TemplateName, QString()) \
    X(bool, selectable, Selectable, false) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    /* Placement in slideshows, galleries, tables and sections */ \
    X(int, slideNumber, SlideNumber, 0) \
    X(int, slideWidth, SlideWidth, 0) \
    X(int, slideShowNumber, SlideShowNumber, 0) \
    X(int, originX, OriginX, 0) \
    X(int, originY, OriginY, 0) \
    X(int, rowSpot, RowSpot, 0) \
    X(int, columnSpot, ColumnSpot, 0) \
    X(int, galleryNumber, GalleryNumber, 0) \
    X(int, tableNumber, TableNumber, 0) \
    X(QRectF, galleryDimension, GalleryDimension, QRectF()) \
    X(int, sectionNumber, SectionNumber, 0) \
    X(int, sectionRowSpot, SectionRowSpot, 0) \
    X(int, sectionColumnSpot, SectionColumnSpot, 0) \
    X(bool, toIncreaseRowSpotFlag, ToIncreaseRowSpotFlag, false) \
    X(bool, toIncreaseColumnSpotFlag, ToIncreaseColumnSpotFlag, false) \
    X(bool, tableBackgroundImageFlag, TableBackgroundImageFlag, false) \
    /* Appearance and link */ \
    X(QString, link, Link, QString()) \
    X(QString, linkOption, LinkOption, QString()) \
    X(bool, shadowFlag, ShadowFlag, false) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(QString, altText, AltText, QString()) \
    X(float, alpha, Alpha, 1.0f) \
    X(float, opacity, Opacity, 1.0f) \
    X(int, imageEnlargeFlag, ImageEnlargeFlag, 0) \
    X(int, backdropLightingFlag, BackdropLightingFlag, 0) \
    X(QString, borderStyle, BorderStyle, QString()) \
    X(int, borderWidth, BorderWidth, 0) \
    X(QString, borderHexColorString, BorderHexColorString, QString()) \
    X(int, bubbleFlag, BubbleFlag, 0) \
    X(QString, bubbleShape, BubbleShape, QString()) \
    X(float, shadowRadius, ShadowRadius, 0.0f) \
    X(float, shadowHorizontalOffset, ShadowHorizontalOffset, 0.0f) \
    X(float, shadowVerticalOffset, ShadowVerticalOffset, 0.0f) \
    X(float, rotationAngle, RotationAngle, 0.0f) \
    X(int, responsiveResizeFlag, ResponsiveResizeFlag, 0) \
    X(int, responsiveAlignment, ResponsiveAlignment, 0) \
    /* Box model */ \
    ZIB_BOX_MODEL_FIELDS(X) \
    /* The view: frame, bounds, picture, its display size and alpha value */ \
    X(QRectF, frame, Frame, QRectF()) \
    X(QRectF, bounds, Bounds, QRectF()) \
    X(QImage, image, Image, QImage()) \
    X(QSizeF, imageSize, ImageSize, QSizeF()) \
    X(double, alphaValue, AlphaValue, 1.0)
// clang-format on

class TransformView
{
public:
    // A new record with `frame` (and the same bounds).
    static std::shared_ptr<TransformView> initWithFrame(const QRectF &frame);

    TRANSFORM_VIEW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

    // The picture at its full size: read again from fullPicturePath when
    // `image` is a reduced copy (and that file can be read), else `image`.
    // What is written, published, printed or cut from uses this.
    QImage fullImage() const;
    // The bytes of the file the full picture is read from, when that file's
    // name ends in `suffix` (its type); empty when `image` holds the picture
    // itself or that file cannot be read. An original written from them is
    // the file itself, never encoded again.
    QByteArray fullPictureBytes(const QString &suffix) const;
    // Keeps in `image` only a copy of `picture` that fits `shown` pixels
    // (the full picture read again from `fullPath` when more is needed);
    // the picture itself when it is no larger or there is no such file.
    void holdReduced(const QImage &picture, const QString &fullPath, const QSize &shown);
    // Holds the picture of the file `path`, read at most `shown` large (the
    // file read again when more is needed). False when it cannot be read.
    bool holdFromFile(const QString &path, const QSize &shown);
    // The same with the reader of a file whose size was already looked at.
    bool holdFromReader(QImageReader &reader, const QSize &shown);
    // The held picture for drawing at `pixels`: when the held copy is
    // smaller, the full picture read again at that size, kept when `keep`.
    QImage imageForPixels(const QSize &pixels, bool keep);
    // A page's picture that is read when first needed, in place of `image`
    // (which stays null); only the image graphic made from this record reads it.
    PictureOnDemandPtr pictureOnDemand() const { return m_pictureOnDemand; }
    void setPictureOnDemand(const PictureOnDemandPtr &picture) { m_pictureOnDemand = picture; }

    // Plain form for the clipboard (the pictures as PNG data).
    QVariantMap toVariantMap() const;
    static std::shared_ptr<TransformView> fromVariantMap(const QVariantMap &map);
    std::shared_ptr<TransformView> clone() const;

private:
    TRANSFORM_VIEW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
    PictureOnDemandPtr m_pictureOnDemand;
};

using TransformViewPtr = std::shared_ptr<TransformView>;

// A slideshow's or gallery's list of image records. It also converts to a
// QVariant holding the records, the form dictionaries carry lists in.
class TransformViewArray : public QList<TransformViewPtr>
{
public:
    TransformViewArray() = default;
    TransformViewArray(const QList<TransformViewPtr> &list) : QList<TransformViewPtr>(list) {}
    operator QVariant() const { return QVariant::fromValue(QList<TransformViewPtr>(*this)); }
};
