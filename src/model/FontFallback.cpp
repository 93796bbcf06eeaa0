/*
 * Extends a font family with substitutes and a generic kind, for the CSS of a page and for a
 * QFont. For a page, completeFontStacks finds style blocks and style attributes, completeIn finds
 * the declarations inside them, and completedStack rebuilds each value. A generic family at the
 * end also marks a value as finished: completedStack returns a value that names one unchanged, and
 * familyOfStack relies on it to get the first family back. Both uses draw on the same substitutes
 * table, which is loaded on demand under a mutex.
 */
#include "model/FontFallback.h"

#include "platform/Bundle.h"

#include <algorithm>

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace FontFallback {

namespace {

// Matches substrings and respects case, so the name must already be in lower case.
bool containsAny(const QString &name, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (name.contains(QLatin1String(w)))
            return true;
    return false;
}


// A family name that CSS takes unquoted: words of letters, digits, "-", "_".
bool isPlainName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (const QString &word : name.split(QLatin1Char(' '))) {
        // An empty word comes from a doubled or outer space, which CSS would not keep in an
        // unquoted name. A word starting with a digit is no CSS identifier, so "Source Sans 3"
        // needs quotes.
        if (word.isEmpty() || word.at(0).isDigit() || word.startsWith(QLatin1String("--")))
            return false;
        // isLetterOrNumber also accepts accented and non-Latin letters; the 0x80 bound limits
        // plain names to ASCII.
        for (QChar c : word)
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') && c != QLatin1Char('_'))
                return false;
    }
    return true;
}

// The quote is kept with the name so that added names can use the same kind, which already fits
// the text around the value.
struct Part
{
    QString name;  // without quotes, trimmed
    QString quote; // "\"", "'", "&quot;" or empty
};

// The parts of a font-family value, split at commas outside quotes.
QList<Part> partsOf(const QString &value)
{
    QList<Part> parts;
    qsizetype i = 0;
    const qsizetype n = value.size();
    // Each turn takes one part and the comma after it: "Open Sans", Arial gives a quoted Open Sans
    // and a bare Arial. A trailing comma adds no part, while a value of spaces alone gives one
    // part with an empty name.
    while (i < n) {
        while (i < n && value.at(i).isSpace())
            ++i;
        Part p;
        if (value.mid(i, 6) == QLatin1String("&quot;")) {
            const qsizetype close = value.indexOf(QLatin1String("&quot;"), i + 6);
            // An unclosed quote takes the rest of the value as its name.
            const qsizetype end = close < 0 ? n : close;
            p = {value.mid(i + 6, end - i - 6).trimmed(), QStringLiteral("&quot;")};
            i = close < 0 ? n : close + 6;
        } else if (i < n && (value.at(i) == QLatin1Char('"') || value.at(i) == QLatin1Char('\''))) {
            const QChar q = value.at(i);
            const qsizetype close = value.indexOf(q, i + 1);
            const qsizetype end = close < 0 ? n : close;
            p = {value.mid(i + 1, end - i - 1).trimmed(), QString(q)};
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype comma = value.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            p = {value.mid(i, end - i).trimmed(), QString()};
            i = end;
        }
        parts << p;
        // Text between a closing quote and the next comma is dropped, so the next turn starts
        // cleanly on a new part.
        while (i < n && value.at(i) != QLatin1Char(','))
            ++i;
        if (i < n)
            ++i; // the comma
    }
    return parts;
}

// Where a font-family value that starts at `from` ends: before the first
// ";", "}", "<", "!" or line end outside quotes, or before a quote that
// opens no part (the end of a style attribute).
qsizetype valueEnd(const QString &text, qsizetype from, qsizetype limit)
{
    qsizetype i = from;
    // True at the start and after a comma, with spaces passed over. Only there can a quote open a
    // name; elsewhere it ends the value, as the last quote does in style="font-family:Arial".
    bool partStart = true;
    while (i < limit) {
        const QChar c = text.at(i);
        if (partStart && c.isSpace()) {
            ++i;
            continue;
        }
        // Tested before the stop characters, since the semicolon inside the entity would otherwise
        // end the value.
        if (partStart && text.mid(i, 6) == QLatin1String("&quot;")) {
            const qsizetype close = text.indexOf(QLatin1String("&quot;"), i + 6);
            // A quote with no partner before the limit belongs to the surrounding markup, so the
            // value ends in front of it.
            if (close < 0 || close >= limit)
                return i;
            i = close + 6;
            partStart = false;
            continue;
        }
        if (partStart && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            const qsizetype close = text.indexOf(c, i + 1);
            if (close < 0 || close >= limit)
                return i;
            i = close + 1;
            partStart = false;
            continue;
        }
        // Stopping at "!" puts the added families before "!important" rather than after it.
        if (c == QLatin1Char(';') || c == QLatin1Char('}') || c == QLatin1Char('<') || c == QLatin1Char('!')
            || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('"') || c == QLatin1Char('\'')
            || text.mid(i, 6) == QLatin1String("&quot;"))
            return i;
        partStart = c == QLatin1Char(',');
        ++i;
    }
    return limit;
}

// Completes every declaration between `from` and `to`; answers how much the
// text grew.
qsizetype completeIn(QString &text, qsizetype from, qsizetype to)
{
    static const QString key = QStringLiteral("font-family:");
    // The caller's end is a position in the text before any replacement, so the growth so far is
    // added to it on each use. After a value grows by 12 characters, an end of 100 means 112.
    qsizetype grown = 0;
    qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
    while (at >= 0 && at < to + grown) {
        const qsizetype start = at + key.size();
        qsizetype end = valueEnd(text, start, to + grown);
        // Trailing spaces stay after the completed value.
        while (end > start && text.at(end - 1).isSpace())
            --end;
        const QString value = text.mid(start, end - start);
        const QString done = completedStack(value);
        text.replace(start, end - start, done);
        grown += done.size() - value.size();
        // Searching on from behind the completed value keeps it from being handled again.
        at = text.indexOf(key, start + done.size(), Qt::CaseInsensitive);
    }
    return grown;
}

} // namespace

QString genericFamily(const QString &family)
{
    // The order of the tests matters, because names often hold several of the words. "DejaVu Sans
    // Mono" must meet the monospace test before "sans", and "Microsoft Sans Serif" must meet
    // "sans" before "serif". A name with no known word, such as "Helvetica", ends as sans-serif.
    const QString n = family.trimmed().toLower();
    if (containsAny(n, {"mono", "courier", "consol", "menlo", "monaco", "typewriter", "inconsolata", "source code"}))
        return QStringLiteral("monospace");
    if (n.contains(QLatin1String("sans")))
        return QStringLiteral("sans-serif");
    if (containsAny(n, {"script", "handwrit", "brush", "cursive", "great vibes", "indie flower", "shadows into light",
                        "pacifico", "comic", "chalk", "noteworthy", "marker felt", "zapfino", "snell", "dancing"}))
        return QStringLiteral("cursive");
    if (containsAny(n, {"serif", "times", "georgia", "garamond", "baskerville", "palatino", "bodoni", "didot", "goudy",
                        "caslon", "cambria", "roman", "antiqua", "old standard", "vollkorn", "lora", "merriweather",
                        "playfair", "century", "cochin", "hoefler", "minion", "charter", "gentium", "crimson",
                        "cormorant", "p052", "bookman", "schoolbook", "c059", "constantia", "perpetua", "rockwell",
                        "arvo", "bitter", "cardo", "domine", "spectral", "alegreya"}))
        return QStringLiteral("serif");
    return QStringLiteral("sans-serif");
}

QFont::StyleHint styleHint(const QString &family)
{
    // Derived from genericFamily so that the canvas hint and the generic name in the page agree.
    const QString g = genericFamily(family);
    if (g == QLatin1String("monospace"))
        return QFont::Monospace;
    if (g == QLatin1String("cursive"))
        return QFont::Cursive;
    if (g == QLatin1String("serif"))
        return QFont::Serif;
    return QFont::SansSerif;
}

QMutex SubstitutionTable::s_mutex;
QString SubstitutionTable::s_readFrom;
QHash<QString, QStringList> SubstitutionTable::s_table;

QHash<QString, QStringList> SubstitutionTable::current()
{
    // Held through the whole load, so a second thread waits instead of seeing a half-filled table.
    // The table is returned by value, so callers use their copy without the lock.
    const QMutexLocker hold(&s_mutex);
    QString &readFrom = s_readFrom;
    QHash<QString, QStringList> &table = s_table;
    const QString path = Bundle::resourcePath() + QStringLiteral("/fontSubstitutions.json");
    if (path == readFrom)
        return table;
    // Remembered before the file is opened: a file that cannot be read leaves an empty table,
    // which is not tried again until the path changes.
    readFrom = path;
    table.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        QStringList list;
        // A value may be one string or an array of them. toArray gives an empty array for a
        // string, so only one of the two steps adds anything.
        if (it.value().isString())
            list << it.value().toString();
        for (const QJsonValue &v : it.value().toArray())
            list << v.toString();
        // Array entries that are not strings turn into empty ones above and are removed here.
        list.removeAll(QString());
        // Keys are lowered to match the lookup in substitutes, which lowers the family too.
        table.insert(it.key().toLower(), list);
    }
    return table;
}

QStringList substitutes(const QString &family)
{
    return SubstitutionTable::current().value(family.trimmed().toLower());
}

bool isGenericOrKeyword(const QString &name)
{
    static const QStringList words{
        QStringLiteral("serif"),       QStringLiteral("sans-serif"), QStringLiteral("monospace"),
        QStringLiteral("cursive"),     QStringLiteral("fantasy"),    QStringLiteral("system-ui"),
        QStringLiteral("ui-serif"),    QStringLiteral("ui-sans-serif"), QStringLiteral("ui-monospace"),
        QStringLiteral("ui-rounded"),  QStringLiteral("math"),       QStringLiteral("emoji"),
        QStringLiteral("fangsong"),    QStringLiteral("inherit"),    QStringLiteral("initial"),
        QStringLiteral("unset"),       QStringLiteral("revert"),     QStringLiteral("revert-layer")};
    return words.contains(name.trimmed().toLower());
}

bool isSymbolFace(const QString &family)
{
    static const QStringList faces{QStringLiteral("marlett"),     QStringLiteral("webdings"),
                                   QStringLiteral("wingdings"),   QStringLiteral("wingdings 2"),
                                   QStringLiteral("wingdings 3"), QStringLiteral("zapf dingbats"),
                                   QStringLiteral("zapfdingbats"), QStringLiteral("symbol")};
    // The list answers for known names even when the face is not installed.
    const QString name = family.trimmed().toLower();
    if (faces.contains(name))
        return true;
    // An installed face that covers no script of letters.
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    // all_of is true for an empty list, so without the first test a family the font database does
    // not know would count as symbols.
    return !systems.isEmpty() && std::all_of(systems.begin(), systems.end(), [](QFontDatabase::WritingSystem w) {
        return w == QFontDatabase::Symbol || w == QFontDatabase::Other;
    });
}

QString familyOfStack(const QString &written)
{
    if (!written.contains(QLatin1Char(',')))
        return written;
    const QList<Part> parts = partsOf(written);
    // Only a generic last entry marks a completed stack: "Open Sans", Arial, sans-serif gives Open
    // Sans, while Georgia, Arial comes back whole.
    if (parts.size() > 1 && !parts.first().name.isEmpty() && isGenericOrKeyword(parts.last().name))
        return parts.first().name;
    return written;
}

QString completedStack(const QString &written)
{
    const QList<Part> parts = partsOf(written);
    if (parts.isEmpty() || parts.first().name.isEmpty() || parts.first().name == QLatin1String("(null)"))
        return written;
    // Lower-case names already in the value, so that a substitute the author wrote, or one listed
    // twice, is not added again.
    QStringList named;
    for (const Part &p : parts) {
        // Anything else (a variable, a placeholder) is left as it is.
        if (isGenericOrKeyword(p.name) || p.name.contains(QLatin1Char('(')) || p.name.contains(QLatin1Char('%')))
            return written;
        named << p.name.toLower();
    }
    QString out = written;
    const Part &first = parts.first();
    // Suppose the table gives Arial the substitutes Liberation Sans and Source Sans 3. A quoted
    // "Arial" becomes "Arial", Liberation Sans, "Source Sans 3", sans-serif. A bare Arial offers
    // no quote to borrow, so Source Sans 3 is left out: a quote chosen here could end the
    // attribute that holds the value.
    for (const QString &sub : substitutes(first.name)) {
        if (named.contains(sub.toLower()))
            continue;
        named << sub.toLower();
        if (isPlainName(sub))
            out += QStringLiteral(", ") + sub;
        else if (!first.quote.isEmpty() && !sub.contains(first.quote))
            out += QStringLiteral(", ") + first.quote + sub + first.quote;
    }
    out += QStringLiteral(", ") + genericFamily(first.name);
    return out;
}

QString completeFontStacks(const QString &page)
{
    QString text = page;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype block = text.indexOf(QLatin1String("<style"), i, Qt::CaseInsensitive);
        const qsizetype attribute = text.indexOf(QLatin1String("style="), i, Qt::CaseInsensitive);
        if (block < 0 && attribute < 0)
            break;
        // Whichever opens first is handled first, and the scan then resumes behind it, so text
        // inside a style block is not searched for attributes.
        if (block >= 0 && (attribute < 0 || block <= attribute)) {
            const qsizetype open = text.indexOf(QLatin1Char('>'), block);
            if (open < 0)
                break;
            // A block that is never closed runs to the end of the page.
            qsizetype close = text.indexOf(QLatin1String("</style"), open, Qt::CaseInsensitive);
            if (close < 0)
                close = text.size();
            // The text grew in front of the closing tag, so its position must move by the same
            // amount before the scan resumes from it.
            close += completeIn(text, open + 1, close);
            i = close + 1;
            continue;
        }
        // An attribute: style="..." or style='...' after a space.
        const qsizetype q = attribute + 6;
        // The space before it rules out longer names such as data-style="...", and the quote rules
        // out unquoted values.
        const bool isAttribute = attribute > 0 && text.at(attribute - 1).isSpace() && q < text.size()
            && (text.at(q) == QLatin1Char('"') || text.at(q) == QLatin1Char('\''));
        if (!isAttribute) {
            i = attribute + 6;
            continue;
        }
        qsizetype close = text.indexOf(text.at(q), q + 1);
        // With no closing quote the attribute has no known end, so the scan stops and the rest of
        // the page stays as it was.
        if (close < 0)
            break;
        close += completeIn(text, q + 1, close);
        i = close + 1;
    }
    return text;
}

void applyStack(QFont &font, const QString &family)
{
    // A blank family leaves the font untouched, including its style hint.
    if (family.trimmed().isEmpty())
        return;
    // The family goes in as a single name, not split at commas, and stands first because Qt tries
    // the list in order.
    QStringList families{family};
    for (const QString &sub : substitutes(family))
        if (!families.contains(sub, Qt::CaseInsensitive))
            families << sub;
    font.setFamilies(families);
    font.setStyleHint(styleHint(family));
}

} // namespace FontFallback
