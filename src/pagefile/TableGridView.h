#pragma once
// The table-grid holder record: one table-grid rule of a stored page (a
// table, a section or one of the grid widgets, told apart by gridType) on
// its way to a table graphic. Plain stored values: getters and setters load
// and store and check nothing. A record fresh from initWithFrame has 0 or
// none in every field (the reader sets -99 where it means "none").
#include "model/BoxModelFields.h"
#include "model/PlainRecordFields.h"
#include "model/TransformView.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define TABLE_GRID_VIEW_FIELDS(X) \
    X(QList<TransformViewPtr>, imageArray, ImageArray, QList<TransformViewPtr>()) \
    X(int, numOfColumns, NumOfColumns, 0) \
    X(int, numOfRows, NumOfRows, 0) \
    X(int, padding, Padding, 0) \
    X(int, tag, Tag, 0) \
    X(int, shadowFlag, ShadowFlag, 0) \
    X(int, groupNumber, GroupNumber, 0) \
    X(int, moveLock, MoveLock, 0) \
    X(int, backdropLightingFlag, BackdropLightingFlag, 0) \
    X(QString, templateName, TemplateName, QString()) \
    X(int, tableNumber, TableNumber, 0) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    X(QString, borderStyle, BorderStyle, QString()) \
    X(int, borderWidth, BorderWidth, 0) \
    X(QString, borderHexColorString, BorderHexColorString, QString()) \
    X(QString, gridType, GridType, QString()) \
    /* Box model: values and units */ \
    ZIB_BOX_MODEL_FIELDS(X) \
    /* Sections */ \
    X(QString, sectionIDString, SectionIDString, QString()) \
    X(int, initialLaunchStateFlag, InitialLaunchStateFlag, 0) \
    X(QString, topPaddingLevelString, TopPaddingLevelString, QString()) \
    X(QString, bottomPaddingLevelString, BottomPaddingLevelString, QString()) \
    X(QString, leftPaddingLevelString, LeftPaddingLevelString, QString()) \
    X(QString, rightPaddingLevelString, RightPaddingLevelString, QString()) \
    X(QString, topMarginLevelString, TopMarginLevelString, QString()) \
    X(QString, bottomMarginLevelString, BottomMarginLevelString, QString()) \
    X(QString, leftMarginLevelString, LeftMarginLevelString, QString()) \
    X(QString, rightMarginLevelString, RightMarginLevelString, QString()) \
    X(int, sameHeightForAllRowsFlag, SameHeightForAllRowsFlag, 0) \
    X(int, sameWidthForAllColumnsFlag, SameWidthForAllColumnsFlag, 0) \
    /* Widget settings */ \
    X(QString, navbarFixedToTopFlag, NavbarFixedToTopFlag, QString()) \
    X(QString, navbarCenteredFlag, NavbarCenteredFlag, QString()) \
    X(QString, hoverPhotoCaptionStyle, HoverPhotoCaptionStyle, QString()) \
    X(QString, parallaxScrollEffect, ParallaxScrollEffect, QString()) \
    X(QString, videoBackground, VideoBackground, QString()) \
    X(int, dropdownMenuShowBrandFlag, DropdownMenuShowBrandFlag, 0) \
    X(int, navbarShadowFlag, NavbarShadowFlag, 0) \
    X(int, tableStyleFlag, TableStyleFlag, 0) \
    X(int, carouselArrowFlag, CarouselArrowFlag, 0) \
    X(QString, carouselArrowColor, CarouselArrowColor, QString()) \
    X(int, carouselIndicatorFlag, CarouselIndicatorFlag, 0) \
    X(QString, carouselIndicatorColor, CarouselIndicatorColor, QString()) \
    X(int, carouselAutoPlayFlag, CarouselAutoPlayFlag, 0) \
    X(int, carouselSpeed, CarouselSpeed, 0) \
    X(QString, carouselStyle, CarouselStyle, QString()) \
    X(int, maxWidth, MaxWidth, 0) \
    X(int, sectionColumnPadding, SectionColumnPadding, 0) \
    /* The view: its frame (the grid's bounds) */ \
    X(QRectF, frame, Frame, QRectF())
// clang-format on

class TableGridView
{
public:
    static std::shared_ptr<TableGridView> initWithFrame(const QRectF &frame);

    TABLE_GRID_VIEW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

private:
    TABLE_GRID_VIEW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
};

using TableGridViewPtr = std::shared_ptr<TableGridView>;
