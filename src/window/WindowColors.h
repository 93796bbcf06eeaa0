#pragma once
// One window's colour choice: the colour buttons of the inspector and the
// Format tab, the swatch popover they open, the page colour the canvas
// shows and the colours of the selection the inspector shows.
#include "inspector/InspectorSelectedColors.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class ColorButton;
class ColorSelectorPopover;
class SKTWindowController;

class WindowColors : public QObject
{
public:
    explicit WindowColors(SKTWindowController &window);
    ~WindowColors() override;

    // The slot of the last colour button opened.
    int typeOfColorFlag() const { return m_typeOfColorFlag; }
    void setTypeOfColorFlag(int type);
    // The slot's button, made on first use.
    ColorButton *colorButton(int type);
    ColorSelectorPopover *colorSelectorPopover() const;
    void showColorSelectorPopOver(int type);
    void pickedAColor(const QString &hex);
    // The page colour the canvas shows; a page colour change stored in the
    // document as one undo step.
    void updateDocumentColor(const QColor &color, const QString &hex);
    QColor getDocumentColor() const;
    QString getDocumentColorHexString() const;
    void refreshPageBackgroundColor();
    void changePageColor(const QString &hex);
    void refreshColorButtons();

    // The colours of the selection the inspector shows.
    const SelectedColors &selectedColors() const { return m_selectedColors; }
    // Takes the colours of `selected` on a page of colour `canvas`.
    void selectionChanged(const SKTGraphicList &selected, const QColor &canvas);

private:
    SKTWindowController &m_window;
    SelectedColors m_selectedColors;
    QPointer<ColorSelectorPopover> m_colorPopover;
    QPointer<ColorButton> m_colorButtons[6];
    int m_typeOfColorFlag = 0;
};
