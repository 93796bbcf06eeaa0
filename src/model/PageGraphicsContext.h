#pragma once
// The section and placement rules of a responsive page, answered over a
// page's list of graphics and its selection. The window controller, the
// insertion code and the generator all ask this one implementation; headless
// runs and tests use it as it is.
//
// Terms: a section-like graphic is a table of gridType "section" or
// "sectionTemplate"; a member of a section is a graphic that is not
// section-like and carries the section's number; "page order" is the list
// order, index 0 (front-most) first. Positions used as sort keys, cell
// look-ups and distances are cut to whole points.
#include "model/PageContext.h"
#include "model/SKTGraphic.h"
#include "model/myTextView.h"

#include <QRect>
#include <functional>

class SKTTable;

class PageGraphicsContext : public PageContext
{
public:
    using GraphicsProvider = std::function<SKTGraphicList()>;
    using SelectionTest = std::function<bool(const SKTGraphic &)>;
    using TableSink = std::function<void(const std::shared_ptr<SKTTable> &)>;

    PageGraphicsContext(GraphicsProvider graphics, SelectionTest isSelected);

    // Told of every section that a cell search finds: the canvas makes it
    // its selected table.
    void setSelectedTableSink(TableSink sink) { m_selectedTableSink = std::move(sink); }

    bool isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect) override;
    bool isThereGraphicAtRect(const QRectF &rect) override;
    std::shared_ptr<SKTGraphic> grabSectionNearBy(const SKTGraphic &section, bool above) override;
    std::vector<std::shared_ptr<SKTGraphic>> findObjectsInSection(const SKTGraphic &graphic) override;
    std::shared_ptr<SKTGraphic> grabMySection(int sectionNumber) override;
    std::shared_ptr<SKTGraphic> sectionUnderPoint(const QPointF &point) override;
    std::shared_ptr<SKTGraphic> grabTopMostObjectInSection(const SKTGraphic &section) override;
    std::shared_ptr<SKTGraphic> grabBottomMostObjectInSection(const SKTGraphic &section) override;
    void identifyAndPushSectionsDownwardByOnePixel(const QRectF &rect) override;
    void identifyAndPushSectionsDownwardByDifference(const QRectF &rect) override;
    void pushSectionObjectsDown(int sectionNumber, int amount) override;
    void reAlignSectionObjects(SKTGraphic &section) override;
    // Option markers back beside their labels, in editions that keep them there.
    void reAlignFormOptions() override;
    void isObjectStillInSameSectionGrid(SKTGraphic &graphic, const QPointF &point) override;
    std::shared_ptr<SKTGraphic> grabHandleBarSection(const SKTGraphic &handleBar) override;

    // --- Finding sections and cells ---
    // The first section-like graphic, top-most first, overlapping `rect`.
    std::shared_ptr<SKTTable> grabOverLappingSection(const QRectF &rect) const;
    // The rectangle of the section cell under `point` (narrowed by the
    // section's box model in responsive editions); the zero rectangle when
    // no section-like graphic has a cell there.
    QRectF grabOverLappingSectionCell(const QPointF &point);
    // The cell record under `point`, or null.
    myTextViewPtr grabOverLappingSectionCellView(const QPointF &point);
    // The rectangle for a new object at `point`: its cell less 2 points on
    // each side, from 2 points below the point, its own height less 4; `rect`
    // unchanged when the point lies in no cell.
    QRectF grabSectionRect(const QPointF &point, const QRectF &rect);
    // The same rectangle, the section left unannounced; `found` (when
    // given) receives the section whose cell took it.
    QRectF sectionRectAt(const QPointF &point, const QRectF &rect, std::shared_ptr<SKTTable> *found = nullptr) const;
    // The sections (templates left out) in vertical order.
    SKTGraphicList sortSectionObjects() const;
    SKTGraphicList sectionsByTop() const { return sortSectionObjects(); }
    // The number for a new section: one more than the highest section
    // number on the page, and at least 1.
    int findNextSectionNumber() const;

    // --- Membership ---
    // Makes `graphic` a member of the section-like graphic whose bounds hold
    // `point`, in the cell under the point (row and column 0 outside every
    // cell); null (graphic unchanged) when no section holds the point.
    SKTGraphicPtr applySection(const QPointF &point, const SKTGraphicPtr &graphic);
    // The non-section graphics of a section number, without side effects.
    SKTGraphicList membersOfSection(int sectionNumber) const;
    // The members of one cell of a section, in page order.
    SKTGraphicList findObjectsInSectionCell(const myTextView &cell) const;

    // --- Layout ---
    // Moves the members of the cell under `point` that lie below `rect`'s top
    // out of its way, then grows the section (pushing the sections below)
    // when they stick out of it.
    void shiftObjectsInSection(const QPointF &point, const QRectF &rect);
    // The overlapping section and every section below `rect`'s top move
    // down, with their members, so that the overlapping section's top ends
    // 100 points below rect's bottom.
    void identifyAndPushSectionsDownward(const QRectF &rect);
    // Every section's members refitted into their cells, in page order.
    void reAlignAllSectionObjects();

    // --- Handle bars ---
    SKTGraphicPtr grabHandleBarForSection(const SKTGraphic &section) const;
    // Puts the handle bars of `section` on its top edge.
    void shiftSectionHandle(const SKTGraphic &section);

    // Hook for the window: places text boxes and images of `section`
    // horizontally in their cells by their responsive alignment.
    virtual void refocusResponsiveAlignment(SKTGraphic &section) { Q_UNUSED(section); }

private:
    // Pushes the overlapping section and those below by
    // trunc(bottomEdge) + extra - overlapping section's top.
    void pushSectionsBelow(const QRectF &rect, double bottomEdge, int extra);
    // The first section-like graphic in page order with a cell under
    // `point`, and that cell's row and column.
    std::shared_ptr<SKTTable> sectionWithCellAt(const QPointF &point, int *row, int *column) const;
    // The cell under `point` as grabOverLappingSectionCell gives it, and its section.
    QRectF cellUnder(const QPointF &point, std::shared_ptr<SKTTable> *found) const;
    void announceSelectedTable(const std::shared_ptr<SKTTable> &table) const;

    GraphicsProvider m_graphics;
    SelectionTest m_isSelected;
    TableSink m_selectedTableSink;
};
