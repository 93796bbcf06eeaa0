#pragma once
#include "model/SKTGraphic.h"
#include "model/TransformView.h"

#include <QRect>

// A slideshow on the page: an ordered list of slides (TransformView records)
// of which the canvas shows one, with a previous and a next arrow. The page
// generator reads the slides and their layout from it. Slideshows are never
// copied.
class SKTSlideshow : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTSlideshow"); }
    // No copy: a slideshow is never duplicated or pasted.
    SKTGraphicPtr copy() const override { return {}; }
    // The base form; the slides are not written.
    void initWithProperties(const PropertyDictionary &dict) override;
    QRectF drawingBounds(float zoom) const override;
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;
    // The bounds as a path; the fill becomes clear.
    QPainterPath bezierPathForDrawing() override;
    bool canSetDrawingFill() const override { return true; }
    bool canSetDrawingStroke() const override { return true; }
    void makeNaturalSize() override {}
    // Every point of the bounds hits, transparent parts included.
    bool isContentsUnderPoint(const QPointF &point) const override;

    // The slide list itself; callers change it in place.
    TransformViewArray &imageArray() { return m_imageArray; }
    const TransformViewArray &imageArray() const { return m_imageArray; }
    int totalNumofSlides() const { return int(m_imageArray.size()); }
    int currentImageIndex() const { return m_currentImageIndex; }
    void setCurrentImageIndex(int index) { m_currentImageIndex = index; }

    // Appends a slide and makes it current.
    void addIntoImageArray(const TransformViewPtr &slide);
    // Lays the slides out side by side in the slide strip: slide number,
    // slide width, frame (relative to the slideshow's top-left corner) and
    // display size. Drawing runs it; so can anyone who writes the page.
    void grabTransformViewBounds();
    // Pages forward or backward for a click in an arrow area.
    void activateSlideshowArrows(const QPointF &point);
    bool nextButtonClicked(const QPointF &point) const;
    bool previousButtonClicked(const QPointF &point) const;
    void moveSlideForward();
    void moveSlideBackward();

    // The 40 x 50 point arrow areas (also where the arrows are drawn).
    QRectF nextArrowRect() const;
    QRectF previousArrowRect() const;
    // Where the current slide's image is drawn; empty when none is.
    QRect currentSlideRect() const;

    static constexpr int kArrowWidth = 40;
    static constexpr int kArrowHeight = 50;

private:
    TransformViewArray m_imageArray;
    int m_currentImageIndex = 0;
};
