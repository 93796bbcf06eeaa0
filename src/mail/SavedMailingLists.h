#pragma once
// Saved mailing lists: named sets of To, CC and BCC texts kept in the user
// defaults under "savedMailingListArrayMail" (oldest first, the index is a
// list's only identity).
#include <QDateTime>
#include <QList>
#include <QString>

class UserDefaults;

struct SavedMailingList
{
    QString to;
    QString cc;
    QString bcc;
    QString title;
};

namespace SavedMailingLists {

// "MMM dd yyyy hh:mm AM" in the US locale (calendar year).
QString proposedTitle(const QDateTime &when = QDateTime::currentDateTime());

QList<SavedMailingList> load(UserDefaults &defaults);
bool store(UserDefaults &defaults, const QList<SavedMailingList> &lists);
bool append(UserDefaults &defaults, const SavedMailingList &list);
// False (nothing changes) when the index is out of range.
bool replace(UserDefaults &defaults, int index, const SavedMailingList &list);
bool remove(UserDefaults &defaults, int index);

// Makes a list the current recipients (the three list keys).
void choose(UserDefaults &defaults, const SavedMailingList &list);

} // namespace SavedMailingLists
