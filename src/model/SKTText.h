#pragma once
#include "model/SKTGraphic.h"

// X(Type, name, Name, init, virt) — the text box's own properties.
#define SKT_TEXT_PROPERTIES(X) \
    X(QString, textString, TextString, QString(), ) \
    X(int, zoomBubbleFlag, ZoomBubbleFlag, 0, ) \
    X(bool, partOfTableFlag, PartOfTableFlag, false, ) \
    X(QPainterPath, bubbleShapeBezierPath, BubbleShapeBezierPath, QPainterPath(), )

// A box carrying a text: text box, shape with text, HTML snippet, form
// field, zoom bubble or section handle bar.
class SKTText : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTText"); }

    SKT_TEXT_PROPERTIES(SKT_DECLARE_PROPERTY)
public:
    QVariant value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;

    PropertyDictionary properties() const override;
    void initWithProperties(const PropertyDictionary &dict) override;
    SKTGraphicPtr copy() const override;

    QStringList keysForValuesToObserveForUndo() const override;
    QString presentablePropertyNameForKey(const QString &key) const override;
    QSet<QString> keyPathsForValuesAffectingDrawingContents() const override;
    QRectF drawingBounds() const override;

    // Replaces the text and restyles.
    void updateTextString(const QString &text);
    // Sets the bounds to themselves so observers redraw.
    void refreshStyle();

    // A scripting change of the text: between these two calls the text is
    // an undo key ("undoContents"), recorded as one change named "Text".
    void willChangeScriptingContents();
    void didChangeScriptingContents();
    QString undoContents() const { return textString(); }
    void setUndoContents(const QString &text);
    // While the bounds follow the text, "bounds" is no undo key.
    void setBoundsBeingChangedToMatchContents(bool on);

private:
    bool m_contentsBeingChangedByScripting = false;
    bool m_boundsBeingChangedToMatchContents = false;
    QString m_scriptingOldText;
};
