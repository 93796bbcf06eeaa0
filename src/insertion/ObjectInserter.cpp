// The inserter's slots and undo steps, text boxes, preset boxes and shapes,
// zoom bubbles and the zoom image, and the product badge.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/FontFallback.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "edition/ShapeSelectionView.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace insertion;

namespace {
// Where badge links lead.
const QString kMakerWebAddress = QStringLiteral("https://zib.example.org/");

} // namespace

// --- Undo steps ---

namespace {

// What an operation may change of the graphics already on the page: their
// bounds, the sizes of table cells (a table refits them when its bounds
// change), the texts of cells given a picture, and the picture lists.
struct PageSnapshot
{
    // The size of one table cell, kept beside the cell so it can be written back without looking
    // the cell up again.
    struct Cell
    {
        myTextViewPtr cell;
        int width = 0;
        int height = 0;
    };
    // The state of one graphic. The pointer keeps the graphic alive as long as an undo action
    // holds the snapshot, and the lists stay empty for graphics without cells or pictures.
    struct Entry
    {
        SKTGraphicPtr graphic;
        QRectF bounds;
        QList<myTextViewPtr> cellList; // the records themselves
        std::vector<Cell> cells;
        TransformViewArray images; // the records themselves
    };
    std::vector<Entry> entries;
    // Cells whose text the operation replaced, each with the text to put back.
    std::vector<std::pair<myTextViewPtr, QString>> texts;
};

// Reads the current state of a graphic. The kinds with cells or pictures named here must match
// those in holdsParts, because only these get a full entry when a step opens.
PageSnapshot::Entry entryOf(const SKTGraphicPtr &g)
{
    PageSnapshot::Entry e{g, g->bounds(), {}, {}, {}};
    if (auto *t = dynamic_cast<SKTTable *>(g.get())) {
        e.cellList = t->cellHelperArray();
        e.cells.reserve(size_t(e.cellList.size()));
        for (const myTextViewPtr &c : e.cellList) {
            // Null cells are skipped here but stay in the cell list, so the sizes can be fewer
            // than the list's entries.
            if (c)
                e.cells.push_back({c, c->width(), c->height()});
        }
        e.images = t->imageArray();
    } else if (auto *grid = dynamic_cast<SKTGalleryGrid *>(g.get())) {
        e.images = grid->imageArray();
    } else if (auto *show = dynamic_cast<SKTSlideshow *>(g.get())) {
        e.images = show->imageArray();
    }
    return e;
}

bool sameState(const PageSnapshot::Entry &a, const PageSnapshot::Entry &b)
{
    // The equal counts checked here let the loop below index both size lists with one counter.
    if (a.bounds != b.bounds || a.cellList != b.cellList || a.images != b.images || a.cells.size() != b.cells.size())
        return false;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        if (a.cells[i].width != b.cells[i].width || a.cells[i].height != b.cells[i].height)
            return false;
    }
    return true;
}

// Writes a saved state back. It records nothing itself, so applySnapshot turns registration off
// around it.
void restore(const PageSnapshot::Entry &e)
{
    if (auto *t = dynamic_cast<SKTTable *>(e.graphic.get())) {
        // Straight to the stored rectangle: the table's own setBounds would refit the cells.
        t->SKTGraphic::setBounds(e.bounds);
        t->setCellHelperArray(e.cellList);
        // The sizes are written last, over whatever the bounds and the cell list left in the
        // cells.
        for (const PageSnapshot::Cell &c : e.cells) {
            c.cell->setWidth(c.width);
            c.cell->setHeight(c.height);
        }
        t->setImageArray(e.images);
    } else {
        e.graphic->setBounds(e.bounds);
        if (auto *grid = dynamic_cast<SKTGalleryGrid *>(e.graphic.get()))
            grid->imageArray() = e.images;
        else if (auto *show = dynamic_cast<SKTSlideshow *>(e.graphic.get()))
            show->imageArray() = e.images;
    }
}

using SnapshotPtr = std::shared_ptr<PageSnapshot>;

// Puts the page into the state `to` and registers the same call with the two states swapped. One
// function thus serves both directions: undoing applies the state before the operation, and the
// action it registers applies the state after it.
void applySnapshot(UndoManager *undo, const SnapshotPtr &to, const SnapshotPtr &from)
{
    // Must come before registration is disabled, or the way back would be lost.
    undo->registerUndo([undo, to, from] { applySnapshot(undo, from, to); });
    // The setters called by restore could record changes of their own, which would mix with the
    // single action registered above.
    undo->disableUndoRegistration();
    for (const PageSnapshot::Entry &e : to->entries)
        restore(e);
    for (const auto &[cell, text] : to->texts)
        cell->setText(text);
    undo->enableUndoRegistration();
    // The document's recorder forgets what it saw while nothing was recorded.
    Q_EMIT undo->checkpoint();
}

// The cheap first look at the page: each graphic's bounds and, for
// tables, the sizes of their cells; full entries are made only for what
// the operation changed.
struct QuickLook
{
    // What is noted of each graphic when a step opens. The pointer does not own the graphic, so it
    // has to stay alive until the step closes.
    struct Item
    {
        SKTGraphic *graphic;
        QRectF bounds;
        int firstCell; // into `cells`, -1 when no table
        // Points into `fulls`, which therefore must not reallocate once the first of these
        // pointers is taken.
        PageSnapshot::Entry *full; // kept for grids, slideshows and tables
    };
    std::vector<Item> items;
    std::vector<PageSnapshot::Entry> fulls;
};

// The state of the step open on a page. Nested guards share it, and only the outermost one fills
// and empties it.
struct StepState
{
    int depth = 0;
    // Set only while a step is open; noteCellText uses this to tell whether there is anything to
    // record for.
    std::unique_ptr<QuickLook> before;
    std::vector<std::pair<myTextViewPtr, QString>> texts;
};

// What the insertion steps keep with one page; the page owns it.
class InsertionStepsPart : public SKTDocumentPart
{
public:
    // Kept with the page rather than globally, so steps on two documents do not disturb each
    // other.
    StepState step;
    // The dictionaries built during the current outermost operation.
    QList<PropertyDictionary> built;
};

// The page's part, made by the first step opened on it, on the thread that
// edits the page.
InsertionStepsPart &insertionSteps(SKTDocument &doc)
{
    constexpr auto slot = SKTDocumentPart::Slot::InsertionSteps;
    if (!doc.part(slot))
        doc.setPart(slot, std::make_unique<InsertionStepsPart>());
    // The cast relies on this slot being filled only here, with this type.
    return static_cast<InsertionStepsPart &>(*doc.part(slot));
}

// Null for a page no step was opened on.
InsertionStepsPart *openedInsertionSteps(const SKTDocument &doc)
{
    return static_cast<InsertionStepsPart *>(doc.part(SKTDocumentPart::Slot::InsertionSteps));
}

// Tells which graphics need a full entry at the start. For the others the bounds are all that is
// compared.
bool holdsParts(const SKTGraphic *g)
{
    return dynamic_cast<const SKTTable *>(g) || dynamic_cast<const SKTGalleryGrid *>(g)
           || dynamic_cast<const SKTSlideshow *>(g);
}

} // namespace

// Opens an undo step, or only counts one level deeper when a step is already open on the page. The
// outermost guard starts the undo group, notes the state of the page and turns registration off.
// What the operation does to existing graphics is then found by comparison in the destructor,
// while insertions are recorded through InsertScope. The document must not be null.
UndoStepGuard::UndoStepGuard(SKTDocument *document) : m_document(document)
{
    StepState &state = insertionSteps(*m_document).step;
    if (state.depth++ != 0)
        return;
    UndoManager *undo = m_document->undoManager();
    // A change still waiting in the automatic group is a step of its own.
    undo->closeEventGroup();
    undo->beginUndoGrouping();
    // The list covers one outermost operation, so callers can read what it built until the next
    // one opens.
    insertionSteps(*m_document).built.clear();
    state.before = std::make_unique<QuickLook>();
    state.texts.clear();
    const SKTGraphicList &all = m_document->graphics();
    state.before->items.reserve(size_t(all.size()));
    // Counted first so that `fulls` can be reserved in one go. Growing it later would move the
    // entries and leave the pointers in the items dangling.
    size_t parts = 0;
    for (const SKTGraphicPtr &g : all)
        parts += holdsParts(g.get()) ? 1 : 0;
    state.before->fulls.reserve(parts);
    for (const SKTGraphicPtr &g : all) {
        PageSnapshot::Entry *full = nullptr;
        if (holdsParts(g.get())) {
            state.before->fulls.push_back(entryOf(g));
            full = &state.before->fulls.back();
        }
        state.before->items.push_back({g.get(), g->bounds(), -1, full});
    }
    // Comes last, after the group is open. From here on only an InsertScope lets changes be
    // recorded.
    undo->disableUndoRegistration();
}

// Closes one level. The outermost guard compares the page with its noted state, registers a single
// action for all that changed, and ends the group. A step that changed no existing graphic and
// noted no cell text registers no such action.
UndoStepGuard::~UndoStepGuard()
{
    StepState &state = insertionSteps(*m_document).step;
    if (--state.depth != 0)
        return;
    UndoManager *undo = m_document->undoManager();
    // Undoes the disabling in the constructor. It has to come before the snapshot is registered
    // below.
    undo->enableUndoRegistration();
    Q_EMIT undo->checkpoint();
    auto before = std::make_shared<PageSnapshot>();
    auto after = std::make_shared<PageSnapshot>();
    std::vector<PageSnapshot::Entry> nowParts;
    std::vector<const QuickLook::Item *> changed;
    for (const QuickLook::Item &item : state.before->items) {
        if (item.full) {
            // Graphics with parts are read in full again, since cell sizes or picture lists can
            // change while the bounds stay the same.
            PageSnapshot::Entry now = entryOf(item.full->graphic);
            if (!sameState(now, *item.full)) {
                changed.push_back(&item);
                nowParts.push_back(std::move(now));
            }
        } else if (item.graphic->bounds() != item.bounds) {
            changed.push_back(&item);
        }
    }
    before->entries.reserve(changed.size());
    after->entries.reserve(changed.size());
    // Counts through nowParts, which was filled in the same order as the changed items with a full
    // entry. The counter must therefore move only in that branch.
    size_t part = 0;
    for (const QuickLook::Item *item : changed) {
        if (item->full) {
            before->entries.push_back(*item->full);
            after->entries.push_back(std::move(nowParts[part++]));
        } else {
            // Turns the plain pointer into an owning one for the snapshots, which live on in the
            // undo action.
            const SKTGraphicPtr g = item->graphic->shared_from_this();
            before->entries.push_back({g, item->bounds, {}, {}, {}});
            after->entries.push_back({g, g->bounds(), {}, {}, {}});
        }
    }
    for (const auto &[cell, text] : state.texts) {
        before->texts.emplace_back(cell, text);
        // The text as it is now, at the end of the operation, is what a redo brings back.
        after->texts.emplace_back(cell, cell->text());
    }
    // Released only here, because `changed` points into it during the loops above.
    state.before.reset();
    state.texts.clear();
    if (!before->entries.empty() || !before->texts.empty())
        undo->registerUndo([undo, before, after] { applySnapshot(undo, before, after); });
    // Must follow the registration, so that the snapshot action belongs to the same group as the
    // insertions of the step.
    undo->endUndoGrouping();
}

// Has to be called before the cell's text is changed, as it saves the current one. With no
// document, no cell or no open step it does nothing.
void insertion::noteCellText(const SKTDocument *doc, const myTextViewPtr &cell)
{
    InsertionStepsPart *steps = doc ? openedInsertionSteps(*doc) : nullptr;
    if (steps && steps->step.before && cell)
        steps->step.texts.emplace_back(cell, cell->text());
}

// Lets an insertion be recorded in the middle of a step, where registration is otherwise off.
// Outside a step, or when registration is already on, it leaves everything as it is.
InsertScope::InsertScope(SKTDocument *document) : m_document(document)
{
    const InsertionStepsPart *steps = openedInsertionSteps(*m_document);
    if (steps && steps->step.depth > 0 && !m_document->undoManager()->isUndoRegistrationEnabled()) {
        m_document->undoManager()->enableUndoRegistration();
        // Remembers that this scope did the enabling. A scope nested in another finds registration
        // on, does nothing, and so does not switch it off too early for the outer one.
        m_reenabled = true;
    }
}

InsertScope::~InsertScope()
{
    if (m_reenabled)
        m_document->undoManager()->disableUndoRegistration();
}

// Returns a list by value, so it stays as it was when a later step clears the page's own. It is
// empty for a page on which no step was opened.
QList<PropertyDictionary> insertion::builtDictionaries(const SKTDocument &doc)
{
    const InsertionStepsPart *steps = openedInsertionSteps(doc);
    return steps ? steps->built : QList<PropertyDictionary>();
}

// Creates a graphic from its properties and keeps a copy of them with the page's steps. The class
// name is added to that copy alone; the graphic receives the dictionary as given. Without a
// document nothing is kept and no page name is passed.
SKTGraphicPtr insertion::makeGraphic(const SKTDocument *doc, const QString &className, const PropertyDictionary &dict)
{
    PropertyDictionary recorded = dict;
    recorded.insert(QStringLiteral("className"), className);
    // Kept from the page's first step on (the step clears them as it opens).
    if (InsertionStepsPart *steps = doc ? openedInsertionSteps(*doc) : nullptr)
        steps->built.append(recorded);
    return SKTGraphic::graphicWithProperties(className, dict, doc ? std::optional(doc->pageName()) : std::nullopt);
}

// A clear colour is archived as an empty string instead of a colour value.
QVariant insertion::archivedColor(const QString &hex)
{
    if (DataCentre::isClearColorString(hex))
        return QStringLiteral("");
    return SKTForms::archiveColor(DataCentre::colorWithHexString(hex));
}

// Gathers the properties a table is created from. Numbers and the rectangle are written as
// strings, while the cells go in as a list of holders.
PropertyDictionary insertion::tableKeys(const QRectF &rect, int columns, int rows, int padding,
                                        const QList<myTextViewPtr> &cells, const QString &borderStyle, int borderWidth,
                                        const QString &borderHexColor)
{
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(rect));
    d.insert(QStringLiteral("numOfColumns"), fmtInt(columns));
    d.insert(QStringLiteral("numOfRows"), fmtInt(rows));
    d.insert(QStringLiteral("padding"), fmtInt(padding));
    d.insert(QStringLiteral("cellArray"), QVariant::fromValue(cells));
    d.insert(QStringLiteral("borderStyle"), borderStyle);
    d.insert(QStringLiteral("borderWidth"), fmtInt(borderWidth));
    d.insert(QStringLiteral("borderHexColorString"), borderHexColor);
    return d;
}

QString insertion::fmtInt(qint64 v)
{
    return SKTForms::intString(v);
}

QString insertion::fmtFloat(double v)
{
    return SKTForms::fractionString(v);
}

QString insertion::rectString(const QRectF &r)
{
    return SKTForms::stringFromRect(r);
}

// Fills in the look shared by the boxes built here. The font is fixed, and since insert replaces
// an existing value, a caller that wants another one must set it afterwards.
void insertion::insertTextLook(PropertyDictionary &d, const QString &fontSize, const QString &borderStyle, double opacity)
{
    d.insert(QStringLiteral("fontSize"), fontSize);
    d.insert(QStringLiteral("fontFamily"), QStringLiteral("Helvetica Neue"));
    d.insert(QStringLiteral("borderStyle"), borderStyle);
    d.insert(QStringLiteral("opacity"), fmtFloat(opacity));
    d.insert(QStringLiteral("shadowFlag"), QStringLiteral("0"));
    d.insert(QStringLiteral("link"), QStringLiteral(""));
}

// Read from the settings on each call, so a change of mode takes effect with the next operation.
bool insertion::responsive()
{
    return EditionSettings::shared().responsiveMode;
}

// --- Construction and slots ---

QList<PropertyDictionary> ObjectInserter::builtDictionaries() const
{
    return m_document ? insertion::builtDictionaries(*m_document) : QList<PropertyDictionary>();
}

namespace {
// The section rules of the inserter, handing the window its alignment step.
class InserterSections : public PageGraphicsContext
{
public:
    InserterSections(GraphicsProvider graphics, SelectionTest isSelected,
                     std::function<void(SKTGraphic &)> refocus)
        : PageGraphicsContext(std::move(graphics), std::move(isSelected)), m_refocus(std::move(refocus))
    {
    }
    // Forwards the step to the function given at construction, and does nothing when none was
    // given.
    void refocusResponsiveAlignment(SKTGraphic &section) override
    {
        if (m_refocus)
            m_refocus(section);
    }

private:
    std::function<void(SKTGraphic &)> m_refocus;
};
} // namespace

// Sets up the section rules with functions that look up the page, the selection and the hooks when
// they are called. Hooks may thus be set or replaced after construction. The functions hold
// `this`, so the section rules must not outlive the inserter, which owns them.
ObjectInserter::ObjectInserter(SKTDocument *document) : m_document(document)
{
    m_sections = std::make_unique<InserterSections>(
        [this] { return m_document->graphics(); },
        [this](const SKTGraphic &g) {
            // Without a selection hook no graphic counts as selected.
            if (!m_hooks.selectionIndexes)
                return false;
            const int index = m_document->indexOfGraphic(&g);
            // The index is tested first because a graphic that is not on the page has none to look
            // for in the selection.
            return index >= 0 && m_hooks.selectionIndexes().contains(index);
        },
        [this](SKTGraphic &section) {
            if (m_hooks.refocusResponsiveAlignment)
                m_hooks.refocusResponsiveAlignment(section);
        });
    m_sections->setSelectedTableSink([this](const std::shared_ptr<SKTTable> &t) { assignNewSelectedTable(t); });
}

ObjectInserter::~ObjectInserter() = default;

bool ObjectInserter::isOnPage(const SKTGraphic *graphic) const
{
    return graphic && m_document->indexOfGraphic(graphic) >= 0;
}

std::shared_ptr<SKTTable> ObjectInserter::selectedTable() const
{
    return keptIfOnPage(m_selectedTable);
}

std::shared_ptr<SKTGalleryGrid> ObjectInserter::selectedGalleryGrid() const
{
    return keptIfOnPage(m_selectedGalleryGrid);
}

std::shared_ptr<SKTSlideshow> ObjectInserter::selectedSlideshow() const
{
    return keptIfOnPage(m_selectedSlideshow);
}

std::shared_ptr<SKTImage> ObjectInserter::selectedImage() const
{
    return keptIfOnPage(m_selectedImage);
}

// Gives the selected graphics in page order, which is front to back, whatever order the hook
// reports. Indexes outside the list are dropped, and without a hook the result is empty.
SKTGraphicList ObjectInserter::selectedGraphics() const
{
    SKTGraphicList out;
    if (!m_hooks.selectionIndexes)
        return out;
    QList<int> indexes = m_hooks.selectionIndexes();
    // The canvas keeps its selection sorted; menu validation asks often.
    if (!std::is_sorted(indexes.cbegin(), indexes.cend()))
        std::sort(indexes.begin(), indexes.end());
    const SKTGraphicList &all = m_document->graphics();
    out.reserve(indexes.size());
    for (int i : indexes) {
        if (i >= 0 && i < all.size())
            out.append(all.at(i));
    }
    return out;
}

// Index 0 is the front of the page. The scope makes the insertion itself an undoable action even
// inside a step, which is how undo removes the new object.
void ObjectInserter::insertFront(const SKTGraphicPtr &graphic)
{
    InsertScope recorded(m_document);
    if (graphic)
        m_document->insertGraphic(graphic, 0);
}

// The last index is the back, behind everything already on the page.
void ObjectInserter::insertBack(const SKTGraphicPtr &graphic)
{
    InsertScope recorded(m_document);
    if (graphic)
        m_document->insertGraphic(graphic, int(m_document->graphics().size()));
}

// Gives the graphic its place in the section at `origin`, or marks it as belonging to none. A page
// that is not responsive takes the second way even when a section lies there. Null passes through,
// so a failed creation needs no test before this call.
SKTGraphicPtr ObjectInserter::placeInSection(const QPointF &origin, const SKTGraphicPtr &graphic)
{
    if (!graphic)
        return graphic;
    if (responsive() && m_sections->applySection(origin, graphic))
        return graphic;
    // Outside every section: -99, so the graphic counts as no template's member.
    graphic->setSectionNumber(SKTNone);
    graphic->setSectionRowSpot(SKTNone);
    graphic->setSectionColumnSpot(SKTNone);
    return graphic;
}

// --- Text boxes ---

SKTGraphicPtr ObjectInserter::addTextBox(const TextBoxRequest &s)
{
    // Opened here so the box is one undo step by itself, yet joins the step of a caller such as
    // addZibLink_drag.
    UndoStepGuard step(m_document);
    const bool resp = responsive();
    const bool inset = s.insetFlag;
    PropertyDictionary d;
    for (const char *k : {"topPadding", "bottomPadding", "leftPadding", "rightPadding"})
        d.insert(QLatin1String(k), QStringLiteral("0"));
    d.insert(QStringLiteral("topMargin"), QStringLiteral("0"));
    d.insert(QStringLiteral("bottomMargin"), QStringLiteral("0"));
    // Side margins are set only for an inset box on a responsive page.
    const QString side = resp && inset ? QStringLiteral("20") : QStringLiteral("0");
    d.insert(QStringLiteral("leftMargin"), side);
    d.insert(QStringLiteral("rightMargin"), side);
    // The unit of the padding depends on the page mode, whereas margins below are in per cent in
    // both modes.
    const QString paddingType = resp ? QStringLiteral("pixel") : QStringLiteral("%");
    for (const char *k : {"topPaddingType", "bottomPaddingType", "leftPaddingType", "rightPaddingType"})
        d.insert(QLatin1String(k), paddingType);
    for (const char *k : {"topMarginType", "bottomMarginType", "leftMarginType", "rightMarginType"})
        d.insert(QLatin1String(k), QStringLiteral("%"));
    d.insert(QStringLiteral("verticalAlignment"), resp && inset ? QStringLiteral("1") : QStringLiteral("0"));
    // Only snippets carry this key; for other boxes it is left out rather than set to 0.
    if (s.textType == QLatin1String("HTMLSnippet"))
        d.insert(QStringLiteral("snippetFormatFlag"), QStringLiteral("1"));
    d.insert(QStringLiteral("fillColor"), archivedColor(s.backgroundHex));
    d.insert(QStringLiteral("borderColor"), archivedColor(s.borderHex));
    d.insert(QStringLiteral("bounds"), rectString(s.frame));
    d.insert(QStringLiteral("fontAlignment"), alignmentCode(s.alignment));
    d.insert(QStringLiteral("cornerRadius"), fmtFloat(s.cornerRadius));
    d.insert(QStringLiteral("fontColor"), s.textHex);
    d.insert(QStringLiteral("backgroundHexColorString"), s.backgroundHex);
    d.insert(QStringLiteral("fontSize"), fmtFloat(s.font.pointSize));
    d.insert(QStringLiteral("fontFamily"), s.font.family);
    d.insert(QStringLiteral("borderStyle"), s.borderStyle);
    d.insert(QStringLiteral("opacity"), fmtFloat(s.opacity));
    d.insert(QStringLiteral("shadowFlag"), QStringLiteral("0"));
    // A null link is stored as an empty string, so the key is present in either case.
    d.insert(QStringLiteral("link"), s.link.isNull() ? QStringLiteral("") : s.link);
    d.insert(QStringLiteral("textString"), s.text);
    d.insert(QStringLiteral("textType"), s.textType);
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    d.insert(QStringLiteral("textHexColorString"), s.textHex);
    d.insert(QStringLiteral("groupNumber"), fmtInt(s.groupNumber));
    d.insert(QStringLiteral("hoverColorString"), s.hoverColor);
    d.insert(QStringLiteral("hoverTextColorString"), s.hoverTextColor);
    d.insert(QStringLiteral("linkType"), s.linkType);
    d.insert(QStringLiteral("borderWidth"), fmtInt(s.borderWidth));
    d.insert(QStringLiteral("borderHexColorString"), s.borderHex);
    // A new box belongs to no section until one is applied.
    for (const char *k : {"sectionNumber", "sectionRowSpot", "sectionColumnSpot"})
        d.insert(QLatin1String(k), QStringLiteral("-99"));
    const QString paddingLevel = inset ? QStringLiteral("None") : QStringLiteral("Small");
    for (const char *k : {"topPaddingLevelString", "bottomPaddingLevelString", "leftPaddingLevelString",
                          "rightPaddingLevelString"})
        d.insert(QLatin1String(k), paddingLevel);
    d.insert(QStringLiteral("topMarginLevelString"), QStringLiteral("None"));
    d.insert(QStringLiteral("bottomMarginLevelString"), QStringLiteral("None"));
    const QString sideLevel = inset ? QStringLiteral("XL") : QStringLiteral("None");
    d.insert(QStringLiteral("leftMarginLevelString"), sideLevel);
    d.insert(QStringLiteral("rightMarginLevelString"), sideLevel);

    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTText"), d);
    // The box grows before it is placed and inserted, so the section and the undo record see its
    // final height. The room is what remains of the canvas below its top: 600 for a box at y 200
    // on a canvas 800 high.
    if (auto *text = dynamic_cast<SKTText *>(g.get()); text && s.growToText)
        growToShowText(*text, m_document->canvasSize().height() - s.frame.y());
    // On other pages the section keys of -99 set above already say that the box belongs to no
    // section.
    if (resp)
        placeInSection(s.frame.topLeft(), g);
    insertFront(g);
    return g;
}

namespace {

// An object that a growth of `growth` reaches, and the foot of the one that
// reaches it (the box or an object it pushes) before the growth.
struct GrowthReach
{
    SKTGraphicPtr graphic;
    // pushedByGrowth subtracts this from the top of a locked object to learn how far the growth
    // may go.
    double reachedFrom = 0;
};

// The objects of `page` that `box`, grown by `growth`, reaches, directly or
// through another one pushed. A locked object is reached but pushes nothing.
QList<GrowthReach> growthReaches(const SKTGraphicList &page, const SKTGraphic &box, double growth)
{
    // A hair of overlap or of touching is not covering.
    constexpr double kHair = 0.5;
    // Both lists grow while the page is searched: `reached` is the result, and `movers` holds the
    // rectangles that push others, beginning with the box. All of them are positions before the
    // growth.
    QList<GrowthReach> reached;
    QList<QRectF> movers{box.bounds()};
    auto isReached = [&reached](const SKTGraphicPtr &g) {
        return std::any_of(reached.begin(), reached.end(), [&g](const GrowthReach &r) { return r.graphic == g; });
    };
    bool more = true;
    // Repeats until a pass finds nothing new, because an object early in the page order may be
    // reached only through one found later. Each object is added once, so the loop ends.
    while (more) {
        more = false;
        for (const SKTGraphicPtr &g : page) {
            if (!g || g.get() == &box || isReached(g))
                continue;
            const QRectF r = g->bounds();
            for (const QRectF &m : std::as_const(movers)) {
                // Objects merely side by side are not pushed: they must share more than half a
                // unit of width with the mover.
                const bool across = std::min(r.right(), m.right()) - std::max(r.left(), m.left()) > kHair;
                // Wholly below the mover as it was (what it already covers,
                // a background, stays), and within its new foot.
                const bool below = r.top() >= m.bottom() - kHair && r.top() < m.bottom() + growth - kHair;
                // Take a box with its foot at 100 that grows by 40. An object from 120 to 150 is
                // reached, as 120 is less than 139.5. One below it with its top at 170 is then
                // reached through it, as 170 lies between 149.5 and 189.5.
                if (across && below) {
                    reached << GrowthReach{g, m.bottom()};
                    if (!g->moveLock())
                        movers << r;
                    more = true;
                    // Must directly follow the append, since `movers` may have been reallocated
                    // while the inner loop was walking it. One mover is enough to count the object
                    // as reached.
                    break;
                }
            }
        }
    }
    return reached;
}

} // namespace

insertion::GrowthPush insertion::pushedByGrowth(const SKTGraphicList &page, const SKTGraphic &box, double growth,
                                                double canvasHeight)
{
    // Finds how far the box may grow and which objects move down with it. Each round takes the
    // objects reached by the current growth and cuts it to the room that the tightest of them
    // leaves. The cut only ever lowers the growth, which is never negative.
    GrowthPush push;
    push.growth = std::max(0.0, growth);
    // Less growth reaches fewer objects, which may leave room for more: the
    // cut settles in a few rounds.
    for (int round = 0; round < 16 && push.growth > 0; ++round) {
        const QList<GrowthReach> reached = growthReaches(page, box, push.growth);
        double room = push.growth;
        push.pushed.clear();
        for (const GrowthReach &r : reached) {
            const QRectF b = r.graphic->bounds();
            // A locked object stays: the growth stops at its top.
            if (r.graphic->moveLock()) {
                // With the box's foot at 100 and a locked object's top at 110, the growth is cut
                // to 10. The next round no longer reaches that object, as 110 is not less than
                // 109.5.
                room = std::min(room, std::max(0.0, std::floor(b.top() - r.reachedFrom)));
                continue;
            }
            push.pushed << r.graphic;
            // Pushed objects move by the full growth, so none may pass the foot of the canvas. One
            // that ends at 175 on a canvas of 200 allows 25; one already beyond the foot allows
            // nothing.
            room = std::min(room, std::max(0.0, std::floor(canvasHeight - b.bottom())));
        }
        // No object asked for less, so the growth and the list belong together and can be
        // returned.
        if (room >= push.growth)
            return push;
        push.growth = room;
    }
    // Reached when the growth fell to zero or the rounds ran out. The list still belongs to the
    // larger growth of the round before, so it is built again for the final one, or left empty
    // when there is no growth.
    push.pushed.clear();
    if (push.growth > 0)
        for (const GrowthReach &r : growthReaches(page, box, push.growth))
            if (!r.graphic->moveLock())
                push.pushed << r.graphic;
    return push;
}

void insertion::growToShowText(SKTText &box, double room)
{
    // A responsive page lays text out in the box model, which follows the
    // bounds only when it is worked out again.
    box.drawBoxModel();
    // A box that already shows its text keeps its height; it is never made smaller.
    if (!box.textOverflows())
        return;
    const QRectF was = box.bounds();
    // Tries a height on the box itself and leaves it there. Whatever was tried last is therefore
    // the box's size, which matters at each way out of this function.
    const auto fitsAt = [&box, &was](double height) {
        box.setBounds(QRectF(was.topLeft(), QSizeF(was.width(), height)));
        box.drawBoxModel();
        return !box.textOverflows();
    };
    // Never past the canvas's foot, unless the box already reached it.
    const double most = std::max(was.height(), std::floor(room));
    double low = was.height(), high = low;
    while (high < most) {
        // Doubles the height until the text fits or the room is used up. From 30 with room for 200
        // it tries 60, 120 and then 200. The added 1 lets a box of height zero get started.
        high = std::min(most, std::max(high * 2, high + 1));
        if (fitsAt(high))
            break;
        low = high;
    }
    // Also covers a box with no room to grow, for which the loop above did not run at all.
    if (!fitsAt(high)) {
        // Even all the room shows less than the whole text: the canvas's
        // foot is as far as it goes.
        return;
    }
    // The least whole height that shows it all.
    while (high - low > 1) {
        const double mid = std::floor((low + high) / 2);
        if (fitsAt(mid))
            high = mid;
        else
            low = mid;
    }
    // The last height tried may have been one that was too small, so the one known to fit is set
    // again.
    fitsAt(high);
}

// Any other word, including an empty one, gives the code for left.
QString insertion::alignmentCode(const QString &word)
{
    if (word == QLatin1String("center"))
        return QStringLiteral("1");
    if (word == QLatin1String("right"))
        return QStringLiteral("2");
    return QStringLiteral("0");
}

// Picks the place for objects inserted from a menu: 100 right of and 30 below the corner of the
// visible part. With that corner at (0, 500) this is (100, 530). Without a known corner the page's
// own origin is used.
QPointF ObjectInserter::calculateOriginPoint() const
{
    m_menuOriginAsked = true;
    const int x = m_visibleOrigin ? whole(m_visibleOrigin->x() + 100) : 100;
    int y = m_visibleOrigin ? whole(m_visibleOrigin->y() + 30) : 30;
    // With this preference on, only the height changes: the object goes 30 below the lowest
    // content instead of into view.
    if (UserDefaults::standard().boolForKey(QStringLiteral("InsertNewAtEndFlag")))
        y = m_document->findMaxScreenHeight() + 30;
    return clearOfPlacedObjects(QPointF(x, y));
}

// Like calculateOriginPoint, but with an offset chosen by the caller and without regard to the
// preference for inserting at the end.
QPointF ObjectInserter::visibleMenuPoint(const QPointF &offset) const
{
    m_menuOriginAsked = true;
    const QPointF v = m_visibleOrigin.value_or(QPointF(0, 0));
    return clearOfPlacedObjects(QPointF(whole(v.x() + offset.x()), whole(v.y() + offset.y())));
}

// With objects starting at (100, 30) and (110, 40), a request for (100, 30) moves on to (110, 40)
// and then to (120, 50), which is free. A distance of exactly 10 already counts as clear.
QPointF ObjectInserter::clearOfPlacedObjects(QPointF point) const
{
    // An object placed where another starts would hide it: the point steps
    // on as pasted copies do, until no object starts within a step of where
    // the new one starts (in a section cell, where the cell puts it).
    constexpr double kStep = 10;
    const SKTGraphicList graphics = m_document->graphics();
    auto near = [](const QPointF &a, const QPointF &b) {
        return std::abs(a.x() - b.x()) < kStep && std::abs(a.y() - b.y()) < kStep;
    };
    auto taken = [&](const QPointF &p) {
        const QPointF inCell = responsive() ? m_sections->sectionRectAt(p, QRectF(p, QSizeF(kStep, kStep))).topLeft() : p;
        return std::any_of(graphics.begin(), graphics.end(), [&](const SKTGraphicPtr &g) {
            // Sections and templates are left out, since objects are meant to lie on them and may
            // start at the same corner.
            if (!g || g->isSectionOrTemplate())
                return false;
            const QPointF corner = g->bounds().topLeft();
            // Both places are compared: the point asked for, and the corner the section cell would
            // give the object.
            return near(corner, p) || near(corner, inCell);
        });
    };
    // The number of steps is limited by the number of objects, so the search ends even when a
    // section cell maps every point to the same taken corner.
    for (qsizetype steps = 0; steps <= graphics.size() && taken(point); ++steps)
        point += QPointF(kStep, kStep);
    return point;
}

// Makes a text box from one of the edition's presets. An index out of range or an empty slot gives
// null, and nothing is changed.
SKTGraphicPtr ObjectInserter::addNewSelectedTextView(int presetIndex)
{
    const EditionSettings &e = EditionSettings::shared();
    if (presetIndex < 0 || presetIndex >= e.defaultTextViews.size() || !e.defaultTextViews.at(presetIndex))
        return {};
    const ShapeSelectionView &preset = *e.defaultTextViews.at(presetIndex);
    const QPointF o = calculateOriginPoint();
    TextBoxRequest s;
    // Presets are small samples, so the box is made larger: one of 100 by 20 becomes 150 by 60.
    s.frame = QRectF(whole(o.x()), whole(o.y()), preset.frame().width() * 1.5, preset.frame().height() * 3);
    s.text = QStringLiteral("New text box");
    if (e.dateStampNewTextBoxes) {
        // Calendar year ("yyyy"): a week-based year is wrong in late December.
        const QString date =
            QLocale(QLocale::English).toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd yyyy,  dddd h:mm AP"));
        // Both values are filled in by one call, so a percent sign with a digit in the preset's
        // text is not taken for a place to fill.
        s.text = QStringLiteral("%1 - %2").arg(preset.textString(), date);
    }
    QString bg = DataCentre::asHexString(preset.fillColor());
    // White counts as no fill, so the new box lets the page's background show through.
    if (bg.isNull() || bg == QLatin1String("FFFFFF"))
        bg = QStringLiteral("CLEAR0");
    s.backgroundHex = bg;
    s.textHex = DataCentre::asHexString(preset.textColor());
    s.font.family = preset.font() ? preset.font()->family() : QStringLiteral("Helvetica Neue");
    // A face of pictograms shows no letters where it is installed (a
    // reader's browser): a new box is set in the default text face.
    if (FontFallback::isSymbolFace(s.font.family))
        s.font.family = QStringLiteral("Helvetica Neue");
    s.font.pointSize = e.defaultFontSize;
    // Editions with large type: the preset's frame holds no line of it.
    s.growToText = true;
    return addTextBox(s);
}

// Inserts a preset shape at twice its sample size. The shape is a text box with a fill and a
// corner radius, so it can be handled like any other box. The preset is checked before the step
// opens, so a bad index leaves no empty undo group.
SKTGraphicPtr ObjectInserter::addNewShape(int presetIndex)
{
    const EditionSettings &e = EditionSettings::shared();
    if (presetIndex < 0 || presetIndex >= e.defaultShapes.size() || !e.defaultShapes.at(presetIndex))
        return {};
    UndoStepGuard step(m_document);
    const ShapeSelectionView &preset = *e.defaultShapes.at(presetIndex);
    const QPointF o = calculateOriginPoint();
    const QRectF frame(whole(o.x()), whole(o.y()), preset.frame().width() * 2, preset.frame().height() * 2);
    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTText"),
                                  filledShapeProperties(frame, preset.fillColor(), preset.cornerRadius()));
    g->setSectionNumber(SKTNone);
    insertFront(g);
    return g;
}

PropertyDictionary ObjectInserter::filledShapeProperties(const QRectF &frame, const QColor &fill, double cornerRadius)
{
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(frame));
    d.insert(QStringLiteral("fontAlignment"), QStringLiteral("0"));
    d.insert(QStringLiteral("cornerRadius"), fmtFloat(cornerRadius));
    d.insert(QStringLiteral("fontColor"), QStringLiteral("4f4c4c"));
    d.insert(QStringLiteral("backgroundHexColorString"), DataCentre::asHexString(fill));
    d.insert(QStringLiteral("fillColor"), SKTForms::archiveColor(fill));
    insertTextLook(d, fmtInt(EditionSettings::shared().defaultFontSize), QStringLiteral("none"));
    d.insert(QStringLiteral("textType"), QStringLiteral("Text"));
    // The text is a single space, not an empty string.
    d.insert(QStringLiteral("textString"), QStringLiteral(" "));
    return d;
}

// Turns a form or text holder into a graphic of the same look and inserts it in front. The form
// builders' pieces all pass through here. It reads the holder once, so later changes to the holder
// do not reach the graphic. The holder itself is altered only where its link, form type or family
// is null.
SKTGraphicPtr ObjectInserter::convertTextViewToSKTGraphic(const myTextViewPtr &h)
{
    if (!h)
        return {};
    UndoStepGuard step(m_document);
    if (h->link().isNull())
        h->setLink(QStringLiteral(""));
    if (h->formType().isNull())
        h->setFormType(QStringLiteral(""));
    if (h->familyName().isNull())
        h->setFamilyName(QStringLiteral("Helvetica Neue"));
    const Qt::Alignment a = Qt::Alignment(h->textView().alignment());
    // Centre is tested before right; anything else counts as left.
    const QString align = a.testFlag(Qt::AlignHCenter) ? QStringLiteral("1")
                          : a.testFlag(Qt::AlignRight) ? QStringLiteral("2")
                                                       : QStringLiteral("0");
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(h->frame()));
    d.insert(QStringLiteral("fontAlignment"), align);
    d.insert(QStringLiteral("cornerRadius"), fmtFloat(h->cornerRadius()));
    if (!h->textColorString().isEmpty())
        d.insert(QStringLiteral("textHexColorString"), h->textColorString());
    // Whether a colour is set is asked of the text view, but the value written is the holder's
    // string, so the two have to be kept in step.
    if (h->textView().textColor().isValid())
        d.insert(QStringLiteral("fontColor"), h->textColorString());
    d.insert(QStringLiteral("fillColor"), h->colorString().isEmpty() ? QVariant(QStringLiteral(""))
                                                                     : archivedColor(h->colorString()));
    // No fill is the clear colour, as the page reader takes it back.
    d.insert(QStringLiteral("backgroundHexColorString"),
             h->colorString().isEmpty() ? QStringLiteral("CLEAR0") : h->colorString());
    // The size comes from the text view's font. Qt reports -1 for a font sized in pixels, so the
    // font must have been given a point size.
    d.insert(QStringLiteral("fontSize"), fmtFloat(h->textView().font().pointSizeF()));
    d.insert(QStringLiteral("fontFamily"), h->familyName());
    d.insert(QStringLiteral("borderStyle"), h->textView().borderLine());
    // The holder's alpha value (1 unless set), as the page reader converts
    // it; its opacity property starts at 0 and left every form field unseen.
    d.insert(QStringLiteral("opacity"), fmtFloat(h->alphaValue()));
    d.insert(QStringLiteral("shadowFlag"), fmtInt(h->shadowRadius() > 0 ? 1 : 0));
    d.insert(QStringLiteral("link"), h->link());
    d.insert(QStringLiteral("textString"), h->text());
    d.insert(QStringLiteral("textType"), h->textType());
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    // The hover keys are written only when the holder has them, which leaves the graphic's own
    // defaults in place otherwise.
    if (!h->hoverTextColorString().isNull())
        d.insert(QStringLiteral("hoverTextColorString"), h->hoverTextColorString());
    if (!h->hoverColorString().isNull())
        d.insert(QStringLiteral("hoverColorString"), h->hoverColorString());
    d.insert(QStringLiteral("borderHexColorString"), h->borderHexColorString());
    d.insert(QStringLiteral("borderWidth"), fmtInt(h->textView().borderWidth()));
    d.insert(QStringLiteral("formType"), h->formType());
    d.insert(QStringLiteral("formTag"), fmtInt(h->formTag()));
    d.insert(QStringLiteral("formRequiredFlag"), fmtInt(h->formRequiredFlag()));
    d.insert(QStringLiteral("formOptionTag"), fmtInt(h->formOptionTag()));
    d.insert(QStringLiteral("groupNumber"), fmtInt(h->groupNumber()));
    d.insert(QStringLiteral("responsiveResizeFlag"), fmtInt(h->responsiveResizeFlag()));
    d.insert(QStringLiteral("responsiveAlignment"), fmtInt(h->responsiveAlignment()));
    d.insert(QStringLiteral("verticalAlignment"), fmtInt(h->verticalAlignment()));
    d.insert(QStringLiteral("topPadding"), fmtInt(h->topPadding()));
    d.insert(QStringLiteral("bottomPadding"), fmtInt(h->bottomPadding()));
    d.insert(QStringLiteral("leftPadding"), fmtInt(h->leftPadding()));
    d.insert(QStringLiteral("rightPadding"), fmtInt(h->rightPadding()));
    d.insert(QStringLiteral("topMargin"), fmtInt(h->topMargin()));
    d.insert(QStringLiteral("bottomMargin"), fmtInt(h->bottomMargin()));
    d.insert(QStringLiteral("leftMargin"), fmtInt(h->leftMargin()));
    d.insert(QStringLiteral("rightMargin"), fmtInt(h->rightMargin()));
    // A holder without a unit is taken to mean per cent.
    auto unit = [](const QString &u) { return u.isEmpty() ? QStringLiteral("%") : u; };
    d.insert(QStringLiteral("topPaddingType"), unit(h->topPaddingType()));
    d.insert(QStringLiteral("bottomPaddingType"), unit(h->bottomPaddingType()));
    d.insert(QStringLiteral("leftPaddingType"), unit(h->leftPaddingType()));
    d.insert(QStringLiteral("rightPaddingType"), unit(h->rightPaddingType()));
    d.insert(QStringLiteral("topMarginType"), unit(h->topMarginType()));
    d.insert(QStringLiteral("bottomMarginType"), unit(h->bottomMarginType()));
    d.insert(QStringLiteral("leftMarginType"), unit(h->leftMarginType()));
    d.insert(QStringLiteral("rightMarginType"), unit(h->rightMarginType()));
    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTText"), d);
    // Placed before insertion, so the graphic enters the page with its section numbers already
    // set.
    placeInSection(h->frame().topLeft(), g);
    insertFront(g);
    return g;
}

// Inserts an empty round or square frame of 100 by 100 that can be laid over a picture. Its flag
// is stored with it, and only a value of 1 later lets createZoomBubble act on it.
SKTGraphicPtr ObjectInserter::addZoomBubbleTextbox_drag(const QPointF &point, int cornerRadius, const QString &shape,
                                                        int zoomFlag)
{
    UndoStepGuard step(m_document);
    // Any flag other than zero gives a red outline, zero a grey one.
    const QString hex = zoomFlag != 0 ? QStringLiteral("EE0000") : QStringLiteral("555555");
    PropertyDictionary d;
    d.insert(QStringLiteral("fillColor"), QStringLiteral(""));
    d.insert(QStringLiteral("borderColor"), archivedColor(hex));
    d.insert(QStringLiteral("bounds"), rectString(QRectF(point, QSizeF(100, 100))));
    d.insert(QStringLiteral("fontAlignment"), QStringLiteral("1"));
    d.insert(QStringLiteral("cornerRadius"), fmtFloat(cornerRadius));
    d.insert(QStringLiteral("fontColor"), hex);
    d.insert(QStringLiteral("textHexColorString"), hex);
    d.insert(QStringLiteral("borderHexColorString"), hex);
    // The bubble has no fill, so the picture below it remains visible.
    d.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("CLEAR0"));
    insertTextLook(d, fmtFloat(20), QStringLiteral("solid"));
    d.insert(QStringLiteral("textString"), QStringLiteral(" "));
    d.insert(QStringLiteral("textType"), QStringLiteral("Text"));
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    d.insert(QStringLiteral("groupNumber"), QStringLiteral("-99"));
    d.insert(QStringLiteral("hoverColorString"), QStringLiteral(""));
    d.insert(QStringLiteral("hoverTextColorString"), QStringLiteral(""));
    d.insert(QStringLiteral("linkType"), QStringLiteral(""));
    d.insert(QStringLiteral("borderWidth"), QStringLiteral("2"));
    d.insert(QStringLiteral("bubbleShape"), shape);
    d.insert(QStringLiteral("verticalAlignment"), QStringLiteral("1"));
    d.insert(QStringLiteral("zoomBubbleFlag"), fmtInt(zoomFlag));
    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTText"), d);
    g->setSectionNumber(SKTNone);
    insertFront(g);
    return g;
}

// --- Zoom image ---

ObjectInserter::ImageUnder ObjectInserter::grabImageUnderneath(const SKTGraphic &graphic) const
{
    const SKTGraphicList &all = m_document->graphics();
    // The search begins at the bubble's own index and runs towards the back, so pictures in front
    // of it are not considered. A graphic that is not on the page finds nothing.
    const int start = m_document->indexOfGraphic(&graphic);
    if (start < 0)
        return {};
    const QRectF b = graphic.bounds();
    for (int i = start; i < all.size(); ++i) {
        const SKTGraphicPtr &g = all.at(i);
        if (!g || g.get() == &graphic)
            continue;
        // The first match wins, which is the one nearest below the bubble. It only has to overlap
        // the bubble, not contain it.
        if (dynamic_cast<const SKTImage *>(g.get()) && g->bounds().intersects(b))
            return {g, nullptr};
        if (auto *grid = dynamic_cast<const SKTGalleryGrid *>(g.get())) {
            // A gallery is asked for the picture at the last touch point, which must also overlap
            // the bubble. The answer can therefore change with the last touch while the bubble
            // stays put.
            const TransformViewPtr r =
                grid->grabImageSelected(whole(m_lastTouchPoint.x()), whole(m_lastTouchPoint.y()));
            if (r && r->galleryDimension().intersects(b))
                return {nullptr, r};
        }
    }
    return {};
}

bool ObjectInserter::shouldShowCreateZoomBubble() const
{
    const SKTGraphicList sel = selectedGraphics();
    // The cast in the last test is sound because the one before it has already shown that the
    // object is a text.
    if (sel.size() != 1 || !dynamic_cast<const SKTText *>(sel.first().get())
        || static_cast<const SKTText &>(*sel.first()).zoomBubbleFlag() != 1)
        return false;
    return bool(grabImageUnderneath(*sel.first()));
}

SKTGraphicPtr ObjectInserter::createZoomBubble()
{
    const SKTGraphicList sel = selectedGraphics();
    // The menu's own condition is tested again, so a call that did not come through the menu
    // cannot act on a wrong selection.
    if (sel.isEmpty() || !shouldShowCreateZoomBubble())
        return {};
    const SKTGraphic &bubble = *sel.first();
    return generateZoomBubble(bubble, bubble.cornerRadius() > 0 ? 1 : 0, bubble.bubbleShape());
}

// Cuts out the part of the picture that lies under the bubble, enlarges it three times and inserts
// it as a new framed image at the bubble's corner. It returns null when there is no picture below
// or it cannot be read.
SKTGraphicPtr ObjectInserter::generateZoomBubble(const SKTGraphic &bubble, int bubbleFlag, const QString &shape)
{
    const ImageUnder under = grabImageUnderneath(bubble);
    if (!under)
        return {};
    QImage picture;
    QRectF rect;
    if (under.image) {
        picture = static_cast<const SKTImage &>(*under.image).fullContents();
        rect = under.image->bounds();
    } else {
        picture = under.record->fullImage();
        rect = under.record->bounds();
    }
    // The width is tested because the scale below divides by it.
    if (picture.isNull() || rect.width() <= 0)
        return {};
    // Picture units for each unit on the page. A picture 1200 wide that is shown 300 wide gives 4.
    // The same factor is used for the height, so it fits pictures shown in their own proportions.
    const float s = float(picture.deviceIndependentSize().width()) / float(rect.width());
    const QRectF b = bubble.bounds();
    const double h = rect.height();
    // The source rectangle has its origin at the picture's bottom left.
    const double sx = whole(b.x() - rect.x()) * s;
    // Measured upwards from the picture's foot. With the scale of 4, a shown height of 200 and a
    // bubble 100 high placed 20 below the top, this is (200 - 20 - 100) * 4 = 320.
    const double syBottom = whole(h - whole(b.y() - rect.y()) - b.height()) * s;
    const double sw = whole(b.width()) * s;
    const double sh = whole(b.height()) * s;
    const double pictureHeight = picture.deviceIndependentSize().height();
    // Turns the bottom-left origin back into the top-left one of QImage. In the same example, with
    // a picture 800 high, the top is 800 - 320 - 400 = 80, which is the offset of 20 times 4.
    const QRectF source(sx, pictureHeight - syBottom - sh, sw, sh);
    const QRectF target(0, 0, 3 * b.width(), 3 * b.height());
    const QImage cropped = DataCentre::cropImage(picture, source, target);
    QSizeF display = cropped.deviceIndependentSize();
    // The largest width the result is shown at; a setting of 0 stands for 600.
    int W = EditionSettings::shared().defaultImageWidth;
    if (W == 0)
        W = 600;
    // Only the shown size shrinks, in proportion: 300 by 300 with a limit of 200 becomes 200 by
    // 200. The cropped picture keeps its pixels.
    if (display.width() > W)
        display = QSizeF(W, whole(display.height() / (display.width() / W)));
    ImageRequest request;
    request.image = cropped;
    request.imageType = QStringLiteral("PNG");
    request.point = b.topLeft();
    request.pixelSize = cropped.size();
    request.displaySize = display;
    request.borderStyle = QStringLiteral("solid");
    request.borderWidth = 3;
    request.borderHex = QStringLiteral("FFFFFF");
    request.shadowFlag = 1;
    request.bubbleFlag = bubbleFlag;
    request.bubbleShape = shape;
    request.frame = QRectF(b.topLeft(), display);
    return addImageIntoArray(request);
}

// --- Product badge ---

void ObjectInserter::addZibLink(int variant)
{
    addZibLink_drag(calculateOriginPoint(), variant);
}

// Inserts a line of text and a badge picture as one linked pair. The outer step lets one undo
// remove both, and the common group number ties them together.
void ObjectInserter::addZibLink_drag(const QPointF &point, int variant)
{
    static const char *const texts[] = {"Made with HTML Zib Pro", "Made on my Mac with Zib", "Powered by Zib",
                                        "Proudly web designed with Zib"};
    // Keeps the index into the four texts in range; a variant of 0 acts as 1 and one of 9 as 4.
    variant = std::clamp(variant, 1, 4);
    UndoStepGuard step(m_document);
    const int x = whole(point.x());
    const int y = whole(point.y());
    const int group = m_document->findNextGroupNumber();
    TextBoxRequest s;
    s.text = QString::fromUtf8(texts[variant - 1]);
    s.link = kMakerWebAddress;
    // Starts 55 right of the point, which leaves a gap of 5 beside the badge of 50. The last text
    // is the longest and gets 20 more in width.
    s.frame = QRectF(x + 55, y + 10, variant == 4 ? 220 : 200, 40);
    s.groupNumber = group;
    s.font = {QStringLiteral("Actor"), 15};
    addTextBox(s);

    const QImage badge = samplePicture(QStringLiteral("zib_pro_badge"));
    ImageRequest img;
    img.image = badge;
    img.imageType = QStringLiteral("PNG");
    img.point = QPointF(x, y);
    img.link = kMakerWebAddress;
    img.pixelSize = badge.size();
    img.displaySize = badge.deviceIndependentSize();
    img.groupNumber = group;
    QSizeF size(50, 50);
    const int W = EditionSettings::shared().defaultImageWidth;
    // An edition whose image width is below 50 gets a smaller square badge, 40 by 40 for a width
    // of 40. Zero means no limit here.
    if (W > 0 && W < 50)
        size = QSizeF(W, W);
    img.frame = QRectF(QPointF(x, y), size);
    addImageIntoArray(img);
}
