#include "widgets/ContactPickerView.h"

#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/ImportFile.h"
#include "platform/StringTables.h"
#include "widgets/BackgroundFileRead.h"
#include "widgets/BackgroundTask.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPersonRole = Qt::UserRole + 1;
constexpr int kRowRole = Qt::UserRole + 2;
} // namespace

ContactPickerView::ContactPickerView(Rows rows, QWidget *parent) : QWidget(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("peoplePickerView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("contactSearchField"));
    m_search->setPlaceholderText(localized("Search"));
    m_search->setClearButtonEnabled(true);
    m_import = new QPushButton(localized("Import vCard…"), this);
    m_import->setObjectName(QStringLiteral("importVCardButton"));
    top->addWidget(m_search, 1);
    top->addWidget(m_import);
    layout->addLayout(top);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("contactTreeView"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({localized("Name"), rows == Rows::Emails ? localized("E-mail") : localized("Address")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    layout->addWidget(m_tree, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("contactCountLabel"));
    layout->addWidget(m_count);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { filter(text); });
    connect(m_import, &QPushButton::clicked, this, &ContactPickerView::importVCard);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ContactPickerView::itemChanged);
}

void ContactPickerView::reload()
{
    // Read on a worker: only files that changed are read again, and a large
    // book shows its progress with Cancel.
    ContactsLoad load;
    const bool finished = BackgroundTask::run(this, localized("Reading the address book…"),
                                              [&load](const BackgroundTask::Progress &progress) {
                                                  load = ContactsStore::load(ContactsStore::folder(), progress);
                                              });
    if (!finished || load.cancelled) {
        m_count->setText(tr("Reading the address book was cancelled; %n people shown", nullptr, int(m_people.size())));
        return;
    }
    // Whatever the limit kept from showing is said, never hidden.
    QStringList notShown;
    for (const QString &m : load.messages)
        if (m.contains(QLatin1String("are not shown")))
            notShown << m.section(QStringLiteral(":0: "), 0, 0) + u':' + m.section(QStringLiteral(":0:"), 1);
    m_countNote = notShown.join(QStringLiteral("; "));
    setPeople(load.people);
}

void ContactPickerView::setPeople(const QList<ContactPerson> &people)
{
    m_people = people;
    rebuild();
}

void ContactPickerView::appendPeople(const QList<ContactPerson> &people)
{
    const int from = int(m_people.size());
    const bool listing = isListing();
    m_people += people;
    if (!listing) // else the listing under way takes them too
        addItems(from);
}

void ContactPickerView::rebuild()
{
    m_updating = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_tree->setUpdatesEnabled(true);
    m_updating = false;
    addItems(0);
}

void ContactPickerView::addItems(int from)
{
    // A long list is made a part at a time, each on its own turn of the
    // event loop, so the window answers while a large book is listed.
    m_listed = from;
    listMore(++m_generation);
}

void ContactPickerView::listMore(quint64 generation)
{
    if (generation != m_generation)
        return; // the list was made anew meanwhile
    const int from = m_listed;
    const int to = int(std::min<qsizetype>(m_people.size(), from + kListingPart));
    m_updating = true;
    m_tree->setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> tops;
    tops.reserve(to - from);
    for (int p = from; p < to; ++p) {
        const ContactPerson &person = m_people.at(p);
        auto *top = new QTreeWidgetItem;
        top->setText(0, person.displayName());
        top->setText(1, person.organization);
        top->setData(0, kPersonRole, p);
        top->setData(0, kRowRole, -1);
        top->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        top->setCheckState(0, Qt::Unchecked);
        const int rows = m_rows == Rows::Emails ? int(person.emails.size()) : int(person.addresses.size());
        for (int r = 0; r < rows; ++r) {
            auto *row = new QTreeWidgetItem(top);
            row->setText(1, m_rows == Rows::Emails ? person.emails.at(r) : person.addresses.at(r).summary());
            row->setData(0, kPersonRole, p);
            row->setData(0, kRowRole, r);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Unchecked);
        }
        tops << top;
    }
    m_tree->addTopLevelItems(tops);
    // Only the people added are expanded: expanding the whole tree again
    // walks every person.
    for (QTreeWidgetItem *top : std::as_const(tops))
        top->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
    m_updating = false;
    m_listed = to;
    filter(m_search->text(), from);
    if (to < m_people.size()) {
        m_count->setText(tr("Listing %1 of %n people…", nullptr, int(m_people.size())).arg(to));
        QTimer::singleShot(0, this, [this, generation] { listMore(generation); });
        return;
    }
    showCount();
}

void ContactPickerView::showCount()
{
    const QString count = tr("%n people", nullptr, int(m_people.size()));
    m_count->setText(m_countNote.isEmpty() ? count : count + QStringLiteral(" — ") + m_countNote);
}

bool ContactPickerView::isListing() const
{
    return m_listed < m_people.size();
}

void ContactPickerView::filter(const QString &text, int from)
{
    const QString needle = text.trimmed();
    for (int i = from; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        bool match = needle.isEmpty() || top->text(0).contains(needle, Qt::CaseInsensitive)
                     || top->text(1).contains(needle, Qt::CaseInsensitive);
        for (int c = 0; !match && c < top->childCount(); ++c)
            match = top->child(c)->text(1).contains(needle, Qt::CaseInsensitive);
        if (top->isHidden() == match)
            top->setHidden(!match);
    }
}

void ContactPickerView::itemChanged(QTreeWidgetItem *item, int column)
{
    if (m_updating || column != 0)
        return;
    m_updating = true;
    if (!item->parent()) {
        // A person: unchecked takes their rows along; checked with no row
        // yet offers their first e-mail address, or takes every postal
        // address (a person picked for a merge is wanted at their addresses;
        // rows can be unticked afterwards).
        if (item->checkState(0) == Qt::Unchecked) {
            for (int c = 0; c < item->childCount(); ++c)
                item->child(c)->setCheckState(0, Qt::Unchecked);
        } else if (item->childCount() > 0) {
            bool any = false;
            for (int c = 0; c < item->childCount(); ++c)
                any = any || item->child(c)->checkState(0) == Qt::Checked;
            if (!any)
                for (int c = 0; c < (m_rows == Rows::Emails ? 1 : item->childCount()); ++c)
                    item->child(c)->setCheckState(0, Qt::Checked);
        }
    } else if (item->checkState(0) == Qt::Checked) {
        item->parent()->setCheckState(0, Qt::Checked);
    }
    m_updating = false;
    Q_EMIT selectionChanged();
}

void ContactPickerView::setPersonChecked(int personIndex, bool checked)
{
    if (QTreeWidgetItem *top = m_tree->topLevelItem(personIndex))
        top->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void ContactPickerView::setRowChecked(int personIndex, int rowIndex, bool checked)
{
    if (QTreeWidgetItem *top = m_tree->topLevelItem(personIndex))
        if (QTreeWidgetItem *row = top->child(rowIndex))
            row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QList<const ContactPerson *> ContactPickerView::selectedPeople() const
{
    QList<const ContactPerson *> people;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->checkState(0) == Qt::Checked)
            people << &m_people.at(m_tree->topLevelItem(i)->data(0, kPersonRole).toInt());
    return people;
}

QStringList ContactPickerView::selectedEmails() const
{
    QStringList emails;
    if (m_rows != Rows::Emails)
        return emails;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        const ContactPerson &person = m_people.at(top->data(0, kPersonRole).toInt());
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->checkState(0) == Qt::Checked)
                emails << person.emails.at(c);
    }
    return emails;
}

QStringList ContactPickerView::selectedAddressIdentifiers(const ContactPerson &person) const
{
    QStringList ids;
    if (m_rows != Rows::Addresses)
        return ids;
    const int index = int(&person - m_people.constData());
    if (index < 0 || index >= m_people.size())
        return ids;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        if (top->data(0, kPersonRole).toInt() != index)
            continue;
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->checkState(0) == Qt::Checked)
                ids << person.addresses.at(c).identifier;
    }
    return ids;
}

int ContactPickerView::selectedValueCount() const
{
    int n = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        for (int c = 0; c < top->childCount(); ++c)
            n += top->child(c)->checkState(0) == Qt::Checked ? 1 : 0;
    }
    return n;
}

void ContactPickerView::clearSelection()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        setPersonChecked(i, false);
}

void ContactPickerView::importVCard()
{
    const QString path = FilePanel::openFile(localized("Import vCard…"), QString(),
                                             {QStringLiteral("vcf"), QStringLiteral("vcard")});
    if (path.isEmpty())
        return;
    // Read off the main thread: a huge file or a pipe must not hang the window.
    ContactsLoad result;
    QByteArray bytes;
    QString error;
    if (!BackgroundFileRead::read(this, localized("Reading %1…").arg(QFileInfo(path).fileName()), path,
                                  ContactsStore::kMaxFileBytes, &bytes, &error)) {
        if (error != ImportFile::kCancelled)
            Alert::run(localized("No contacts imported"), error);
        return;
    }
    // Parsed and copied on a worker too; the people it took are added to
    // the list without reading the book again.
    const QString name = QFileInfo(path).fileName();
    const int room = std::max(0, int(ContactsStore::kMaxCards - m_people.size()));
    bool ok = false;
    const bool finished = BackgroundTask::run(this, localized("Importing %1…").arg(name),
                                              [&](const BackgroundTask::Progress &progress) {
                                                  ok = ContactsStore::importData(bytes, name, &result,
                                                                                 ContactsStore::folder(), room, progress);
                                              });
    if (!finished || result.cancelled)
        return; // nothing was copied
    if (ok) {
        m_countNote = tr("%n imported from %1", nullptr, int(result.people.size())).arg(name);
        appendPeople(result.people);
    }
    if (!ok || !result.messages.isEmpty()) {
        QStringList lines = result.messages.mid(0, 12);
        if (result.messages.size() > 12)
            lines << tr("… and %1 more").arg(result.messages.size() - 12);
        Alert::run(ok ? localized("Some cards were left out") : localized("No contacts imported"), lines.join(u'\n'));
    }
}
