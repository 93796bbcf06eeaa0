#pragma once
// The shape chooser: the edition's shape presets, seven a row (one colour
// batch a row), each a swatch button drawn as its filled, rounded shape.
// A click on a swatch reports its preset number.
#include "widgets/FlippedNSView.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <memory>

class ShapeSelectionView;

// A borderless swatch button: a picture, or a fill with a centred text.
class ChooserSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ChooserSwatch(int tag, QWidget *parent = nullptr);
    int tag() const { return m_tag; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QColor background() const { return m_background; }
    void setBackground(const QColor &color) { m_background = color; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tag;
    QImage m_image;
    QColor m_background;
    QColor m_textColor = Qt::black;
};

class ShapeChooser : public FlippedNSView
{
    Q_OBJECT
public:
    static constexpr int kSize = 500;
    static constexpr int kPerRow = 7;
    static constexpr int kColumnStep = 73;
    static constexpr int kRowStep = 75;

    explicit ShapeChooser(const QList<std::shared_ptr<ShapeSelectionView>> &presets, QWidget *parent = nullptr);

    const QList<ChooserSwatch *> &swatches() const { return m_swatches; }
    // The picture of a preset: its frame, truncated to whole points, with
    // the rounded rectangle filled in its colour.
    static QImage swatchImage(const ShapeSelectionView &preset);

Q_SIGNALS:
    void chosen(int tag);

private:
    QList<ChooserSwatch *> m_swatches;
};
