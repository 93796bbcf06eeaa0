#pragma once
// The people of the address book with checkable rows under each person:
// their e-mail addresses (the e-mail picker) or their postal addresses (the
// merge-record picker). A search field narrows the list; "Import vCard…"
// copies a card file into the contacts and lists it.
#include "platform/ContactsStore.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

class ContactPickerView : public QWidget
{
    Q_OBJECT
public:
    enum class Rows { Emails, Addresses };
    explicit ContactPickerView(Rows rows, QWidget *parent = nullptr);

    // Reads the contacts folder again and lists its people.
    void reload();
    void setPeople(const QList<ContactPerson> &people);
    const QList<ContactPerson> &people() const { return m_people; }
    // The file panel, then the import; the refusals are shown in an alert.
    void importVCard();

    // People with a check (themselves or a row), in list order.
    QList<const ContactPerson *> selectedPeople() const;
    // The checked rows' values: e-mail addresses in list order, or the
    // identifiers of the checked addresses of one person.
    QStringList selectedEmails() const;
    QStringList selectedAddressIdentifiers(const ContactPerson &person) const;
    int selectedValueCount() const;
    void clearSelection();

    // Checks a person (and their first e-mail address, or all their postal
    // addresses, when none of their rows is checked yet) or one row.
    void setPersonChecked(int personIndex, bool checked);
    void setRowChecked(int personIndex, int rowIndex, bool checked);

    QTreeWidget *treeView() const { return m_tree; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *importButton() const { return m_import; }

Q_SIGNALS:
    void selectionChanged();

private:
    void rebuild();
    void filter(const QString &text);
    void itemChanged(QTreeWidgetItem *item, int column);

    Rows m_rows;
    QList<ContactPerson> m_people;
    QTreeWidget *m_tree;
    QLineEdit *m_search;
    QPushButton *m_import;
    QLabel *m_count;
    bool m_updating = false;
};
