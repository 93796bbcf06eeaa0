#pragma once
// Page-level facts that graphics need but do not own. Each page has its own
// context: the canvas that shows the page gives it to the page's document,
// and a graphic asks the context of the page it lies on. A page no canvas
// shows has none, and every question has its "nothing" answer. Tests give
// their document a fake.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class SKTGraphic;

class PageContext
{
public:
    virtual ~PageContext();

    // Next unused image name of the open page ("image%d").
    virtual QString grabNextImageName() { return {}; }
    // Path of the open page document without its extension.
    virtual QString grabCurrentDocPath() { return {}; }
    // Canvas point of the last mouse-down.
    virtual QPointF grabLastTouchPoint() { return {}; }
    // Page name of the current document; nothing when there is none.
    virtual std::optional<QString> getDocumentPageName() { return std::nullopt; }

    // Section and placement queries of the responsive layout.
    virtual bool isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect) { return false; }
    virtual bool isThereGraphicAtRect(const QRectF &rect) { return false; }
    virtual std::shared_ptr<SKTGraphic> grabSectionNearBy(const SKTGraphic &section, bool above) { return {}; }
    virtual std::vector<std::shared_ptr<SKTGraphic>> findObjectsInSection(const SKTGraphic &graphic) { return {}; }
    virtual std::shared_ptr<SKTGraphic> grabMySection(int sectionNumber) { return {}; }
    // The section whose cell lies under a canvas point, if any.
    virtual std::shared_ptr<SKTGraphic> sectionUnderPoint(const QPointF &point) { return {}; }
    // Of a section's members other than its handle bar: the one with the
    // smallest top / the largest bottom.
    virtual std::shared_ptr<SKTGraphic> grabTopMostObjectInSection(const SKTGraphic &section) { return {}; }
    virtual std::shared_ptr<SKTGraphic> grabBottomMostObjectInSection(const SKTGraphic &section) { return {}; }
    // The section overlapping `rect` and every section whose top lies below
    // rect's top move down, with their members, by trunc(rect.y) (ByOnePixel)
    // or trunc(rect.y + rect.height) (ByDifference) minus that section's top.
    virtual void identifyAndPushSectionsDownwardByOnePixel(const QRectF &rect) {}
    virtual void identifyAndPushSectionsDownwardByDifference(const QRectF &rect) {}
    // Moves every non-section graphic of section `sectionNumber` down by `amount`.
    virtual void pushSectionObjectsDown(int sectionNumber, int amount) {}
    virtual void reAlignFormOptions() {}
    virtual void reAlignSectionObjects(SKTGraphic &section) {}
    // When `point` lies in a cell of another section, gives the graphic that
    // section and cell (and realigns that section).
    virtual void isObjectStillInSameSectionGrid(SKTGraphic &graphic, const QPointF &point) {}
    // The section a handle bar belongs to (same group number), if any.
    virtual std::shared_ptr<SKTGraphic> grabHandleBarSection(const SKTGraphic &handleBar) { return {}; }
    // Adds a graphic to / removes it from the canvas selection.
    virtual void manuallySelectGraphic(const std::shared_ptr<SKTGraphic> &graphic) {}
    virtual void manuallyRemoveGraphic(const std::shared_ptr<SKTGraphic> &graphic) {}
};
