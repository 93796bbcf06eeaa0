#include "widgets/ContactPickerView.h"

#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/ImportFile.h"
#include "platform/StringTables.h"
#include "widgets/BackgroundFileRead.h"
#include "widgets/BackgroundTask.h"
#include "widgets/NamedWidget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

ContactPickerView::ContactPickerView(Rows rows, QWidget *parent)
    : QWidget(parent), m_model(new ContactPickerModel(rows, this))
{
    setObjectName(QStringLiteral("peoplePickerView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_search = makeNamed<QLineEdit>(QStringLiteral("contactSearchField"), this);
    m_search->setPlaceholderText(localized("Search"));
    m_search->setClearButtonEnabled(true);
    m_import = makeNamed<QPushButton>(QStringLiteral("importVCardButton"), localized("Import vCard…"), this);
    top->addWidget(m_search, 1);
    top->addWidget(m_import);
    layout->addLayout(top);
    m_tree = makeNamed<QTreeView>(QStringLiteral("contactTreeView"), this);
    // Rows of one height: the view lays out a book of 100,000 people
    // without asking each row its size.
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setModel(m_model);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(true);
    layout->addWidget(m_tree, 1);
    m_count = makeNamed<QLabel>(QStringLiteral("contactCountLabel"), this);
    // The note on people beyond the limit can be long: it wraps, so the
    // window keeps to the screen and its buttons stay on it.
    m_count->setWordWrap(true);
    layout->addWidget(m_count);

    // Every person shows their rows: after a new list or search the whole
    // list is expanded in one pass, people added at the end one by one (the
    // view lays itself out once afterwards).
    connect(m_model, &QAbstractItemModel::modelReset, m_tree, &QTreeView::expandAll);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_tree, [this](const QModelIndex &parent, int first, int last) {
        if (parent.isValid())
            return;
        for (int r = first; r <= last; ++r)
            m_tree->expand(m_model->index(r, 0));
    });
    connect(m_model, &ContactPickerModel::checksChanged, this, &ContactPickerView::selectionChanged);
    connect(m_search, &QLineEdit::textChanged, m_model, &ContactPickerModel::setFilter);
    connect(m_import, &QPushButton::clicked, this, &ContactPickerView::importVCard);
    showCount();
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
        m_count->setText(tr("Reading the address book was cancelled; %n people shown", nullptr, int(people().size())));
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
    m_model->setPeople(people);
    showCount();
}

void ContactPickerView::appendPeople(const QList<ContactPerson> &people)
{
    m_model->appendPeople(people);
    showCount();
}

void ContactPickerView::showCount()
{
    const QString count = tr("%n people", nullptr, int(people().size()));
    m_count->setText(m_countNote.isEmpty() ? count : count + QStringLiteral(" — ") + m_countNote);
}

void ContactPickerView::setPersonChecked(int personIndex, bool checked)
{
    m_model->setPersonChecked(personIndex, checked);
}

void ContactPickerView::setRowChecked(int personIndex, int rowIndex, bool checked)
{
    m_model->setRowChecked(personIndex, rowIndex, checked);
}

QList<const ContactPerson *> ContactPickerView::selectedPeople() const
{
    QList<const ContactPerson *> picked;
    const QList<ContactPerson> &all = people();
    for (int p = 0; p < all.size(); ++p)
        if (m_model->isPersonChecked(p))
            picked << &all.at(p);
    return picked;
}

QStringList ContactPickerView::selectedEmails() const
{
    QStringList emails;
    if (m_model->rows() != Rows::Emails)
        return emails;
    const QList<ContactPerson> &all = people();
    for (int p = 0; p < all.size(); ++p)
        for (int r = 0; r < all.at(p).emails.size(); ++r)
            if (m_model->isRowChecked(p, r))
                emails << all.at(p).emails.at(r);
    return emails;
}

QStringList ContactPickerView::selectedAddressIdentifiers(const ContactPerson &person) const
{
    QStringList ids;
    const QList<ContactPerson> &all = people();
    const qsizetype index = &person - all.constData();
    if (m_model->rows() != Rows::Addresses || index < 0 || index >= all.size())
        return ids;
    for (int r = 0; r < person.addresses.size(); ++r)
        if (m_model->isRowChecked(int(index), r))
            ids << person.addresses.at(r).identifier;
    return ids;
}

int ContactPickerView::selectedValueCount() const
{
    int n = 0;
    for (int p = 0; p < people().size(); ++p)
        for (int r = 0; r < m_model->rowCountOf(p); ++r)
            n += m_model->isRowChecked(p, r) ? 1 : 0;
    return n;
}

void ContactPickerView::clearSelection()
{
    m_model->clearChecks();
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
    const int room = std::max(0, int(ContactsStore::kMaxCards - people().size()));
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
        if (result.repeated > 0)
            m_countNote += QStringLiteral(", ")
                + tr("%n already in the address book", nullptr, result.repeated);
        appendPeople(result.people);
    }
    if (!ok || !result.messages.isEmpty()) {
        QStringList lines = result.messages.mid(0, 12);
        if (result.messages.size() > 12)
            lines << tr("… and %1 more").arg(result.messages.size() - 12);
        Alert::run(ok ? localized("Some cards were left out") : localized("No contacts imported"), lines.join(u'\n'));
    }
}
