#pragma once
// Products imported from text: a header line, then one product per line as
// name|code|short description|description|price (further fields ignored).
#include "shop/ShopRecords.h"

#include <QList>
#include <QStringList>

class SQLController;

class ShopImport
{
public:
    struct Result
    {
        QList<ShopProduct> products;
        // One line per line that was not imported, naming it and why.
        QStringList skipped;
    };
    // Parses decoded text; empty lines are passed over without a word.
    static Result parse(const QString &text);
    // Reads a file in whatever encoding it has (UTF-8, UTF-16 with its mark,
    // Latin-1) and stores its products in one transaction. False, with
    // `error`, when the file cannot be read or the store refuses; nothing is
    // then stored.
    static bool importFile(const QString &path, SQLController &store, Result *result, QString *error = nullptr);
};
