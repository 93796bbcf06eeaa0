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

    // A count in words: the localised `one` for a count of one, else the
    // localised `other`, with the count in place of its "%1" ("%1 recipient"
    // / "%1 recipients"). Each form is a key of its own, so a language
    // words both as it needs.
    static QString counted(qint64 count, const char *one, const char *other);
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
