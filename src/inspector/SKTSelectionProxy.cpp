/*
 * Presents the selected graphics as one object: reading a key gives their common value or the
 * state Multiple, and setting a key writes to all of them as one undo step. The proxy observes
 * each selected graphic; a change drops the cached merged value and marks the key dirty. Dirty
 * keys are announced through valueChanged when the outermost edit ends, or by a queued flush when
 * no edit is open. Calls to beginEdit and endEdit must pair up.
 */
#include "inspector/SKTSelectionProxy.h"

#include "inspector/InspectorBindingTable.h"
#include "model/SKTDocument.h"
#include "platform/UndoManager.h"

#include <type_traits>

namespace {

bool isDerivedFromBounds(const QString &key)
{
    return key == QLatin1String("xPosition") || key == QLatin1String("yPosition") || key == QLatin1String("width")
        || key == QLatin1String("height");
}

// Whether one key holds the same value in two graphics, as comparing their
// value(key) says, read member to member: resolved once per key, it spares
// a look-up by name per selected graphic.
using SameValue = bool (*)(const SKTGraphic &, const SKTGraphic &);

// Pointers compare by address. A type with only a less-than counts as equal when neither value is
// smaller, and a type with neither operator never counts as equal, so several graphics then show
// as Multiple.
template <class T> bool sameValue(const T &a, const T &b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == b;
    else if constexpr (QTypeTraits::has_operator_equal_v<T>)
        return a == b;
    else if constexpr (QTypeTraits::has_operator_less_than_v<T>)
        return !(a < b) && !(b < a);
    else
        return false;
}

// Null for a kind's own keys (no kind redefines a key of the table).
SameValue sameValueForKey(const QString &key)
{
// Each property yields one entry: its name as the key, and a function that calls the getter of
// that name on both graphics.
#define SKT_SAME(Type, name, ...) \
    {QStringLiteral(#name), [](const SKTGraphic &a, const SKTGraphic &b) { return sameValue<Type>(a.name(), b.name()); }},
    static const QHash<QString, SameValue> table = {
        SKT_GRAPHIC_PROPERTIES(SKT_SAME)
        {QStringLiteral("xPosition"), [](const SKTGraphic &a, const SKTGraphic &b) { return a.xPosition() == b.xPosition(); }},
        {QStringLiteral("yPosition"), [](const SKTGraphic &a, const SKTGraphic &b) { return a.yPosition() == b.yPosition(); }},
        {QStringLiteral("width"), [](const SKTGraphic &a, const SKTGraphic &b) { return a.width() == b.width(); }},
        {QStringLiteral("height"), [](const SKTGraphic &a, const SKTGraphic &b) { return a.height() == b.height(); }},
    };
#undef SKT_SAME
    return table.value(key, nullptr);
}

} // namespace

SKTSelectionProxy::SKTSelectionProxy(QObject *parent) : QObject(parent) {}

SKTSelectionProxy::~SKTSelectionProxy()
{
    // Graphics can outlive the proxy through other holders and must not go on notifying it.
    stopObserving();
}

void SKTSelectionProxy::setDocument(SKTDocument *document)
{
    m_document = document;
}

void SKTSelectionProxy::stopObserving()
{
    for (const SKTGraphicPtr &g : std::as_const(m_graphics))
        g->removeObserver(this);
}

void SKTSelectionProxy::setSelectedGraphics(const SKTGraphicList &graphics)
{
    // Has to run before the list is replaced, since it finds the graphics to leave through the old
    // list.
    stopObserving();
    m_graphics = graphics;
    m_merged.clear();
    for (const SKTGraphicPtr &g : std::as_const(m_graphics))
        g->addObserver(this);
    // Changes still waiting belong to the old selection. A flush already queued finds the set
    // empty and emits nothing.
    m_dirty.clear();
    Q_EMIT selectionReplaced();
}

SKTSelectionProxy::Merged SKTSelectionProxy::valueForKey(const QString &key) const
{
    if (m_graphics.isEmpty())
        return {};
    // A cached result holds until graphicDidChange removes its key or the selection is replaced.
    const auto known = m_merged.constFind(key);
    if (known != m_merged.constEnd())
        return *known;
    const SKTGraphic &first = *m_graphics.first();
    Merged merged{State::Common, first.value(key)};
    // Table keys compare member to member; a kind's own keys by value.
    const SameValue same = sameValueForKey(key);
    for (qsizetype i = 1; i < m_graphics.size(); ++i) {
        const SKTGraphic &g = *m_graphics.at(i);
        // The first difference settles it: sizes 12, 12, 14 end as Multiple with an invalid value.
        if (same ? !same(first, g) : g.value(key) != merged.value) {
            merged = {State::Multiple, {}};
            break;
        }
    }
    m_merged.insert(key, merged);
    return merged;
}

void SKTSelectionProxy::setValueForKey(const QString &key, const QVariant &value)
{
    // Returning before beginEdit keeps an invalid value from opening an undo group with nothing in
    // it.
    if (!value.isValid())
        return;
    beginEdit(key);
    for (const SKTGraphicPtr &g : std::as_const(m_graphics))
        write(g, key, value);
    endEdit();
}

void SKTSelectionProxy::beginEdit(const QString &key)
{
    // Only the outermost call opens the undo group, and its key names the step; nested calls
    // merely raise the depth.
    if (m_editDepth++ > 0)
        return;
    m_editKey = key;
    if (!m_document)
        return;
    UndoManager *undo = m_document->undoManager();
    // What happened before in this turn of the event loop stays its own step.
    undo->closeEventGroup();
    undo->beginUndoGrouping();
}

void SKTSelectionProxy::endEdit()
{
    // An endEdit without a matching beginEdit is ignored, and an inner one only lowers the depth.
    if (m_editDepth == 0 || --m_editDepth > 0)
        return;
    if (m_document) {
        UndoManager *undo = m_document->undoManager();
        undo->setActionName(UndoManager::localizedString(QStringLiteral("Change of %@"))
                                .replace(QLatin1String("%@"), InspectorBindings::displayNameForKey(m_editKey)));
        undo->endUndoGrouping();
    }
    // Runs at once rather than queued, so listeners have the new values before endEdit returns.
    flush();
}

void SKTSelectionProxy::writeUndoable(SKTDocument *document, const SKTGraphicPtr &graphic, const QString &key,
                                      const QVariant &value)
{
    if (!graphic || !value.isValid())
        return;
    const QVariant old = graphic->value(key);
    if (!old.isValid())
        return;
    QVariant converted = value;
    // The value takes the type the graphic already holds, so that the comparison below is like
    // with like: the text "12" becomes 12 for an integer key. A value that cannot be converted is
    // dropped.
    if (!converted.convert(old.metaType()))
        return;
    if (converted == old)
        return;
    graphic->setValue(key, converted);
    // The value is already written here; these keys only go without an undo registration from this
    // method.
    if (!document || isDerivedFromBounds(key) || graphic->keysForValuesToObserveForUndo().contains(key))
        return;
    UndoManager *undo = document->undoManager();
    if (!undo->isUndoRegistrationEnabled())
        return;
    // Undoing calls this method again with the old value, which registers the opposite change in
    // turn. The closure holds its own graphic pointer, so it does not depend on the selection at
    // that time.
    undo->registerUndo([document, graphic, key, old] { writeUndoable(document, graphic, key, old); }, document);
}

void SKTSelectionProxy::graphicDidChange(SKTGraphic &, const QString &key, const QVariant &)
{
    m_merged.remove(key);
    m_dirty.insert(key);
    // Inside an edit the keys only gather, because endEdit flushes them.
    if (m_editDepth == 0)
        scheduleFlush();
}

void SKTSelectionProxy::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // Queued, so several changes in one turn of the event loop lead to a single flush, with each
    // key announced once.
    QMetaObject::invokeMethod(this, &SKTSelectionProxy::flush, Qt::QueuedConnection);
}

void SKTSelectionProxy::flush()
{
    m_flushScheduled = false;
    if (m_dirty.isEmpty())
        return;
    // The set is emptied before emitting: a listener that changes a graphic fills a new set and
    // can schedule another flush, without disturbing this loop.
    const QSet<QString> keys = std::exchange(m_dirty, {});
    for (const QString &key : keys)
        Q_EMIT valueChanged(key);
}
