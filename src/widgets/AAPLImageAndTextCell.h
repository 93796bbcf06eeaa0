#pragma once
// A list cell that draws a picture to the left of its text: the text keeps
// a 3-point strip (plus the picture's width) at its left and is inset by
// 2 points, so it lines up with the picture.
#include <QImage>
#include <QStyledItemDelegate>

class AAPLImageAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AAPLImageAndTextCell(QObject *parent = nullptr);

    QImage myImage() const { return m_image; }
    void setMyImage(const QImage &image) { m_image = image; }

    // A new cell showing the same picture.
    AAPLImageAndTextCell *copy(QObject *parent = nullptr) const;

    // The rectangle the text takes in a cell of `bounds`.
    QRectF titleRectForBounds(const QRectF &bounds) const;

    // The text cell's size, wider by the picture and the 3-point strip.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Editing takes place in the text rectangle.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    double stripWidth() const;
    QImage m_image;
};
