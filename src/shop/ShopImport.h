#pragma once
// Products imported from text: a header line, then one product per line as
// name|code|short description|description|price (further fields ignored).
// A price is read with the user's decimal separator or "." and stored with
// two decimals; a line whose price cannot be read is refused.
#include "shop/ShopRecords.h"

#include <QList>
#include <QStringList>
#include <functional>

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
    // The largest file an import reads.
    static constexpr qint64 kMaxFileBytes = 32ll * 1024 * 1024;
    // Parses decoded text; empty lines are passed over without a word. A
    // line whose code an earlier line or `codeHolder` (the store) holds is
    // refused: `codeHolder` answers the message naming the holder, or empty.
    static Result parse(const QString &text, const std::function<QString(const QString &code)> &codeHolder = {});
    // Stores the products of a file's bytes (any of the encodings below) in
    // one transaction; false, with `error`, when the store refuses.
    static bool importData(const QByteArray &bytes, SQLController &store, Result *result, QString *error = nullptr);
    // Reads a file in whatever encoding it has (UTF-8, UTF-16 with its mark,
    // Latin-1) and stores its products in one transaction. False, with
    // `error`, when the file cannot be read (not a regular file, larger than
    // kMaxFileBytes) or the store refuses; nothing is then stored.
    static bool importFile(const QString &path, SQLController &store, Result *result, QString *error = nullptr);
};
