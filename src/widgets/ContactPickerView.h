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
    // Lists `people` after those listed, leaving the list as it is.
    void appendPeople(const QList<ContactPerson> &people);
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
    QLabel *countLabel() const { return m_count; }
    // True while a long list is still being made.
    bool isListing() const;
    static constexpr int kListingPart = 2000;

Q_SIGNALS:
    void selectionChanged();

private:
    void rebuild();
    // Items for the people from `from` on: the first part at once, the
    // rest on later turns of the event loop.
    void addItems(int from);
    void listMore(quint64 generation);
    void showCount();
    // Hides the people from `from` on that do not match.
    void filter(const QString &text, int from = 0);
    void itemChanged(QTreeWidgetItem *item, int column);

    Rows m_rows;
    QList<ContactPerson> m_people;
    QTreeWidget *m_tree;
    QLineEdit *m_search;
    QPushButton *m_import;
    QLabel *m_count;
    QString m_countNote; // said after the count: what the last import took, what the limit left out
    int m_listed = 0;    // people with items
    quint64 m_generation = 0;
    bool m_updating = false;
};
