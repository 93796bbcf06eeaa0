#pragma once
// The section and placement queries of PageContext answered over a page's
// list of graphics and its selection. The window controller hands its
// document's graphics and its canvas selection in; headless runs and tests
// use it as it is.
#include "model/PageContext.h"
#include "model/SKTGraphic.h"

#include <functional>

class PageGraphicsContext : public PageContext
{
public:
    using GraphicsProvider = std::function<SKTGraphicList()>;
    using SelectionTest = std::function<bool(const SKTGraphic &)>;

    PageGraphicsContext(GraphicsProvider graphics, SelectionTest isSelected);

    bool isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect) override;
    bool isThereGraphicAtRect(const QRectF &rect) override;
    std::shared_ptr<SKTGraphic> grabSectionNearBy(const SKTGraphic &section, bool above) override;
    std::vector<std::shared_ptr<SKTGraphic>> findObjectsInSection(const SKTGraphic &graphic) override;
    std::shared_ptr<SKTGraphic> grabMySection(int sectionNumber) override;
    std::shared_ptr<SKTGraphic> grabTopMostObjectInSection(const SKTGraphic &section) override;
    std::shared_ptr<SKTGraphic> grabBottomMostObjectInSection(const SKTGraphic &section) override;
    void identifyAndPushSectionsDownwardByOnePixel(const QRectF &rect) override;
    void identifyAndPushSectionsDownwardByDifference(const QRectF &rect) override;
    void pushSectionObjectsDown(int sectionNumber, int amount) override;

    // The tables whose gridType is "section", ordered by their top.
    SKTGraphicList sectionsByTop() const;
    // The non-section graphics of a section number, without side effects.
    SKTGraphicList membersOfSection(int sectionNumber) const;

private:
    // Moves the section overlapping `rect` and every section below `rect`'s
    // top down by `bottomEdge` minus the overlapping section's top.
    void pushSectionsBelow(const QRectF &rect, double bottomEdge);

    GraphicsProvider m_graphics;
    SelectionTest m_isSelected;
};
