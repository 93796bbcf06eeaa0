/*
 * Creates shared slideshow records and gives them the values that hold where a rule is silent.
 * applyRuleDefaults overwrites without looking, so it has to run before the rule's own values are
 * stored; it leaves the tag and the frame alone.
 */
#include "pagefile/OuterSlideShow.h"

namespace {
constexpr int kNone = -99;
}

std::shared_ptr<OuterSlideShow> OuterSlideShow::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<OuterSlideShow>();
    v->m_frame = frame;
    return v;
}

void OuterSlideShow::applyRuleDefaults(int slideshowsBefore)
{
    // Numbers count from 0: after two earlier slideshows this one is number 2.
    m_slideShowNumber = slideshowsBefore;
    m_textType = QStringLiteral("Slideshow");
    m_moveLock = false;
    m_scrollFlag = 0;
    m_groupNumber = kNone;
    m_templateName = QStringLiteral("");
    m_slideShowAutomaticFlag = kNone;
    m_manualLayerIndex = 0;
    m_sectionNumber = kNone;
    m_sectionRowSpot = kNone;
    m_sectionColumnSpot = kNone;
    m_carouselArrowFlag = 1;
    m_carouselArrowColor = QStringLiteral("Light");
    m_carouselIndicatorFlag = 1;
    m_carouselIndicatorColor = QStringLiteral("Light");
    m_carouselAutoPlayFlag = 1;
    m_carouselSpeed = 5;
    m_carouselStyle = QStringLiteral("Default");
}
