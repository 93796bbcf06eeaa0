#pragma once
// The caption popover of a photo-grid picture: its caption and its link,
// saved by the save button. A transient popup beside the photo grid.
#include <QWidget>

class QLineEdit;
class QPushButton;

class GalleryGridCaptionViewController : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryGridCaptionViewController(QWidget *parent = nullptr);

    QLineEdit *captionTextField() const { return m_caption; }
    QLineEdit *linkTextField() const { return m_link; }
    QPushButton *saveButton() const { return m_save; }
    // Shows the popover left of `anchor` (global coordinates) when it fits there.
    void showBeside(const QRect &anchor);

private:
    QLineEdit *m_caption;
    QLineEdit *m_link;
    QPushButton *m_save;
};
