#pragma once
// The canvas's grid windows: the table grid and gallery grid dialogs, the
// section column editor and the picture caption popover. Each is made on
// first use and kept; opening fills it from the selected grid, and its
// controls go through the TableEditor, so every change is one undo step.
#include <QObject>
#include <QPointer>
#include <QRect>

class GalleryGridCaptionViewController;
class GalleryGridEditorWindowController;
class SectionEditorWindowController;
class TableEditor;
class TableGridWindowController;
class QWidget;

class GridDialogs : public QObject
{
    Q_OBJECT
public:
    // `windowParent`: the document window the dialogs belong to.
    GridDialogs(TableEditor &editor, QWidget *windowParent);
    ~GridDialogs() override;

    // --- Table grid dialog ---
    void configureTableGrid();
    // False (dialog open, counts shown as they were) when a count is below 1.
    bool saveTableSettings();
    void adjustSameWidthAndHeightForTableSettings();
    void adjustTableColumnWidth();
    void adjustTableRowHeight();
    TableGridWindowController *tableGridWindowController() const { return m_table; }

    // --- Gallery grid dialog ---
    void configureGalleryGrid();
    void saveGallerySettings();
    GalleryGridEditorWindowController *galleryGridEditorWindowController() const { return m_gallery; }

    // --- Section column editor ---
    void configureSectionWindowController();
    void saveSectionEditorWindowController();
    void hideSectionEditorWindowController();
    SectionEditorWindowController *sectionEditorWindowController() const { return m_section; }

    // --- Caption popover ---
    // Opens the popover for the touched picture beside `anchor` (global).
    void configureGalleryImageCaption(const QRect &anchor);
    void saveGalleryCaptions();
    GalleryGridCaptionViewController *captionPopover() const;

Q_SIGNALS:
    // A grid changed: the window redraws and revalidates.
    void gridChanged();

private:
    void makeTableDialog();
    void makeGalleryDialog();
    void makeSectionEditor();
    void fillTableCounts();
    void fillGalleryCounts();

    TableEditor &m_editor;
    QWidget *m_windowParent;
    TableGridWindowController *m_table = nullptr;
    GalleryGridEditorWindowController *m_gallery = nullptr;
    SectionEditorWindowController *m_section = nullptr;
    QPointer<GalleryGridCaptionViewController> m_caption;
};
