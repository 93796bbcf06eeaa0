#pragma once
#include "model/SKTGraphic.h"

// A rounded rectangle made by scripting or pasted; its outline is its bounds.
class SKTRectangle : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTRectangle"); }
    QPainterPath bezierPathForDrawing() override;
    // Fills and strokes the outline with the fill and stroke settings
    // (model/SKTRectangle_draw.cpp).
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;

    // Plain stored values, not archived.
    QString borderLine() const { return m_borderLine; }
    void setBorderLine(const QString &v) { m_borderLine = v; }
    float BorderRed() const { return m_borderRed; }
    void setBorderRed(float v) { m_borderRed = v; }
    float BorderGreen() const { return m_borderGreen; }
    void setBorderGreen(float v) { m_borderGreen = v; }
    float BorderBlue() const { return m_borderBlue; }
    void setBorderBlue(float v) { m_borderBlue = v; }
    QString textLink() const { return m_textLink; }
    void setTextLink(const QString &v) { m_textLink = v; }

private:
    QString m_borderLine;
    float m_borderRed = 0, m_borderGreen = 0, m_borderBlue = 0;
    QString m_textLink;
};
