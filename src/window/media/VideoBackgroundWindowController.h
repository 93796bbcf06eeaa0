#pragma once
// The background video window: collects a video file and a still image
// for a page section that plays the video behind its content. The window
// controller opens it, chooses the files and applies them.
#include <QDialog>

class QLabel;
class QPushButton;

class VideoBackgroundWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit VideoBackgroundWindowController(QWidget *parent = nullptr);

    QPushButton *selectImageButton = nullptr;
    QPushButton *selectVideoButton = nullptr;
    QPushButton *saveBackgroundButton = nullptr;
    QLabel *videoPathLabel = nullptr;
    QLabel *imagePathLabel = nullptr;
    QWidget *contentView = nullptr;
    // The chosen files; empty while none is chosen.
    QString videoPath;
    QString imagePath;
};
