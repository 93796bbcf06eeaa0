/*
 * Filters repeated entries through a set of keys already seen, and builds the address list helpers
 * on lowercased keys.
 */
#include "platform/Repeats.h"

#include "platform/StringTables.h"

bool RepeatFilter::takes(const QStringList &keys)
{
    bool any = false;
    for (const QString &k : keys)
        if (!k.isEmpty()) {
            any = true;
            if (m_seen.contains(k)) {
                ++m_repeats;
                return false;
            }
        }
    // An entry with no usable key cannot be compared, so it is taken each time and never counted.
    if (!any)
        return true;
    // Keys are stored only after the whole entry passes: after {a}, the entry {a, b} is a repeat
    // and b stays unknown, so a later {b} is taken.
    for (const QString &k : keys)
        if (!k.isEmpty())
            m_seen.insert(k);
    return true;
}

QStringList RepeatFilter::eachAddressOnce(const QStringList &addresses, int *repeats)
{
    RepeatFilter filter;
    QStringList out;
    for (const QString &a : addresses)
        if (!a.isEmpty() && filter.takes(addressKey(a)))
            out << a;
    if (repeats)
        *repeats = filter.repeats();
    return out;
}

QStringList RepeatFilter::addressesAmong(const QStringList &from, const QStringList &among, bool in)
{
    QSet<QString> keys;
    for (const QString &a : among)
        keys.insert(addressKey(a));
    QStringList out;
    for (const QString &a : from)
        if (keys.contains(addressKey(a)) == in)
            out << a;
    return out;
}

QString AddressText::named(const QStringList &addresses)
{
    // With 23 addresses, 20 are joined and the rest becomes " and 3 more".
    QString text = addresses.mid(0, kNamed).join(QStringLiteral(", "));
    if (addresses.size() > kNamed)
        text += StringTables::localized(QStringLiteral(" and %1 more")).arg(addresses.size() - kNamed);
    return text;
}
