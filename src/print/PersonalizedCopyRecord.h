#pragma once
// What a run of personalised copies made of one design, kept from one run
// to the next: each copy's file name, the person it was made for and a
// fingerprint of what it held when it was written, so that a later run can
// tell the copies the user has changed since.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace PersonalizedCopyRecord {

struct Copy
{
    QString page;           // file name in the site folder
    QString person;         // the base name made from the person's details
    QByteArray fingerprint; // empty: not known (made by an older run)
};

// What a page file holds: the names, sizes and checksums of its entries
// (a page archive's times change on every write, what it holds does not);
// the hash of its bytes when it is no archive. Empty when it cannot be read.
QByteArray fingerprintOf(const QString &path);

// The copies kept for a design; a plain list of file names (an older
// record) gives copies with no fingerprint.
QList<Copy> fromStored(const QVariant &stored);
QVariant toStored(const QList<Copy> &copies);

// Whether the file of `copy` at `path` differs from what was written.
// A copy without a fingerprint counts as unchanged: nothing tells otherwise.
bool changedSinceMade(const Copy &copy, const QString &path);

// The person a copy was made for: as recorded, else its file name less
// the extension and the "-2" a name taken already got.
QString personOf(const Copy &copy);

} // namespace PersonalizedCopyRecord
