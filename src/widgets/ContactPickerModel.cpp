/*
 * Serves a list of people and their rows to item views, with a search and ticks. Two numberings
 * run through it: a person's position in m_people, used for ticks and matching, and the shown row,
 * used in model indexes; personAt and shownRow convert between them. Without a search the two are
 * equal, otherwise m_shown maps one to the other. Tick changes go through the setters, which store
 * bits, tell the views about rows on show and then emit checksChanged.
 */
#include "widgets/ContactPickerModel.h"

#include "platform/StringTables.h"

#include <algorithm>

namespace {
// A person's row has no parent; a person's own row r is made with the
// shown row of that person, plus one.
constexpr quintptr kPersonRow = 0;
} // namespace

ContactPickerModel::ContactPickerModel(Rows rows, QObject *parent) : QAbstractItemModel(parent), m_rows(rows) {}

void ContactPickerModel::setPeople(const QList<ContactPerson> &people)
{
    beginResetModel();
    m_people = people;
    // All ticks are dropped along with the old people, without checksChanged; a search in force
    // stays and is applied to the new list.
    m_checks.assign(size_t(people.size()), QBitArray());
    m_shown.clear();
    if (!m_filter.isEmpty())
        for (int p = 0; p < m_people.size(); ++p)
            if (matches(p, m_filter))
                m_shown << p;
    endResetModel();
}

void ContactPickerModel::appendPeople(const QList<ContactPerson> &people)
{
    if (people.isEmpty())
        return;
    const int from = int(m_people.size());
    if (m_filter.isEmpty()) {
        // Without a search, rows are positions: 20 people added to 100 become rows 100 to 119.
        beginInsertRows({}, from, from + int(people.size()) - 1);
        m_people += people;
        m_checks.resize(size_t(m_people.size()));
        endInsertRows();
        return;
    }
    m_people += people;
    m_checks.resize(size_t(m_people.size()));
    QList<int> found;
    for (int p = from; p < m_people.size(); ++p)
        if (matches(p, m_filter))
            found << p;
    // The people are stored even if the search hides them all, but no shown row changes, so the
    // views are told nothing.
    if (found.isEmpty())
        return;
    beginInsertRows({}, int(m_shown.size()), int(m_shown.size() + found.size()) - 1);
    // Every new position is higher than those already in m_shown, so appending keeps it ascending,
    // as the binary search in shownRow needs.
    m_shown += found;
    endInsertRows();
}

int ContactPickerModel::rowCountOf(int person) const
{
    const ContactPerson &p = m_people.at(person);
    return int(m_rows == Rows::Emails ? p.emails.size() : p.addresses.size());
}

QString ContactPickerModel::rowText(const ContactPerson &person, int row) const
{
    return m_rows == Rows::Emails ? person.emails.at(row) : person.addresses.at(row).summary();
}

bool ContactPickerModel::matches(int person, const QString &needle) const
{
    const ContactPerson &p = m_people.at(person);
    if (p.displayName().contains(needle, Qt::CaseInsensitive) || p.organization.contains(needle, Qt::CaseInsensitive))
        return true;
    const int rows = rowCountOf(person);
    for (int r = 0; r < rows; ++r)
        if (rowText(p, r).contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

void ContactPickerModel::setFilter(const QString &text)
{
    // Spaces at the ends don't count, so typing one after a word neither searches again nor resets
    // the views.
    const QString needle = text.trimmed();
    if (needle == m_filter)
        return;
    QList<int> shown;
    if (!needle.isEmpty()) {
        // Typing on only narrows: the people shown are the only ones to look at.
        if (!m_filter.isEmpty() && needle.contains(m_filter, Qt::CaseInsensitive)) {
            // Going from "an" to "ann" tests only the people on show; going back to "an", or on to
            // "bo", tests everyone.
            for (int p : std::as_const(m_shown))
                if (matches(p, needle))
                    shown << p;
        } else {
            for (int p = 0; p < m_people.size(); ++p)
                if (matches(p, needle))
                    shown << p;
        }
    }
    // The filter and the list change together inside the reset, because rowCount and personAt
    // choose by m_filter whether to use m_shown.
    beginResetModel();
    m_filter = needle;
    m_shown = shown;
    endResetModel();
}

int ContactPickerModel::shownRow(int person) const
{
    if (person < 0 || person >= m_people.size())
        return -1;
    if (m_filter.isEmpty())
        return person;
    // With 2, 5 and 9 shown, person 5 is found at row 1, while person 6 stops at 9 and gives -1.
    const auto it = std::lower_bound(m_shown.cbegin(), m_shown.cend(), person);
    return it != m_shown.cend() && *it == person ? int(it - m_shown.cbegin()) : -1;
}

bool ContactPickerModel::isBitSet(int person, int bit) const
{
    const QBitArray &bits = m_checks.at(size_t(person));
    // A person never ticked has an empty array, so bits past its end read as unticked.
    return bit < bits.size() && bits.testBit(bit);
}

void ContactPickerModel::setBit(int person, int bit, bool on)
{
    QBitArray &bits = m_checks[size_t(person)];
    // The array is made at the first tick, with one bit for the person and one per row: 3
    // addresses take 4 bits. Unticking in an empty array needs no storage.
    if (bits.size() <= bit) {
        if (!on)
            return;
        bits.resize(rowCountOf(person) + 1);
    }
    bits.setBit(bit, on);
}

void ContactPickerModel::setPersonChecked(int person, bool checked)
{
    if (person < 0 || person >= m_people.size() || isPersonChecked(person) == checked)
        return;
    const int rows = rowCountOf(person);
    if (!checked) {
        // Dropping the array clears the person and their rows in one step.
        m_checks[size_t(person)] = QBitArray();
    } else {
        bool any = false;
        for (int r = 0; r < rows && !any; ++r)
            any = isRowChecked(person, r);
        setBit(person, 0, true);
        // Three e-mail addresses end with bits 0 and 1 set, three postal addresses with bits 0 to
        // 3.
        if (!any)
            for (int r = 0; r < (m_rows == Rows::Emails ? std::min(rows, 1) : rows); ++r)
                setBit(person, r + 1, true);
    }
    checksChangedOf(person);
    Q_EMIT checksChanged();
}

void ContactPickerModel::setRowChecked(int person, int row, bool checked)
{
    if (person < 0 || person >= m_people.size() || row < 0 || row >= rowCountOf(person)
        || isRowChecked(person, row) == checked)
        return;
    setBit(person, row + 1, checked);
    // Keeps the rule that a ticked row has a ticked person. The reverse isn't enforced: unticking
    // the last row leaves the person ticked.
    if (checked)
        setBit(person, 0, true);
    checksChangedOf(person);
    Q_EMIT checksChanged();
}

void ContactPickerModel::clearChecks()
{
    bool any = false;
    for (size_t p = 0; p < m_checks.size(); ++p) {
        // An array gets a size only through a tick and is emptied when the person is unticked, so
        // a non-empty one means there is something to clear.
        if (m_checks[p].isEmpty())
            continue;
        m_checks[p] = QBitArray();
        checksChangedOf(int(p));
        any = true;
    }
    if (any)
        Q_EMIT checksChanged();
}

void ContactPickerModel::checksChangedOf(int person)
{
    // A person hidden by the search has no index to report; the callers still emit checksChanged
    // for them.
    const int row = shownRow(person);
    if (row < 0)
        return;
    const QModelIndex top = index(row, 0);
    Q_EMIT dataChanged(top, top, {Qt::CheckStateRole});
    // The rows are reported too, since ticking or unticking a person can change theirs.
    if (const int rows = rowCountOf(person); rows > 0)
        Q_EMIT dataChanged(index(0, 0, top), index(rows - 1, 0, top), {Qt::CheckStateRole});
}

QModelIndex ContactPickerModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // A row under the person at shown row 4 carries 5, and parent() takes the 1 off again. The
    // number is a shown row, not a position in m_people, so a changed search has to reset the
    // model.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : kPersonRow);
}

QModelIndex ContactPickerModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kPersonRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kPersonRow);
}

int ContactPickerModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_filter.isEmpty() ? m_people.size() : m_shown.size());
    // Only column 0 of a person has children, as tree views expect; e-mail and address rows have
    // none.
    if (parent.internalId() != kPersonRow || parent.column() != 0)
        return 0;
    return rowCountOf(personAt(parent.row()));
}

int ContactPickerModel::columnCount(const QModelIndex &) const
{
    return 2;
}

bool ContactPickerModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant ContactPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool isPerson = index.internalId() == kPersonRow;
    // For a person's own row, the person comes from the number stored in the index, and
    // index.row() counts within that person.
    const int person = personAt(isPerson ? index.row() : int(index.internalId() - 1));
    const ContactPerson &p = m_people.at(person);
    if (role == Qt::CheckStateRole && index.column() == 0)
        return (isPerson ? isPersonChecked(person) : isRowChecked(person, index.row())) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return {};
    if (isPerson)
        return index.column() == 0 ? p.displayName() : p.organization;
    // The address goes in the second column, leaving only the check box in the first.
    return index.column() == 0 ? QString() : rowText(p, index.row());
}

bool ContactPickerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // A partly checked value counts as unticked.
    const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
    // The setters send dataChanged themselves, so it isn't emitted here.
    if (index.internalId() == kPersonRow)
        setPersonChecked(personAt(index.row()), checked);
    else
        setRowChecked(personAt(int(index.internalId() - 1)), index.row(), checked);
    return true;
}

Qt::ItemFlags ContactPickerModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    // Lets views skip asking these rows for children.
    if (index.internalId() != kPersonRow)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QVariant ContactPickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return localized("Name");
    return m_rows == Rows::Emails ? localized("E-mail") : localized("Address");
}
