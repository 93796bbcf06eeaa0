/*
 * Shows the saved connections as a list and lets the user make one current or delete it. The
 * settings store is the source: refreshTableViewAfterDelete copies its list into
 * m_savedMailingListArray and builds one row per entry in the same order, so a row number is also
 * an index into that array. Choose and Delete depend on this match, and both ignore clicks while
 * no row is selected.
 */
#include "window/site/SavedMailingListViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SavedMailingListViewController::SavedMailingListViewController(const TransferSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("SavedMailingListViewController"));
    m_tableView = makeNamed<QListWidget>(QStringLiteral("tableView"), this);
    m_tableView->setWordWrap(true);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_chooseButton = makeNamed<QPushButton>(QStringLiteral("chooseButton"), QStringLiteral("Choose"), this);
    m_deleteButton = makeNamed<QPushButton>(QStringLiteral("deleteButton"), QStringLiteral("Delete"), this);
    for (QPushButton *b : {m_chooseButton, m_deleteButton})
        b->setFixedSize(100, 30);
    QFont rowFont = font();
    rowFont.setPointSize(11);
    m_tableView->setFont(rowFont);
    connect(m_chooseButton, &QPushButton::clicked, this, &SavedMailingListViewController::chooseSavedRecord);
    connect(m_deleteButton, &QPushButton::clicked, this, &SavedMailingListViewController::deleteSavedRecord);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_chooseButton);
    buttons->addSpacing(30);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->addWidget(m_tableView);
    layout->addLayout(buttons);

    // The list can also change outside this widget, so this notification triggers the same full
    // reload that Delete uses.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("savedFTPListUpdated"), this,
                                                    &SavedMailingListViewController::refreshTableViewAfterDelete);
    refreshTableViewAfterDelete();
}

SavedMailingListViewController::~SavedMailingListViewController()
{
    // Unregisters before the members go, so a later post cannot reach a destroyed widget.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SavedMailingListViewController::refreshTableViewAfterDelete()
{
    // Array and rows are replaced together; refreshing only one would make Choose and Delete act
    // on the wrong entry.
    m_savedMailingListArray = m_settings.savedList();
    m_tableView->clear();
    for (const QVariant &v : std::as_const(m_savedMailingListArray)) {
        auto *item = new QListWidgetItem(TransferSettings::rowText(v.toMap()), m_tableView);
        item->setSizeHint(QSize(0, kRowHeight));
    }
}

void SavedMailingListViewController::chooseSavedRecord()
{
    const int row = m_tableView->currentRow();
    // Qt keeps the current row apart from the selection, so a row can be current without being
    // highlighted. The range test comes first because currentItem() is null when the row is -1.
    if (row < 0 || row >= m_savedMailingListArray.size() || !m_tableView->currentItem()->isSelected())
        return;
    m_settings.chooseSavedEntry(m_savedMailingListArray.at(row).toMap());
    // Posted after the settings are changed, so that observers reading them now find the chosen
    // entry.
    NotificationCenter::defaultCenter().post(QStringLiteral("contactUpdated"), this);
}

void SavedMailingListViewController::deleteSavedRecord()
{
    const int row = m_tableView->currentRow();
    if (row < 0 || row >= m_savedMailingListArray.size() || !m_tableView->currentItem()->isSelected())
        return;
    // Writes back the whole list without the chosen row: with three entries and row 1 selected,
    // entries 0 and 2 are stored. The member array stays as it was until the refresh reads the
    // store again.
    QVariantList copy = m_savedMailingListArray;
    copy.removeAt(row);
    m_settings.defaults().setArray(copy, TransferKeys::savedMailingListArray);
    refreshTableViewAfterDelete();
}
