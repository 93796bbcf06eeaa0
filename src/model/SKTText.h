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
    QRectF drawingBounds(float zoom) const override;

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

    // --- Drawing (model/SKTText_draw.cpp) ---
    // The outline for the shape; settles an empty zoom-bubble shape.
    QPainterPath bezierPathForDrawing() override;
    // Paints the box (shadow, fill, border, guides) and the laid-out text;
    // only the box while the text is being created or edited.
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;
    // Where a fixed-layout page lays the text: the box less its border and
    // the page's padding.
    QRectF publishedTextRect() const;
    // Whether the box holds more text than it shows (boxes do not grow):
    // the canvas marks it and printing asks first.
    bool textOverflows() const;
    // The canvas's mark of a box whose text overflows: a small square with
    // a plus at the box's bottom right, `side` canvas points wide.
    static void drawOverflowMark(QPainter *painter, const QRectF &box, double side);
    // Where the text is laid out, and the text's opacity as drawn.
    QRectF textLayoutRect() const;
    double textAlphaForDrawing() const;
    // The top of text `laidOutHeight` points high in the layout rectangle,
    // by `verticalAlignment`.
    double alignedTextTop(int laidOutHeight) const;
    // How far below the layout rectangle's top the words are drawn now: the
    // in-place editor starts its words there, so they hold still.
    double alignedTextOffset() const;

    // --- In-place editing and scripting (model/SKTText_edit.cpp) ---
    // Whether an in-place editor may open: not for unselectable boxes,
    // option labels (tag -22), form fields outside responsive editions,
    // checkboxes, radio buttons, zoom bubbles and section handle bars.
    bool allowsInPlaceEditing() const;
    // The editor's frame (the content rectangle) and its largest height on a
    // canvas of `superviewBounds`.
    QRectF editingFrame() const;
    double maximumEditingHeight(const QRectF &superviewBounds) const;
    // An editor shares the text while it is attached.
    void attachEditingView() { ++m_attachedEditors; }
    void finalizeEditingView() { m_attachedEditors = std::max(0, m_attachedEditors - 1); }
    int attachedEditingViews() const { return m_attachedEditors; }
    // After each edit of the text the bounds are set again on the next turn
    // of the event loop (outside the undo record), so the canvas redraws.
    void textStorageDidProcessEditing();
    void setHeightToMatchContents();
    // The text for scripting: reading it opens a change of "undoContents"
    // that closes on the next turn, as the caller may change it.
    QString scriptingContents();
    void setScriptingContents(const QVariant &value);
    static QString coerceValueForScriptingContents(const QVariant &value);

private:
    bool m_contentsBeingChangedByScripting = false;
    bool m_boundsBeingChangedToMatchContents = false;
    QString m_scriptingOldText;
    int m_attachedEditors = 0;
};
