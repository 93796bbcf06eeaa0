#pragma once
// The touch-bar controls of a document window. Linux desktops have no touch
// bar, so the same two controls sit in a small strip under the canvas, shown
// while text boxes or tables are selected: the four-segment text alignment
// (`touchBarFontAlignment`) and the relative font-size slider, -40 to 40
// (`sliderTouchBarItem`).
#include <QWidget>

class QSlider;
class SegmentedControl;
class SKTWindowController;

class TouchBarStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TouchBarStrip(SKTWindowController *window);

    static QString alignmentIdentifier() { return QStringLiteral("org.zib.touchbar.fontAlignment"); }
    static QString fontSizeIdentifier() { return QStringLiteral("org.zib.touchbar.fontSize"); }
    // The control of `identifier`, made on the first request and kept; null for others.
    QWidget *makeItemForIdentifier(const QString &identifier);
    SegmentedControl *fontAlignment() const { return m_fontAlignment; }
    QSlider *fontSizeSlider() const { return m_fontSize; }

    // Shows the strip while the selection holds text.
    void updateForSelection();

private:
    SKTWindowController *m_window;
    SegmentedControl *m_fontAlignment = nullptr;
    QSlider *m_fontSize = nullptr;
};
