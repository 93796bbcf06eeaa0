#pragma once
// An image well: shows one picture, takes a dropped or pasted picture (or
// picture file) or one chosen in the file chooser on a double-click, Space
// or Return, and is cleared with Delete or Backspace.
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
    // Asks for a picture file in the file chooser and takes it; false when
    // the user cancelled or the file holds no picture (the user is told).
    bool choosePicture();
    QSize sizeHint() const override { return {96, 96}; }

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};
