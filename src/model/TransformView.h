#pragma once
// The cell image record of a grid, and a table's background image: plain
// stored values with no side effects.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <memory>

// clang-format off
#define TRANSFORM_VIEW_FIELDS(X) \
    X(int, rowSpot, RowSpot, -99) \
    X(int, columnSpot, ColumnSpot, -99) \
    X(int, originalWidth, OriginalWidth, 0) \
    X(int, originalHeight, OriginalHeight, 0) \
    X(bool, selectable, Selectable, true) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    X(int, sectionNumber, SectionNumber, -99) \
    X(int, sectionRowSpot, SectionRowSpot, -99) \
    X(int, sectionColumnSpot, SectionColumnSpot, -99) \
    X(QString, templateName, TemplateName, QString()) \
    X(QString, link, Link, QString()) \
    X(QString, imageName, ImageName, QString()) \
    X(QString, imageType, ImageType, QString()) \
    X(float, opacity, Opacity, 1.0f) \
    X(double, alphaValue, AlphaValue, 1.0) \
    X(QRectF, galleryDimension, GalleryDimension, QRectF()) \
    X(QRectF, frame, Frame, QRectF()) \
    X(QRectF, bounds, Bounds, QRectF()) \
    X(QImage, image, Image, QImage())
// clang-format on

class TransformView
{
public:
#define TRANSFORM_VIEW_ACCESSORS(Type, name, Name, init) \
    Type name() const { return m_##name; }               \
    void set##Name(const Type &v) { m_##name = v; }
    TRANSFORM_VIEW_FIELDS(TRANSFORM_VIEW_ACCESSORS)
#undef TRANSFORM_VIEW_ACCESSORS

    // Plain form for the clipboard (the image as PNG data).
    QVariantMap toVariantMap() const;
    static std::shared_ptr<TransformView> fromVariantMap(const QVariantMap &map);
    std::shared_ptr<TransformView> clone() const;

private:
#define TRANSFORM_VIEW_MEMBER(Type, name, Name, init) Type m_##name = init;
    TRANSFORM_VIEW_FIELDS(TRANSFORM_VIEW_MEMBER)
#undef TRANSFORM_VIEW_MEMBER
};

using TransformViewPtr = std::shared_ptr<TransformView>;
