/*
 * Gives access to a text box's properties by name, writes them to and reads them from a
 * dictionary, and tells undo which keys to watch. Keys not known here go on to SKTGraphic. A
 * scripted text change is bracketed: willChangeScriptingContents adds an undo key and saves the
 * old text, the text changes, then didChangeScriptingContents reports the old text and withdraws
 * the key. Both share one flag and one saved string, so brackets must not nest.
 */
#include "model/SKTText.h"

#include "model/SKTPropertyForms.h"
#include "platform/UndoManager.h"

namespace {
const QString kUndoContents = QStringLiteral("undoContents");
}

QVariant SKTText::value(const QString &key) const
{
// Expands to one comparison for each entry of SKT_TEXT_PROPERTIES, so a property added to that
// list can be read by name without an edit here.
#define SKT_TEXT_GET(Type, name, ...) \
    if (key == QLatin1String(#name)) \
        return QVariant::fromValue<Type>(name());
    SKT_TEXT_PROPERTIES(SKT_TEXT_GET)
#undef SKT_TEXT_GET
    if (key == kUndoContents)
        return undoContents();
    return SKTGraphic::value(key);
}

// True means the key is known, not that something changed: an invalid variant leaves the property
// as it was. A valid one that cannot convert stores the type's default, such as 0 for an int.
bool SKTText::setValue(const QString &key, const QVariant &value)
{
#define SKT_TEXT_SET(Type, name, Name, ...)   \
    if (key == QLatin1String(#name)) {        \
        if (value.isValid())                  \
            set##Name(value.value<Type>());   \
        return true;                          \
    }
    SKT_TEXT_PROPERTIES(SKT_TEXT_SET)
#undef SKT_TEXT_SET
    if (key == kUndoContents) {
        if (value.isValid())
            setUndoContents(value.toString());
        return true;
    }
    return SKTGraphic::setValue(key, value);
}

PropertyDictionary SKTText::properties() const
{
    PropertyDictionary d = SKTGraphic::properties();
    // An empty box is written with the default family and left alignment whatever it holds, so
    // alignment 2 is saved as 0. Its font size is still written as set.
    const bool empty = textString().isEmpty();
    d.insert(QStringLiteral("textString"), textString().isNull() ? QStringLiteral("") : textString());
    d.insert(QStringLiteral("fontFamily"), empty || fontFamily().isEmpty() ? QStringLiteral("Helvetica Neue") : fontFamily());
    // Left, centre, right and justified (3) are written as they are.
    d.insert(QStringLiteral("fontAlignment"), SKTForms::intString(empty ? 0 : fontAlignment()));
    d.insert(QStringLiteral("fontSize"), SKTForms::fractionString(fontSize()));
    // Replaces whatever value the base class may have put under this key.
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    d.insert(QStringLiteral("bubbleShape"), bubbleShape().isNull() ? QStringLiteral("") : bubbleShape());
    d.insert(QStringLiteral("zoomBubbleFlag"), SKTForms::intString(zoomBubbleFlag()));
    return d;
}

void SKTText::initWithProperties(const PropertyDictionary &dict)
{
    // The base class goes first, so that the transparent fill set below is not overwritten by it.
    SKTGraphic::initWithProperties(dict);
    const QVariant text = dict.value(QStringLiteral("textString"));
    m_textString = SKTForms::isString(text) ? text.toString() : QStringLiteral("");
    m_zoomBubbleFlag = SKTForms::toInt(dict.value(QStringLiteral("zoomBubbleFlag")));
    const QVariant shape = dict.value(QStringLiteral("bubbleShape"));
    m_bubbleShape = shape.isValid() ? shape.toString() : QStringLiteral("");
    // A missing key and the clear word both mean no fill; any other value leaves the colour the
    // base class arrived at.
    const auto bg = dict.constFind(QStringLiteral("backgroundHexColorString"));
    if (bg == dict.constEnd() || bg->toString() == QLatin1String("CLEAR0"))
        m_fillColor = QColor(Qt::transparent);
}

SKTGraphicPtr SKTText::copy() const
{
    SKTGraphicPtr g = SKTGraphic::copy();
    // The base class makes the object; the cast guards against a result that is not a text box.
    // The text is assigned directly, without going through the setter.
    if (auto *t = dynamic_cast<SKTText *>(g.get()))
        t->m_textString = m_textString;
    return g;
}

// The list depends on two flags. Code that flips either one must take the list first and pass it
// to notifyUndoKeySetChange afterwards, or observers keep watching the old keys.
QStringList SKTText::keysForValuesToObserveForUndo() const
{
    QStringList keys = SKTGraphic::keysForValuesToObserveForUndo();
    if (m_contentsBeingChangedByScripting)
        keys << kUndoContents;
    if (m_boundsBeingChangedToMatchContents)
        keys.removeAll(QStringLiteral("bounds"));
    return keys;
}

QString SKTText::presentablePropertyNameForKey(const QString &key) const
{
    if (key == kUndoContents) {
        // Looked up once and then kept for the rest of the run.
        static const QString text = UndoManager::localizedString(QStringLiteral("Text"));
        return text;
    }
    return SKTGraphic::presentablePropertyNameForKey(key);
}

QSet<QString> SKTText::keyPathsForValuesAffectingDrawingContents() const
{
    // Built on the first call, from that object's base keys, and shared by every later call on any
    // text box.
    static const QSet<QString> keys = [this] {
        QSet<QString> k = SKTGraphic::keyPathsForValuesAffectingDrawingContents();
        k.unite({QStringLiteral("opacity"), QStringLiteral("shadowFlag"), QStringLiteral("borderStyle"),
                QStringLiteral("borderWidth"), QStringLiteral("reflection"), QStringLiteral("borderHexColorString"),
                QStringLiteral("lineSpacing"), QStringLiteral("backgroundOpacity"), QStringLiteral("textString")});
        return k;
    }();
    return keys;
}

QRectF SKTText::drawingBounds(float zoom) const
{
    // Grows the box by 1 on each side, so a 100 by 50 box covers at least 102 by 52.
    return SKTGraphic::drawingBounds(zoom).united(bounds().adjusted(-1, -1, 1, 1));
}

void SKTText::updateTextString(const QString &text)
{
    setTextString(text);
    refreshStyle();
}

void SKTText::refreshStyle()
{
    setBounds(bounds());
}

void SKTText::willChangeScriptingContents()
{
    // Taken before the flag is set, so the two lists differ by the added key.
    const QStringList before = keysForValuesToObserveForUndo();
    m_contentsBeingChangedByScripting = true;
    notifyUndoKeySetChange(before);
    m_scriptingOldText = textString();
}

void SKTText::didChangeScriptingContents()
{
    // Must come while the flag is still on, as the key leaves the observed list just below.
    notifyChange(kUndoContents, m_scriptingOldText);
    const QStringList before = keysForValuesToObserveForUndo();
    m_contentsBeingChangedByScripting = false;
    notifyUndoKeySetChange(before);
}

void SKTText::setUndoContents(const QString &text)
{
    // Through the scripting bracket, so undoing records the redo.
    setScriptingContents(text);
}

void SKTText::setBoundsBeingChangedToMatchContents(bool on)
{
    // Without this return, a repeated call would announce a key change where none took place.
    if (m_boundsBeingChangedToMatchContents == on)
        return;
    const QStringList before = keysForValuesToObserveForUndo();
    m_boundsBeingChangedToMatchContents = on;
    notifyUndoKeySetChange(before);
}
