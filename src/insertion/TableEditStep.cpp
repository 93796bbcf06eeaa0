#include "insertion/TableEditStep.h"

#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTTable.h"
#include "platform/UndoManager.h"

#include <unordered_map>
#include <vector>

namespace tableediting {

namespace {

// A record and a copy of its values: putting back the copy's values keeps
// the record itself (which other parts of the page may hold) in place.
template <class Ptr>
struct RecordState
{
    Ptr record;
    Ptr copy;
};

// Grid edits never change a cell's text: the copy shares the record's text
// object instead of duplicating it, which keeps a step of a large table
// cheap.
myTextViewPtr copyOf(const myTextViewPtr &cell)
{
    const auto storage = cell->textStorage();
    cell->setTextStorage(nullptr);
    myTextViewPtr copy = cell->clone();
    cell->setTextStorage(storage);
    copy->setTextStorage(storage);
    return copy;
}

TransformViewPtr copyOf(const TransformViewPtr &image)
{
    return image->clone();
}

void putValues(myTextView &record, myTextView &copy)
{
    const auto storage = copy.textStorage();
    copy.setTextStorage(nullptr);
    record = copy;
    copy.setTextStorage(storage);
    record.setTextStorage(storage);
}

void putValues(TransformView &record, const TransformView &copy)
{
    record = copy;
}

template <class Ptr>
std::vector<RecordState<Ptr>> statesOf(const QList<Ptr> &list)
{
    std::vector<RecordState<Ptr>> out;
    out.reserve(size_t(list.size()));
    for (const Ptr &p : list) {
        if (p)
            out.push_back({p, copyOf(p)});
    }
    return out;
}

template <class Ptr>
QList<Ptr> restoredList(const std::vector<RecordState<Ptr>> &states)
{
    QList<Ptr> out;
    out.reserve(qsizetype(states.size()));
    for (const RecordState<Ptr> &s : states) {
        putValues(*s.record, *s.copy);
        out.append(s.record);
    }
    return out;
}

struct GridState
{
    SKTGraphicPtr graphic;
    QRectF bounds;
    int columns = 0;
    int rows = 0;
    int padding = 0;
    int sameWidth = 0;
    int sameHeight = 0;
    int shadow = 0;
    int backdrop = 0;
    std::vector<RecordState<myTextViewPtr>> cells;
    std::vector<RecordState<TransformViewPtr>> images;
};

GridState stateOf(const SKTGraphicPtr &g)
{
    GridState s;
    s.graphic = g;
    s.bounds = g->bounds();
    s.shadow = g->shadowFlag();
    s.backdrop = g->backdropLightingFlag();
    if (auto *t = dynamic_cast<SKTTable *>(g.get())) {
        s.columns = t->numOfColumns();
        s.rows = t->numOfRows();
        s.padding = t->padding();
        s.sameWidth = t->sameWidthForAllColumnsFlag();
        s.sameHeight = t->sameHeightForAllRowsFlag();
        s.cells = statesOf(t->cellHelperArray());
        s.images = statesOf(t->imageArray());
    } else if (auto *grid = dynamic_cast<SKTGalleryGrid *>(g.get())) {
        s.columns = grid->numOfGalleryColumns();
        s.rows = grid->numOfGalleryRows();
        s.padding = grid->padding();
        s.images = statesOf<TransformViewPtr>(grid->imageArray());
    }
    return s;
}

void restore(const GridState &s)
{
    if (auto *t = dynamic_cast<SKTTable *>(s.graphic.get())) {
        t->setCellHelperArray(restoredList(s.cells));
        t->setImageArray(restoredList(s.images));
        t->setPadding(s.padding);
        t->setSameWidthForAllColumnsFlag(s.sameWidth);
        t->setSameHeightForAllRowsFlag(s.sameHeight);
        t->setShadowFlag(s.shadow);
        t->setBackdropLightingFlag(s.backdrop);
        t->setNumOfRows(s.rows);
        // Straight to the stored rectangle: the table's own setBounds would refit the cells.
        t->SKTGraphic::setBounds(s.bounds);
        // The column count is a redraw key.
        t->setNumOfColumns(s.columns);
    } else if (auto *grid = dynamic_cast<SKTGalleryGrid *>(s.graphic.get())) {
        grid->imageArray() = restoredList(s.images);
        grid->setPadding(s.padding);
        grid->setNumOfGalleryColumns(s.columns);
        grid->setNumOfGalleryRows(s.rows);
        grid->setShadowFlag(s.shadow);
        grid->setBackdropLightingFlag(s.backdrop);
        grid->setBounds(s.bounds);
    }
}

} // namespace

struct StepSnapshot
{
    std::vector<GridState> grids;
    // Every other graphic's bounds (sections make room by moving them).
    std::vector<std::pair<SKTGraphicPtr, QRectF>> bounds;

    bool holds(const SKTGraphic *g) const
    {
        for (const GridState &s : grids)
            if (s.graphic.get() == g)
                return true;
        return false;
    }
};

namespace {

struct DocState
{
    int depth = 0;
    std::shared_ptr<StepSnapshot> outer;
};

// The page owns its steps' state (model/SKTDocumentPart.h).
class TableEditStepsPart : public SKTDocumentPart
{
public:
    DocState state;
};

// Made by the first step opened on the page, on the thread that edits it.
DocState &docState(SKTDocument *doc)
{
    constexpr auto slot = SKTDocumentPart::Slot::TableEditSteps;
    if (!doc->part(slot))
        doc->setPart(slot, std::make_unique<TableEditStepsPart>());
    return static_cast<TableEditStepsPart &>(*doc->part(slot)).state;
}

void putBack(const StepSnapshot &snap)
{
    for (const auto &[g, r] : snap.bounds) {
        // A table moved out of the way keeps its cells: set the rectangle alone.
        g->SKTGraphic::setBounds(r);
    }
    for (const GridState &s : snap.grids)
        restore(s);
}

using SnapshotPtr = std::shared_ptr<StepSnapshot>;

void apply(SKTDocument *doc, const SnapshotPtr &to, const SnapshotPtr &from)
{
    UndoManager *undo = doc->undoManager();
    undo->registerUndo([doc, to, from] { apply(doc, from, to); });
    doc->updateChangeCount(undo->isUndoing() ? SKTDocument::ChangeType::Undone : SKTDocument::ChangeType::Done);
    undo->disableUndoRegistration();
    putBack(*to);
    undo->enableUndoRegistration();
    // The document's recorder forgets what it saw while nothing was recorded.
    Q_EMIT undo->checkpoint();
}

} // namespace

EditStep::EditStep(SKTDocument *document, const SKTGraphicList &grids, const QString &actionName)
    : m_document(document), m_actionName(actionName)
{
    DocState &state = docState(m_document);
    if (state.depth++ == 0) {
        m_outermost = true;
        UndoManager *undo = m_document->undoManager();
        // A change still waiting in the automatic group is a step of its own.
        undo->closeEventGroup();
        undo->beginUndoGrouping();
        m_before = std::make_shared<StepSnapshot>();
        state.outer = m_before;
        const SKTGraphicList &all = m_document->graphics();
        m_before->bounds.reserve(size_t(all.size()));
        for (const SKTGraphicPtr &g : all)
            m_before->bounds.emplace_back(g, g->bounds());
        undo->disableUndoRegistration();
    }
    for (const SKTGraphicPtr &g : grids)
        addGrid(g);
}

void EditStep::addGrid(const SKTGraphicPtr &grid)
{
    const SnapshotPtr &outer = docState(m_document).outer;
    if (grid && outer && !outer->holds(grid.get()))
        outer->grids.push_back(stateOf(grid));
}

void EditStep::recorded(const std::function<void()> &action)
{
    UndoManager *undo = m_document->undoManager();
    undo->enableUndoRegistration();
    action();
    undo->disableUndoRegistration();
}

EditStep::~EditStep()
{
    DocState &state = docState(m_document);
    --state.depth;
    if (!m_outermost)
        return;
    state.outer.reset();
    UndoManager *undo = m_document->undoManager();
    undo->enableUndoRegistration();
    Q_EMIT undo->checkpoint();
    if (!m_cancelled) {
        auto after = std::make_shared<StepSnapshot>();
        for (const GridState &s : m_before->grids)
            after->grids.push_back(stateOf(s.graphic));
        // Only the graphics that moved need their rectangles back.
        std::vector<std::pair<SKTGraphicPtr, QRectF>> moved;
        for (const auto &[g, r] : m_before->bounds) {
            if (g->bounds() != r && !m_before->holds(g.get())) {
                moved.emplace_back(g, r);
                after->bounds.emplace_back(g, g->bounds());
            }
        }
        m_before->bounds = std::move(moved);
        SnapshotPtr before = m_before;
        SKTDocument *doc = m_document;
        undo->registerUndo([doc, before, after] { apply(doc, before, after); });
        undo->setActionName(m_actionName);
        m_document->updateChangeCount(SKTDocument::ChangeType::Done);
    }
    undo->endUndoGrouping();
}

} // namespace tableediting
