/*
 * Shows a list of saved texts beside an editor for one record, and leaves every decision about
 * records to m_library. The operations share one path: takeFields copies the widgets into the
 * library, the library acts, and showFields copies the result back. Operations that can alter the
 * list also call reloadTable before showFields, because showFields selects a row and needs the
 * final row count. Choosing a text changes nothing here; it only emits chooseRequested.
 */
#include "window/page/SavedTextWindowController.h"
#include "platform/FontActivation.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every row has this fixed height. Text is wrapped within it, and what doesn't fit ends in an
// ellipsis.
constexpr int kRowHeight = 80;

} // namespace

// The refresh at the end reads the title, text and index fields and fills the table and the count
// label, so it has to stay after the creation of all of them.
SavedTextWindowController::SavedTextWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SavedTextWindowController"));
    setWindowTitle(localized("Saved Text Collection"));

    m_tableView = makeNamed<QTableWidget>(QStringLiteral("tableView"), 0, 1, this);
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setWordWrap(true);
    m_tableView->setTextElideMode(Qt::ElideRight);
    QFont rowFont = FontActivation::font(QStringLiteral("Heiti TC"));
    rowFont.setPointSize(11);
    m_tableView->setFont(rowFont);
    m_tableView->setMinimumWidth(240);
    // Only a mouse click leads to displayRecord. Selecting a row from code, as showFields does,
    // doesn't emit cellClicked.
    connect(m_tableView, &QTableWidget::cellClicked, this, [this](int row, int) { displayRecord(row); });

    m_titleTextField = makeNamed<QLineEdit>(QStringLiteral("titleTextField"), this);
    m_titleTextField->setPlaceholderText(localized("Title"));
    m_textView = makeNamed<QPlainTextEdit>(QStringLiteral("textView"), this);
    // Though hidden, this field carries state: takeFields hands its text to the library before
    // each operation, so a caller can set the position by writing here.
    m_indexField = makeNamed<QLineEdit>(QStringLiteral("savedTextRecordIndexTextField"), this);
    // The position of the shown record; the user never edits it.
    m_indexField->hide();
    m_savedTextLabel = makeNamed<QLabel>(QStringLiteral("savedTextLabel"), this);

    m_addButton = makeNamed<QPushButton>(QStringLiteral("addButton"), localized("Add"), this);
    m_saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"), localized("Save"), this);
    m_deleteButton = makeNamed<QPushButton>(QStringLiteral("deleteButton"), localized("Delete"), this);
    m_chooseButton = makeNamed<QPushButton>(QStringLiteral("chooseButton"), localized("Choose"), this);
    m_chooseButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, &SavedTextWindowController::addNewSavedTextRecord);
    connect(m_saveButton, &QPushButton::clicked, this, &SavedTextWindowController::updateCurrentTextRecord);
    connect(m_deleteButton, &QPushButton::clicked, this, &SavedTextWindowController::deleteSavedTextRecord);
    connect(m_chooseButton, &QPushButton::clicked, this, &SavedTextWindowController::chooseRequested);

    auto *left = new QVBoxLayout;
    left->addWidget(m_tableView, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_savedTextLabel, 1);
    listButtons->addWidget(m_addButton);
    listButtons->addWidget(m_deleteButton);
    left->addLayout(listButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(m_titleTextField);
    right->addWidget(m_textView, 1);
    right->addWidget(m_indexField);
    auto *recordButtons = new QHBoxLayout;
    recordButtons->addStretch(1);
    recordButtons->addWidget(m_saveButton);
    recordButtons->addWidget(m_chooseButton);
    right->addLayout(recordButtons);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);
    resize(720, 440);

    // Loading: the list, the count line, a record shown.
    refreshTableView();
}

// English names are used whatever the user's language. 5 March 2024, 15:07 gives "Added Mar 05
// 2024,  Tuesday at 3:07 PM", with two spaces before the weekday.
QString SavedTextWindowController::addedTitle(const QDateTime &when)
{
    // The calendar year: the week-based one is wrong around New Year.
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates)
                             .toString(when, QStringLiteral("MMM dd yyyy,  dddd 'at' h:mm AP"));
    return QStringLiteral("Added %1").arg(date);
}

// Has to run before each library operation. The library works on its own copies, so without this
// step showFields would overwrite what the user has just typed with older values.
void SavedTextWindowController::takeFields()
{
    m_library.title = m_titleTextField->text();
    m_library.text = m_textView->toPlainText();
    m_library.indexField = m_indexField->text();
}

// Title and text are written only when they differ, since setting them again would move the cursor
// and clear the field's undo history.
void SavedTextWindowController::showFields()
{
    if (m_titleTextField->text() != m_library.title)
        m_titleTextField->setText(m_library.title);
    if (m_textView->toPlainText() != m_library.text)
        m_textView->setPlainText(m_library.text);
    m_indexField->setText(m_library.indexField);
    const int row = m_library.selectedRow();
    QSignalBlocker block(m_tableView);
    // The library's row can lie outside the table, for instance when no record is selected or the
    // list is empty; the highlight is then removed instead of staying on an old row.
    if (row >= 0 && row < m_tableView->rowCount())
        m_tableView->selectRow(row);
    else
        m_tableView->clearSelection();
}

// Rebuilds every row from the records but leaves the selection to showFields, which is why callers
// run that afterwards.
void SavedTextWindowController::reloadTable()
{
    const QList<SavedTextLibrary::Record> &records = m_library.records();
    QSignalBlocker block(m_tableView);
    // Shrinking the count deletes the surplus rows with their items.
    m_tableView->setRowCount(int(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        // Both values are passed to one arg call, so a title that contains "%2" is shown as typed
        // and isn't filled with the text.
        const QString line = QStringLiteral("%1 %2 ").arg(records.at(i).title, records.at(i).textContent);
        auto *item = new QTableWidgetItem(line);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        item->setToolTip(records.at(i).title);
        // The table owns the item and deletes the one it replaces.
        m_tableView->setItem(i, 0, item);
    }
    m_savedTextLabel->setText(m_library.countLine());
    // Paints the new count at once instead of waiting for the event loop.
    m_savedTextLabel->repaint();
}

void SavedTextWindowController::refreshTableView()
{
    takeFields();
    m_library.refreshTableView();
    reloadTable();
    showFields();
}

void SavedTextWindowController::selectRow(int position)
{
    takeFields();
    m_library.selectRow(position);
    showFields();
}

// The table isn't rebuilt here or in selectRow and resetRecords; only the fields and the
// highlighted row follow the library.
void SavedTextWindowController::displayRecord(int position)
{
    takeFields();
    m_library.displayRecord(position);
    showFields();
}

void SavedTextWindowController::resetRecords()
{
    takeFields();
    m_library.resetRecords();
    showFields();
}

void SavedTextWindowController::addNewSavedTextRecord()
{
    takeFields();
    m_library.addNewSavedTextRecord();
    showFields();
    // This comes after showFields, which may just have selected a row. The focus then goes to the
    // title, ready for typing.
    m_tableView->clearSelection();
    m_titleTextField->setFocus();
}

void SavedTextWindowController::updateCurrentTextRecord()
{
    takeFields();
    m_library.updateCurrentTextRecord();
    reloadTable();
    showFields();
}

void SavedTextWindowController::saveSavedTextRecord()
{
    takeFields();
    m_library.saveSavedTextRecord();
    reloadTable();
    showFields();
}

void SavedTextWindowController::deleteSavedTextRecord()
{
    takeFields();
    m_library.deleteSavedTextRecord();
    reloadTable();
    showFields();
}
