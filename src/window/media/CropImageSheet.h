#pragma once
// The picture taker of an image graphic: shows the picture with a crop
// rectangle the user drags out (or moves by dragging inside it); another
// picture can be dropped on it or chosen. "Use" hands over the cropped
// picture, "Cancel" nothing.
#include <QDialog>
#include <QImage>
#include <QRect>

class QLabel;
class QPushButton;

class CropImageView : public QWidget
{
    Q_OBJECT
public:
    explicit CropImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    // The crop rectangle in the picture's pixels.
    QRect cropRect() const { return m_crop; }
    void setCropRect(const QRect &rect);
    // Where the picture is drawn in the view.
    QRectF pictureArea() const;
    QPointF viewPointOf(const QPoint &pixel) const;

Q_SIGNALS:
    void cropChanged();
    void imageDropped(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPoint pixelAt(const QPointF &viewPoint) const;

    QImage m_image;
    QRect m_crop;
    enum class Drag { None, New, Move } m_drag = Drag::None;
    QPoint m_pressPixel;
    QRect m_pressCrop;
};

class CropImageSheet : public QDialog
{
    Q_OBJECT
public:
    explicit CropImageSheet(const QImage &image, QWidget *parent = nullptr);

    // The picture inside the crop rectangle.
    QImage outputImage() const;
    CropImageView *cropView = nullptr;
    QLabel *informationalTextLabel = nullptr;
    QPushButton *chooseButton = nullptr;
    QPushButton *useButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // Another picture from a file; false (after an alert) when unreadable.
    bool takePictureFile(const QString &path);
};
