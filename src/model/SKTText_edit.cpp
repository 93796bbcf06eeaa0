// What changes a text box's text after it was made: the rules of the
// in-place editor, the bounds update after edits and scripting access.
#include "edition/EditionSettings.h"
#include "model/SKTText.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTextDocument>

namespace {

// Runs `work` on the next turn of the main event loop while the graphic
// still exists; at once when there is no event loop to wait for.
void onNextTurn(SKTText &text, std::function<void(SKTText &)> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    std::weak_ptr<SKTGraphic> weak = text.weak_from_this();
    if (!app || weak.expired()) {
        work(text);
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [weak, work = std::move(work)]() {
            if (auto g = weak.lock())
                work(static_cast<SKTText &>(*g));
        },
        Qt::QueuedConnection);
}

} // namespace

bool SKTText::allowsInPlaceEditing() const
{
    const QString form = formType();
    if (!selectable())
        return false;
    if (form == QLatin1String("textLabel") && formOptionTag() == -22)
        return false;
    if (form == QLatin1String("text") || form == QLatin1String("textarea"))
        return EditionSettings::shared().responsiveMode;
    if (form == QLatin1String("checkbox") || form == QLatin1String("radio"))
        return false;
    if (zoomBubbleFlag() == 1)
        return false;
    if (textType() == QLatin1String("handleBar"))
        return false;
    return true;
}

QRectF SKTText::editingFrame() const
{
    // The content rectangle is a cache of the bounds: bring it up to date.
    const_cast<SKTText *>(this)->drawBoxModel();
    // The editor lays the text out where the canvas draws it.
    if (!EditionSettings::shared().responsiveMode)
        return publishedTextRect();
    return contentRect();
}

double SKTText::maximumEditingHeight(const QRectF &superviewBounds) const
{
    return std::max(0.0, superviewBounds.height() - bounds().y());
}

void SKTText::textStorageDidProcessEditing()
{
    onNextTurn(*this, [](SKTText &t) { t.setHeightToMatchContents(); });
}

void SKTText::setHeightToMatchContents()
{
    // The height is not fitted to the text; setting the bounds again makes
    // observers redraw, outside the undo record.
    setBoundsBeingChangedToMatchContents(true);
    setBounds(bounds());
    setBoundsBeingChangedToMatchContents(false);
}

QString SKTText::scriptingContents()
{
    // The caller may change the text it got: the change closes next turn.
    if (!m_contentsBeingChangedByScripting) {
        willChangeScriptingContents();
        onNextTurn(*this, [](SKTText &t) {
            if (t.m_contentsBeingChangedByScripting)
                t.didChangeScriptingContents();
        });
    }
    return textString();
}

void SKTText::setScriptingContents(const QVariant &value)
{
    const bool open = m_contentsBeingChangedByScripting;
    if (!open)
        willChangeScriptingContents();
    setTextString(coerceValueForScriptingContents(value));
    if (!open)
        didChangeScriptingContents();
}

QString SKTText::coerceValueForScriptingContents(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.canConvert<QString>())
        return value.toString();
    return QString();
}
