#pragma once
#include <QString>
#include <QStringList>

// Localised texts. The English text is the key; a table is a JSON object
// {"English text": "translation"} in <resources>/strings/<table>.<lang>.json
// (lang as "de" or "de_CH"; the more specific file wins), then in the base
// table <table>.json. English needs no file except for keys that are not display text.
// Safe to call from any thread; tables are read once and kept.
class StringTables
{
public:
    // The entry for `key` in `table` for the user's language; when there is no
    // entry: `value` when it is not empty, else the key itself.
    static QString localized(const QString &key, const QString &table = QStringLiteral("Localizable"),
                             const QString &value = {});

    // The text for a count `n`, with %1 filled by it: by default `one` for
    // 1 and `other` for any other count. A table's entry under `other` may
    // be an object of the language's plural forms ("zero", "one", "two",
    // "few", "many", "other"); the form the count takes in the user's
    // language is used, "other" where it has none. Further markers (%2...)
    // are left for the caller.
    static QString localizedCount(const QString &one, const QString &other, qint64 n,
                                  const QString &table = QStringLiteral("Localizable"));
    // The plural form a count takes in `language` ("de", "pl_PL"...).
    static QString pluralCategory(const QString &language, qint64 n);

    // The languages tried in order, e.g. {"de_CH", "de"}; by default from the
    // locale settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). Clears the cache.
    static void setLanguages(const QStringList &languages);
    static QStringList languages();

    // Folder of the table files; default <Bundle::resourcePath()>/strings. Clears the cache.
    static void setTablesPath(const QString &path);
    static QString tablesPath();

    static void clearCache();

    // Puts `values` in place of a localised text's "%@" markers, in order;
    // markers beyond the values stay.
    static QString filled(QString text, const QStringList &values);

private:
    // The languages, the tables' folder and the tables read for them, behind
    // a mutex: set by setLanguages and setTablesPath, filled by localized.
    struct State;
    static State &state();
};

// The entry for an English text in the default table: the short form the
// windows use for their titles and messages.
inline QString localized(const char *text)
{
    return StringTables::localized(QString::fromUtf8(text));
}
inline QString localized(const QString &text)
{
    return StringTables::localized(text);
}
// The short form for a count: localizedCount("%1 recipient", "%1 recipients", n).
inline QString localizedCount(const char *one, const char *other, qint64 n)
{
    return StringTables::localizedCount(QString::fromUtf8(one), QString::fromUtf8(other), n);
}
