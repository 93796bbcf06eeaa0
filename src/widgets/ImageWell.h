#pragma once
// An image well: shows one picture, takes a dropped or pasted picture (or
// picture file), and is cleared with Delete or Backspace.
#include <QFrame>
#include <QImage>

class QMimeData;

class ImageWell : public QFrame
{
    Q_OBJECT
public:
    explicit ImageWell(QWidget *parent = nullptr);
    QImage image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    void setImage(const QImage &image);
    void clear() { setImage(QImage()); }
    // Takes the picture of clipboard-like data: image data or a picture file.
    bool takeImageFrom(const QMimeData *data);
    QSize sizeHint() const override { return {96, 96}; }

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};
