#pragma once
// The saved-server list: one row per saved connection, with Choose (makes
// it the current settings) and Delete.
#include <QVariantList>
#include <QWidget>

#include "publish/TransferSettings.h"

class QListWidget;
class QPushButton;

class SavedMailingListViewController : public QWidget
{
    Q_OBJECT
public:
    explicit SavedMailingListViewController(const TransferSettings &settings, QWidget *parent = nullptr);
    ~SavedMailingListViewController() override;

    void chooseSavedRecord();
    void deleteSavedRecord();
    // Reads the list again from the settings and shows it.
    void refreshTableViewAfterDelete();

    QListWidget *tableView() const { return m_tableView; }
    QVariantList savedMailingListArray() const { return m_savedMailingListArray; }

    static constexpr int kRowHeight = 80;

private:
    TransferSettings m_settings;
    QVariantList m_savedMailingListArray;
    QListWidget *m_tableView;
    QPushButton *m_chooseButton;
    QPushButton *m_deleteButton;
};
