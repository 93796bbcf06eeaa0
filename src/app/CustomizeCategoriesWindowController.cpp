/*
 * Shows a two-column table with one row per default text view of the shared edition settings, and
 * an editable field in each row that takes on the view's text, font and colours. The constructor
 * makes the table and buttons, then windowDidLoad builds the rows and has refreshField fill them.
 * The row number ties everything together: it picks the table row, the field and the text view.
 * Save and Reset are passed on as signals; nothing here writes to the settings.
 */
#include "app/CustomizeCategoriesWindowController.h"

#include "edition/EditionSettings.h"
#include "edition/ShapeSelectionView.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CustomizeCategoriesWindowController::CustomizeCategoriesWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CustomizeCategoriesWindowController"));
    m_table = makeNamed<QTableWidget>(QStringLiteral("tableView"), this);
    m_save = makeNamed<QPushButton>(QStringLiteral("saveButton"), localized("Save"), this);
    m_reset = makeNamed<QPushButton>(QStringLiteral("resetButton"), localized("Reset"), this);
    connect(m_save, &QPushButton::clicked, this, &CustomizeCategoriesWindowController::saveRequested);
    connect(m_reset, &QPushButton::clicked, this, &CustomizeCategoriesWindowController::resetRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    resize(400, 420);
    // Comes after the widgets are made, because it fills m_table.
    windowDidLoad();
}

void CustomizeCategoriesWindowController::windowDidLoad()
{
    setWindowTitle(QStringLiteral("Customize Category Title"));
    const EditionSettings &e = EditionSettings::shared();
    // One row per default text view; the titles list runs parallel to it.
    const int rows = int(e.defaultTextViews.size());
    m_table->setColumnCount(2);
    m_table->setRowCount(rows);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Description")});
    // The header items exist once the labels are set, and the labels need the column count, so
    // these steps keep their order.
    m_table->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("Category"));
    m_table->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("Description"));
    m_table->setColumnWidth(0, 100);
    m_table->setColumnWidth(1, 250);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    // The table itself takes neither selection nor focus; editing happens in the line edits laid
    // over its cells.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < rows; ++row) {
        auto *label = new QLabel(QStringLiteral("Category %1").arg(row));
        label->setObjectName(QStringLiteral("categoryLabel:%1").arg(row));
        m_table->setCellWidget(row, 0, label);
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("categoryTextField:%1").arg(row));
        field->setFrame(false);
        // The field has to be in the list before refreshField runs, which looks it up by row and
        // returns when the row is out of range.
        m_fields.append(field);
        // The table takes ownership of the cell widget; m_fields keeps a plain pointer beside it.
        m_table->setCellWidget(row, 1, field);
        refreshField(row);
    }
}

// Replaces whatever was typed in the field with the title from the settings.
void CustomizeCategoriesWindowController::refreshField(int row)
{
    const EditionSettings &e = EditionSettings::shared();
    if (row < 0 || row >= m_fields.size() || row >= e.defaultTextViews.size())
        return;
    const std::shared_ptr<ShapeSelectionView> &view = e.defaultTextViews.at(row);
    QLineEdit *field = m_fields.at(row);
    // A row whose view is null gets an empty text and keeps the font and colours it had.
    field->setText(view ? view->textString() : QString());
    if (!view)
        return;
    if (view->font())
        field->setFont(*view->font());
    // Works on a copy of the field's palette, so a colour that is not valid leaves the present one
    // in place.
    QPalette palette = field->palette();
    if (view->textColor().isValid())
        palette.setColor(QPalette::Text, view->textColor());
    if (view->fillColor().isValid())
        palette.setColor(QPalette::Base, view->fillColor());
    field->setPalette(palette);
    field->setAutoFillBackground(true);
}
