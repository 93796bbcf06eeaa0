/*
 * Gives all graphics their common behaviour: access to properties by key, reading and writing
 * dictionaries, change notices, and making objects from class names. Much of it is generated from
 * the SKT_GRAPHIC_PROPERTIES table, so a row added there reaches key access, reading, writing and
 * copyAllPropertiesFrom together. A stored graphic enters through graphicWithDictionary, which
 * takes the class name from the dictionary, makes an instance through the registry and has
 * initWithProperties fill it; propertiesWithGraphics goes the other way. Reading sets members
 * directly and tells no observer, while setValue goes through the setters.
 */
#include "model/SKTGraphic.h"
#include "model/BaseTemplate.h"

#include "edition/DataCentre.h"
#include "model/PageContext.h"
#include "model/SKTCircle.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTRectangle.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Logging.h"
#include "platform/UndoManager.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <type_traits>
#include <vector>

namespace {


// Type-erased access to one property. Plain function pointers suffice because the lambdas in the
// table capture nothing.
struct Accessor {
    QVariant (*get)(const SKTGraphic &);
    void (*set)(SKTGraphic &, const QVariant &);
};

// Built once from the property table. A value that cannot be converted to the property's type
// arrives at the setter as that type's default, as QVariant::value does.
const QHash<QString, Accessor> &accessors()
{
#define SKT_ACCESSOR(Type, name, Name, ...)                                               \
    {QStringLiteral(#name),                                                               \
     {[](const SKTGraphic &g) { return QVariant::fromValue<Type>(g.name()); },            \
      [](SKTGraphic &g, const QVariant &v) { g.set##Name(v.value<Type>()); }}},
    static const QHash<QString, Accessor> table = {SKT_GRAPHIC_PROPERTIES(SKT_ACCESSOR)};
#undef SKT_ACCESSOR
    return table;
}

// --- Writing one value in its dictionary form ---

template <class T>
void writeForm(PropertyDictionary &d, const QString &key, SKTDictForm form, const T &v)
{
    using F = SKTDictForm;
    // The type picks the branch at compile time and the form picks the encoding. A form that does
    // not suit the type writes no key at all, which is how read-only and uncarried properties stay
    // out of the dictionary.
    if constexpr (std::is_same_v<T, QRectF>) {
        if (form == F::Rect)
            d.insert(key, SKTForms::stringFromRect(v));
    } else if constexpr (std::is_arithmetic_v<T>) {
        switch (form) {
        case F::BoolNumber: d.insert(key, bool(v)); break;
        case F::DoubleNumber: d.insert(key, double(v)); break;
        // The fraction is cut off first, so 2.7 is stored as 2.0.
        case F::IntAsDoubleNumber: d.insert(key, double(int(v))); break;
        // Both forms write a fraction, but readForm reads FractionReadInt back as an integer, so
        // its fractional part does not survive a round trip.
        case F::FractionReadInt:
        case F::Fraction: d.insert(key, SKTForms::fractionString(double(v))); break;
        case F::IntString: d.insert(key, SKTForms::intString(qint64(v))); break;
        // Only exactly 1 is written as set; a flag holding 2 is stored as "0".
        case F::Flag: d.insert(key, int(v) == 1 ? QStringLiteral("1") : QStringLiteral("0")); break;
        default: break;
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        switch (form) {
        case F::String:
        case F::StringOrEmpty: d.insert(key, v.isNull() ? QStringLiteral("") : v); break;
        // Leaving the key out makes a null string read back as the property's default instead of
        // as empty text.
        case F::StringOmitNull:
            if (!v.isNull())
                d.insert(key, v);
            break;
        case F::LinkType: d.insert(key, v.isNull() ? QStringLiteral("shape") : v); break;
        case F::FormType:
            d.insert(key, (v.isNull() || v == QStringLiteral("(null)")) ? QStringLiteral("") : v);
            break;
        default: break;
        }
    } else if constexpr (std::is_same_v<T, QColor>) {
        // An invalid colour and a fully transparent one are both stored as an empty string. On
        // reading, an archived colour then becomes transparent, but a font colour becomes black.
        const bool clearOrNone = !v.isValid() || v.alpha() == 0;
        if (form == F::ArchivedColor)
            d.insert(key, clearOrNone ? QVariant(QStringLiteral("")) : QVariant(SKTForms::archiveColor(v)));
        else if (form == F::FontColorHex)
            d.insert(key, clearOrNone ? QStringLiteral("") : DataCentre::asHexString(v));
    }
}

// --- Reading one value; `present` is null when the key is absent ---

template <class T>
void readForm(T &member, SKTDictForm form, const QVariant *present, const T &def)
{
    using F = SKTDictForm;
    // A missing or non-string rectangle becomes an empty one; the default is not used here.
    if constexpr (std::is_same_v<T, QRectF>) {
        if (form == F::Rect)
            member = (present && SKTForms::isString(*present)) ? SKTForms::rectFromString(present->toString()) : QRectF();
    } else if constexpr (std::is_arithmetic_v<T>) {
        switch (form) {
        case F::BoolNumber:
        case F::DoubleNumber:
            // A missing value, or one that is not a number, leaves the member as it was instead of
            // setting the default.
            if (present && SKTForms::isNumber(*present)) {
                if constexpr (std::is_same_v<T, bool>)
                    member = present->toBool();
                else
                    member = T(present->toDouble());
            }
            break;
        case F::IntAsDoubleNumber:
        case F::IntString:
        case F::ReadOnlyInt:
            // For a bool any non-zero number is true here, whereas the Flag form below accepts
            // only 1.
            if constexpr (std::is_same_v<T, bool>)
                member = present ? SKTForms::toInt(*present) != 0 : def;
            else
                member = present ? T(SKTForms::toInt(*present)) : def;
            break;
        case F::Flag:
            // An integer member keeps the number it was given, so 2 stays 2; only a bool is
            // narrowed to whether it equals 1.
            if constexpr (std::is_same_v<T, bool>)
                member = present ? SKTForms::toInt(*present) == 1 : def;
            else
                member = present ? T(SKTForms::toInt(*present)) : def;
            break;
        case F::FractionReadInt: member = present ? T(SKTForms::toInt(*present)) : def; break;
        case F::Fraction: member = present ? T(SKTForms::toDouble(*present)) : def; break;
        default: break;
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        switch (form) {
        case F::String:
        case F::StringOrEmpty:
        case F::StringOmitNull:
        case F::LinkType:
        case F::FormType:
        case F::BorderHex: member = present ? present->toString() : def; break;
        default: break;
        }
    } else if constexpr (std::is_same_v<T, QColor>) {
        if (form == F::ArchivedColor) {
            // The colour starts out invalid, so absent data and data that do not decode both end
            // as transparent.
            QColor c;
            if (present && SKTForms::isData(*present))
                c = SKTForms::unarchiveColor(present->toByteArray());
            member = c.isValid() ? c : QColor(Qt::transparent);
        } else if (form == F::FontColorHex) {
            // Blank, missing or unreadable text gives black, so the font colour is always a valid
            // colour after reading.
            const QString hex = present ? present->toString().trimmed() : QString();
            QColor c = hex.isEmpty() ? QColor(Qt::black) : DataCentre::colorWithHexString(hex);
            member = c.isValid() ? c : QColor(Qt::black);
        }
    }
}

// The graphic classes a stored page may name, with their makers: the
// built-in ones, made on first use, and those registerSKTGraphicClass adds.
struct GraphicClassRegistry
{
    // The table lives inside the function so that it exists by the first call, even if a class is
    // registered during static initialisation. The reference is mutable because registration adds
    // to the same table.
    static QHash<QString, std::function<SKTGraphicPtr()>> &classes()
    {
        static QHash<QString, std::function<SKTGraphicPtr()>> registry = [] {
            QHash<QString, std::function<SKTGraphicPtr()>> r;
            r.insert(QStringLiteral("SKTGraphic"), [] { return std::make_shared<SKTGraphic>(); });
            r.insert(QStringLiteral("SKTRectangle"), [] { return std::make_shared<SKTRectangle>(); });
            r.insert(QStringLiteral("SKTCircle"), [] { return std::make_shared<SKTCircle>(); });
            r.insert(QStringLiteral("SKTLine"), [] { return std::make_shared<SKTLine>(); });
            r.insert(QStringLiteral("SKTText"), [] { return std::make_shared<SKTText>(); });
            r.insert(QStringLiteral("SKTImage"), [] { return std::make_shared<SKTImage>(); });
            r.insert(QStringLiteral("SKTTable"), [] { return std::make_shared<SKTTable>(); });
            r.insert(QStringLiteral("SKTSlideshow"), [] { return std::make_shared<SKTSlideshow>(); });
            r.insert(QStringLiteral("SKTGalleryGrid"), [] { return std::make_shared<SKTGalleryGrid>(); });
            return r;
        }();
        return registry;
    }
};

} // namespace

void registerSKTGraphicClass(const QString &className, std::function<SKTGraphicPtr()> factory)
{
    // Inserting under a name already present replaces its maker, built-in classes included.
    GraphicClassRegistry::classes().insert(className, std::move(factory));
}

SKTGraphic::SKTGraphic() = default;

SKTGraphic::~SKTGraphic() = default;

// Position and size have no storage of their own. Each of these four setters rebuilds the bounds
// with one number changed and passes them to setBounds, so there is one rectangle to keep
// consistent.
void SKTGraphic::setXPosition(double x)
{
    setBounds(QRectF(QPointF(x, yPosition()), bounds().size()));
}

void SKTGraphic::setYPosition(double y)
{
    setBounds(QRectF(QPointF(xPosition(), y), bounds().size()));
}

void SKTGraphic::setWidth(double w)
{
    // The top left corner stays fixed, so the graphic grows or shrinks to the right.
    setBounds(QRectF(bounds().topLeft(), QSizeF(w, height())));
}

void SKTGraphic::setHeight(double h)
{
    setBounds(QRectF(bounds().topLeft(), QSizeF(width(), h)));
}

const QStringList &SKTGraphic::propertyKeys()
{
#define SKT_KEY(Type, name, ...) QStringLiteral(#name),
    static const QStringList keys = {SKT_GRAPHIC_PROPERTIES(SKT_KEY)};
#undef SKT_KEY
    return keys;
}

SKTDictForm SKTGraphic::dictFormForKey(const QString &key)
{
#define SKT_FORM(Type, name, Name, init, virt, form, def) {QStringLiteral(#name), SKTDictForm::form},
    static const QHash<QString, SKTDictForm> forms = {SKT_GRAPHIC_PROPERTIES(SKT_FORM)};
#undef SKT_FORM
    // An unknown key is reported as not carried, the same as a property that is deliberately kept
    // out of the dictionary.
    return forms.value(key, SKTDictForm::NotCarried);
}

QVariant SKTGraphic::value(const QString &key) const
{
    const auto &table = accessors();
    const auto it = table.constFind(key);
    // Position and size are not in the table, being derived from the bounds, so they are matched
    // by name. Any other unknown key gives an invalid value.
    if (it == table.constEnd()) {
        if (key == QLatin1String("xPosition"))
            return xPosition();
        if (key == QLatin1String("yPosition"))
            return yPosition();
        if (key == QLatin1String("width"))
            return width();
        if (key == QLatin1String("height"))
            return height();
        return {};
    }
    return it->get(*this);
}

// The result says whether the key was accepted, not whether anything changed.
bool SKTGraphic::setValue(const QString &key, const QVariant &value)
{
    const auto &table = accessors();
    const auto it = table.constFind(key);
    if (it == table.constEnd()) {
        if (!value.isValid())
            return false;
        if (key == QLatin1String("xPosition"))
            setXPosition(value.toDouble());
        else if (key == QLatin1String("yPosition"))
            setYPosition(value.toDouble());
        else if (key == QLatin1String("width"))
            setWidth(value.toDouble());
        else if (key == QLatin1String("height"))
            setHeight(value.toDouble());
        else
            return false;
        return true;
    }
    // A table key with an invalid value still answers true but leaves the property alone.
    if (value.isValid())
        it->set(*this, value);
    return true;
}

// Copies each member in the property table directly, so no setter runs and no observer is told.
// Fields a subclass adds outside the table, and the observers, are not copied.
void SKTGraphic::copyAllPropertiesFrom(const SKTGraphic &other)
{
#define SKT_COPY(Type, name, ...) m_##name = other.m_##name;
    SKT_GRAPHIC_PROPERTIES(SKT_COPY)
#undef SKT_COPY
}

void SKTGraphic::addObserver(SKTGraphicObserver *observer)
{
    // Registering twice has no effect, so an observer hears of each change once. Only the pointer
    // is kept, so an observer must remove itself before it is destroyed.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void SKTGraphic::removeObserver(SKTGraphicObserver *observer)
{
    std::erase(m_observers, observer);
}

// Must be called after the new value is stored: the bounds case compares the old value with the
// member.
void SKTGraphic::notifyChange(const QString &key, const QVariant &oldValue)
{
    if (m_observers.empty())
        return;
    // Keep this graphic alive and tolerate observers that (un)register while told.
    const auto observers = m_observers;
    for (SKTGraphicObserver *o : observers) {
        // The loop runs over a copy, so each observer is looked up again before it is told. One
        // removed earlier in this round may no longer exist and is skipped; one added during the
        // round waits for the next change.
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->graphicDidChange(*this, key, oldValue);
    }
    // Position and size are read from the bounds: their observers hear of
    // every bounds change too (no key of the undo set, so no undo step).
    // Bounds set to themselves (a restyle asking for a redraw) move nothing.
    if (key == QLatin1String("bounds")) {
        const QRectF old = oldValue.toRectF();
        if (old == m_bounds)
            return;
        // All four are sent even when only one of them differs. The nested calls use other keys
        // than "bounds", so the recursion stops after one level.
        notifyChange(QStringLiteral("xPosition"), old.x());
        notifyChange(QStringLiteral("yPosition"), old.y());
        notifyChange(QStringLiteral("width"), old.width());
        notifyChange(QStringLiteral("height"), old.height());
    }
}

void SKTGraphic::notifyUndoKeySetChange(const QStringList &oldKeys)
{
    // The change of the key set travels as an ordinary notice under its own key, with the previous
    // keys as the old value, so an observer can tell which were in force before.
    notifyChange(QStringLiteral("keysForValuesToObserveForUndo"), oldKeys);
}

QStringList SKTGraphic::keysForValuesToObserveForUndo() const
{
    // Each key here also has an entry in presentablePropertyNameForKey; a key added without one
    // would have no name to show.
    static const QStringList keys = {QStringLiteral("drawingFill"), QStringLiteral("fillColor"),
                                     QStringLiteral("drawingStroke"), QStringLiteral("strokeColor"),
                                     QStringLiteral("strokeWidth"), QStringLiteral("bounds")};
    return keys;
}

QString SKTGraphic::presentablePropertyNameForKey(const QString &key) const
{
    // The names are translated once, at the first call, and stay in that language afterwards. A
    // key without an entry gives a null string.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> n;
        n.insert(QStringLiteral("drawingFill"), UndoManager::localizedString(QStringLiteral("Filling")));
        n.insert(QStringLiteral("fillColor"), UndoManager::localizedString(QStringLiteral("Fill Color")));
        n.insert(QStringLiteral("drawingStroke"), UndoManager::localizedString(QStringLiteral("Stroking")));
        n.insert(QStringLiteral("strokeColor"), UndoManager::localizedString(QStringLiteral("Stroke Color")));
        n.insert(QStringLiteral("strokeWidth"), UndoManager::localizedString(QStringLiteral("Stroke Width")));
        n.insert(QStringLiteral("bounds"), UndoManager::localizedString(QStringLiteral("Bounds")));
        return n;
    }();
    return names.value(key);
}

// The key sets are asked at every change of every observed graphic: each
// is built once.
QSet<QString> SKTGraphic::keyPathsForValuesAffectingDrawingBounds() const
{
    static const QSet<QString> keys = {QStringLiteral("bounds"), QStringLiteral("strokeWidth"),
                                       QStringLiteral("cornerRadius")};
    return keys;
}

QSet<QString> SKTGraphic::keyPathsForValuesAffectingDrawingContents() const
{
    static const QSet<QString> keys = {QStringLiteral("drawingFill"), QStringLiteral("fillColor"),
                                       QStringLiteral("drawingStroke"), QStringLiteral("strokeColor"),
                                       QStringLiteral("fontColor")};
    return keys;
}

PropertyDictionary SKTGraphic::properties() const
{
    PropertyDictionary d;
// Values are written through the getters, so an overridden getter decides what is stored, whereas
// reading fills the members themselves.
#define SKT_WRITE(Type, name, Name, init, virt, form, def) \
    writeForm<Type>(d, QStringLiteral(#name), SKTDictForm::form, name());
    SKT_GRAPHIC_PROPERTIES(SKT_WRITE)
#undef SKT_WRITE
    // The hex form of the border colour is recomputed from the colour.
    const QColor border = borderColor();
    // An invalid border colour gives an empty text here, which is then stored as black.
    QString borderHex = border.isValid() ? DataCentre::asHexString(border) : QString();
    d.insert(QStringLiteral("borderHexColorString"), borderHex.isEmpty() ? QStringLiteral("000000") : borderHex);
    return d;
}

void SKTGraphic::initWithProperties(const PropertyDictionary &dict)
{
    // One reader per table row, in the dictionary's key order: a single walk
    // over both finds each key's value (or its absence) without a lookup.
    // Every reader sets its own member only, so the order does not matter.
    using Reader = std::pair<QString, void (*)(SKTGraphic &, const QVariant *)>;
    static const std::vector<Reader> readers = [] {
#define SKT_READER(Type, name, Name, init, virt, form, def)                                           \
    Reader{QStringLiteral(#name),                                                                     \
           [](SKTGraphic &g, const QVariant *v) { readForm<Type>(g.m_##name, SKTDictForm::form, v, def); }},
        std::vector<Reader> r = {SKT_GRAPHIC_PROPERTIES(SKT_READER)};
#undef SKT_READER
        // Readers must be in the same order as the dictionary's keys, or the single forward walk
        // below would miss values.
        std::sort(r.begin(), r.end(), [](const Reader &a, const Reader &b) { return a.first < b.first; });
        return r;
    }();
    auto it = dict.constBegin();
    const auto end = dict.constEnd();
    for (const Reader &reader : readers) {
        // Skips dictionary keys that no reader wants. With readers b and c and a dictionary
        // holding a and c, reader b skips a, stops at c and gets null; reader c then finds its
        // value.
        while (it != end && it.key() < reader.first)
            ++it;
        reader.second(*this, (it != end && it.key() == reader.first) ? &it.value() : nullptr);
    }
    // A graphic made from a dictionary is always filled.
    m_drawingFill = true;
    // The font colour also strokes.
    m_strokeColor = m_fontColor;
    // Only a zero the page file itself held is written back: other roads
    // (insertion, pasted copies) leave 0 for "not given".
    m_backgroundOpacityStoredZero = m_backgroundOpacity == 0.0 && dict.value(kBackgroundOpacityStoredZeroKey).toBool();
    // A zero opacity is taken as not given and becomes fully opaque. This has to follow the line
    // above, which needs to see the zero to remember that it was stored on purpose.
    if (m_backgroundOpacity == 0.0)
        m_backgroundOpacity = 1.0;
    m_formTypeStoredUnset = dict.value(kFormTypeStoredUnsetKey).toBool();
    // Read into no page until the maker says which (graphicWithProperties).
    m_selectable = true;
}

// A graphic is locked only when it belongs to the base template and is read onto some other named
// page. With no page given, or on the base template itself, it stays selectable.
bool SKTGraphic::isSelectableOnPage(const QString &templateName, const std::optional<QString> &onPage)
{
    return !(onPage && *onPage != kBaseTemplateName && templateName == kBaseTemplateName);
}

const QString SKTGraphic::kFormTypeStoredUnsetKey = QStringLiteral("formTypeStoredUnset");
const QString SKTGraphic::kBackgroundOpacityStoredZeroKey = QStringLiteral("backgroundOpacityStoredZero");

SKTGraphicPtr SKTGraphic::makeGraphicOfClass(const QString &className)
{
    const auto &r = GraphicClassRegistry::classes();
    const auto it = r.constFind(className);
    // A name nobody registered gives a null pointer, which the callers below check for.
    return it == r.constEnd() ? SKTGraphicPtr() : (*it)();
}

bool SKTGraphic::isKnownClassName(const QString &className)
{
    return GraphicClassRegistry::classes().contains(className);
}

SKTGraphicPtr SKTGraphic::graphicWithProperties(const QString &className, const PropertyDictionary &dict,
                                                const std::optional<QString> &onPage)
{
    SKTGraphicPtr g = makeGraphicOfClass(className);
    // The order matters: initWithProperties reads the template name and sets the graphic
    // selectable, and only then can the page decide otherwise.
    if (g) {
        g->initWithProperties(dict);
        g->m_selectable = isSelectableOnPage(g->m_templateName, onPage);
    }
    return g;
}

SKTGraphicPtr SKTGraphic::graphicWithDictionary(const PropertyDictionary &dict, const std::optional<QString> &onPage)
{
    const QVariant cls = dict.value(QStringLiteral("className"));
    // Without a class name held as a string there is nothing to make, so the answer is null.
    return SKTForms::isString(cls) ? graphicWithProperties(cls.toString(), dict, onPage) : nullptr;
}

QList<PropertyDictionary> SKTGraphic::propertiesWithGraphics(const SKTGraphicList &graphics)
{
    QList<PropertyDictionary> out;
    out.reserve(graphics.size());
    for (const SKTGraphicPtr &g : graphics) {
        if (!g)
            continue;
        PropertyDictionary d = g->properties();
        // The class name is added beside the properties because graphicWithDictionary needs it to
        // choose the class when reading back.
        d.insert(QStringLiteral("className"), g->className());
        out.append(std::move(d));
    }
    return out;
}

// Entries that are not dictionaries or name no known class are skipped, so the result can be
// shorter than the input and positions need not match. No page is passed on, so these graphics are
// all selectable.
SKTGraphicList SKTGraphic::graphicsWithProperties(const QVariantList &dictionaries)
{
    SKTGraphicList out;
    for (const QVariant &entry : dictionaries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        if (SKTGraphicPtr g = graphicWithDictionary(entry.toMap()))
            out.append(g);
    }
    return out;
}

// A narrow copy: a fresh object of the same class with only the bounds, fill and stroke settings
// taken over. Everything else keeps the new object's defaults, unlike copyAllPropertiesFrom. The
// result is null if the class name is not registered.
SKTGraphicPtr SKTGraphic::copy() const
{
    SKTGraphicPtr g = makeGraphicOfClass(className());
    if (!g)
        return g;
    g->m_bounds = bounds();
    g->m_drawingFill = m_drawingFill;
    g->m_fillColor = m_fillColor;
    g->m_drawingStroke = m_drawingStroke;
    g->m_strokeColor = m_strokeColor;
    g->m_strokeWidth = m_strokeWidth;
    return g;
}

// drawingBounds() is in model/SKTGraphic_geometry.cpp.

namespace {
// The union of the platform: empty rectangles contribute nothing.
QRectF platformUnion(const QRectF &a, const QRectF &b)
{
    // QRectF::united ignores only null rectangles, so one with zero width would still stretch the
    // result. Joining (0, 0, 10, 10) with (50, 50, 0, 10) that way would give 50 by 60; here the
    // first comes back unchanged.
    const bool aEmpty = a.width() <= 0 || a.height() <= 0;
    const bool bEmpty = b.width() <= 0 || b.height() <= 0;
    if (aEmpty && bEmpty)
        return {};
    if (aEmpty)
        return b;
    if (bEmpty)
        return a;
    return a.united(b);
}

template <class RectOf>
QRectF unionOf(const SKTGraphicList &graphics, RectOf rectOf)
{
    if (graphics.isEmpty())
        return {};
    // A single graphic's rectangle is returned as it is, even when empty; the rule about empty
    // ones applies only when joining. The list must hold no null pointers.
    QRectF r = rectOf(*graphics.first());
    for (qsizetype i = 1; i < graphics.size(); ++i)
        r = platformUnion(r, rectOf(*graphics.at(i)));
    return r;
}
} // namespace

QRectF SKTGraphic::boundsOfGraphics(const SKTGraphicList &graphics)
{
    return unionOf(graphics, [](const SKTGraphic &g) { return g.bounds(); });
}

QRectF SKTGraphic::drawingBoundsOfGraphics(const SKTGraphicList &graphics, float zoom)
{
    return unionOf(graphics, [zoom](const SKTGraphic &g) { return g.drawingBounds(zoom); });
}

// The base class paints nothing; kinds with something to show override this.
void SKTGraphic::drawContentsInView(QPainter *, bool) {}

QPainterPath SKTGraphic::bezierPathForDrawing()
{
    // Only a class that overrides neither drawing method should get here. The warning names both,
    // and the empty path draws nothing.
    qCWarning(lcModel) << "Neither -drawContentsInView: nor -bezierPathForDrawing has been overridden.";
    return {};
}

void SKTGraphic::setColor(const QColor &color)
{
    if (!canSetDrawingFill())
        return;
    // Filling is switched on first, as the colour would not show otherwise. Both changes go
    // through setValue and so through the setters; a graphic that cannot be filled ignores the
    // call.
    if (!drawingFill())
        setValue(QStringLiteral("drawingFill"), true);
    setValue(QStringLiteral("fillColor"), color);
}

QString SKTGraphic::description() const
{
    PropertyDictionary d = properties();
    // Data values (archives) are shown by size only.
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (it->typeId() == QMetaType::QByteArray)
            *it = QStringLiteral("<%1 bytes>").arg(it->toByteArray().size());
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(d)).toJson(QJsonDocument::Compact));
}

PageContext *SKTGraphic::pageContext() const
{
    // The page is found through the observers, so a graphic observed by no page has no context.
    // The first observer that offers one wins.
    for (const SKTGraphicObserver *o : m_observers) {
        if (PageContext *context = o->observedPageContext())
            return context;
    }
    return nullptr;
}

QPointF SKTGraphic::getLastTouchPoint() const
{
    PageContext *ctx = pageContext();
    // Without a page the point is (0, 0), which a caller cannot tell from a real touch at the
    // origin.
    return ctx ? ctx->grabLastTouchPoint() : QPointF();
}
