// Bindings, observation, hit tests, queries, selection commands, nudge,
// delete and the undo that selects what it brought back.
#include "canvas/SKTCanvasEditor.h"

#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTCanvasTargets.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTSelection.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/UndoManager.h"

#include <QSet>
#include <QFileInfo>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

namespace {

// graphics() returns a reference, so the empty answer for a canvas without a document has to be an
// object that outlives the call.
const SKTGraphicList kNoGraphics;

// The page questions of one canvas: its own graphics, selection and last click.
class CanvasPageContext : public PageGraphicsContext
{
public:
    // The lambdas capture the parameter and not m_editor, which is set only after the base class
    // is built. They ask the editor on each call, so they follow a later change of document or
    // selection.
    explicit CanvasPageContext(SKTCanvasEditor &editor)
        : PageGraphicsContext([&editor] { return editor.graphics(); },
                              [&editor](const SKTGraphic &g) {
                                  const int i = editor.indexOfGraphic(&g);
                                  return i >= 0 && editor.selection() && editor.selection()->contains(i);
                              }),
          m_editor(editor)
    {
    }
    QString grabNextImageName() override
    {
        SKTDocument *doc = m_editor.document();
        return doc ? doc->getNextImageName({}) : QString();
    }
    QPointF grabLastTouchPoint() override { return m_editor.lastTouchPoint(); }
    QString grabCurrentDocPath() override
    {
        SKTDocument *doc = m_editor.document();
        if (!doc || doc->fileURL().isEmpty())
            return {};
        // Drops only the last suffix: "/pages/home.v2.ext" becomes "/pages/home.v2". Without a
        // document or a file the method has already returned an empty string.
        const QFileInfo info(doc->fileURL());
        return info.path() + QLatin1Char('/') + info.completeBaseName();
    }
    // No value means that the canvas has no document, which a caller can tell apart from a
    // document whose page name is empty.
    std::optional<QString> getDocumentPageName() override
    {
        if (SKTDocument *doc = m_editor.document())
            return doc->pageName();
        return std::nullopt;
    }
    bool isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect) override
    {
        return m_editor.isThereGraphicAtNewLocation(graphic, rect);
    }
    bool isThereGraphicAtRect(const QRectF &rect) override { return m_editor.isThereGraphicAtRect(rect); }
    void manuallySelectGraphic(const std::shared_ptr<SKTGraphic> &graphic) override
    {
        m_editor.manuallySelectGraphic(graphic);
    }
    // Takes the graphic out of the selection only; it stays in the document.
    void manuallyRemoveGraphic(const std::shared_ptr<SKTGraphic> &graphic) override
    {
        m_editor.manuallyRemoveGraphic(graphic);
    }
    void refocusResponsiveAlignment(SKTGraphic &section) override
    {
        if (SKTCanvasHost *host = m_editor.host())
            host->refocusResponsiveAlignment(section);
    }

private:
    SKTCanvasEditor &m_editor;
};

bool isRadioOrCheckbox(const SKTGraphic &g)
{
    const QString type = g.formType();
    return type == QLatin1String("radio") || type == QLatin1String("checkbox");
}

// Compares by pointer and keeps the order of first arrival, so two graphics that look alike both
// stay in the list.
void appendUnique(SKTGraphicList &list, const SKTGraphicPtr &g)
{
    if (!list.contains(g))
        list.append(g);
}

} // namespace

SKTCanvasEditor::SKTCanvasEditor(QObject *parent)
    : QObject(parent), m_context(std::make_unique<CanvasPageContext>(*this)),
      m_targets(std::make_unique<SKTCanvasTargets>())
{
}

// The document and the graphics hold plain pointers to the context and to this observer. Both must
// be withdrawn before the members go, or the next change would call into a destroyed object.
SKTCanvasEditor::~SKTCanvasEditor()
{
    if (m_document)
        m_document->detachPageContext(m_context.get());
    stopObserving(m_observed);
}

// --- Bindings ---

void SKTCanvasEditor::setDocument(SKTDocument *document)
{
    // The old document is let go completely before the new one is taken: first its signals, then
    // the observation of its graphics, then the page context. A signal arriving in between would
    // otherwise be applied to the wrong list.
    for (const auto &c : std::as_const(m_documentConnections))
        disconnect(c);
    m_documentConnections.clear();
    stopObserving(m_observed);
    m_observed.clear();
    if (m_document)
        m_document->detachPageContext(m_context.get());
    m_document = document;
    if (document) {
        document->attachPageContext(m_context.get());
        // A copy of the document's list in the same order. onGraphicsRemoved needs it to turn
        // indexes back into graphics, so insertions and removals must keep it in step with the
        // document.
        m_observed = document->graphics();
        startObserving(m_observed);
        m_documentConnections.append(
            connect(document, &SKTDocument::graphicsInserted, this, &SKTCanvasEditor::onGraphicsInserted));
        m_documentConnections.append(
            connect(document, &SKTDocument::graphicsRemoved, this, &SKTCanvasEditor::onGraphicsRemoved));
        // When destroyed is emitted only the QObject part of the document is left, so the context
        // is not detached here. The graphics are still held by m_observed, which is why
        // observation can be ended on them.
        m_documentConnections.append(connect(document, &QObject::destroyed, this, [this] {
            stopObserving(m_observed);
            m_observed.clear();
            m_document = nullptr;
        }));
    }
    Q_EMIT needsDisplay();
}

void SKTCanvasEditor::setSelection(SKTSelection *selection)
{
    disconnect(m_selectionConnection);
    m_selection = selection;
    disconnect(m_selectionGone);
    if (selection) {
        m_selectionConnection = connect(selection, &SKTSelection::selectionChanged, this, &SKTCanvasEditor::onSelectionChanged);
        // With the pointer cleared, selectionIndexes() answers with an empty list, and the canvas
        // goes on as if nothing were selected.
        m_selectionGone = connect(selection, &QObject::destroyed, this, [this] { m_selection = nullptr; });
    }
    Q_EMIT needsDisplay();
}

void SKTCanvasEditor::setGrid(SKTGrid *grid)
{
    disconnect(m_gridConnection);
    m_grid = grid;
    disconnect(m_gridGone);
    if (grid) {
        m_gridConnection = connect(grid, &SKTGrid::anyChanged, this, &SKTCanvasEditor::needsDisplay);
        m_gridGone = connect(grid, &QObject::destroyed, this, [this] { m_grid = nullptr; });
    }
    Q_EMIT needsDisplay();
}

const SKTGraphicList &SKTCanvasEditor::graphics() const
{
    return m_document ? m_document->graphics() : kNoGraphics;
}

QList<int> SKTCanvasEditor::selectionIndexes() const
{
    return m_selection ? m_selection->indexes() : QList<int>();
}

// The way by which the editor's commands set the selection. Indexes outside the page are dropped:
// with three graphics, {0, 3, -1} becomes {0}. The host is told on each call, even if the
// selection stays the same.
void SKTCanvasEditor::changeSelectionIndexes(const QList<int> &indexes)
{
    Q_ASSERT_X(m_selection, "changeSelectionIndexes", "An SKTGraphicView's 'selectionIndexes' property is not bound to anything.");
    if (!m_selection)
        return;
    const int count = int(graphics().size());
    QList<int> valid;
    for (int i : indexes)
        if (i >= 0 && i < count)
            valid.append(i);
    m_selection->setIndexes(valid);
    if (m_host) {
        m_host->graphicTouched();
        m_host->updateLineSpacing();
    }
}

// Follows the order of the selection's indexes. The range check covers a selection that holds
// indexes the current list does not have, for instance after the document was exchanged.
SKTGraphicList SKTCanvasEditor::selectedGraphics() const
{
    SKTGraphicList out;
    const SKTGraphicList &all = graphics();
    const QList<int> indexes = selectionIndexes();
    out.reserve(indexes.size());
    for (int i : indexes)
        if (i >= 0 && i < all.size())
            out.append(all.at(i));
    return out;
}

// Finds by address, not by content, and returns -1 for a graphic that is not on this page. Callers
// test for that before they use the index.
int SKTCanvasEditor::indexOfGraphic(const SKTGraphic *graphic) const
{
    const SKTGraphicList &all = graphics();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).get() == graphic)
            return int(i);
    return -1;
}

void SKTCanvasEditor::setZoomFactor(double factor)
{
    // The negated test turns away NaN as well as zero and negative factors. The comparison is made
    // in float because the zoom is stored so: a double 1.1 never equals the stored 1.1f, and each
    // call would measure everything again.
    if (!(factor > 0) || float(factor) == m_zoom)
        return;
    m_zoom = float(factor);
    // The areas known to be drawn were measured with the old handles.
    for (auto &[graphic, known] : m_drawingBounds)
        known = graphic->drawingBounds(m_zoom);
}

// --- Observation ---

void SKTCanvasEditor::startObserving(const SKTGraphicList &list)
{
    for (const SKTGraphicPtr &g : list) {
        if (!g)
            continue;
        g->addObserver(this);
        m_drawingBounds[g.get()] = g->drawingBounds(m_zoom);
    }
}

// Also forgets the area known to be drawn. Whoever still needs that area for a repaint must read
// it before calling this.
void SKTCanvasEditor::stopObserving(const SKTGraphicList &list)
{
    for (const SKTGraphicPtr &g : list) {
        if (!g)
            continue;
        g->removeObserver(this);
        m_drawingBounds.erase(g.get());
    }
}

// Called by each observed graphic after a change. It repaints what the change touched and, while
// an undo or redo runs, notes the graphic's index so that performUndoStep can select it
// afterwards.
void SKTCanvasEditor::graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &)
{
    if (EditionSettings::shared().redrawOnEveryChange)
        Q_EMIT needsDisplay();
    if (graphic.keyPathsForValuesAffectingDrawingBounds().contains(key)) {
        // Both the area it left and the one it now covers.
        QRectF &known = m_drawingBounds[&graphic];
        const QRectF now = graphic.drawingBounds(m_zoom);
        // A graphic without an entry has just been given an empty rectangle by the lookup, and
        // then there is no old area to repaint.
        if (!known.isNull())
            Q_EMIT needsDisplayInRect(known);
        Q_EMIT needsDisplayInRect(now);
        known = now;
    } else {
        // Any other key may change the look too (a text's font, size or
        // alignment): an undo or a script sets it without the inspector's
        // own redraw.
        Q_EMIT needsDisplayInRect(graphic.drawingBounds(m_zoom));
        // Leaves before the recording below: a key that affects neither bounds nor contents is
        // repainted, but does not make an undo select the graphic.
        if (!graphic.keyPathsForValuesAffectingDrawingContents().contains(key))
            return;
    }
    if (m_undoSelectionIndexes) {
        const int i = indexOfGraphic(&graphic);
        if (i >= 0)
            m_undoSelectionIndexes->append(i);
    }
}

void SKTCanvasEditor::onGraphicsInserted(const QList<int> &indexes)
{
    if (m_selection)
        m_selection->graphicsInserted(indexes);
    const SKTGraphicList &all = graphics();
    SKTGraphicList added;
    for (int i : indexes) {
        if (i < 0 || i >= all.size())
            continue;
        // The indexes are places in the finished list, so ascending order rebuilds the same order
        // here. Inserting 1 and 3 into [a, b, c] gives [a, X, b, Y, c]. The minimum keeps the
        // insertion within the list's end.
        m_observed.insert(std::min<qsizetype>(i, m_observed.size()), all.at(i));
        added.append(all.at(i));
    }
    startObserving(added);
    for (const SKTGraphicPtr &g : std::as_const(added))
        Q_EMIT needsDisplayInRect(m_drawingBounds[g.get()]);
    if (m_undoSelectionIndexes)
        m_undoSelectionIndexes->append(indexes);
    // Whatever inserted them (a menu, a drop, an undo), the layers list shows
    // them once the insertion is done; one rebuild for a whole batch.
    if (m_host && !m_layerRefreshPending) {
        m_layerRefreshPending = true;
        // A zero timer fires once control is back in the event loop, so ten insertions in a row
        // lead to one rebuild. The flag is cleared before the refresh, which lets an insertion
        // made during it ask for another. The host is tested again because it may have been unset
        // meanwhile.
        QTimer::singleShot(0, this, [this] {
            m_layerRefreshPending = false;
            if (m_host)
                m_host->refreshLayerListing();
        });
    }
}

void SKTCanvasEditor::onGraphicsRemoved(const QList<int> &indexes)
{
    SKTGraphicList removed;
    QList<int> sorted = SKTSelection::normalized(indexes);
    // From the highest index down, so that taking one out does not shift those still to come. For
    // {1, 3} the graphic at 3 goes first, then the one at 1; prepending puts them back into
    // ascending order.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        if (*it < m_observed.size())
            removed.prepend(m_observed.takeAt(*it));
    }
    for (const SKTGraphicPtr &g : std::as_const(removed)) {
        const auto found = m_drawingBounds.find(g.get());
        Q_EMIT needsDisplayInRect(found != m_drawingBounds.end() ? found->second : g->drawingBounds(m_zoom));
    }
    // Must follow the repaint loop, because it erases the known areas which that loop reads.
    stopObserving(removed);
    if (m_selection)
        m_selection->graphicsRemoved(indexes);
    Q_EMIT graphicsRemoved(removed);
}

// Both lists must be sorted in ascending order, since membership is found by binary search. Going
// from {0, 2} to {2, 5} repaints 0 and 5 and leaves 2 alone.
void SKTCanvasEditor::onSelectionChanged(const QList<int> &oldIndexes, const QList<int> &newIndexes)
{
    // Only graphics whose selection state changed are repainted.
    const SKTGraphicList &all = graphics();
    auto dirty = [&](int i) {
        if (i >= 0 && i < all.size())
            Q_EMIT needsDisplayInRect(all.at(i)->drawingBounds(m_zoom));
    };
    for (int i : oldIndexes)
        if (!std::binary_search(newIndexes.begin(), newIndexes.end(), i))
            dirty(i);
    for (int i : newIndexes)
        if (!std::binary_search(oldIndexes.begin(), oldIndexes.end(), i))
            dirty(i);
}

// --- Hit testing ---

bool SKTCanvasEditor::isPickable(const SKTGraphic &graphic)
{
    return !EditionSettings::shared().templateViewerMode && graphic.selectable() && !isRadioOrCheckbox(graphic);
}

// The lowest index that is hit wins, so the front of the page is the start of the list. Handles
// count only on selected graphics and are tried before the contents. A handle of 0 means that the
// body was hit, and an empty Hit that nothing was.
SKTCanvasEditor::Hit SKTCanvasEditor::graphicUnderPoint(const QPointF &point) const
{
    const SKTGraphicList &all = graphics();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SKTGraphicPtr &g = all.at(i);
        // Also refreshes the turned outline of a rotated graphic for this
        // canvas's zoom: a picture or print drawn since left it unzoomed.
        const QRectF area = g->drawingBounds(m_zoom);
        const bool inside = g->rotationAngle() > 0 ? g->rotatedBoundingPath().contains(point) : area.contains(point);
        if (!inside)
            continue;
        const bool selected = m_selection && m_selection->contains(int(i));
        if (selected) {
            if (const int handle = g->handleUnderPoint(point, m_zoom))
                return Hit{g, int(i), selected, handle};
        }
        if (g->isContentsUnderPoint(point))
            return Hit{g, int(i), selected, 0};
    }
    return {};
}

// Touching is enough: a graphic need not lie wholly inside the rectangle. The drawing bounds are
// used, so the outcome also depends on the zoom.
QList<int> SKTCanvasEditor::indexesOfGraphicsIntersectingRect(const QRectF &rect) const
{
    QList<int> out;
    if (EditionSettings::shared().templateViewerMode)
        return out;
    const SKTGraphicList &all = graphics();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SKTGraphic &g = *all.at(i);
        if (isPickable(g) && g.drawingBounds(m_zoom).intersects(rect))
            out.append(int(i));
    }
    return out;
}

// The selection followed by the unselected members of its groups, each once. With A and B selected
// from a group A, B, C the result is A, B, C. A graphic listed twice would be moved by twice the
// distance.
SKTGraphicList SKTCanvasEditor::graphicsToMove() const
{
    const SKTGraphicList selected = selectedGraphics();
    SKTGraphicList partners;
    for (const SKTGraphicPtr &g : selected) {
        // If an earlier member already brought this one in, its whole group has been collected and
        // need not be searched again.
        if (g->groupNumber() == SKTNone || partners.contains(g))
            continue;
        for (const SKTGraphicPtr &mate : findMatchingGroupObjects(*g))
            appendUnique(partners, mate);
    }
    SKTGraphicList out = selected;
    for (const SKTGraphicPtr &p : std::as_const(partners))
        appendUnique(out, p);
    return out;
}

// --- Queries ---

SKTGraphicList SKTCanvasEditor::textAreas() const { return graphicsWithClass<SKTText>(); }
SKTGraphicList SKTCanvasEditor::images() const { return graphicsWithClass<SKTImage>(); }
SKTGraphicList SKTCanvasEditor::slideshows() const { return graphicsWithClass<SKTSlideshow>(); }
SKTGraphicList SKTCanvasEditor::galleries() const { return graphicsWithClass<SKTGalleryGrid>(); }
SKTGraphicList SKTCanvasEditor::tables() const { return graphicsWithClass<SKTTable>(); }

// Unlike isThereGraphicAtRect, sections and templates count here. Both compare plain bounds,
// without the room that handles take.
bool SKTCanvasEditor::isThereGraphicAtRect_includingSection(const QRectF &rect) const
{
    return std::any_of(graphics().begin(), graphics().end(),
                       [&](const SKTGraphicPtr &g) { return g->bounds().intersects(rect); });
}

bool SKTCanvasEditor::isThereGraphicAtRect(const QRectF &rect) const
{
    return std::any_of(graphics().begin(), graphics().end(), [&](const SKTGraphicPtr &g) {
        return !g->isSectionOrTemplate() && g->bounds().intersects(rect);
    });
}

bool SKTCanvasEditor::isThereGraphicAtPoint(const QPointF &point) const
{
    return grabOverlappingGraphic(point) != nullptr;
}

// Coarser than graphicUnderPoint: it looks at the plain bounds only, so neither a rotated outline
// nor an unfilled inside makes a difference. Sections and templates are passed over.
SKTGraphicPtr SKTCanvasEditor::grabOverlappingGraphic(const QPointF &point) const
{
    for (const SKTGraphicPtr &g : graphics())
        if (!g->isSectionOrTemplate() && g->bounds().contains(point))
            return g;
    return nullptr;
}

// Sections collide only with sections, and other graphics only with each other, since objects are
// meant to lie on sections. The graphic itself is left out, so that a short move over its own old
// place is no collision.
bool SKTCanvasEditor::isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect) const
{
    const bool section = graphic.isSectionOrTemplate();
    for (const SKTGraphicPtr &h : graphics()) {
        if (h.get() != &graphic && h->isSectionOrTemplate() == section && rect.intersects(h->bounds()))
            return true;
    }
    return false;
}

// A graphic that is not on the page gives index -1, which manuallySelectObject turns away.
void SKTCanvasEditor::manuallySelectGraphic(const SKTGraphicPtr &graphic)
{
    manuallySelectObject(indexOfGraphic(graphic.get()));
}

void SKTCanvasEditor::manuallyRemoveGraphic(const SKTGraphicPtr &graphic)
{
    const int i = indexOfGraphic(graphic.get());
    if (i < 0)
        return;
    QList<int> indexes = selectionIndexes();
    indexes.removeAll(i);
    changeSelectionIndexes(indexes);
}

void SKTCanvasEditor::manuallySelectObject(int objectIndex)
{
    if (objectIndex < 0 || objectIndex >= graphics().size())
        return;
    // Adds to the present selection and does not replace it.
    QList<int> indexes = selectionIndexes();
    indexes.append(objectIndex);
    changeSelectionIndexes(indexes);
}

int SKTCanvasEditor::findNextGroupNumber() const
{
    return m_document ? m_document->findNextGroupNumber() : 1;
}

// --- Undo steps ---

SKTCanvasEditor::UndoStep::UndoStep(SKTCanvasEditor &editor, const QString &englishName)
    : m_document(editor.document()), m_name(englishName)
{
    if (!m_document)
        return;
    // Changes made before this command in the same event turn stay a step of their own.
    m_document->undoManager()->closeEventGroup();
    m_document->undoManager()->beginUndoGrouping();
}

SKTCanvasEditor::UndoStep::~UndoStep()
{
    if (!m_document)
        return;
    UndoManager *undo = m_document->undoManager();
    // Has to come before the group is closed, as the name belongs to the group still open. An
    // empty name leaves in place whatever name was set inside the step.
    if (!m_name.isEmpty())
        undo->setActionName(UndoManager::localizedString(m_name));
    undo->endUndoGrouping();
}

// --- Keyboard commands ---

bool SKTCanvasEditor::moveSelectedGraphicsByX(double dx, double dy)
{
    if (selectionIndexes().isEmpty())
        return false;
    Q_EMIT nudged();
    // The group stays open until the return, so the moves of all the graphics are undone together.
    UndoStep step(*this, QStringLiteral("Nudge"));
    SKTGraphic::translateGraphics(graphicsToMove(), dx, dy);
    return true;
}

void SKTCanvasEditor::deleteSelection()
{
    // Both hooks may change the selection, so the indexes are read only after they have run. Read
    // earlier, they could name graphics that are no longer meant to go.
    if (fetchAllPartnerViews)
        fetchAllPartnerViews(*this);
    if (EditionSettings::shared().responsiveMode && checkForSelectedSections)
        checkForSelectedSections(*this);
    const QList<int> indexes = selectionIndexes();
    if (m_document && !indexes.isEmpty()) {
        UndoStep step(*this, QStringLiteral("Delete"));
        m_document->removeGraphicsAtIndexes(indexes);
    }
    if (m_host)
        m_host->refreshLayerListing();
}

// --- Select all, deselection, undo ---

SKTGraphicList SKTCanvasEditor::grabSelectableArray(const SKTGraphicList &list) const
{
    SKTGraphicList out;
    for (const SKTGraphicPtr &g : list)
        if (g->selectable())
            out.append(g);
    return out;
}

void SKTCanvasEditor::selectAll()
{
    // If nothing on the page is selectable, the present selection is left as it is instead of
    // being emptied.
    QList<int> indexes;
    const SKTGraphicList &all = graphics();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i)->selectable())
            indexes.append(int(i));
    if (indexes.isEmpty())
        return;
    changeSelectionIndexes(indexes);
}

// Turns a menu title into a step name: "Text &Box..." loses the shortcut mark and the trailing
// dots and gives "Add Text Box" before translation. A title made only of dots yields an empty
// string, which callers take as no name.
QString SKTCanvasEditor::addActionName(const QString &what)
{
    QString name = what;
    name.remove(u'&');
    while (name.endsWith(u'.') || name.endsWith(QChar(0x2026)))
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty())
        return {};
    return UndoManager::localizedString(QStringLiteral("Add %@")).replace(QLatin1String("%@"), name);
}

// Runs an insertion as one undo step, puts what it made in its place and then selects it. The new
// graphics are found by comparing the page before and after, so the insertion need not report
// them.
void SKTCanvasEditor::selectingInsertedGraphics(const QString &what, const std::function<void()> &insertion,
                                                bool placeClear)
{
    QSet<const SKTGraphic *> before;
    for (const SKTGraphicPtr &g : graphics())
        before.insert(g.get());
    {
        // One user action, one step: what the insertion does and what
        // follows from it here.
        UndoStep step(*this, QString());
        // The answer is dropped on purpose: a question left from an earlier insertion must not
        // decide the placing of this one. Such a rest is possible because the test below does not
        // take it when placeClear is false.
        if (m_inserter)
            (void)m_inserter->takeMenuOriginAsked();
        insertion();
        SKTGraphicList made;
        for (const SKTGraphicPtr &g : graphics())
            if (!before.contains(g.get()))
                made.append(g);
        if (m_inserter && !made.isEmpty()) {
            m_inserter->fitIntoTheirSections(made);
            if (placeClear && m_inserter->takeMenuOriginAsked()) {
                // On the page first, so that the free spot is looked for
                // there; a page with none may step it past an edge again.
                m_inserter->keepOnPage(made);
                if (m_inserter->moveClearOfOthers(made))
                    m_inserter->fitIntoTheirSections(made);
                m_inserter->keepOnPage(made);
            }
        }
        // The name is set only if something was added. Otherwise the step keeps the name the
        // insertion may have given it.
        const QString name = addActionName(what);
        if (m_document && !made.isEmpty() && !name.isEmpty())
            m_document->undoManager()->setActionName(name);
    }
    // The step is closed by now, so the selection is changed outside it. The page is read again
    // because placing the graphics may have changed the list.
    QList<int> added, addedSections;
    const SKTGraphicList &now = graphics();
    for (int i = 0; i < now.size(); ++i) {
        const SKTGraphicPtr &g = now.at(i);
        // As with a click, option buttons are never picked.
        if (before.contains(g.get()) || !g->selectable() || isRadioOrCheckbox(*g))
            continue;
        const auto *table = dynamic_cast<const SKTTable *>(g.get());
        (table && table->isSection() ? addedSections : added).append(i);
    }
    // A new section is selected only if nothing else came. Dropping a text that needed a new
    // section selects the text alone, while dropping just a section selects that. If neither list
    // has an entry, the old selection stays.
    if (added.isEmpty())
        added = addedSections;
    if (!added.isEmpty())
        changeSelectionIndexes(added);
}

// The selected cells are a state of the tables, apart from the selection of graphics, so both have
// to be cleared.
void SKTCanvasEditor::deselectAll()
{
    changeSelectionIndexes({});
    deselectAllSelectedTableCells();
}

void SKTCanvasEditor::deselectAllSelectedTableCells()
{
    deselectAllSelectedTableCellsExcept(nullptr);
}

// The excepted table keeps its selected cells; with null no table matches and the cells of all
// tables are cleared.
void SKTCanvasEditor::deselectAllSelectedTableCellsExcept(const SKTTable *except)
{
    for (const SKTGraphicPtr &g : tables()) {
        auto *table = static_cast<SKTTable *>(g.get());
        if (table == except)
            continue;
        for (const myTextViewPtr &cell : table->cellHelperArray()) {
            if (cell && cell->selected()) {
                cell->setSelected(false);
                table->setBounds(table->bounds());
                // Equal bounds tell nobody: repaint the table here.
                Q_EMIT needsDisplayInRect(table->drawingBounds(m_zoom));
            }
        }
    }
}

void SKTCanvasEditor::undo()
{
    performUndoStep(true);
}

void SKTCanvasEditor::redo()
{
    performUndoStep(false);
}

// Engaging the optional list switches the recording on: graphicDidChange and onGraphicsInserted
// append to it while the undo manager replays the step. Outside this method it is unset and they
// record nothing.
void SKTCanvasEditor::performUndoStep(bool undoing)
{
    if (!m_document)
        return;
    m_undoSelectionIndexes = QList<int>();
    if (undoing)
        m_document->undoManager()->undo();
    else
        m_document->undoManager()->redo();
    // One graphic may report several keys, so its index can occur repeatedly and is normalized
    // before use.
    const QList<int> touched = SKTSelection::normalized(*m_undoSelectionIndexes);
    // Recording ends before the selection is set, so that nothing the new selection sets off is
    // noted. When a step only removes graphics nothing was recorded, and the selection stays as
    // the removal left it.
    m_undoSelectionIndexes.reset();
    if (!touched.isEmpty())
        changeSelectionIndexes(touched);
}

void SKTCanvasEditor::reAlignFormOptions()
{
    if (m_context)
        m_context->reAlignFormOptions();
}
