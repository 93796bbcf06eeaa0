/*
 * Connects the grid windows and the caption popover to the TableEditor. Each configure method
 * takes the current selection, does nothing without one, fills the controls and shows the window;
 * the three grid windows are built on first use and kept, while the popover is made anew each
 * time. In the table dialog, sizes and fixed flags act at once but counts and spacing wait for
 * Save. The gallery dialog applies its changes at once except typed spacing, and the section
 * editor applies everything on Save. gridChanged is emitted after changes are passed on.
 */
#include "window/page/GridDialogs.h"

#include "edition/EditionSettings.h"
#include "insertion/TableEditor.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTTable.h"
#include "window/page/GalleryGridCaptionViewController.h"
#include "window/page/GalleryGridEditorWindowController.h"
#include "window/page/GridControls.h"
#include "window/page/SectionEditorWindowController.h"
#include "window/page/TableGridWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using gridcontrols::intValue;

namespace {
// The largest counts the dialogs offer.
constexpr int kMaxTableCount = 100;
// Typed gallery counts above this are ignored, whereas table counts above kMaxTableCount are cut
// down on Save.
constexpr int kMaxGalleryCount = 50;

QString intText(int v)
{
    return QString::number(v);
}
} // namespace

// The editor is held by reference and must outlive this object.
GridDialogs::GridDialogs(TableEditor &editor, QWidget *windowParent) : m_editor(editor), m_windowParent(windowParent) {}

GridDialogs::~GridDialogs()
{
    if (m_caption)
        m_caption->close();
}

// --- Table grid dialog ---

void GridDialogs::makeTableDialog()
{
    m_table = new TableGridWindowController(m_windowParent);
    m_table->setWindowTitle(tr("Configure Table Grid"));
    // The same edition setting decides in saveTableSettings whether the typed width and height are
    // read.
    m_table->windowDidLoad(EditionSettings::shared().tableFixedSizeOptions);
    TableGridWindowController *d = m_table;
    connect(d->saveButton(), &QPushButton::clicked, this, [this] { saveTableSettings(); });
    // The steppers and the slider only write into their fields. saveTableSettings reads the
    // fields, so the table stays unchanged until then.
    connect(d->columnStepper(), &GridStepper::stepped, this,
            [d](int v) { d->numOfColumnsTextField()->setText(intText(v)); });
    connect(d->rowStepper(), &GridStepper::stepped, this, [d](int v) { d->numOfRowsTextField()->setText(intText(v)); });
    connect(d->spacingSlider(), &QSlider::valueChanged, this,
            [d](int v) { d->spacingTextField()->setText(intText(v)); });
    // activated is emitted for the user's choice only, so refilling the pop-ups in
    // configureTableGrid does not call these slots.
    connect(d->columnWidthPopUpButton(), &QComboBox::activated, this, &GridDialogs::adjustTableColumnWidth);
    connect(d->rowHeightPopUpButton(), &QComboBox::activated, this, &GridDialogs::adjustTableRowHeight);
    // Typed sizes apply at once; an empty field changes nothing.
    connect(d->widthTextField(), &QLineEdit::textEdited, this, [this, d] {
        // The pop-up's index is the zero-based column, so "Column 1" addresses column 0.
        if (const auto w = intValue(d->widthTextField()))
            m_editor.updateColumnWidth(d->columnWidthPopUpButton()->currentIndex(), *w);
        Q_EMIT gridChanged();
    });
    connect(d->heightTextField(), &QLineEdit::textEdited, this, [this, d] {
        if (const auto h = intValue(d->heightTextField()))
            m_editor.updateRowHeight(d->rowHeightPopUpButton()->currentIndex(), *h);
        Q_EMIT gridChanged();
    });
    // clicked, unlike toggled, is not emitted by setChecked, so loading a cell's flag does not
    // write it back to the table.
    connect(d->fixedWidthCheckmark(), &QCheckBox::clicked, this, [this, d](bool on) {
        m_editor.updateFixedWidth(d->columnWidthPopUpButton()->currentIndex(), on);
        Q_EMIT gridChanged();
    });
    connect(d->fixedHeightCheckmark(), &QCheckBox::clicked, this, [this, d](bool on) {
        m_editor.updateFixedHeight(d->rowHeightPopUpButton()->currentIndex(), on);
        Q_EMIT gridChanged();
    });
    connect(d->sameWidthForAllColumnsCheckmark(), &QCheckBox::clicked, this,
            &GridDialogs::adjustSameWidthAndHeightForTableSettings);
    connect(d->sameHeightForAllRowsCheckmark(), &QCheckBox::clicked, this,
            &GridDialogs::adjustSameWidthAndHeightForTableSettings);
    // A typed count moves its stepper; the table changes only on save.
    connect(d->numOfColumnsTextField(), &QLineEdit::textEdited, this, [d] {
        // The stepper clamps to its range: after typing 250 it stands at 100 while the field keeps
        // 250 until Save cuts it.
        if (const auto v = intValue(d->numOfColumnsTextField()); v && *v >= 1)
            d->columnStepper()->setIntegerValue(*v);
    });
    connect(d->numOfRowsTextField(), &QLineEdit::textEdited, this, [d] {
        if (const auto v = intValue(d->numOfRowsTextField()); v && *v >= 1)
            d->rowStepper()->setIntegerValue(*v);
    });
    // A count below 1 is refused: the field shows the table's count again.
    for (QLineEdit *field : {d->numOfColumnsTextField(), d->numOfRowsTextField()}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            const auto v = intValue(field);
            if (!v || *v < 1)
                fillTableCounts();
        });
    }
}

// Puts both fields and both steppers back to the table's own counts, which also drops a typed
// count that was not saved. Does nothing without a selected table or before the dialog exists.
void GridDialogs::fillTableCounts()
{
    const auto t = m_editor.inserter().selectedTable();
    if (!t || !m_table)
        return;
    gridcontrols::showCounts(m_table->countControls(), t->numOfColumns(), t->numOfRows());
}

void GridDialogs::configureTableGrid()
{
    const auto t = m_editor.inserter().selectedTable();
    if (!t)
        return;
    if (!m_table)
        makeTableDialog();
    TableGridWindowController *d = m_table;
    // Sets the steppers' range before fillTableCounts, so that the counts are clamped against the
    // right limits.
    gridcontrols::showSpacing(d->countControls(), kMaxTableCount, t->padding(), 40);
    fillTableCounts();
    // The window is reused and the selected table may have other dimensions, so the entries are
    // rebuilt each time. Three columns give "Column 1" to "Column 3" at indexes 0 to 2.
    d->columnWidthPopUpButton()->clear();
    for (int i = 1; i <= t->numOfColumns(); ++i)
        d->columnWidthPopUpButton()->addItem(tr("Column %1").arg(i));
    d->rowHeightPopUpButton()->clear();
    for (int i = 1; i <= t->numOfRows(); ++i)
        d->rowHeightPopUpButton()->addItem(tr("Row %1").arg(i));
    d->fixedWidthCheckmark()->setText(tr("Fixed"));
    d->fixedHeightCheckmark()->setText(tr("Fixed"));
    // After refilling, the pop-ups stand at their first entries, so the size fields start with the
    // cell in row 0, column 0. If there is no such cell, the sizes show 0 and the checkmarks are
    // off.
    const myTextViewPtr first = t->grabSelectedTableCellHelper(0, 0);
    d->widthTextField()->setText(intText(first ? first->width() : 0));
    d->heightTextField()->setText(intText(first ? first->height() : 0));
    d->fixedWidthCheckmark()->setChecked(first && first->fixedWidthFlag() != 0);
    d->fixedHeightCheckmark()->setChecked(first && first->fixedHeightFlag() != 0);
    d->sameWidthForAllColumnsCheckmark()->setChecked(t->sameWidthForAllColumnsFlag() != 0);
    d->sameHeightForAllRowsCheckmark()->setChecked(t->sameHeightForAllRowsFlag() != 0);
    // Must follow the two setChecked calls above: they emit no clicked signal, so the enabled
    // states have to be brought in line here.
    adjustSameWidthAndHeightForTableSettings();
    d->show();
    d->raise();
    d->activateWindow();
}

// Collects the controls into TableSettings and hands them to the editor. Returns true only when
// the editor accepts them; the dialog is hidden and gridChanged emitted in that case alone.
bool GridDialogs::saveTableSettings()
{
    if (!m_table)
        return false;
    TableGridWindowController *d = m_table;
    TableEditor::TableSettings s;
    s.sameWidth = d->sameWidthForAllColumnsCheckmark()->isChecked();
    s.sameHeight = d->sameHeightForAllRowsCheckmark()->isChecked();
    // An empty pop-up reports index -1, which is raised to the first column or row.
    s.column = std::max(0, d->columnWidthPopUpButton()->currentIndex());
    s.row = std::max(0, d->rowHeightPopUpButton()->currentIndex());
    if (EditionSettings::shared().tableFixedSizeOptions) {
        s.width = intValue(d->widthTextField());
        s.height = intValue(d->heightTextField());
    }
    // An empty spacing field stays "no value" rather than 0, while an empty count below becomes 0.
    s.padding = intValue(d->spacingTextField());
    s.columns = intValue(d->numOfColumnsTextField()).value_or(0);
    s.rows = intValue(d->numOfRowsTextField()).value_or(0);
    if (s.columns > kMaxTableCount || s.rows > kMaxTableCount) {
        // Each count is cut on its own: 250 columns by 3 rows become 100 by 3.
        s.columns = std::min(s.columns, kMaxTableCount);
        s.rows = std::min(s.rows, kMaxTableCount);
    }
    // On refusal the window stays open and shows the table's real counts again.
    if (!m_editor.saveTableSettings(s)) {
        fillTableCounts();
        return false;
    }
    d->hide();
    Q_EMIT gridChanged();
    return true;
}

// Enables the per-column controls only while the widths may differ, and the per-row controls
// likewise for heights. It does not test m_table: its callers are configureTableGrid, after the
// dialog is made, and the dialog's own checkmarks.
void GridDialogs::adjustSameWidthAndHeightForTableSettings()
{
    TableGridWindowController *d = m_table;
    const bool perColumn = !d->sameWidthForAllColumnsCheckmark()->isChecked();
    d->columnWidthPopUpButton()->setEnabled(perColumn);
    d->fixedWidthCheckmark()->setEnabled(perColumn);
    d->widthTextField()->setEnabled(perColumn);
    const bool perRow = !d->sameHeightForAllRowsCheckmark()->isChecked();
    d->rowHeightPopUpButton()->setEnabled(perRow);
    d->fixedHeightCheckmark()->setEnabled(perRow);
    d->heightTextField()->setEnabled(perRow);
}

void GridDialogs::adjustTableColumnWidth()
{
    const auto t = m_editor.inserter().selectedTable();
    if (!t || !m_table)
        return;
    // The cell in row 0 speaks for the whole column. Setting the text emits no textEdited, so
    // showing the width does not apply it.
    const myTextViewPtr c = t->grabSelectedTableCellHelper(0, m_table->columnWidthPopUpButton()->currentIndex());
    m_table->widthTextField()->setText(intText(c ? c->width() : 0));
    m_table->fixedWidthCheckmark()->setChecked(c && c->fixedWidthFlag() != 0);
}

void GridDialogs::adjustTableRowHeight()
{
    const auto t = m_editor.inserter().selectedTable();
    if (!t || !m_table)
        return;
    // Here the cell in column 0 speaks for the whole row.
    const myTextViewPtr c = t->grabSelectedTableCellHelper(m_table->rowHeightPopUpButton()->currentIndex(), 0);
    m_table->heightTextField()->setText(intText(c ? c->height() : 0));
    m_table->fixedHeightCheckmark()->setChecked(c && c->fixedHeightFlag() != 0);
}

// --- Gallery grid dialog ---

void GridDialogs::makeGalleryDialog()
{
    m_gallery = new GalleryGridEditorWindowController(m_windowParent);
    m_gallery->setWindowTitle(tr("Configure Gallery Grid"));
    GalleryGridEditorWindowController *d = m_gallery;
    connect(d->saveButton(), &QPushButton::clicked, this, &GridDialogs::saveGallerySettings);
    auto changed = [this] { Q_EMIT gridChanged(); };
    // A step goes to the field and to the grid straight away, unlike in the table dialog.
    connect(d->columnStepper(), &GridStepper::stepped, this, [this, d, changed](int v) {
        d->numOfColumnsTextField()->setText(intText(v));
        m_editor.updateGalleryNumOfColumns(v);
        changed();
    });
    connect(d->rowStepper(), &GridStepper::stepped, this, [this, d, changed](int v) {
        d->numOfRowsTextField()->setText(intText(v));
        m_editor.updateGalleryNumOfRows(v);
        changed();
    });
    connect(d->numOfColumnsTextField(), &QLineEdit::textEdited, this, [this, d, changed] {
        const auto v = intValue(d->numOfColumnsTextField());
        // Runs on each edit, so typing 12 into an empty field applies 1 and then 12. An empty
        // field, 0 or 51 leaves the grid alone until a usable number is there.
        if (!v || *v < 1 || *v > kMaxGalleryCount)
            return;
        m_editor.updateGalleryNumOfColumns(*v);
        d->columnStepper()->setIntegerValue(*v);
        changed();
    });
    connect(d->numOfRowsTextField(), &QLineEdit::textEdited, this, [this, d, changed] {
        const auto v = intValue(d->numOfRowsTextField());
        if (!v || *v < 1 || *v > kMaxGalleryCount)
            return;
        m_editor.updateGalleryNumOfRows(*v);
        d->rowStepper()->setIntegerValue(*v);
        changed();
    });
    for (QLineEdit *field : {d->numOfColumnsTextField(), d->numOfRowsTextField()}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            const auto v = intValue(field);
            // On leaving the field with an unusable count, the grid's own counts are shown again.
            if (!v || *v < 1 || *v > kMaxGalleryCount)
                fillGalleryCounts();
        });
    }
    // valueChanged is also emitted for changes from code, which is why showSpacing blocks the
    // slider's signals. Typing into the spacing field is not connected here; its text is read on
    // Save.
    connect(d->spacingSlider(), &QSlider::valueChanged, this, [this, d, changed](int v) {
        m_editor.adjustGallerySpacing(v);
        d->spacingTextField()->setText(intText(v));
        changed();
    });
    // The segment number goes to the editor as it is. configureGalleryGrid selects segments
    // straight from the grid's flags, so both sides must use the same numbering.
    connect(d->shadowSegmentedControl(), &GridSegmentedControl::segmentChosen, this, [this, changed](int segment) {
        m_editor.adjustGalleryShadow(segment);
        changed();
    });
    connect(d->backdropSegmentedControl(), &GridSegmentedControl::segmentChosen, this, [this, changed](int segment) {
        m_editor.adjustGalleryBackdrop(segment);
        changed();
    });
}

void GridDialogs::fillGalleryCounts()
{
    const auto g = m_editor.inserter().selectedGalleryGrid();
    if (!g || !m_gallery)
        return;
    gridcontrols::showCounts(m_gallery->countControls(), g->numOfGalleryColumns(), g->numOfGalleryRows());
}

void GridDialogs::configureGalleryGrid()
{
    const auto g = m_editor.inserter().selectedGalleryGrid();
    if (!g)
        return;
    if (!m_gallery)
        makeGalleryDialog();
    GalleryGridEditorWindowController *d = m_gallery;
    // Spacing runs from 0 to 20 here, against 0 to 40 for tables.
    gridcontrols::showSpacing(d->countControls(), kMaxGalleryCount, g->padding(), 20);
    fillGalleryCounts();
    d->shadowSegmentedControl()->setSelectedSegment(g->shadowFlag());
    d->backdropSegmentedControl()->setSelectedSegment(g->backdropLightingFlag());
    // In responsive mode only the counts and Save remain visible. The visibility is set on every
    // opening because the window is reused.
    const bool full = !EditionSettings::shared().responsiveMode;
    for (QWidget *w : std::initializer_list<QWidget *>{d->spacingSlider(), d->shadowSegmentedControl(),
                                                       d->backdropSegmentedControl(), d->spacingTextField(),
                                                       d->spacingLabel(), d->shadowLabel(), d->backdropLabel()})
        w->setVisible(full);
    d->show();
    d->raise();
    d->activateWindow();
}

void GridDialogs::saveGallerySettings()
{
    if (!m_gallery)
        return;
    // Counts, shadow and backdrop have already been applied, so only the spacing text is left.
    // When the field is hidden it still holds the padding loaded by showSpacing, and that number
    // is handed back.
    m_editor.saveGallerySettings(intValue(m_gallery->spacingTextField()));
    m_gallery->hide();
    Q_EMIT gridChanged();
}

// --- Section column editor ---

void GridDialogs::makeSectionEditor()
{
    m_section = new SectionEditorWindowController(m_windowParent);
    m_section->setWindowTitle(tr("Configure Section Grid"));
    connect(m_section->saveButton(), &QPushButton::clicked, this, &GridDialogs::saveSectionEditorWindowController);
}

void GridDialogs::configureSectionWindowController()
{
    const auto s = m_editor.inserter().selectedTable();
    if (!s)
        return;
    if (!m_section)
        makeSectionEditor();
    m_section->show();
    QList<SectionView *> panes;
    for (int i = 0; i < s->numOfColumns(); ++i) {
        const myTextViewPtr cell = s->grabSelectedTableCellHelper(0, i);
        // Panes are drawn at half the cell's width, and saving doubles it again: a cell of 300
        // gives a pane of 150. A missing cell gets a pane 50 wide with the default column values
        // of SectionView.
        auto *pane = new SectionView(QRect(0, 0, cell ? cell->width() / 2 : 50, 50));
        if (cell) {
            pane->xsGridColumns = cell->xsGridColumns();
            pane->smallGridColumns = cell->smallGridColumns();
            pane->mediumGridColumns = cell->mediumGridColumns();
            pane->largeGridColumns = cell->largeGridColumns();
        }
        panes.append(pane);
    }
    m_section->setPanes(panes);
    m_section->prepSectionViews();
    // The pop-up's index is the column count less one, held within 0 to 11: 3 columns select index
    // 2.
    m_section->numOfColumnsPopupButton()->setCurrentIndex(std::clamp(s->numOfColumns() - 1, 0, 11));
    m_section->columnUpdated();
    m_section->raise();
    m_section->activateWindow();
}

// Turns the panes back into column settings, left to right, and passes them on with the chosen
// count before hiding the editor.
void GridDialogs::saveSectionEditorWindowController()
{
    if (!m_section)
        return;
    QList<TableEditor::SectionColumn> columns;
    const QList<SectionView *> &panes = m_section->splitViewMutableArray();
    for (int i = 0; i < panes.size(); ++i) {
        const SectionView *p = panes.at(i);
        // The values go in by position: full width first, then the xs, small, medium and large
        // grid columns. Keep this order in line with SectionColumn.
        columns.append({2 * m_section->paneWidth(i), p->xsGridColumns, p->smallGridColumns, p->mediumGridColumns,
                        p->largeGridColumns});
    }
    m_editor.saveSectionColumns(m_section->numOfColumnsPopupButton()->currentIndex() + 1, columns);
    hideSectionEditorWindowController();
    Q_EMIT gridChanged();
}

void GridDialogs::hideSectionEditorWindowController()
{
    if (m_section)
        m_section->hide();
}

// --- Caption popover ---

GalleryGridCaptionViewController *GridDialogs::captionPopover() const
{
    return m_caption;
}

void GridDialogs::configureGalleryImageCaption(const QRect &anchor)
{
    const TransformViewPtr image = m_editor.touchedGalleryImage();
    if (!image)
        return;
    // One popover at a time: an open one is closed, and its unsaved texts are dropped, before the
    // next is made.
    if (m_caption)
        m_caption->close();
    m_editor.prepareGalleryCaption();
    m_caption = new GalleryGridCaptionViewController(m_windowParent);
    m_caption->captionTextField()->setText(image->altText());
    m_caption->linkTextField()->setText(image->link());
    connect(m_caption->saveButton(), &QPushButton::clicked, this, &GridDialogs::saveGalleryCaptions);
    m_caption->showBeside(anchor);
}

void GridDialogs::saveGalleryCaptions()
{
    if (!m_caption)
        return;
    // The texts are read before closing, since closing the popover also deletes it. Qt defers that
    // deletion, so the Save button whose click is being handled lives until control returns to the
    // event loop.
    m_editor.saveGalleryCaptions(m_caption->captionTextField()->text(), m_caption->linkTextField()->text());
    m_caption->close();
    Q_EMIT gridChanged();
}
