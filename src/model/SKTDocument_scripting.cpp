// The scripting object model: the page's graphics by kind, insertion and
// removal by index, and range and relative specifiers. Errors are values.
#include "model/SKTDocument.h"

#include "model/SKTCircle.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

namespace {

// One row ties a kind to its script key and says what scripts may do with it. The specifiable flag
// does double duty: it lets insertObjectInKind and removeObjectFromKind change the kind, and it
// lets the key appear in range and relative specifiers.
struct KindInfo {
    SKTScriptKind kind;
    const char *key;
    const char *notFoundMessage; // null: read-only or no message
    bool specifiable;
};

// The Graphics row must stay first, because info() falls back to the first row.
const KindInfo kKinds[] = {
    {SKTScriptKind::Graphics, "graphics", nullptr, true},
    {SKTScriptKind::Rectangles, "rectangles", "Could not find the given rectangle in the graphics.", true},
    {SKTScriptKind::Circles, "circles", "Could not find the given circle in the graphics.", true},
    {SKTScriptKind::Lines, "lines", "Could not find the given line in the graphics.", true},
    {SKTScriptKind::TextAreas, "textAreas", "Could not find the given text area in the graphics.", true},
    {SKTScriptKind::Images, "images", "Could not find the given image in the graphics.", true},
    {SKTScriptKind::Slideshows, "slideshows", nullptr, false},
    {SKTScriptKind::Galleries, "galleries", nullptr, false},
    {SKTScriptKind::Tables, "tables", nullptr, false},
};

const KindInfo &info(SKTScriptKind kind)
{
    for (const KindInfo &k : kKinds) {
        if (k.kind == kind)
            return k;
    }
    // A kind without a row is treated as Graphics, which is specifiable, so a new kind needs its
    // own row here.
    return kKinds[0];
}

bool isSpecifiableKey(const QString &key)
{
    // An unknown key answers false, so code that has passed this test may dereference
    // scriptKindForKey for the same key.
    std::optional<SKTScriptKind> k = SKTDocument::scriptKindForKey(key);
    return k && info(*k).specifiable;
}

SKTScriptError rangeError(const QString &message)
{
    return SKTScriptError{SKTScriptError::RangeError, message};
}

// The rectangles and ovals a page keeps are text boxes holding one space
// (the canvas's Rectangle and Oval, the palette's outlines): the outline
// name, or for a box without one its corners, tells the two apart.
std::optional<SKTScriptKind> keptShapeKindOf(const SKTGraphic &g)
{
    const auto *text = dynamic_cast<const SKTText *>(&g);
    if (!text || text->textString() != QLatin1String(" ") || text->textType() != QLatin1String("Text")
        || text->zoomBubbleFlag() != 0 || !text->formType().isEmpty())
        return std::nullopt;
    // The literal text "(null)" counts as no outline name, the same as an empty one.
    const QString shape = text->bubbleShape() == QLatin1String("(null)") ? QString() : text->bubbleShape();
    const QRectF b = text->bounds();
    // Without an outline name, a box is a circle once its corner diameter reaches its longer side.
    // A 100 by 60 box with radius 50 gives 100 >= 100, a circle; with radius 30 it gives 60 < 100
    // and falls through to rectangle. A box with no area is never a circle by this test.
    if (shape == QLatin1String("circle")
        || (shape.isEmpty() && b.width() > 0 && b.height() > 0 && text->cornerRadius() * 2 >= std::max(b.width(), b.height())))
        return SKTScriptKind::Circles;
    if (shape.isEmpty() || shape == QLatin1String("rectangle"))
        return SKTScriptKind::Rectangles;
    // A box with some other outline name is neither shape here; it still counts as a text area.
    return std::nullopt;
}

// Finds a graphic by identity, not by equal contents, and answers -1 when the list does not hold
// it.
int indexIn(const SKTGraphicList &list, const SKTGraphic *g)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).get() == g)
            return int(i);
    }
    return -1;
}

} // namespace

// The index is not checked here; evaluateObjectSpecifier drops one that lies outside its element.
SKTObjectSpecifier SKTObjectSpecifier::indexSpecifier(const QString &key, int index)
{
    SKTObjectSpecifier s;
    s.type = Type::Index;
    s.key = key;
    s.index = index;
    return s;
}

// The end points are copied to the heap because a specifier can hold further specifiers. A null
// end point means an open end: the first graphic for a missing start, the last for a missing end.
SKTObjectSpecifier SKTObjectSpecifier::rangeSpecifier(const QString &key, std::optional<SKTObjectSpecifier> start,
                                                      std::optional<SKTObjectSpecifier> end)
{
    SKTObjectSpecifier s;
    s.type = Type::Range;
    s.key = key;
    if (start)
        s.start = std::make_shared<SKTObjectSpecifier>(*start);
    if (end)
        s.end = std::make_shared<SKTObjectSpecifier>(*end);
    return s;
}

// The base is copied, so reassigning the caller's own specifier afterwards does not change this
// one.
SKTObjectSpecifier SKTObjectSpecifier::relativeSpecifier(const QString &key, const SKTObjectSpecifier &base,
                                                         Position position)
{
    SKTObjectSpecifier s;
    s.type = Type::Relative;
    s.key = key;
    s.base = std::make_shared<SKTObjectSpecifier>(base);
    s.position = position;
    return s;
}

// Keys are matched exactly, including case; anything else gives no kind.
std::optional<SKTScriptKind> SKTDocument::scriptKindForKey(const QString &key)
{
    for (const KindInfo &k : kKinds) {
        if (key == QLatin1String(k.key))
            return k.kind;
    }
    return std::nullopt;
}

QString SKTDocument::keyForScriptKind(SKTScriptKind kind)
{
    return QLatin1String(info(kind).key);
}

// Kinds overlap: a kept text box can be a rectangle or circle and a text area as well, so the same
// graphic may appear in several kind lists. The comparison with keptShapeKindOf is false when that
// answers nothing.
bool SKTDocument::graphicIsOfKind(const SKTGraphic &g, SKTScriptKind kind)
{
    switch (kind) {
    case SKTScriptKind::Graphics: return true;
    case SKTScriptKind::Rectangles:
        return dynamic_cast<const SKTRectangle *>(&g) || keptShapeKindOf(g) == SKTScriptKind::Rectangles;
    case SKTScriptKind::Circles:
        return dynamic_cast<const SKTCircle *>(&g) || keptShapeKindOf(g) == SKTScriptKind::Circles;
    case SKTScriptKind::Lines: return dynamic_cast<const SKTLine *>(&g);
    case SKTScriptKind::TextAreas: return dynamic_cast<const SKTText *>(&g);
    case SKTScriptKind::Images: return dynamic_cast<const SKTImage *>(&g);
    case SKTScriptKind::Slideshows: return dynamic_cast<const SKTSlideshow *>(&g);
    case SKTScriptKind::Galleries: return dynamic_cast<const SKTGalleryGrid *>(&g);
    case SKTScriptKind::Tables: return dynamic_cast<const SKTTable *>(&g);
    }
    return false;
}

// The result keeps page order, and an index within a kind is a position in this list. On a page of
// rectangle, line, rectangle, the rectangle at index 1 sits at page index 2.
SKTGraphicList SKTDocument::graphicsWithKind(SKTScriptKind kind) const
{
    if (kind == SKTScriptKind::Graphics)
        return m_graphics;
    SKTGraphicList out;
    for (const SKTGraphicPtr &g : m_graphics) {
        if (graphicIsOfKind(*g, kind))
            out.append(g);
    }
    return out;
}

// Turns an index within a kind into a page index, then inserts in front of the graphic found
// there. On a page of line, rectangle A, circle, rectangle B, inserting at index 1 of the
// rectangles finds B at page index 3 and inserts there.
std::optional<SKTScriptError> SKTDocument::insertObjectInKind(SKTScriptKind kind, const SKTGraphicPtr &graphic,
                                                              int index)
{
    if (!info(kind).specifiable)
        return SKTScriptError{SKTScriptError::ReadOnlyElement,
                              QStringLiteral("The %1 of a page cannot be changed this way.").arg(keyForScriptKind(kind))};
    if (!graphic)
        return rangeError(QStringLiteral("No graphic to insert."));
    // For the whole page the two kinds of index are the same, and the size itself is allowed,
    // meaning the end.
    if (kind == SKTScriptKind::Graphics) {
        if (index < 0 || index > m_graphics.size())
            return rangeError(QStringLiteral("Index %1 is out of range.").arg(index));
        insertGraphic(graphic, index);
        return std::nullopt;
    }
    const SKTGraphicList element = graphicsWithKind(kind);
    // At the end of the kind there is no following member to insert before, so the graphic goes to
    // addInGraphics. This also covers index 0 of a kind with no members, and it must come before
    // element.at(index), since the range check below lets the size through.
    if (index == element.size()) {
        addInGraphics(graphic);
        return std::nullopt;
    }
    if (index < 0 || index > element.size())
        return rangeError(QStringLiteral("Index %1 is out of range.").arg(index));
    const int at = indexOfGraphic(element.at(index).get());
    // The message cannot be null here: among specifiable kinds only Graphics lacks one, and that
    // kind has already returned.
    if (at < 0)
        return rangeError(QString::fromLatin1(info(kind).notFoundMessage));
    insertGraphic(graphic, at);
    return std::nullopt;
}

// Looks up the graphic through its kind's list and removes it by page index. Graphics takes the
// same path, which is why the null message needs a fallback further down.
std::optional<SKTScriptError> SKTDocument::removeObjectFromKind(SKTScriptKind kind, int index)
{
    if (!info(kind).specifiable)
        return SKTScriptError{SKTScriptError::ReadOnlyElement,
                              QStringLiteral("The %1 of a page cannot be changed this way.").arg(keyForScriptKind(kind))};
    const SKTGraphicList element = graphicsWithKind(kind);
    // Unlike insertion, an index equal to the size is refused, as there is nothing there to
    // remove.
    if (index < 0 || index >= element.size())
        return rangeError(QStringLiteral("Index %1 is out of range.").arg(index));
    const int at = indexOfGraphic(element.at(index).get());
    if (at < 0)
        return rangeError(QString::fromLatin1(info(kind).notFoundMessage ? info(kind).notFoundMessage : ""));
    removeGraphicAtIndex(at);
    return std::nullopt;
}

SKTGraphicPtr SKTDocument::newScriptingObjectOfClass(const QString &className)
{
    // The plain base class has no shape to draw, so a script asking for it gets a circle.
    if (className == QLatin1String("SKTGraphic"))
        return std::make_shared<SKTCircle>();
    return SKTGraphic::makeGraphicOfClass(className);
}

std::optional<SKTObjectSpecifier> SKTDocument::objectSpecifierForGraphic(const SKTGraphic *graphic) const
{
    // The specifier is always keyed on "graphics", whatever the graphic's kind, so its index is a
    // page index. A graphic not on the page has no specifier.
    const int i = indexOfGraphic(graphic);
    if (i < 0)
        return std::nullopt;
    return SKTObjectSpecifier::indexSpecifier(QStringLiteral("graphics"), i);
}

// Answers positions within the list of the specifier's own key, not page positions. No value means
// the specifier was not resolved here and evaluateObjectSpecifier may try its default evaluation;
// an empty list is a final answer that nothing matched.
std::optional<QList<int>>
SKTDocument::indicesOfObjectsByEvaluatingObjectSpecifier(const SKTObjectSpecifier &objectSpecifier) const
{
    using Type = SKTObjectSpecifier::Type;
    if (objectSpecifier.type == Type::Range) {
        if (!isSpecifiableKey(objectSpecifier.key))
            return std::nullopt;
        if (!objectSpecifier.start && !objectSpecifier.end)
            return std::nullopt;
        if (m_graphics.isEmpty())
            return QList<int>();
        // The end points may be of another kind than the range, such as the rectangles between a
        // circle and a line.
        if ((objectSpecifier.start && !isSpecifiableKey(objectSpecifier.start->key)) || (objectSpecifier.end && !isSpecifiableKey(objectSpecifier.end->key)))
            return std::nullopt;
        int start = 0;
        if (objectSpecifier.start) {
            // If an end point names several graphics, the start takes the first of them and the
            // end the last.
            const SKTGraphicList objects = evaluateObjectSpecifier(*objectSpecifier.start);
            if (objects.isEmpty())
                return std::nullopt;
            start = indexOfGraphic(objects.first().get());
            if (start < 0)
                return std::nullopt;
        }
        int end = int(m_graphics.size()) - 1;
        if (objectSpecifier.end) {
            const SKTGraphicList objects = evaluateObjectSpecifier(*objectSpecifier.end);
            if (objects.isEmpty())
                return std::nullopt;
            end = indexOfGraphic(objects.last().get());
            if (end < 0)
                return std::nullopt;
        }
        // End points given in reverse page order describe the same range.
        if (end < start)
            std::swap(start, end);
        const SKTScriptKind kind = *scriptKindForKey(objectSpecifier.key);
        const SKTGraphicList element = graphicsWithKind(kind);
        QList<int> out;
        for (int i = start; i <= end; ++i) {
            if (kind == SKTScriptKind::Graphics) {
                out.append(i);
            } else {
                // Graphics of other kinds inside the span are skipped. On a page of rectangle A,
                // circle, rectangle B, the rectangles from the circle onwards cover page indexes 1
                // to 2 and give {1}, B's place among the rectangles.
                const int k = indexIn(element, m_graphics.at(i).get());
                if (k >= 0)
                    out.append(k);
            }
        }
        return out;
    }
    if (objectSpecifier.type == Type::Relative) {
        if (!isSpecifiableKey(objectSpecifier.key) || !objectSpecifier.base)
            return std::nullopt;
        if (m_graphics.isEmpty())
            return QList<int>();
        if (!isSpecifiableKey(objectSpecifier.base->key))
            return std::nullopt;
        const SKTGraphicList objects = evaluateObjectSpecifier(*objectSpecifier.base);
        if (objects.isEmpty())
            return std::nullopt;
        const bool before = objectSpecifier.position == SKTObjectSpecifier::Position::Before;
        // Measuring from the first match for Before and the last for After keeps the walk from
        // starting inside a base of several neighbouring graphics.
        const int b = indexOfGraphic((before ? objects.first() : objects.last()).get());
        if (b < 0)
            return std::nullopt;
        const int step = before ? -1 : 1;
        const SKTScriptKind kind = *scriptKindForKey(objectSpecifier.key);
        const SKTGraphicList element = graphicsWithKind(kind);
        // Walks away from the base until a graphic of the wanted kind turns up. On a page of
        // rectangle, line, circle, the rectangle before the circle passes the line at 1 and stops
        // at 0.
        for (int i = b + step; i >= 0 && i < m_graphics.size(); i += step) {
            if (kind == SKTScriptKind::Graphics)
                return QList<int>{i};
            const int k = indexIn(element, m_graphics.at(i).get());
            if (k >= 0)
                return QList<int>{k};
        }
        // Running off the page is an answer, not a failure, so no default evaluation follows.
        return QList<int>();
    }
    return std::nullopt;
}

// Works in mutual recursion with indicesOfObjectsByEvaluatingObjectSpecifier, which calls back
// here for end points and bases until index specifiers are reached.
SKTGraphicList SKTDocument::evaluateObjectSpecifier(const SKTObjectSpecifier &objectSpecifier) const
{
    const std::optional<SKTScriptKind> kind = scriptKindForKey(objectSpecifier.key);
    if (!kind)
        return {};
    const SKTGraphicList element = graphicsWithKind(*kind);
    auto pick = [&element](const QList<int> &indexes) {
        SKTGraphicList out;
        for (int i : indexes) {
            // Indexes outside the element are dropped silently instead of being reported.
            if (i >= 0 && i < element.size())
                out.append(element.at(i));
        }
        return out;
    };
    if (objectSpecifier.type == SKTObjectSpecifier::Type::Index)
        return pick({objectSpecifier.index});
    if (std::optional<QList<int>> indexes = indicesOfObjectsByEvaluatingObjectSpecifier(objectSpecifier))
        return pick(*indexes);

    // The default evaluation: index end points within the element itself.
    if (objectSpecifier.type == SKTObjectSpecifier::Type::Range) {
        // This is reached when an end point did not resolve or a key is not specifiable. With
        // three rectangles, a range from 0 to 9 fails above because rectangle 9 does not exist;
        // here it runs 0 to 9 and pick keeps the first three.
        int start = objectSpecifier.start && objectSpecifier.start->type == SKTObjectSpecifier::Type::Index ? objectSpecifier.start->index : 0;
        int end = objectSpecifier.end && objectSpecifier.end->type == SKTObjectSpecifier::Type::Index ? objectSpecifier.end->index
                                                                                 : int(element.size()) - 1;
        // Only plain indexes can be used as end points without evaluating them on the page.
        if ((objectSpecifier.start && objectSpecifier.start->type != SKTObjectSpecifier::Type::Index)
            || (objectSpecifier.end && objectSpecifier.end->type != SKTObjectSpecifier::Type::Index))
            return {};
        if (end < start)
            std::swap(start, end);
        QList<int> all;
        for (int i = start; i <= end; ++i)
            all.append(i);
        return pick(all);
    }
    // Stepping by one only makes sense when base and result are counted in the same list, hence
    // the equal keys. The table after table 1 is simply table 2, if there is one.
    if (objectSpecifier.type == SKTObjectSpecifier::Type::Relative && objectSpecifier.base
        && objectSpecifier.base->type == SKTObjectSpecifier::Type::Index && objectSpecifier.base->key == objectSpecifier.key) {
        const int i = objectSpecifier.base->index + (objectSpecifier.position == SKTObjectSpecifier::Position::Before ? -1 : 1);
        return pick({i});
    }
    return {};
}
