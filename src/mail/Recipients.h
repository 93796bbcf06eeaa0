#pragma once
// Recipient lists of an e-mail: the To, CC and BCC texts ("a@x.test,b@x.test,")
// split, trimmed and checked before anything connects.
#include <QString>
#include <QStringList>

struct RecipientLists
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    int count() const { return int(to.size() + cc.size() + bcc.size()); }
};

namespace Recipients {

// Splits a list text at commas, trims every entry and drops empty ones:
// "a@x.test,b@x.test," → 2 entries, "," → none.
QStringList split(const QString &text);

// Whether `address` is one plain address (local@domain, no spaces, no
// control characters, no display name).
bool isValidAddress(const QString &address);

// Why an entry is refused (CR/LF or another control character, not an
// address), naming it; empty when every entry is fine.
QString refusedReason(const QStringList &entries);

// Splits the three texts and checks them; false with `error` naming the
// first bad entry. Nothing is sent then.
bool parse(const QString &toText, const QString &ccText, const QString &bccText, RecipientLists *lists,
           QString *error = nullptr);

// The envelope of a send: To (the sender when To is empty), CC, BCC and the
// sender's own copy, each address once.
QStringList envelope(const RecipientLists &lists, const QString &senderAddress);

// The addresses of To and CC (each once, as written) that also stand in one
// of `savedListTexts` (To, CC or BCC texts of the saved mailing lists): a
// list sent openly shows every member's address to every other.
QStringList savedListAddressesShown(const RecipientLists &lists, const QStringList &savedListTexts);

// `lists` with `addresses` moved from To and CC to the end of BCC.
RecipientLists movedToBcc(const RecipientLists &lists, const QStringList &addresses);

// The merge tags of `tags` ("[FIRST_NAME]" ...) that `text` holds, in the
// order of `tags`: a send fills none of them.
QStringList mergeTagsIn(const QString &text, const QStringList &tags);

// The review text shown before sending (with and without To entries): the
// total counts each address once, as the envelope carries it (the sender's
// own copy aside).
QString reviewText(const RecipientLists &lists, const QString &senderName, const QString &senderAddress,
                   const QString &subject);

} // namespace Recipients
