#pragma once
// The one table of the graphic property set. Every other place (members,
// typed accessors, get/set by key, change notification, copying, the
// dictionary form) is generated from it.
//
// X(Type, name, Name, valueAfterInit, virt, form, readDefault)
//   Type           C++ type of the stored value
//   name / Name    key and accessor name / the same with a capital (setName)
//   valueAfterInit what a plain new graphic holds
//   virt           `virtual` when kinds override the accessors, else empty
//   form           how the value travels in a PropertyDictionary (SKTDictForm)
//   readDefault    value taken when the key is absent from a dictionary
//
// Values of fixed meaning: -99 = none (SKTNone), "CLEAR0" = transparent.

#include <QColor>
#include <QDateTime>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

inline constexpr int SKTNone = -99;

// How one property is written to and read from a PropertyDictionary.
enum class SKTDictForm {
    NotCarried,        // not in the dictionary (derived, working or kind-specific state)
    Rect,              // rectangle string "{{x, y}, {w, h}}"; a non-string reads as the zero rectangle
    BoolNumber,        // boolean number; other forms leave the value after init
    DoubleNumber,      // double number; other forms leave the value after init
    IntAsDoubleNumber, // written as a double number, read by integer conversion
    FractionReadInt,   // written "%f", read by integer conversion (fraction dropped)
    Fraction,          // written "%f", read by float conversion
    IntString,         // written "%d", read by integer conversion
    Flag,              // written "1" when the value is 1, else "0"; read by integer conversion
    ReadOnlyInt,       // read by integer conversion, never written (group numbers are page-local)
    String,            // plain string, read unchanged
    StringOrEmpty,     // plain string, a missing one written as ""
    StringOmitNull,    // plain string, left out when missing
    ArchivedColor,     // colour archive data; "" for the clear colour; anything else reads as clear
    FontColorHex,      // hex string; "" for the clear colour; read also sets strokeColor
    BorderHex,         // hex string of borderColor ("000000" without one)
    LinkType,          // plain string, a missing one written as "shape"
    FormType,          // plain string, a missing one or "(null)" written as ""
};

// clang-format off
#define SKT_GRAPHIC_PROPERTIES(X) \
    /* Geometry and placement */ \
    X(QRectF, bounds, Bounds, QRectF(), virtual, Rect, QRectF()) \
    X(float, rotationAngle, RotationAngle, 0.0f, , Fraction, 0.0f) \
    X(QPainterPath, rotatedBoundingPath, RotatedBoundingPath, QPainterPath(), , NotCarried, QPainterPath()) \
    X(QRectF, boundsWithoutHandle, BoundsWithoutHandle, QRectF(), , NotCarried, QRectF()) \
    X(int, sectionHandleWidth, SectionHandleWidth, 30, , NotCarried, 30) \
    X(QRectF, lastNoOverlapRect, LastNoOverlapRect, QRectF(), , NotCarried, QRectF()) \
    X(bool, movingAsPartOfSection, MovingAsPartOfSection, false, , NotCarried, false) \
    X(int, originX, OriginX, 0, , NotCarried, 0) \
    X(int, originY, OriginY, 0, , NotCarried, 0) \
    X(bool, matchScreenFlag, MatchScreenFlag, false, , IntString, false) \
    X(int, maxWidth, MaxWidth, 0, , IntString, 0) \
    /* Line end points */ \
    X(QPointF, beginPoint, BeginPoint, QPointF(), virtual, NotCarried, QPointF()) \
    X(QPointF, endPoint, EndPoint, QPointF(), virtual, NotCarried, QPointF()) \
    X(bool, drawBeginArrow, DrawBeginArrow, false, , NotCarried, false) \
    X(bool, drawEndArrow, DrawEndArrow, false, , NotCarried, false) \
    /* Fill, stroke and opacity */ \
    X(bool, drawingFill, DrawingFill, false, , BoolNumber, false) \
    X(QColor, fillColor, FillColor, QColor(Qt::transparent), , ArchivedColor, QColor(Qt::transparent)) \
    X(int, fillColorIndex, FillColorIndex, SKTNone, , NotCarried, SKTNone) \
    X(bool, drawingStroke, DrawingStroke, true, , BoolNumber, true) \
    X(QColor, strokeColor, StrokeColor, QColor(), , NotCarried, QColor()) \
    X(double, strokeWidth, StrokeWidth, 1.0, , DoubleNumber, 1.0) \
    X(double, cornerRadius, CornerRadius, 0.0, , FractionReadInt, 0.0) \
    X(double, opacity, Opacity, 1.0, , Fraction, 1.0) \
    X(double, backgroundOpacity, BackgroundOpacity, 0.0, , Fraction, 1.0) \
    X(QString, backgroundHexColorString, BackgroundHexColorString, QString(), , StringOmitNull, QStringLiteral("CLEAR0")) \
    X(int, shapeFlag, ShapeFlag, 0, , IntString, 0) \
    /* Text and font */ \
    X(QString, textType, TextType, QString(), , String, QStringLiteral("")) \
    X(QString, fontFamily, FontFamily, QString(), , String, QString()) \
    X(int, fontSize, FontSize, 0, , IntString, 0) \
    X(QColor, fontColor, FontColor, QColor(), , FontColorHex, QColor(Qt::black)) \
    X(QString, textHexColorString, TextHexColorString, QString(), , String, QStringLiteral("000000")) \
    X(int, fontAlignment, FontAlignment, 0, , IntString, 0) \
    X(int, verticalAlignment, VerticalAlignment, 0, , IntString, 0) \
    X(float, lineSpacing, LineSpacing, 0.0f, , Fraction, 1.25f) \
    X(int, indentFlag, IndentFlag, 0, , NotCarried, 0) \
    X(int, textHeight, TextHeight, 0, , IntString, 0) \
    X(QString, textLineBreakType, TextLineBreakType, QString(), , String, QStringLiteral("Add Line Breaks")) \
    X(int, hTag, HTag, 0, , IntString, 0) \
    X(bool, snippetFormatFlag, SnippetFormatFlag, false, , IntString, false) \
    X(QString, bubbleShape, BubbleShape, QString(), , NotCarried, QString()) \
    /* Hover colours and links */ \
    X(QString, hoverColorString, HoverColorString, QString(), , StringOrEmpty, QStringLiteral("")) \
    X(QString, hoverTextColorString, HoverTextColorString, QString(), , StringOrEmpty, QStringLiteral("")) \
    X(QString, link, Link, QString(), , StringOrEmpty, QStringLiteral("")) \
    X(QString, linkOption, LinkOption, QStringLiteral("_self"), , String, QStringLiteral("_self")) \
    X(QString, linkType, LinkType, QStringLiteral("text"), , LinkType, QStringLiteral("text")) \
    X(QString, altText, AltText, QString(), , String, QStringLiteral("")) \
    X(QString, onClickShowString, OnClickShowString, QString(), , String, QStringLiteral("")) \
    X(QString, onClickHideString, OnClickHideString, QString(), , String, QStringLiteral("")) \
    /* Border and shadow */ \
    X(QString, borderStyle, BorderStyle, QStringLiteral("none"), , String, QStringLiteral("none")) \
    X(int, borderWidth, BorderWidth, 0, , IntAsDoubleNumber, 0) \
    X(QColor, borderColor, BorderColor, QColor(), , ArchivedColor, QColor(Qt::transparent)) \
    X(QString, borderHexColorString, BorderHexColorString, QString(), , BorderHex, QStringLiteral("000000")) \
    X(int, shadowFlag, ShadowFlag, 0, , IntString, 0) \
    X(float, shadowRadius, ShadowRadius, 0.0f, , Fraction, 0.0f) \
    X(float, shadowHorizontalOffset, ShadowHorizontalOffset, 0.0f, , Fraction, 0.0f) \
    X(float, shadowVerticalOffset, ShadowVerticalOffset, 0.0f, , Fraction, 0.0f) \
    /* Grouping, layering, locking and template membership */ \
    X(int, groupNumber, GroupNumber, SKTNone, , ReadOnlyInt, SKTNone) \
    X(int, manualLayerIndex, ManualLayerIndex, 0, , IntString, 0) \
    X(int, moveLock, MoveLock, 0, , IntString, 0) \
    X(int, scrollFlag, ScrollFlag, 0, , Flag, 0) \
    X(QString, templateName, TemplateName, QString(), , StringOrEmpty, QString()) \
    X(bool, selectable, Selectable, false, , NotCarried, true) \
    /* Images, slideshows and galleries */ \
    X(QString, imageName, ImageName, QString(), , NotCarried, QString()) \
    X(QString, imageType, ImageType, QString(), , NotCarried, QString()) \
    X(QDateTime, imageLastModDate, ImageLastModDate, QDateTime(), , NotCarried, QDateTime()) \
    X(bool, retinaFlag, RetinaFlag, false, , Flag, false) \
    X(double, reflection, Reflection, 0.0, , NotCarried, 0.0) \
    X(int, maskFlag, MaskFlag, 0, , NotCarried, 0) \
    X(int, imageEnlargeFlag, ImageEnlargeFlag, 0, , IntString, SKTNone) \
    X(int, backdropLightingFlag, BackdropLightingFlag, 0, , IntString, 0) \
    X(int, slideShowNumber, SlideShowNumber, 0, , IntString, 0) \
    X(int, slideNumber, SlideNumber, 0, , NotCarried, 0) \
    X(int, slideShowAutomaticFlag, SlideShowAutomaticFlag, 0, , IntString, 0) \
    X(int, galleryNumber, GalleryNumber, 0, , IntString, SKTNone) \
    /* Web-form fields */ \
    X(QString, formType, FormType, QString(), , FormType, QStringLiteral("")) \
    X(int, formTag, FormTag, 0, , IntString, 0) \
    X(int, formRequiredFlag, FormRequiredFlag, 0, , IntString, 0) \
    X(int, formOptionTag, FormOptionTag, 0, , IntString, SKTNone) \
    X(int, markAsReplyToEmailFlag, MarkAsReplyToEmailFlag, 0, , IntString, 0) \
    /* Sections and the responsive grid */ \
    X(int, sectionNumber, SectionNumber, 0, , IntString, SKTNone) \
    X(int, sectionRowSpot, SectionRowSpot, 0, , IntString, SKTNone) \
    X(int, sectionColumnSpot, SectionColumnSpot, 0, , IntString, SKTNone) \
    X(int, xsGridColumns, XsGridColumns, 0, , NotCarried, 0) \
    X(int, smallGridColumns, SmallGridColumns, 0, , NotCarried, 0) \
    X(int, mediumGridColumns, MediumGridColumns, 0, , NotCarried, 0) \
    X(int, largeGridColumns, LargeGridColumns, 0, , NotCarried, 0) \
    X(int, xsGridColumns_shift, XsGridColumns_shift, 0, , NotCarried, 0) \
    X(int, smallGridColumns_shift, SmallGridColumns_shift, 0, , NotCarried, 0) \
    X(int, mediumGridColumns_shift, MediumGridColumns_shift, 0, , NotCarried, 0) \
    X(int, largeGridColumns_shift, LargeGridColumns_shift, 0, , NotCarried, 0) \
    X(QString, xsGridColumns_shiftType, XsGridColumns_shiftType, QString(), , NotCarried, QString()) \
    X(QString, smallGridColumns_shiftType, SmallGridColumns_shiftType, QString(), , NotCarried, QString()) \
    X(QString, mediumGridColumns_shiftType, MediumGridColumns_shiftType, QString(), , NotCarried, QString()) \
    X(QString, largeGridColumns_shiftType, LargeGridColumns_shiftType, QString(), , NotCarried, QString()) \
    X(int, responsiveResizeFlag, ResponsiveResizeFlag, 0, , IntString, 0) \
    X(int, responsiveAlignment, ResponsiveAlignment, 0, , IntString, 0) \
    X(int, fixedWidthFlag, FixedWidthFlag, 0, , NotCarried, 0) \
    X(int, fixedHeightFlag, FixedHeightFlag, 0, , NotCarried, 0) \
    X(int, sameWidthForAllColumnsFlag, SameWidthForAllColumnsFlag, 0, , IntString, 0) \
    X(int, sameHeightForAllRowsFlag, SameHeightForAllRowsFlag, 0, , IntString, 0) \
    X(int, numOfColumns, NumOfColumns, 0, , NotCarried, 0) \
    X(int, numOfRows, NumOfRows, 0, , NotCarried, 0) \
    X(QString, sectionIDString, SectionIDString, QString(), , String, QStringLiteral("")) \
    X(int, sectionColumnPadding, SectionColumnPadding, 0, , IntString, 0) \
    X(int, initialLaunchStateFlag, InitialLaunchStateFlag, 0, , IntString, 0) \
    X(QString, videoBackground, VideoBackground, QString(), , String, QStringLiteral("")) \
    X(QString, parallaxScrollEffect, ParallaxScrollEffect, QString(), , String, QStringLiteral("None")) \
    X(int, bottomEdgeY, BottomEdgeY, 0, , NotCarried, 0) \
    /* Box model */ \
    X(int, topPadding, TopPadding, 0, , IntString, 0) \
    X(int, bottomPadding, BottomPadding, 0, , IntString, 0) \
    X(int, leftPadding, LeftPadding, 0, , IntString, 0) \
    X(int, rightPadding, RightPadding, 0, , IntString, 0) \
    X(int, topMargin, TopMargin, 0, , IntString, 0) \
    X(int, bottomMargin, BottomMargin, 0, , IntString, 0) \
    X(int, leftMargin, LeftMargin, 0, , IntString, 0) \
    X(int, rightMargin, RightMargin, 0, , IntString, 0) \
    X(QString, topPaddingType, TopPaddingType, QString(), , String, QStringLiteral("%")) \
    X(QString, bottomPaddingType, BottomPaddingType, QString(), , String, QStringLiteral("%")) \
    X(QString, leftPaddingType, LeftPaddingType, QString(), , String, QStringLiteral("%")) \
    X(QString, rightPaddingType, RightPaddingType, QString(), , String, QStringLiteral("%")) \
    X(QString, topMarginType, TopMarginType, QString(), , String, QStringLiteral("%")) \
    X(QString, bottomMarginType, BottomMarginType, QString(), , String, QStringLiteral("%")) \
    X(QString, leftMarginType, LeftMarginType, QString(), , String, QStringLiteral("%")) \
    X(QString, rightMarginType, RightMarginType, QString(), , String, QStringLiteral("%")) \
    X(QString, topPaddingLevelString, TopPaddingLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, bottomPaddingLevelString, BottomPaddingLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, leftPaddingLevelString, LeftPaddingLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, rightPaddingLevelString, RightPaddingLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, topMarginLevelString, TopMarginLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, bottomMarginLevelString, BottomMarginLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, leftMarginLevelString, LeftMarginLevelString, QString(), , String, QStringLiteral("None")) \
    X(QString, rightMarginLevelString, RightMarginLevelString, QString(), , String, QStringLiteral("None")) \
    X(float, topPaddingInPx, TopPaddingInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, bottomPaddingInPx, BottomPaddingInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, leftPaddingInPx, LeftPaddingInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, rightPaddingInPx, RightPaddingInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, topMarginInPx, TopMarginInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, bottomMarginInPx, BottomMarginInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, leftMarginInPx, LeftMarginInPx, 0.0f, , NotCarried, 0.0f) \
    X(float, rightMarginInPx, RightMarginInPx, 0.0f, , NotCarried, 0.0f) \
    X(QRectF, drawRect, DrawRect, QRectF(), , NotCarried, QRectF()) \
    X(QRectF, noMarginRect, NoMarginRect, QRectF(), , NotCarried, QRectF()) \
    X(QRectF, noMarginNoBorderRect, NoMarginNoBorderRect, QRectF(), , NotCarried, QRectF()) \
    X(QRectF, noPaddingNoMarginRect, NoPaddingNoMarginRect, QRectF(), , NotCarried, QRectF()) \
    X(QRectF, contentRect, ContentRect, QRectF(), , NotCarried, QRectF()) \
    /* Widget settings of grids */ \
    X(QString, navbarFixedToTopFlag, NavbarFixedToTopFlag, QString(), , String, QStringLiteral("No")) \
    X(QString, navbarCenteredFlag, NavbarCenteredFlag, QString(), , String, QStringLiteral("No")) \
    X(int, navbarShadowFlag, NavbarShadowFlag, 0, , IntString, 0) \
    X(int, dropdownMenuShowBrandFlag, DropdownMenuShowBrandFlag, 0, , IntString, 0) \
    X(QString, hoverPhotoCaptionStyle, HoverPhotoCaptionStyle, QString(), , String, QStringLiteral("Slide")) \
    X(QString, carouselStyle, CarouselStyle, QString(), , String, QStringLiteral("Default")) \
    X(int, carouselArrowFlag, CarouselArrowFlag, 0, , IntString, 1) \
    X(QString, carouselArrowColor, CarouselArrowColor, QString(), , String, QStringLiteral("Light")) \
    X(int, carouselIndicatorFlag, CarouselIndicatorFlag, 0, , IntString, 1) \
    X(QString, carouselIndicatorColor, CarouselIndicatorColor, QString(), , String, QStringLiteral("Light")) \
    X(int, carouselAutoPlayFlag, CarouselAutoPlayFlag, 0, , IntString, 0) \
    X(int, carouselSpeed, CarouselSpeed, 0, , IntString, 5) \
    X(int, tableStyleFlag, TableStyleFlag, 0, , IntString, 0)
// clang-format on
