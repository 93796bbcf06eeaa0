#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

// One preset swatch offered by the shape and text-style choosers: a plain
// record of what the swatch shows. The choosers draw it; the insertion code
// turns a chosen swatch into a graphic with the same size, colours and
// corner radius. Nothing here is a widget, so start-up builds the swatches
// headless.
class ShapeSelectionView
{
public:
    ShapeSelectionView() = default;
    explicit ShapeSelectionView(const QRectF &frame) : m_frame(frame) {}

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }

    bool shadowFlag() const { return m_shadowFlag; }
    void setShadowFlag(bool on) { m_shadowFlag = on; }

    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius) { m_cornerRadius = radius; }

    // "solid", "dashed" or "dotted"; empty when never set.
    QString borderStyle() const { return m_borderStyle; }
    void setBorderStyle(const QString &style) { m_borderStyle = style; }

    // Colours are invalid (QColor()) when never set.
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color) { m_fillColor = color; }

    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width) { m_borderWidth = width; }

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }

    bool isDrawingFill() const { return m_isDrawingFill; }
    void setIsDrawingFill(bool on) { m_isDrawingFill = on; }

    // Text-style swatches only; absent when the swatch has no font of its own.
    std::optional<QFont> font() const { return m_font; }
    void setFont(const std::optional<QFont> &font) { m_font = font; }

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }

    // Null when the swatch has no text of its own.
    QString textString() const { return m_textString; }
    void setTextString(const QString &text) { m_textString = text; }

private:
    QRectF m_frame;
    bool m_shadowFlag = false;
    int m_cornerRadius = 0;
    QString m_borderStyle;
    QColor m_borderColor;
    QColor m_fillColor;
    int m_borderWidth = 0;
    float m_opacity = 0.0f;
    bool m_isDrawingFill = false;
    std::optional<QFont> m_font;
    QColor m_textColor;
    QString m_textString;
};
