/*
 * Turns the typed To, CC and BCC texts into checked lists, and works out from those lists who gets
 * a copy and what the user reads before sending. parse() is the entry point that checks addresses;
 * the functions that take a RecipientLists use its entries as they stand, so it should run first.
 * Whether two entries are the same address is left to RepeatFilter, which keeps the envelope, the
 * move to BCC and the review count in agreement. Nothing is kept between calls.
 */
#include "mail/Recipients.h"

#include "platform/Repeats.h"

#include <QRegularExpression>

namespace Recipients {

QStringList split(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty())
            out.append(entry);
    }
    return out;
}

// The pattern is anchored at both ends, so a display name or a second address beside the first
// does not match. A domain label has 1 to 63 characters: one, up to 61 in the middle, and a last
// one that is no hyphen.
bool isValidAddress(const QString &address)
{
    // A practical address: a dotted local part, dotted domain (or an IP literal).
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "|\\[[0-9.]+\\])$"));
    // The pattern sets no limit on the whole length, so it is checked here. Matching addresses are
    // plain ASCII, so the count of characters is also the count of octets.
    if (address.size() > 254)
        return false;
    return re.match(address).hasMatch();
}

static bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

static QString shown(const QString &entry)
{
    QString s = entry;
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

QString refusedReason(const QStringList &entries)
{
    // The first bad entry decides the message. Control characters are tested before the address
    // form, so that a line break is named as the reason and shown as \r or \n instead of breaking
    // the message.
    for (const QString &e : entries) {
        if (hasControl(e))
            return QStringLiteral("The recipient \"%1\" holds a line break or another control character.").arg(shown(e));
        if (!isValidAddress(e))
            return QStringLiteral("\"%1\" is not an e-mail address.").arg(e);
    }
    return {};
}

bool parse(const QString &toText, const QString &ccText, const QString &bccText, RecipientLists *lists,
           QString *error)
{
    // Line breaks inside an entry are refused, not trimmed away: split at
    // commas first, then check what stands between them.
    RecipientLists r;
    const auto take = [](const QString &text) {
        QStringList out;
        for (const QString &part : text.split(QLatin1Char(','))) {
            QString entry = part;
            // Leading and trailing blanks (also a final newline typed after the
            // last address) are no part of the address.
            entry = entry.trimmed();
            if (!entry.isEmpty())
                out.append(entry);
        }
        return out;
    };
    r.to = take(toText);
    r.cc = take(ccText);
    r.bcc = take(bccText);
    // Joined in the order To, CC, BCC, so the error names the first bad entry in that order.
    // `lists` is written after this check has passed and keeps its old content on failure.
    const QString why = refusedReason(r.to + r.cc + r.bcc);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    if (lists)
        *lists = r;
    return true;
}

QStringList envelope(const RecipientLists &lists, const QString &senderAddress)
{
    QStringList all;
    if (lists.to.isEmpty())
        all << senderAddress;
    all << lists.to << lists.cc << lists.bcc << senderAddress;
    return RepeatFilter::eachAddressOnce(all);
}

QStringList savedListAddressesShown(const RecipientLists &lists, const QStringList &savedListTexts)
{
    QStringList saved;
    for (const QString &text : savedListTexts)
        saved << split(text);
    // BCC is left out because its addresses are not shown to the other readers.
    return RepeatFilter::eachAddressOnce(RepeatFilter::addressesAmong(lists.to + lists.cc, saved, true));
}

RecipientLists movedToBcc(const RecipientLists &lists, const QStringList &addresses)
{
    RecipientLists moved;
    moved.to = RepeatFilter::addressesAmong(lists.to, addresses, false);
    moved.cc = RepeatFilter::addressesAmong(lists.cc, addresses, false);
    // Each moved address once, after those BCC held already.
    RepeatFilter inBcc;
    for (const QString &address : lists.bcc)
        inBcc.takes(RepeatFilter::addressKey(address));
    moved.bcc = lists.bcc;
    for (const QString &address : RepeatFilter::addressesAmong(lists.to + lists.cc, addresses, true))
        if (inBcc.takes(RepeatFilter::addressKey(address)))
            moved.bcc << address;
    return moved;
}

QStringList mergeTagsIn(const QString &text, const QStringList &tags)
{
    QStringList found;
    // A case-sensitive search for the literal tag: "[First_Name]" in the text does not count as
    // "[FIRST_NAME]".
    for (const QString &tag : tags)
        if (text.contains(tag))
            found.append(tag);
    return found;
}

QString reviewText(const RecipientLists &lists, const QString &senderName, const QString &senderAddress,
                   const QString &subject)
{
    const QString note = QStringLiteral("Note compatibility of HTML emails vary by mail client, always send a copy to "
                                        "yourself first to test out the look and feel.");
    // Each address once, as the envelope holds it: an address that stands
    // twice (a list imported twice, a name in To and BCC) gets one copy.
    QString lines;
    RepeatFilter seen;
    int count = 0;
    // All three calls share `seen`, so an address is listed under the first field that holds it.
    // With a in To, and a and b in BCC, the lines are "To:  a" and "BCC: b" and the count is 2.
    const auto add = [&](const char *label, const QStringList &entries) {
        for (const QString &e : entries)
            if (seen.takes(RepeatFilter::addressKey(e))) {
                ++count;
                lines += QLatin1String(label) + e + u'\n';
            }
    };
    add("To:  ", lists.to);
    add("CC:  ", lists.cc);
    add("BCC: ", lists.bcc);
    if (seen.repeats() > 0)
        lines += QStringLiteral("\n%1 repeated entries are left out: each address receives one copy.\n").arg(seen.repeats());
    // Put together after the three add() calls, which fill `count` and `lines`. The parts are
    // joined with + and not through arg(), so a "%1" in the subject stays as typed.
    QString text = note + QStringLiteral("\n\nFrom: ") + senderAddress + QStringLiteral("\n\nSubject: ") + subject
        + QStringLiteral("\n\nTotal Number of Recipients: ") + QString::number(count) + QStringLiteral("\n\n");
    if (lists.to.isEmpty())
        text += QStringLiteral("There are NO RECIPIENTS specified in the To: field, ") + senderAddress
            + QStringLiteral(" will be populated in the To: field for this email.\n\n");
    text += QStringLiteral("The sender, ") + senderName + QStringLiteral(" (") + senderAddress
        + QStringLiteral("), will also receive a copy of this email\n\n") + lines;
    return text;
}

} // namespace Recipients
