#pragma once
// The gallery-grid holder record: one gallery-grid rule of a stored page on
// its way to a gallery graphic. Plain stored values: getters and setters
// load and store and check nothing. A record fresh from initWithFrame has 0
// or none in every field (the reader sets -99 where it means "none").
#include "model/PlainRecordFields.h"
#include "model/TransformView.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define GALLERY_GRID_VIEW_FIELDS(X) \
    X(QList<TransformViewPtr>, imageArray, ImageArray, QList<TransformViewPtr>()) \
    X(int, numOfGalleryColumns, NumOfGalleryColumns, 0) \
    X(int, numOfGalleryRows, NumOfGalleryRows, 0) \
    X(int, padding, Padding, 0) \
    X(int, tag, Tag, 0) \
    X(int, shadowFlag, ShadowFlag, 0) \
    X(int, groupNumber, GroupNumber, 0) \
    X(int, moveLock, MoveLock, 0) \
    X(int, backdropLightingFlag, BackdropLightingFlag, 0) \
    X(QString, templateName, TemplateName, QString()) \
    X(int, galleryNumber, GalleryNumber, 0) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    /* The view: its frame (the gallery's bounds) */ \
    X(QRectF, frame, Frame, QRectF())
// clang-format on

class GalleryGridView
{
public:
    static std::shared_ptr<GalleryGridView> initWithFrame(const QRectF &frame);

    GALLERY_GRID_VIEW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

private:
    GALLERY_GRID_VIEW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
};

using GalleryGridViewPtr = std::shared_ptr<GalleryGridView>;
