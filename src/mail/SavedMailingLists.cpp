/*
 * Stores the named recipient sets as one array in the user defaults. Each change loads the whole
 * array, alters it and stores it again, with no copy held in between, so an index is good until
 * the next removal. choose() stands apart: it copies a set into the current recipient keys and
 * leaves the array alone.
 */
#include "mail/SavedMailingLists.h"

#include "mail/MailSettings.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QVariantMap>

namespace SavedMailingLists {

QString proposedTitle(const QDateTime &when)
{
    // Calendar year: the week-based year is wrong around the first of January.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(when, QStringLiteral("MMM dd yyyy hh:mm AP"));
}

QList<SavedMailingList> load(UserDefaults &defaults)
{
    QList<SavedMailingList> out;
    const QVariant v = defaults.objectForKey(MailKeys::savedLists);
    // A missing value or one of another type reads as no lists.
    if (v.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant &item : v.toList()) {
        // An item that is not a map still gives an entry, with empty texts, so that positions here
        // match those in the stored array, which replace() and remove() rely on.
        const QVariantMap m = item.toMap();
        out.append(SavedMailingList{m.value(QStringLiteral("toMailingList")).toString(),
                                    m.value(QStringLiteral("ccMailingList")).toString(),
                                    m.value(QStringLiteral("bccMailingList")).toString(),
                                    m.value(QStringLiteral("mailingListTitle")).toString()});
    }
    return out;
}

bool store(UserDefaults &defaults, const QList<SavedMailingList> &lists)
{
    QVariantList array;
    for (const SavedMailingList &l : lists)
        array.append(QVariantMap{{QStringLiteral("toMailingList"), l.to},
                                 {QStringLiteral("ccMailingList"), l.cc},
                                 {QStringLiteral("bccMailingList"), l.bcc},
                                 {QStringLiteral("mailingListTitle"), l.title}});
    return defaults.setArray(array, MailKeys::savedLists);
}

bool append(UserDefaults &defaults, const SavedMailingList &list)
{
    QList<SavedMailingList> lists = load(defaults);
    lists.append(list);
    return store(defaults, lists);
}

bool replace(UserDefaults &defaults, int index, const SavedMailingList &list)
{
    QList<SavedMailingList> lists = load(defaults);
    if (index < 0 || index >= lists.size())
        return false;
    lists[index] = list;
    return store(defaults, lists);
}

bool remove(UserDefaults &defaults, int index)
{
    QList<SavedMailingList> lists = load(defaults);
    if (index < 0 || index >= lists.size())
        return false;
    // Later lists move down by one: after removing index 1 of three, the former index 2 is 1.
    lists.removeAt(index);
    return store(defaults, lists);
}

void choose(UserDefaults &defaults, const SavedMailingList &list)
{
    // Empty texts are written too, so no recipients of the earlier choice remain. The title is not
    // carried over.
    defaults.setString(list.to, MailKeys::toList);
    defaults.setString(list.cc, MailKeys::ccList);
    defaults.setString(list.bcc, MailKeys::bccList);
}

} // namespace SavedMailingLists
