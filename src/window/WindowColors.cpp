// Colour choice of one window: colour buttons, the swatch popover and the
// page colour.
#include "window/WindowColors.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "inspector/ColorChoice.h"
#include "model/SKTDocument.h"
#include "platform/UndoManager.h"
#include "window/FormatIconView.h"
#include "window/SKTWindowController.h"
#include "window/choosers/ColorSelectorPopover.h"

#include <QLineEdit>

namespace {

// The page colour of a hex string as the document keeps it.
QColor pageColorOf(const QString &hex)
{
    return DataCentre::isClearColorString(hex) ? QColor(Qt::transparent) : DataCentre::colorWithHexString(hex);
}

// Sets the document's page colour and registers the opposite change, so
// Undo and Redo swap the two; the window shows it when it is still open.
void setPageColorUndoably(SKTDocument *doc, QPointer<SKTWindowController> window, const QColor &color,
                          const QString &hex)
{
    // The old pair is read before anything is set, since it is what the undo step puts back. That
    // step calls this function again, which records the pair it replaces in turn.
    const QColor oldColor = doc->pageColor();
    const QString oldHex = doc->pageColorHexString();
    UndoManager *undo = doc->undoManager();
    // The window is held by a QPointer, which turns null when the window is destroyed; the
    // document's colour can then still be changed back without it.
    undo->registerUndo([doc, window, oldColor, oldHex] { setPageColorUndoably(doc, window, oldColor, oldHex); }, doc);
    undo->setActionName(UndoManager::localizedString(QStringLiteral("Change of %@"))
                            .replace(QLatin1String("%@"), UndoManager::localizedString(QStringLiteral("Page Color"))));
    doc->setPageColor(color);
    doc->setPageColorHexString(hex);
    // Only an undo counts as Undone; a first change and a redo both count as Done.
    doc->updateChangeCount(undo->isUndoing() ? SKTDocument::ChangeType::Undone : SKTDocument::ChangeType::Done);
    if (window)
        window->colors().refreshPageBackgroundColor();
}

} // namespace

WindowColors::WindowColors(SKTWindowController &window) : m_window(window)
{
}

WindowColors::~WindowColors() = default;

void WindowColors::setTypeOfColorFlag(int type)
{
    // An unknown slot leaves the old one in place, so the flag stays within the range colorButton
    // accepts.
    if (type >= 0 && type < ColorChoice::kTypeCount)
        m_typeOfColorFlag = type;
}

ColorButton *WindowColors::colorButton(int type)
{
    if (type < 0 || type >= ColorChoice::kTypeCount)
        return nullptr;
    // The window is the button's first parent, and the slot holds it by a QPointer: if the button
    // is deleted, the next call makes a new one. It starts hidden because it has no place in a
    // layout yet.
    if (!m_colorButtons[type]) {
        auto *button = new ColorButton(&m_window);
        button->hide();
        button->setObjectName(ColorChoice::buttonName(type));
        connect(button, &QAbstractButton::clicked, this, [this, type] { showColorSelectorPopOver(type); });
        m_colorButtons[type] = button;
    }
    return m_colorButtons[type];
}

ColorSelectorPopover *WindowColors::colorSelectorPopover() const
{
    return m_colorPopover.data();
}

void WindowColors::showColorSelectorPopOver(int type)
{
    // The slot is stored first because pickedAColor gets just the hex string and reads the slot
    // from m_typeOfColorFlag.
    setTypeOfColorFlag(type);
    ColorButton *button = colorButton(type);
    if (m_colorPopover)
        m_colorPopover->close();
    m_colorPopover = new ColorSelectorPopover(EditionSettings::shared().colorPalette, ColorChoice::clearDisabled(type),
                                              button->text(), &m_window);
    connect(m_colorPopover, &ColorSelectorPopover::picked, this, &WindowColors::pickedAColor);
    // With the drag-and-drop editor the popover opens beside the section named after the button,
    // when there is one; otherwise beside the button itself.
    QWidget *anchor = button;
    if (EditionSettings::shared().dragAndDropEditor)
        if (FormatIconView *section = m_window.sideBarEntries().grabFormatIconView(ColorChoice::buttonName(type)))
            anchor = section;
    m_colorPopover->showBeside(anchor);
}

void WindowColors::pickedAColor(const QString &hex)
{
    const int type = m_typeOfColorFlag;
    const QColor color = ColorChoice::colorOfHex(hex);
    // The hex field follows the pick even in a detached window, where nothing else changes.
    if (QWidget *colorView = m_window.colorView())
        if (auto *field = colorView->findChild<QLineEdit *>(QStringLiteral("colorHexCodeTextField")))
            field->setText(hex);
    if (m_window.isDetached())
        return;
    if (type == ColorChoice::Canvas) {
        changePageColor(hex);
    } else {
        SKTDocument *document = m_window.document();
        const SKTGraphicList selected = m_window.editor()->selectedGraphics();
        UndoManager *undo = document->undoManager();
        // The event group open so far is closed first, so that the pick becomes an undo step of
        // its own and does not join earlier edits.
        undo->closeEventGroup();
        undo->beginUndoGrouping();
        const bool changed = ColorChoice::applyToGraphics(document, selected, type, hex);
        undo->setActionName(ColorChoice::undoActionName(type));
        undo->endUndoGrouping();
        if (changed)
            document->updateChangeCount(SKTDocument::ChangeType::Done);
        m_selectedColors = InspectorSelectedColors::refreshSelectedColors(selected, m_selectedColors);
        refreshColorButtons();
    }
    // The slot's button shows the picked colour, taken or not.
    colorButton(type)->setColor(color);
    m_window.graphicView()->update();
}

void WindowColors::refreshColorButtons()
{
    // The canvas colour comes from the view, not from m_selectedColors.canvas, so a page colour
    // change shows without a new selection.
    const QColor canvas = ColorChoice::colorOfHex(getDocumentColorHexString());
    const SelectedColors &colors = m_selectedColors;
    // The order is the slot order: the loop uses one index for both this table and m_colorButtons,
    // so a colour moved here would land on another button.
    const QColor shown[ColorChoice::kTypeCount] = {colors.shape, colors.text, colors.hover, colors.hoverText,
                                                   canvas,       colors.border};
    for (int t = 0; t < ColorChoice::kTypeCount; ++t)
        if (m_colorButtons[t])
            m_colorButtons[t]->setColor(shown[t]);
}

void WindowColors::selectionChanged(const SKTGraphicList &selected, const QColor &canvas)
{
    // The canvas is set after the refresh, so the given colour holds whatever the refresh returns
    // for it.
    m_selectedColors = InspectorSelectedColors::refreshSelectedColors(selected, m_selectedColors);
    m_selectedColors.canvas = canvas;
    refreshColorButtons();
}

void WindowColors::changePageColor(const QString &hex)
{
    SKTDocument *document = m_window.document();
    // Picking the colour the page already has adds no undo step.
    if (m_window.isDetached() || hex == document->pageColorHexString())
        return;
    UndoManager *undo = document->undoManager();
    undo->closeEventGroup();
    undo->beginUndoGrouping();
    setPageColorUndoably(document, &m_window, pageColorOf(hex), hex);
    undo->endUndoGrouping();
}

void WindowColors::updateDocumentColor(const QColor &color, const QString &hex)
{
    SKTGraphicView *view = m_window.graphicView();
    view->setPageColor(color);
    view->setPageColorHexString(hex);
    view->update();
}

QColor WindowColors::getDocumentColor() const
{
    return m_window.graphicView()->pageColor();
}

QString WindowColors::getDocumentColorHexString() const
{
    return m_window.graphicView()->pageColorHexString();
}

void WindowColors::refreshPageBackgroundColor()
{
    // The view is updated before the buttons, because refreshColorButtons reads the canvas colour
    // from the view; the other way round the canvas button would show the old colour.
    SKTDocument *document = m_window.document();
    updateDocumentColor(document->pageColor(), document->pageColorHexString());
    refreshColorButtons();
}
