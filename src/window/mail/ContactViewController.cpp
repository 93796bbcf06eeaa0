/*
 * Turns the people and addresses ticked in a picker into merge records. A save collects the ticks,
 * has MergeRecords build the list and sends it out through recordsPicked. Closing the sheet and
 * generating the designs are only asked for, through commandSent, so whoever is connected to that
 * signal has to carry them out. Separately, ticks and showTicks take the picker's state out and
 * put it back, keyed by person and address identifiers and not by row.
 */
#include "window/mail/ContactViewController.h"

#include "mail/MergeRecords.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "widgets/ContactPickerView.h"
#include "widgets/NamedWidget.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ContactViewController::ContactViewController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ContactViewController"));
    setWindowTitle(QString());
    // Blocks only the windows this sheet hangs from, not the rest of the application.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(
        localized("Tick the people, and the postal addresses, to make one personalized design for each address."), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_picker = new ContactPickerView(ContactPickerView::Rows::Addresses, this);
    layout->addWidget(m_picker, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cancel = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    m_save = makeNamed<QPushButton>(QStringLiteral("saveContactsButton"), localized("Save"), this);
    m_save->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    layout->addLayout(row);
    resize(620, 480);

    connect(m_save, &QPushButton::clicked, this, &ContactViewController::saveSelectedContacts);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT commandSent(QStringLiteral("cancelModalSheet:")); });
    m_picker->reload();
}

void ContactViewController::saveSelectedContacts()
{
    const QList<const ContactPerson *> people = m_picker->selectedPeople();
    qCInfo(lcMail).noquote() << QStringLiteral("%1 people selected").arg(people.size());
    qCInfo(lcMail).noquote() << QStringLiteral("%1 records selected").arg(m_picker->selectedValueCount());
    if (people.isEmpty()) {
        // Saving with nothing picked leaves no stale records.
        Q_EMIT recordsPicked({});
        Alert::run(localized("No contact selected"), localized("Please select contacts you wish to save"),
                   {localized("OK")});
        return;
    }
    QList<MergeRecords::Pick> picks;
    for (const ContactPerson *person : people)
        picks.append({person, m_picker->selectedAddressIdentifiers(*person)});
    const QList<MergeRecord> list = MergeRecords::recordsFor(picks);
    Q_EMIT recordsPicked(list);
    // The request to close goes out before the question, so it is sent whichever answer follows.
    // Only the first button, Generate, sends the second command.
    Q_EMIT commandSent(QStringLiteral("cancelModalSheet:"));
    const int answer = Alert::run(
        localized("%d records selected").replace(QStringLiteral("%d"), QString::number(list.size())),
        localized("Now ready to generate personalized designs.\n\nPlease note large selections of contacts may take "
                  "several minutes to complete."),
        {localized("Generate"), localized("Dismiss")});
    if (answer == Alert::FirstButton)
        Q_EMIT commandSent(QStringLiteral("populatePersonalizedDocuments:"));
}

QList<ContactViewController::PersonTicks> ContactViewController::ticks() const
{
    QList<PersonTicks> out;
    for (const ContactPerson *person : m_picker->selectedPeople())
        out.append({person->uid, m_picker->selectedAddressIdentifiers(*person)});
    return out;
}

// The selection is cleared first, so an empty list leaves nothing ticked. The index by UID is
// built once to save searching the whole book for each person; should a UID occur twice, the last
// entry wins.
void ContactViewController::showTicks(const QList<PersonTicks> &ticks)
{
    m_picker->clearSelection();
    if (ticks.isEmpty())
        return;
    const QList<ContactPerson> &people = m_picker->people();
    QHash<QString, int> byUid;
    byUid.reserve(people.size());
    for (int p = 0; p < people.size(); ++p)
        byUid.insert(people.at(p).uid, p);
    for (const PersonTicks &t : ticks) {
        const auto found = byUid.constFind(t.uid);
        if (found == byUid.cend())
            continue;
        const int p = *found;
        // Ticking the person ticks every address; the ones not kept go again.
        m_picker->setPersonChecked(p, true);
        // With addresses A, B and C and only B kept, the call above ticks all three and this loop
        // unticks A and C. An address added to the card since the ticks were taken is not in the
        // list, so it ends unticked.
        const QList<ContactAddress> &addresses = people.at(p).addresses;
        for (int r = 0; r < addresses.size(); ++r)
            m_picker->setRowChecked(p, r, t.addressIdentifiers.contains(addresses.at(r).identifier));
    }
}
