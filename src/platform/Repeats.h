#pragma once
// Entries that repeat an earlier one are left out, the first kept: one rule
// for the addresses of a mail (an address is the same whatever its case)
// and the people of the address book (the same card imported again).
#include <QSet>
#include <QString>
#include <QStringList>

class RepeatFilter
{
public:
    // True for an entry none of whose keys came before (its keys are then
    // known); false for a repeat, which is counted. Empty keys are ignored.
    bool takes(const QStringList &keys);
    bool takes(const QString &key) { return takes(QStringList{key}); }
    int repeats() const { return m_repeats; }

    // How two addresses are told apart: without case.
    static QString addressKey(const QString &address) { return address.toLower(); }
    // Each address once, in order; `repeats` (when given) counts those left out.
    static QStringList eachAddressOnce(const QStringList &addresses, int *repeats = nullptr);
    // The addresses of `from` that stand (or, with `in` false, do not stand)
    // in `among`, in the order of `from`.
    static QStringList addressesAmong(const QStringList &from, const QStringList &among, bool in);

private:
    QSet<QString> m_seen;
    int m_repeats = 0;
};

namespace AddressText {
// Addresses a message names one by one; past these it counts the rest.
inline constexpr qsizetype kNamed = 20;
// "a, b, c", or the first twenty and " and N more".
QString named(const QStringList &addresses);
} // namespace AddressText
