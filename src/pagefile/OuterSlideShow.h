#pragma once
// The slideshow holder record: one slideshow rule of a stored page on its
// way to a slideshow graphic. The slides are not held here: they are the
// image holders of the same read that carry this slideShowNumber.
// Plain stored values: getters and setters load and store and check nothing.
// A record fresh from initWithFrame has 0, false or none in every field.
// The reader fills the gaps of a rule with: slideShowNumber = number of
// slideshows read before it, textType "Slideshow", moveLock false,
// scrollFlag 0, groupNumber -99, templateName empty,
// slideShowAutomaticFlag -99, manualLayerIndex 0, the three section fields
// -99, carousel arrows, indicators and auto-play 1, colours "Light",
// speed 5, style "Default" (see OuterSlideShow::applyRuleDefaults).
#include "model/PlainRecordFields.h"
#include <QRectF>
#include <QString>
#include <memory>

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define OUTER_SLIDE_SHOW_FIELDS(X) \
    X(int, slideShowNumber, SlideShowNumber, 0) \
    X(QString, textType, TextType, QString()) \
    X(int, tag, Tag, 0) \
    X(bool, moveLock, MoveLock, false) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(int, groupNumber, GroupNumber, 0) \
    X(QString, templateName, TemplateName, QString()) \
    X(int, slideShowAutomaticFlag, SlideShowAutomaticFlag, 0) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    X(int, sectionNumber, SectionNumber, 0) \
    X(int, sectionRowSpot, SectionRowSpot, 0) \
    X(int, sectionColumnSpot, SectionColumnSpot, 0) \
    X(int, carouselArrowFlag, CarouselArrowFlag, 0) \
    X(QString, carouselArrowColor, CarouselArrowColor, QString()) \
    X(int, carouselIndicatorFlag, CarouselIndicatorFlag, 0) \
    X(QString, carouselIndicatorColor, CarouselIndicatorColor, QString()) \
    X(int, carouselAutoPlayFlag, CarouselAutoPlayFlag, 0) \
    X(int, carouselSpeed, CarouselSpeed, 0) \
    X(QString, carouselStyle, CarouselStyle, QString()) \
    /* The view: its frame (the slideshow's rectangle) */ \
    X(QRectF, frame, Frame, QRectF())
// clang-format on

class OuterSlideShow
{
public:
    static std::shared_ptr<OuterSlideShow> initWithFrame(const QRectF &frame);

    OUTER_SLIDE_SHOW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

    // The values a slideshow rule gives for the keys it lacks; the reader
    // calls this on a fresh holder before it reads the rule's keys.
    // `slideshowsBefore` is the number of slideshows read before this one.
    void applyRuleDefaults(int slideshowsBefore);

private:
    OUTER_SLIDE_SHOW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
};

using OuterSlideShowPtr = std::shared_ptr<OuterSlideShow>;
