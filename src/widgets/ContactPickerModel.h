#pragma once
// The picker's people as a two-level list: a person, then their e-mail
// addresses or postal addresses. Rows are made only when a view asks for
// them, so a book of 100,000 people lists at once. The search keeps the
// people whose name, organisation or a row holds the text; ticks belong to
// the people and stay through any search.
#include "platform/ContactsStore.h"

#include <QAbstractItemModel>
#include <QBitArray>

#include <vector>

class ContactPickerModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class Rows { Emails, Addresses };
    explicit ContactPickerModel(Rows rows, QObject *parent = nullptr);

    void setPeople(const QList<ContactPerson> &people);
    void appendPeople(const QList<ContactPerson> &people);
    Rows rows() const { return m_rows; }
    const QList<ContactPerson> &people() const { return m_people; }
    int rowCountOf(int person) const;

    void setFilter(const QString &text);
    // The shown row of a person, or -1 when the search hides them.
    int shownRow(int person) const;
    int personAt(int shownRow) const { return m_filter.isEmpty() ? shownRow : m_shown.at(shownRow); }

    bool isPersonChecked(int person) const { return isBitSet(person, 0); }
    bool isRowChecked(int person, int row) const { return isBitSet(person, row + 1); }
    // As a click on the check box does: a person unticked takes their rows
    // along; ticked with no row yet, their first e-mail address or every
    // postal address; a row ticked ticks its person.
    void setPersonChecked(int person, bool checked);
    void setRowChecked(int person, int row, bool checked);
    void clearChecks();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void checksChanged();

private:
    QString rowText(const ContactPerson &person, int row) const;
    bool matches(int person, const QString &needle) const;
    bool isBitSet(int person, int bit) const;
    void setBit(int person, int bit, bool on);
    // Tells the views that a person's row and their rows' ticks changed.
    void checksChangedOf(int person);

    Rows m_rows;
    QList<ContactPerson> m_people;
    // Bit 0 the person, bit r + 1 their row r; empty while nothing is ticked.
    std::vector<QBitArray> m_checks;
    QString m_filter;
    // The people shown under a search, in list order; empty without one.
    QList<int> m_shown;
};
