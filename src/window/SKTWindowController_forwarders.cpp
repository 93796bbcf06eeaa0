// The page questions of graphics, the generator and the document, passed to
// this window's canvas. A window without its page answers nothing.
#include "window/SKTWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"

// Gate for nearly all the forwarders below: it yields the page's context, or null when the window
// is detached, the editor has no document, or the page context is missing or of another type. The
// forwarders ask for it anew on each call and don't store it, so a document that goes away or a
// window that detaches takes effect at the next call. Callers must test the result before using
// it.
PageGraphicsContext *SKTWindowController::canvasContext() const
{
    // The detached flag is tested first, so a detached window returns before m_editor is touched
    // at all.
    if (m_detached || !m_editor->document())
        return nullptr;
    // A dynamic_cast of a null pointer or of an object of another type gives null, so both cases
    // end up as "no page" for the callers.
    return dynamic_cast<PageGraphicsContext *>(m_editor->pageContext());
}

QString SKTWindowController::grabNextImageName()
{
    // The context serves only as a check here; the name itself comes from the inserter.
    return canvasContext() ? m_inserter->getNextImageName() : QString();
}

QString SKTWindowController::grabCurrentDocPath()
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->grabCurrentDocPath() : QString();
}

QPointF SKTWindowController::grabLastTouchPoint()
{
    PageGraphicsContext *c = canvasContext();
    // Without a page the result is (0, 0), which a caller can't tell from a touch at the origin.
    return c ? c->grabLastTouchPoint() : QPointF();
}

std::optional<QString> SKTWindowController::getDocumentPageName()
{
    PageGraphicsContext *c = canvasContext();
    // An absent value, not an empty string, stands for "no page", so callers can tell the two
    // apart.
    return c ? c->getDocumentPageName() : std::nullopt;
}

bool SKTWindowController::isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect)
{
    PageGraphicsContext *c = canvasContext();
    // False also covers a window without a page, so to the caller every location then looks free.
    return c && c->isThereGraphicAtNewLocation(graphic, rect);
}

bool SKTWindowController::isThereGraphicAtRect(const QRectF &rect)
{
    PageGraphicsContext *c = canvasContext();
    return c && c->isThereGraphicAtRect(rect);
}

std::shared_ptr<SKTGraphic> SKTWindowController::grabSectionNearBy(const SKTGraphic &section, bool above)
{
    PageGraphicsContext *c = canvasContext();
    // Callers must be ready for a null section, since that is the answer when there is no page.
    return c ? c->grabSectionNearBy(section, above) : nullptr;
}

std::vector<std::shared_ptr<SKTGraphic>> SKTWindowController::findObjectsInSection(const SKTGraphic &graphic)
{
    PageGraphicsContext *c = canvasContext();
    // Without a page the vector is empty, so a caller can loop over the result with no check of
    // its own.
    return c ? c->findObjectsInSection(graphic) : std::vector<std::shared_ptr<SKTGraphic>>();
}

std::shared_ptr<SKTGraphic> SKTWindowController::grabMySection(int sectionNumber)
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->grabMySection(sectionNumber) : nullptr;
}

std::shared_ptr<SKTGraphic> SKTWindowController::sectionUnderPoint(const QPointF &point)
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->sectionUnderPoint(point) : nullptr;
}

std::shared_ptr<SKTGraphic> SKTWindowController::grabTopMostObjectInSection(const SKTGraphic &section)
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->grabTopMostObjectInSection(section) : nullptr;
}

std::shared_ptr<SKTGraphic> SKTWindowController::grabBottomMostObjectInSection(const SKTGraphic &section)
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->grabBottomMostObjectInSection(section) : nullptr;
}

void SKTWindowController::identifyAndPushSectionsDownwardByOnePixel(const QRectF &rect)
{
    // Commands that return nothing are silently dropped without a page, so the caller gets no sign
    // that no section was moved.
    if (PageGraphicsContext *c = canvasContext())
        c->identifyAndPushSectionsDownwardByOnePixel(rect);
}

void SKTWindowController::identifyAndPushSectionsDownwardByDifference(const QRectF &rect)
{
    if (PageGraphicsContext *c = canvasContext())
        c->identifyAndPushSectionsDownwardByDifference(rect);
}

void SKTWindowController::pushSectionObjectsDown(int sectionNumber, int amount)
{
    if (PageGraphicsContext *c = canvasContext())
        c->pushSectionObjectsDown(sectionNumber, amount);
}

void SKTWindowController::reAlignFormOptions()
{
    if (PageGraphicsContext *c = canvasContext())
        c->reAlignFormOptions();
}

void SKTWindowController::reAlignSectionObjects(SKTGraphic &section)
{
    if (PageGraphicsContext *c = canvasContext())
        c->reAlignSectionObjects(section);
}

// Although named like a question, it returns nothing; the graphic is passed as a changeable
// reference, so any outcome has to reach the caller by another way than a return value.
void SKTWindowController::isObjectStillInSameSectionGrid(SKTGraphic &graphic, const QPointF &point)
{
    if (PageGraphicsContext *c = canvasContext())
        c->isObjectStillInSameSectionGrid(graphic, point);
}

std::shared_ptr<SKTGraphic> SKTWindowController::grabHandleBarSection(const SKTGraphic &handleBar)
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->grabHandleBarSection(handleBar) : nullptr;
}

void SKTWindowController::manuallySelectGraphic(const std::shared_ptr<SKTGraphic> &graphic)
{
    if (PageGraphicsContext *c = canvasContext())
        c->manuallySelectGraphic(graphic);
}

void SKTWindowController::manuallyRemoveGraphic(const std::shared_ptr<SKTGraphic> &graphic)
{
    if (PageGraphicsContext *c = canvasContext())
        c->manuallyRemoveGraphic(graphic);
}

QRectF SKTWindowController::grabSectionRect(const QPointF &point, const QRectF &rect)
{
    PageGraphicsContext *c = canvasContext();
    // The fallback is a null rectangle of zero size, not the rect that was passed in, so a caller
    // that wants to keep its own rectangle must check for that.
    return c ? c->grabSectionRect(point, rect) : QRectF();
}

QRectF SKTWindowController::grabOverLappingSectionCell(const QPointF &point)
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->grabOverLappingSectionCell(point) : QRectF();
}

void SKTWindowController::reAlignAllSectionObjects()
{
    if (PageGraphicsContext *c = canvasContext())
        c->reAlignAllSectionObjects();
}

bool SKTWindowController::isThereGraphicAtRect_includingSection(const QRectF &rect)
{
    // The editor answers this one, not the context. The check still comes first, so a detached
    // window or one without a document gives false and the editor isn't asked.
    return canvasContext() && m_editor->isThereGraphicAtRect_includingSection(rect);
}

void SKTWindowController::identifyAndPushSectionsDownward(const QRectF &rect)
{
    if (PageGraphicsContext *c = canvasContext())
        c->identifyAndPushSectionsDownward(rect);
}

void SKTWindowController::shiftSectionHandle(const SKTGraphic &section)
{
    if (PageGraphicsContext *c = canvasContext())
        c->shiftSectionHandle(section);
}

int SKTWindowController::findNextGroupNumber()
{
    // Zero is the answer without a page, and the editor is then not asked for a number.
    return canvasContext() ? m_editor->findNextGroupNumber() : 0;
}

QList<std::shared_ptr<SKTGraphic>> SKTWindowController::sortSectionObjects()
{
    PageGraphicsContext *c = canvasContext();
    return c ? c->sortSectionObjects() : QList<std::shared_ptr<SKTGraphic>>();
}

bool SKTWindowController::doesSelectedTableContainBackgroundPattern() const
{
    // The inserter is asked about the selected table only once a page is known to exist; otherwise
    // the answer is false.
    return canvasContext() && m_inserter->doesSelectedTableContainBackgroundPattern();
}

void SKTWindowController::removeTableBackgroundPattern()
{
    // The order matters: the inserter runs only with a page, and the view is repainted only when
    // the inserter reports true, so a call that removes nothing costs no repaint.
    if (canvasContext() && m_inserter->removeTableBackgroundImage())
        m_graphicView->update();
}

void SKTWindowController::stopEditingInGraphicView()
{
    // Only the detached flag is tested here, not the whole page check, so editing can be ended
    // even when the editor has no document.
    if (!m_detached)
        m_graphicView->stopEditing();
}

void SKTWindowController::addPlaceHolderAddress(const QPointF &point)
{
    // Leaving early skips both the insertion and the repaint, so a drop on a window without a page
    // changes nothing.
    if (!canvasContext())
        return;
    m_inserter->addLabelPlaceholder_drag(point);
    // The view is updated after the insertion, whatever its outcome, since no result is looked at
    // here.
    m_graphicView->update();
}
