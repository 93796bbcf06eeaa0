/*
 * Turns text keys into display texts for the user's languages, reading them from JSON tables on
 * disk. The first lookup in a table merges its language files into one hash and caches it, and
 * later lookups are answered from memory. Languages, folder and cache sit in one shared state
 * behind a mutex. Changing the languages or the folder empties the cache, so the next lookup reads
 * the files again. Texts with a count first pick a plural form for the leading language and then
 * go through the same lookup.
 */
#include "platform/StringTables.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

struct StringTables::State {
    QMutex mutex;
    QStringList languages;
    // Tells "not chosen yet" from a list that is empty on purpose; while false, the first use
    // fills the list from the environment.
    bool languagesSet = false;
    // Empty means the "strings" folder in the bundle's resources.
    QString path;
    // table name -> merged entries for the current languages
    QHash<QString, QHash<QString, QString>> tables;
};

StringTables::State &StringTables::state()
{
    // Made on first use: texts are looked up from static initialisers too.
    static State s;
    return s;
}

namespace {

// "de_CH.UTF-8" -> {"de_CH", "de"}; "C"/"POSIX"/English give nothing to load.
void appendLanguage(QStringList *out, QString tag)
{
    // Encoding and modifier are cut off, so "de_DE.UTF-8" and "de_DE@euro" both become "de_DE";
    // "de-CH" then becomes "de_CH", the spelling used in file names.
    tag = tag.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (tag.isEmpty() || tag == QLatin1String("C") || tag == QLatin1String("POSIX"))
        return;
    if (!out->contains(tag))
        out->append(tag);
    // For a tag without a region the base equals the tag, and the check below keeps it from being
    // listed twice.
    const QString base = tag.section(QLatin1Char('_'), 0, 0);
    if (!out->contains(base))
        out->append(base);
}

QStringList systemLanguages()
{
    QStringList out;
    const QString language = qEnvironmentVariable("LANGUAGE");
    for (const QString &l : language.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        appendLanguage(&out, l);
    // The first variable that is not empty decides, even if it adds nothing: with LC_ALL=C, LANG
    // is not looked at. LANGUAGE entries stay ahead of it in preference.
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) {
            appendLanguage(&out, v);
            break;
        }
    }
    return out;
}

QString pluralKey(const QString &key, const QString &form)
{
    // The control character U+001F keeps plural entries apart from plain keys, as both live in the
    // same hash.
    return key + QChar(0x1f) + form;
}

// A language tag names a file, so it must not carry a path.
bool safeName(const QString &s)
{
    // Refusing a leading dot also rules out "..". Table names go through this check too.
    return !s.isEmpty() && !s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('\\'))
        && !s.startsWith(QLatin1Char('.'));
}

QHash<QString, QString> loadTable(const QString &folder, const QString &table, const QStringList &languages)
{
    QHash<QString, QString> merged;
    if (!safeName(table))
        return merged;
    // Most specific first: an entry already taken is not replaced. The base
    // table "<table>.json" comes last and holds the English texts of keys
    // that are not display text (class names, error codes).
    QStringList files;
    // For table "Main" and languages de_CH, de the order is Main.de_CH.json, Main.de.json,
    // Main.json.
    for (const QString &lang : languages)
        if (safeName(lang))
            files.append(table + QLatin1Char('.') + lang + QStringLiteral(".json"));
    files.append(table + QStringLiteral(".json"));
    for (const QString &name : std::as_const(files)) {
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.exists())
            continue;
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcPlatform) << "string table" << f.fileName() << "unreadable:" << f.errorString();
            continue;
        }
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        // A broken file is skipped with a warning; the remaining files still supply their texts.
        if (!doc.isObject()) {
            qCWarning(lcPlatform) << "string table" << f.fileName() << "is not a JSON object:" << pe.errorString();
            continue;
        }
        const QJsonObject o = doc.object();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            // An empty text counts as taken too, so it hides the text of a less specific file.
            if (it.value().isString() && !merged.contains(it.key()))
                merged.insert(it.key(), it.value().toString());
            // A text for counts: its plural forms, each under the key and its form.
            if (it.value().isObject() && !merged.contains(pluralKey(it.key(), QStringLiteral("other")))) {
                // An "other" form from an earlier file marks the whole set as taken, so forms of a
                // less specific language are not mixed into it.
                const QJsonObject forms = it.value().toObject();
                for (auto f = forms.constBegin(); f != forms.constEnd(); ++f)
                    if (f.value().isString())
                        merged.insert(pluralKey(it.key(), f.key()), f.value().toString());
            }
        }
    }
    return merged;
}

} // namespace

QString StringTables::localized(const QString &key, const QString &table, const QString &value)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    auto it = s.tables.constFind(table);
    if (it == s.tables.constEnd()) {
        if (!s.languagesSet) {
            s.languages = systemLanguages();
            s.languagesSet = true;
        }
        const QString folder = s.path.isEmpty() ? Bundle::resourcePath() + QStringLiteral("/strings") : s.path;
        // Loading runs under the lock, so two threads don't load the same table at once. A table
        // without files is cached as empty and stays so until the cache is cleared.
        it = s.tables.insert(table, loadTable(folder, table, s.languages));
    }
    auto entry = it->constFind(key);
    if (entry != it->constEnd())
        return *entry;
    return value.isEmpty() ? key : value;
}

void StringTables::setLanguages(const QStringList &languages)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.languages.clear();
    for (const QString &l : languages)
        appendLanguage(&s.languages, l);
    // Keeps the environment from being read later, even when the given list was empty; then only
    // the base table is used.
    s.languagesSet = true;
    s.tables.clear();
}

QStringList StringTables::languages()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.languagesSet) {
        s.languages = systemLanguages();
        s.languagesSet = true;
    }
    return s.languages;
}

void StringTables::setTablesPath(const QString &path)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.path = path;
    s.tables.clear();
}

QString StringTables::tablesPath()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.path.isEmpty() ? Bundle::resourcePath() + QStringLiteral("/strings") : s.path;
}

void StringTables::clearCache()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.tables.clear();
}

QString StringTables::filled(QString text, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &v : values) {
        const qsizetype at = text.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        text.replace(at, 2, v);
        // The search goes on behind the inserted value, so a "%@" inside a value is not filled:
        // "%@ of %@" with "%@" and "b" gives "%@ of b". Surplus values are dropped, surplus
        // placeholders stay.
        from = at + v.size();
    }
    return text;
}

QString StringTables::pluralCategory(const QString &language, qint64 n)
{
    const QString lang = language.section(QLatin1Char('_'), 0, 0).toLower();
    const qint64 a = n < 0 ? -n : n;
    const qint64 d10 = a % 10;
    const qint64 d100 = a % 100;
    static const QStringList noForms{QStringLiteral("ja"), QStringLiteral("zh"), QStringLiteral("ko"),
                                     QStringLiteral("vi"), QStringLiteral("th"), QStringLiteral("id"),
                                     QStringLiteral("ms"), QStringLiteral("tr")};
    if (noForms.contains(lang))
        return QStringLiteral("other");
    if (lang == QLatin1String("fr") || lang == QLatin1String("pt_br"))
        return a <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    if (lang == QLatin1String("ru") || lang == QLatin1String("uk") || lang == QLatin1String("be")) {
        // 1, 21 and 101 are "one", but 11 and 111 are not; 2 to 4 and 22 are "few", while 12 to 14
        // fall through to "many".
        if (d10 == 1 && d100 != 11)
            return QStringLiteral("one");
        if (d10 >= 2 && d10 <= 4 && (d100 < 12 || d100 > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    if (lang == QLatin1String("pl")) {
        // Unlike the Russian group, only 1 itself is "one": 21 gives "many", 22 gives "few".
        if (a == 1)
            return QStringLiteral("one");
        if (d10 >= 2 && d10 <= 4 && (d100 < 12 || d100 > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    if (lang == QLatin1String("cs") || lang == QLatin1String("sk")) {
        if (a == 1)
            return QStringLiteral("one");
        // The whole number counts here, not its last digit: 3 is "few", 23 is "other".
        return a >= 2 && a <= 4 ? QStringLiteral("few") : QStringLiteral("other");
    }
    return a == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString StringTables::localizedCount(const QString &one, const QString &other, qint64 n, const QString &table)
{
    // languages() and localized() each take the mutex, which is not recursive, so this method must
    // not hold it itself.
    const QString language = languages().value(0);
    const QString form = pluralCategory(language.isEmpty() ? QStringLiteral("en") : language, n);
    // Marks a miss. It must not be empty, because localized() answers an empty fallback with the
    // key.
    const QString none = QStringLiteral("\x1f");
    // Plural forms are stored under the `other` text: for Russian and n = 5, "many" is tried
    // first, then "other".
    for (const QString &f : {form, QStringLiteral("other")}) {
        const QString text = localized(pluralKey(other, f), table, none);
        if (text != none)
            return text.arg(n);
    }
    // Without plural forms, the plain entry for the singular or plural text is used, or that text
    // itself.
    return localized(n == 1 || n == -1 ? one : other, table).arg(n);
}
