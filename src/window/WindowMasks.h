#pragma once
// One window's image masks: the chooser of bundled mask shapes, the user's
// own PNG files and the "Apply Mask" check box, each applied to the
// selected images as one undo step.
#include <QObject>
#include <QString>

class MaskChooser;
class SKTWindowController;

class WindowMasks : public QObject
{
public:
    explicit WindowMasks(SKTWindowController &window);

    // A chooser of the bundled masks; a mask chosen there is applied.
    MaskChooser *setup_image_masks();
    // Puts the mask file's shape on every selected image, as one undo step;
    // false (after an alert) when the file cannot be read.
    bool applyMaskFilter(const QString &maskPath);
    void selectCustomImageAsMask();
    // The "Apply Mask" check box: the default mask on, or the mask off.
    void adjustMaskFilter();
    // The folder of the bundled mask shapes.
    static QString imageMasksFolder();

private:
    SKTWindowController &m_window;
};
