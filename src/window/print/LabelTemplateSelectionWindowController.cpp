/*
 * Narrows the offered templates to stock rows and previews the row picked. m_offered yields
 * m_templatesUsedForThisApp once; a change of paper filters that into m_filtered, and
 * reloadTable() turns m_filtered into table rows in the same order, so a table row number is also
 * an index into m_filtered. The table's selection signal drives rowSelected() and with it the
 * preview; code that refills the table blocks that signal and sets the Select button itself.
 * Selecting stores the template for the whole application and posts a notification;
 * selectedTemplate() does not close the dialog itself.
 */
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "window/ApplicationOwned.h"
#include "platform/FontActivation.h"

#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "edition/LabelHelper.h"
#include "print/PrintStockShape.h"
#include "widgets/NamedWidget.h"

#include <QComboBox>
#include <cmath>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>

namespace {

// One label of the preview: white, outlined in black, round or oval for
// such stock (inset by 2 points).
QPixmap labelImage(const QSizeF &size, PrintStockShape::Kind kind)
{
    // Sizes are rounded up so the outline is not cut off: 189.2 by 72 points need 190 by 72
    // pixels. The lower limit of 1 matters for an empty label size, as a pixmap without pixels
    // cannot be painted on.
    const QSize pixels(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))));
    QPixmap image(pixels);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    const QRectF inset(2, 2, size.width() - 4, size.height() - 4);
    // The rectangle lies half a pixel inside the edge, so its one-pixel pen fills the outermost
    // pixels instead of straddling the border of the image.
    if (kind == PrintStockShape::Kind::Plain)
        outline.addRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    else
        outline.addEllipse(inset);
    p.fillPath(outline, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(outline);
    return image;
}

} // namespace

LabelTemplateSelectionWindowController::LabelTemplateSelectionWindowController(const QList<LabelTemplateHelper> &offered,
                                                                               const QString &selectedStock,
                                                                               const QString &localeName, QWidget *parent)
    : QDialog(parent), m_offered(offered), m_selectedStock(selectedStock)
{
    setObjectName(QStringLiteral("LabelTemplateSelectionWindowController"));
    setWindowTitle(localized("Select label template"));
    // Room for the tallest sheet preview (A4) above the Select button.
    setFixedSize(700, 530);

    auto *paperLabel = new QLabel(localized("Paper:"), this);
    paperLabel->setGeometry(20, 14, 50, 24);
    paperSizePopupButton = makeNamed<QComboBox>(QStringLiteral("paperSizePopupButton"), this);
    paperSizePopupButton->addItems({QStringLiteral("Letter"), QStringLiteral("A4")});
    paperSizePopupButton->setGeometry(70, 12, 110, 28);
    auto *unitLabel = new QLabel(localized("Size:"), this);
    unitLabel->setGeometry(196, 14, 40, 24);
    measurementPopupButton = makeNamed<QComboBox>(QStringLiteral("measurementPopupButton"), this);
    measurementPopupButton->addItems({QStringLiteral("Inch"), QStringLiteral("MM")});
    measurementPopupButton->setGeometry(236, 12, 110, 28);
    // One index serves both boxes because their entries are in matching order: 0 is Letter with
    // inches, 1 is A4 with millimetres. The user can still combine them freely afterwards.
    const int first = LabelTemplateChoice::opensOnLetter(localeName) ? 0 : 1;
    paperSizePopupButton->setCurrentIndex(first);
    measurementPopupButton->setCurrentIndex(first);

    m_templatesUsedForThisApp = LabelTemplateChoice::rowsUsedBy(m_offered);
    m_filtered = m_templatesUsedForThisApp;

    compatibleLabelsTextView = makeNamed<QTextEdit>(QStringLiteral("compatibleLabelsTextView"), this);
    compatibleLabelsTextView->setReadOnly(true);
    compatibleLabelsTextView->setGeometry(20, 452, 330, 64);
    QFont small = compatibleLabelsTextView->font();
    small.setPointSize(10);
    compatibleLabelsTextView->setFont(small);
    QPalette grey = compatibleLabelsTextView->palette();
    grey.setColor(QPalette::Text, QColor(0x55, 0x55, 0x55));
    compatibleLabelsTextView->setPalette(grey);

    m_model = new QStandardItemModel(this);
    tableView = makeNamed<QTableView>(QStringLiteral("tableView"), this);
    tableView->setModel(m_model);
    tableView->setGeometry(20, 50, 330, 390);
    tableView->horizontalHeader()->hide();
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->verticalHeader()->hide();
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView->verticalHeader()->setDefaultSectionSize(50);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setWordWrap(true);
    QFont listFont = FontActivation::font(QStringLiteral("Heiti TC"));
    listFont.setPointSize(12);
    tableView->setFont(listFont);

    layoutPreview = makeNamed<QWidget>(QStringLiteral("layoutPreview"), this);
    layoutPreview->setAutoFillBackground(true);
    QPalette white = layoutPreview->palette();
    white.setColor(QPalette::Window, Qt::white);
    layoutPreview->setPalette(white);
    layoutPreview->hide();

    selectLabelTemplateButton = makeNamed<QPushButton>(QStringLiteral("selectLabelTemplateButton"),
                                                       localized("Select"), this);
    selectLabelTemplateButton->setGeometry(580, 486, 100, 32);
    selectLabelTemplateButton->setDefault(true);
    selectLabelTemplateButton->setEnabled(false);

    // activated is emitted for a choice by the user and not for setCurrentIndex() or
    // setCurrentText(). Code that changes the paper box must therefore call paperSizeUpdated()
    // itself.
    connect(paperSizePopupButton, &QComboBox::activated, this, [this] { paperSizeUpdated(); });
    connect(measurementPopupButton, &QComboBox::activated, this, [this] { measurementUpdated(); });
    connect(selectLabelTemplateButton, &QPushButton::clicked, this, [this] { selectedTemplate(); });

    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = tableView->selectionModel()->selectedRows();
        // Select needs a row: without one it would have nothing to choose.
        selectLabelTemplateButton->setEnabled(!rows.isEmpty());
        if (!rows.isEmpty())
            rowSelected(rows.first().row());
    });
    paperSizeUpdated();
}

namespace {

// The label template chosen last in any of these windows, for the whole application.
struct ApplicationChosenLabelTemplate
{
    std::optional<LabelTemplateHelper> value;
};

std::optional<LabelTemplateHelper> &chosenLabelTemplateOfApplication()
{
    return applicationOwned<ApplicationChosenLabelTemplate>().value;
}

} // namespace

std::optional<LabelTemplateHelper> &LabelTemplateSelectionWindowController::chosenLabelTemplate()
{
    return chosenLabelTemplateOfApplication();
}

void LabelTemplateSelectionWindowController::reloadTable()
{
    const bool mm = measurementPopupButton->currentText() == QLatin1String("MM");
    // Clearing and refilling the model would otherwise report selection changes while the table is
    // half built, and rowSelected() would act on them. As the signal is silent, the Select button
    // is switched off by hand below.
    const QSignalBlocker block(tableView->selectionModel());
    m_model->clear();
    for (const std::shared_ptr<LabelHelper> &row : m_filtered) {
        auto *item = new QStandardItem(LabelTemplateChoice::rowText(*row, mm));
        item->setEditable(false);
        m_model->appendRow(item);
    }
    tableView->clearSelection();
    selectLabelTemplateButton->setEnabled(false);
}

void LabelTemplateSelectionWindowController::paperSizeUpdated()
{
    m_filtered = LabelTemplateChoice::rowsOnPaper(m_templatesUsedForThisApp, paperSizePopupButton->currentText());
    reloadTable();
    // The preview shows a sheet of the paper chosen, one the list holds:
    // the stock in use where it is on this paper, else the first row. A
    // paper without rows shows no sheet and offers nothing to select.
    if (m_filtered.isEmpty()) {
        clearPreviewLayout();
        layoutPreview->hide();
        compatibleLabelsTextView->clear();
        m_localPrintTypeString.clear();
        return;
    }
    // Row 0 is the answer when the stock in use is not on this paper. The search runs to the end,
    // so if several rows carry the same description the last of them is selected.
    int index = 0;
    for (int i = 0; i < m_filtered.size(); ++i)
        if (m_filtered.at(i)->printDescription == m_selectedStock)
            index = i;
    // The signal is no longer blocked here, so this one call also enables Select, fills the text
    // of compatible templates and draws the preview through rowSelected().
    tableView->selectRow(index);
}

void LabelTemplateSelectionWindowController::measurementUpdated()
{
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    const int selected = rows.isEmpty() ? -1 : rows.first().row();
    reloadTable();
    // A change of unit alters the row texts and neither their order nor the stock. The same row is
    // selected again with the signal blocked, which leaves the preview standing, and Select is
    // enabled by hand because reloadTable() switched it off.
    if (selected >= 0) {
        const QSignalBlocker block(tableView->selectionModel());
        tableView->selectRow(selected);
        selectLabelTemplateButton->setEnabled(true);
    }
}

void LabelTemplateSelectionWindowController::rowSelected(int index)
{
    // The index may come from a caller outside the table, so one beyond the list is ignored and
    // the previous preview stays.
    if (index < 0 || index >= m_filtered.size())
        return;
    const std::shared_ptr<LabelHelper> &row = m_filtered.at(index);
    m_localPrintTypeString = row->printDescription;
    compatibleLabelsTextView->setPlainText(row->compatibleTemplateString);
    displayPreviewLayout(*row);
}

void LabelTemplateSelectionWindowController::clearPreviewLayout()
{
    // The tiles are deleted at once, and the list is emptied with them; pointers left in it would
    // be deleted a second time by the next preview.
    qDeleteAll(m_tiles);
    m_tiles.clear();
}

void LabelTemplateSelectionWindowController::displayPreviewLayout(const LabelHelper &row)
{
    clearPreviewLayout();
    // The result is kept in a member because preview() hands it out. It is computed from the
    // browsed row and the page's geometry, without touching the document.
    m_preview = LabelTemplateChoice::preview(row, m_pageGeometry);
    const QRectF sheet = m_preview.sheet;
    layoutPreview->setGeometry(sheet.toAlignedRect());
    // The selector names the sheet widget, so the border is not passed on to the tile labels
    // inside it.
    layoutPreview->setStyleSheet(QStringLiteral("#layoutPreview { background: white; border: 2px solid black; }"));
    layoutPreview->setAttribute(Qt::WA_StyledBackground, true);
    layoutPreview->show();
    const QPixmap image = labelImage(m_preview.label, PrintStockShape::kindOf(&row));
    for (int i = 0; i < m_preview.tiles.size(); ++i) {
        auto *tile = makeNamed<QLabel>(QStringLiteral("previewTile"), layoutPreview);
        // Tiles are numbered row by row. With 3 columns, tile 4 is in row 1, column 1, both
        // counted from 0. The lower limit of 1 prevents a division by zero when the preview
        // reports no columns.
        tile->setProperty("rowNumber", i / std::max(1, m_preview.columns));
        tile->setProperty("columnNumber", i % std::max(1, m_preview.columns));
        tile->setPixmap(image);
        // The position is rounded to whole pixels, but the size comes from the shared image, so
        // all tiles are equally large whatever their rounded rectangles would give.
        tile->setGeometry(m_preview.tiles.at(i).toRect().topLeft().x(), m_preview.tiles.at(i).toRect().topLeft().y(),
                          image.width(), image.height());
        tile->show();
        m_tiles.append(tile);
    }
}

void LabelTemplateSelectionWindowController::selectedTemplate()
{
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= m_filtered.size())
        return;
    // The row stands for a stock that several templates may use; the first offered template that
    // matches it is stored. This happens before the notification, so its receivers can read the
    // new choice.
    chosenLabelTemplate() = LabelTemplateChoice::firstMatchingTemplate(*m_filtered.at(rows.first().row()), m_offered);
    // The page this chooser belongs to takes it, in each window showing it.
    NotificationCenter::defaultCenter().post(QStringLiteral("selectedLabelTemplate"), this);
}

void LabelTemplateSelectionWindowController::hideThisWindow()
{
    hide();
}
