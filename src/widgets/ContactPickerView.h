#pragma once
// The people of the address book with checkable rows under each person:
// their e-mail addresses (the e-mail picker) or their postal addresses (the
// merge-record picker). A search field narrows the list; "Import vCard…"
// copies a card file into the contacts and lists it.
#include "widgets/ContactPickerModel.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeView;
class QLabel;

class ContactPickerView : public QWidget
{
    Q_OBJECT
public:
    using Rows = ContactPickerModel::Rows;
    explicit ContactPickerView(Rows rows, QWidget *parent = nullptr);

    // Reads the contacts folder again and lists its people.
    void reload();
    void setPeople(const QList<ContactPerson> &people);
    // Lists `people` after those listed, leaving the list as it is.
    void appendPeople(const QList<ContactPerson> &people);
    const QList<ContactPerson> &people() const { return m_model->people(); }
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

    // The list: a person's row holds their name and organisation, the rows
    // under it (all expanded) the person's addresses in the second column.
    QTreeView *treeView() const { return m_tree; }
    ContactPickerModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *importButton() const { return m_import; }
    QLabel *countLabel() const { return m_count; }

Q_SIGNALS:
    void selectionChanged();

private:
    void showCount();

    ContactPickerModel *m_model;
    QTreeView *m_tree;
    QLineEdit *m_search;
    QPushButton *m_import;
    QLabel *m_count;
    QString m_countNote; // said after the count: what the last import took, what the limit left out
};
