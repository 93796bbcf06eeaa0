// Grouping, locking, stacking order, alignment, distribution, sizing and
// centring of the selected graphics.
#include "canvas/SKTCanvasEditor.h"

#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTGrid.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <algorithm>
#include <cmath>

namespace {
// Drops the fraction towards zero, so 12.9 gives 12 and -3.7 gives -3. The value must fit an int,
// because the conversion of a larger one is undefined.
int arrangeTrunc32(double v)
{
    return int(std::trunc(v));
}
} // namespace

// --- Grouping and locking ---

bool SKTCanvasEditor::isScrollLockableKind(const SKTGraphic &g)
{
    // Casting addresses yields null on a mismatch instead of throwing, and subclasses of these
    // kinds pass too.
    return dynamic_cast<const SKTText *>(&g) || dynamic_cast<const SKTImage *>(&g)
        || dynamic_cast<const SKTSlideshow *>(&g) || dynamic_cast<const SKTGalleryGrid *>(&g)
        || dynamic_cast<const SKTTable *>(&g);
}

// Lines are the one kind that can be grouped and move-locked but not scroll-locked. The two
// locking commands therefore filter with different predicates.
bool SKTCanvasEditor::isGroupableKind(const SKTGraphic &g)
{
    return isScrollLockableKind(g) || dynamic_cast<const SKTLine *>(&g);
}

// Left out of the result is the graphic itself, compared by address. The others come in graphics
// order, and the list is empty when no other groupable graphic carries the same number.
SKTGraphicList SKTCanvasEditor::findMatchingGroupObjects(const SKTGraphic &graphic) const
{
    SKTGraphicList out;
    for (const SKTGraphicPtr &g : graphics())
        if (g.get() != &graphic && isGroupableKind(*g) && g->groupNumber() == graphic.groupNumber())
            out.append(g);
    return out;
}

void SKTCanvasEditor::groupObjects()
{
    // This page's own next number, so two open pages never share a group.
    const int number = findNextGroupNumber();
    // One number serves the whole selection and overwrites earlier ones. With two selected members
    // of group 3 and one of group 5, all three move to the new group, while unselected members of
    // 3 and 5 keep their numbers.
    UndoStep step(*this, QStringLiteral("Group"));
    for (const SKTGraphicPtr &g : selectedGraphics())
        if (isGroupableKind(*g))
            g->setGroupNumber(number);
}

// Works on the selected graphics alone, so group members that are not selected stay grouped with
// each other.
void SKTCanvasEditor::unGroupObjects()
{
    UndoStep step(*this, QStringLiteral("Ungroup"));
    for (const SKTGraphicPtr &g : selectedGraphics())
        if (isGroupableKind(*g))
            g->setGroupNumber(SKTNone);
}

// Kinds are not filtered here, so each callback has to test the graphic before setting its flag.
void SKTCanvasEditor::setOnTargets(const std::function<void(const SKTGraphicPtr &)> &set)
{
    // Locks take the whole group of every selected graphic.
    for (const SKTGraphicPtr &g : graphicsToMove())
        set(g);
}

// The step is opened before the first setter and closes when the method returns, so the changes to
// all members of the groups fall within it.
void SKTCanvasEditor::lockObjects()
{
    UndoStep step(*this, QStringLiteral("Lock"));
    setOnTargets([](const SKTGraphicPtr &g) {
        if (isGroupableKind(*g))
            g->setMoveLock(1);
    });
}

void SKTCanvasEditor::unLockObjects()
{
    UndoStep step(*this, QStringLiteral("Unlock"));
    setOnTargets([](const SKTGraphicPtr &g) {
        if (isGroupableKind(*g))
            g->setMoveLock(0);
    });
}

// A line that belongs to a selected group is reached through setOnTargets but skipped by the
// narrower kind test, so its scroll flag keeps its value.
void SKTCanvasEditor::scrollLockObjects()
{
    UndoStep step(*this, QStringLiteral("Scroll Lock"));
    setOnTargets([](const SKTGraphicPtr &g) {
        if (isScrollLockableKind(*g))
            g->setScrollFlag(1);
    });
}

void SKTCanvasEditor::unScrollLockObjects()
{
    UndoStep step(*this, QStringLiteral("Scroll Unlock"));
    setOnTargets([](const SKTGraphicPtr &g) {
        if (isScrollLockableKind(*g))
            g->setScrollFlag(0);
    });
}

// Takes the selected graphics of every kind and, unlike the locks, does not extend to the rest of
// their groups.
void SKTCanvasEditor::removeManualLayerIndex()
{
    UndoStep step(*this, QStringLiteral("Remove Layer Index"));
    for (const SKTGraphicPtr &g : selectedGraphics())
        g->setManualLayerIndex(0);
}

// --- Stacking order ---

SKTGraphicList SKTCanvasEditor::selectableGraphics() const
{
    return grabSelectableArray(graphics());
}

// Only the front-most selected graphic moves, even when several are selected. The layer listing is
// refreshed on every path, including those that move nothing.
void SKTCanvasEditor::bringForward()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty()) {
        if (m_host)
            m_host->refreshLayerListing();
        return;
    }
    const SKTGraphicPtr g = selected.first();
    const QRectF r = g->bounds();
    const int i = indexOfGraphic(g.get());
    int target = -1;
    // Scanning from the front finds the front-most overlapping graphic, not the nearest one. With
    // g at 4 and overlaps at 1 and 3, the target is 1, so g ends up in front of both.
    for (int j = 0; j < i; ++j) {
        if (graphics().at(j)->bounds().intersects(r)) {
            target = j;
            break;
        }
    }
    if (target >= 0) {
        UndoStep step(*this, QStringLiteral("Bring Forward"));
        // The target lies before i, so taking g out does not shift it and the index can be used
        // unchanged.
        m_document->removeGraphicAtIndex(i);
        m_document->insertGraphic(g, target);
        // The selection is expressed in indexes and g now sits at another one, so it has to be
        // selected again.
        manuallySelectGraphic(g);
    }
    if (m_host)
        m_host->refreshLayerListing();
}

void SKTCanvasEditor::sendBackward()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty()) {
        if (m_host)
            m_host->refreshLayerListing();
        return;
    }
    const SKTGraphicPtr g = selected.first();
    const QRectF r = g->bounds();
    // The search runs over selectable graphics, so an overlapping background that cannot be
    // selected is never chosen as the one to go behind. Positions in this list are not page
    // indexes, which is why they are looked up again below.
    const SKTGraphicList s = selectableGraphics();
    const qsizetype a = s.indexOf(g);
    SKTGraphicPtr behind;
    // When g is not in the list, a is -1. Without the test on a, the loop would then start at 0
    // and compare g with graphics in front of it.
    for (qsizetype p = a + 1; a >= 0 && p < s.size(); ++p) {
        if (s.at(p)->bounds().intersects(r)) {
            behind = s.at(p);
            break;
        }
    }
    if (behind) {
        UndoStep step(*this, QStringLiteral("Send Backward"));
        // Taken before the removal on purpose. With g at 1 and the other at 3, removing g shifts
        // the other to 2, and inserting at 3 puts g directly behind it.
        const int j = indexOfGraphic(behind.get());
        m_document->removeGraphicAtIndex(indexOfGraphic(g.get()));
        m_document->insertGraphic(g, j);
        manuallySelectGraphic(g);
    }
    if (m_host)
        m_host->refreshLayerListing();
}

// Callers must have checked that a document is bound and something is selected. A negative
// insertAt asks for the back of the stack.
void SKTCanvasEditor::moveSelectionTo(int insertAt, const QString &actionName)
{
    // Both lists are read before the removal, since afterwards the indexes no longer describe
    // these graphics. The shared pointers in the second list keep them alive while they are off
    // the page.
    const QList<int> indexes = selectionIndexes();
    const SKTGraphicList moving = selectedGraphics();
    UndoStep step(*this, actionName);
    m_document->removeGraphicsAtIndexes(indexes);
    // Computed after the removal, so it counts in the shortened list. With five graphics, the last
    // unselectable and index 1 moving, four remain, the unselectable one is at 3, and the moved
    // one lands at 3 in front of it.
    if (insertAt < 0) {
        // The first graphic that cannot be selected, else the very back.
        insertAt = int(graphics().size());
        for (qsizetype t = 0; t < graphics().size(); ++t) {
            if (!graphics().at(t)->selectable()) {
                insertAt = int(t);
                break;
            }
        }
    }
    // Consecutive indexes keep the moved graphics together in their former order: three graphics
    // at 2 go to 2, 3 and 4. The same list then selects them.
    QList<int> targets;
    for (int k = 0; k < moving.size(); ++k)
        targets.append(insertAt + k);
    m_document->insertGraphics(moving, targets);
    changeSelectionIndexes(targets);
}

void SKTCanvasEditor::bringToFront()
{
    if (m_document && !selectionIndexes().isEmpty())
        moveSelectionTo(0, QStringLiteral("Bring To Front"));
    if (m_host)
        m_host->refreshLayerListing();
}

void SKTCanvasEditor::sendToBack()
{
    if (m_document && !selectionIndexes().isEmpty())
        moveSelectionTo(-1, QStringLiteral("Send To Back"));
    if (m_host)
        m_host->refreshLayerListing();
}

// --- Alignment and sizing ---

SKTGraphicPtr SKTCanvasEditor::lastSelectedGraphic() const
{
    // The list runs front to back, so where selected graphics overlap under the click, the
    // front-most wins.
    const SKTGraphicList selected = selectedGraphics();
    for (const SKTGraphicPtr &g : selected) {
        const QRectF b = g->bounds();
        // Left and top edges inside, right and bottom edges outside.
        if (m_lastTouchPoint.x() >= b.left() && m_lastTouchPoint.x() < b.right() && m_lastTouchPoint.y() >= b.top()
            && m_lastTouchPoint.y() < b.bottom())
            return g;
    }
    // No clicked graphic: the first selected one, never the zero rectangle.
    return selected.isEmpty() ? nullptr : selected.first();
}

// Skipping equal bounds spares graphics already in place a needless change.
void SKTCanvasEditor::setBoundsIfDifferent(const SKTGraphicPtr &graphic, const QRectF &bounds)
{
    if (graphic->bounds() != bounds)
        graphic->setBounds(bounds);
}

// With fewer than two selected graphics nothing is placed, but the form options are still
// realigned. That call comes after the undo step has gone out of scope.
void SKTCanvasEditor::applyEdgeCommand(const QString &name,
                                       const std::function<QRectF(QRectF, const QRectF &)> &placed,
                                       bool referenceIsFirst)
{
    const SKTGraphicList selected = selectedGraphics();
    if (selected.size() >= 2) {
        const SKTGraphicPtr reference = referenceIsFirst ? selected.first() : lastSelectedGraphic();
        // A copy, so every graphic is measured against the same rectangle throughout the loop.
        const QRectF ref = reference->bounds();
        UndoStep step(*this, name);
        // A first-selected reference is skipped by starting at 1. A clicked one can be anywhere in
        // the list, so it is visited too, and its placement simply yields its own bounds.
        for (qsizetype i = referenceIsFirst ? 1 : 0; i < selected.size(); ++i) {
            const SKTGraphicPtr &g = selected.at(i);
            setBoundsIfDifferent(g, placed(g->bounds(), ref));
        }
    }
    reAlignFormOptions();
}

void SKTCanvasEditor::alignLeftEdges()
{
    // moveLeft shifts the rectangle and keeps its width, whereas setLeft would stretch it.
    applyEdgeCommand(QStringLiteral("Align Left Edges"), [](QRectF b, const QRectF &ref) {
        b.moveLeft(ref.x());
        return b;
    }, false);
}

void SKTCanvasEditor::alignRightEdges()
{
    // With the reference at x 100 and 50 wide, a graphic 30 wide goes to 120, so both end at 150.
    applyEdgeCommand(QStringLiteral("Align Right Edges"), [](QRectF b, const QRectF &ref) {
        b.moveLeft(ref.x() + ref.width() - b.width());
        return b;
    }, false);
}

void SKTCanvasEditor::alignTopEdges()
{
    applyEdgeCommand(QStringLiteral("Align Top Edges"), [](QRectF b, const QRectF &ref) {
        b.moveTop(ref.y());
        return b;
    }, false);
}

void SKTCanvasEditor::alignBottomEdges()
{
    applyEdgeCommand(QStringLiteral("Align Bottom Edges"), [](QRectF b, const QRectF &ref) {
        b.moveTop(ref.y() + ref.height() - b.height());
        return b;
    }, false);
}

void SKTCanvasEditor::alignHorizontalCenters()
{
    // The reference is the front-most selected graphic, and the last click plays no part. A
    // reference at x 100 and 50 wide has its centre at 125, so a graphic 30 wide goes to 110.
    applyEdgeCommand(QStringLiteral("Align Horizontal Centers"), [](QRectF b, const QRectF &ref) {
        b.moveLeft(ref.x() + ref.width() * 0.5 - b.width() * 0.5);
        return b;
    }, true);
}

void SKTCanvasEditor::alignVerticalCenters()
{
    applyEdgeCommand(QStringLiteral("Align Vertical Centers"), [](QRectF b, const QRectF &ref) {
        b.moveTop(ref.y() + ref.height() * 0.5 - b.height() * 0.5);
        return b;
    }, true);
}

void SKTCanvasEditor::makeSameWidth()
{
    // The left edge stays where it is and the right edge moves.
    applyEdgeCommand(QStringLiteral("Make Same Width"), [](QRectF b, const QRectF &ref) {
        b.setWidth(ref.width());
        return b;
    }, false);
}

void SKTCanvasEditor::makeSameHeight()
{
    applyEdgeCommand(QStringLiteral("Make Same Height"), [](QRectF b, const QRectF &ref) {
        b.setHeight(ref.height());
        return b;
    }, false);
}

void SKTCanvasEditor::makeSameSize()
{
    UndoStep step(*this, QStringLiteral("Make Same Size"));
    makeSameWidth();
    makeSameHeight();
}

// The two graphics with the lowest starts never move: they set the gap, and the third onwards are
// placed by it. With exactly two, nothing changes position.
void SKTCanvasEditor::distribute(bool horizontal)
{
    SKTGraphicList sorted = selectedGraphics();
    auto start = [horizontal](const SKTGraphicPtr &g) { return horizontal ? g->bounds().x() : g->bounds().y(); };
    auto extent = [horizontal](const SKTGraphicPtr &g) {
        return horizontal ? g->bounds().width() : g->bounds().height();
    };
    // Starts are compared in whole points, so 10.2 and 10.9 count as equal, and the stable sort
    // leaves such graphics in front-to-back order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const SKTGraphicPtr &a, const SKTGraphicPtr &b) { return arrangeTrunc32(start(a)) < arrangeTrunc32(start(b)); });
    if (sorted.size() >= 2) {
        const int a = arrangeTrunc32(start(sorted.at(0)) + extent(sorted.at(0)));
        const int b = arrangeTrunc32(start(sorted.at(1)) + extent(sorted.at(1)));
        int gap = 0;
        int edge = 0;
        // With spans 0 to 20 and 30 to 50, the gap is 30 - 20 = 10 and edge starts at 50. A third
        // graphic then goes to 60.
        if (b > a) {
            gap = std::abs(arrangeTrunc32(start(sorted.at(1))) - a);
            edge = b;
        } else {
            gap = std::abs(arrangeTrunc32(start(sorted.at(0))) - b);
            edge = a;
        }
        UndoStep step(*this, horizontal ? QStringLiteral("Distribute Horizontally") : QStringLiteral("Distribute Vertically"));
        for (qsizetype i = 2; i < sorted.size(); ++i) {
            edge += gap;
            QRectF r = sorted.at(i)->bounds();
            if (horizontal)
                r.moveLeft(edge);
            else
                r.moveTop(edge);
            setBoundsIfDifferent(sorted.at(i), r);
            // Truncating keeps the running edge on whole points: a graphic placed at 60 and 20.7
            // wide leaves the edge at 80.
            edge = arrangeTrunc32(edge + extent(sorted.at(i)));
        }
    }
    reAlignFormOptions();
}

void SKTCanvasEditor::alignHorizontalSpacing()
{
    distribute(true);
}

void SKTCanvasEditor::alignVerticalSpacing()
{
    distribute(false);
}

void SKTCanvasEditor::alignWithGrid()
{
    if (!m_grid || !m_grid->canAlign())
        return;
    // Opened only after the grid has been checked, so a missing or unusable grid starts no step.
    UndoStep step(*this, QStringLiteral("Grid Selected Graphics"));
    for (const SKTGraphicPtr &g : selectedGraphics())
        setBoundsIfDifferent(g, m_grid->alignedRect(g->bounds()));
}

void SKTCanvasEditor::makeNaturalSize()
{
    const SKTGraphicList selected = selectedGraphics();
    if (selected.isEmpty())
        return;
    UndoStep step(*this, QStringLiteral("Make Natural Size"));
    // Graphics that have no natural size are passed over while the rest of the selection is still
    // resized.
    for (const SKTGraphicPtr &g : selected)
        if (g->canMakeNaturalSize())
            g->makeNaturalSize();
}

// --- Centring, in whole points ---

void SKTCanvasEditor::centerGroup()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty())
        return;
    const auto s = SKTDocument::findMinScreenXForArray(selected);
    const auto S = SKTDocument::findMaxScreenWidthForArray(selected);
    const auto p = m_document->findMinScreenX();
    const int P = m_document->findMaxScreenWidth();
    // The extents are optional, and if one is missing the method leaves before opening a step or
    // moving anything.
    if (!s || !S || !p)
        return;
    UndoStep step(*this, QString());
    m_document->trimAllObjects((*s + (*S - *s) / 2) - (P - *p) / 2, selected);
}

void SKTCanvasEditor::centerOnCanvas()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty())
        return;
    const auto s = SKTDocument::findMinScreenXForArray(selected);
    const auto S = SKTDocument::findMaxScreenWidthForArray(selected);
    if (!s || !S)
        return;
    UndoStep step(*this, QString());
    // Passes the selection's centre minus the canvas centre. A selection from 100 to 300 has its
    // centre at 200, so on a canvas 960 wide the value is -280, negative because the selection
    // lies to the left.
    m_document->trimAllObjects((*s + (*S - *s) / 2) - m_document->pageDefaultCanvasWidth() / 2, selected);
}

void SKTCanvasEditor::centerWithinGroup()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty())
        return;
    const auto s = SKTDocument::findMinScreenXForArray(selected);
    const auto S = SKTDocument::findMaxScreenWidthForArray(selected);
    if (!s || !S)
        return;
    const SKTGraphicPtr first = selected.first();
    // The group is that of the first selected graphic, which is itself left out, so its own
    // position does not affect the target centre.
    const SKTGraphicList mates = findMatchingGroupObjects(*first);
    std::optional<int> g = mates.isEmpty() ? std::nullopt : SKTDocument::findMinScreenXForArray(mates);
    std::optional<int> G = mates.isEmpty() ? std::nullopt : SKTDocument::findMaxScreenWidthForArray(mates);
    // Without mates to measure, the first graphic's own span stands in. At x 10.6 and 50 wide it
    // gives 10 and 60, hence a centre of 35.
    if (!g || !G) {
        g = arrangeTrunc32(first->bounds().x());
        G = arrangeTrunc32(first->bounds().x() + first->bounds().width());
    }
    UndoStep step(*this, QString());
    // A selection from 0 to 50 and mates from 100 to 300 give 25 - 200 = -175. Halving the integer
    // spans drops any half point.
    m_document->trimAllObjects((*s + (*S - *s) / 2) - (*g + (*G - *g) / 2), selected);
}
