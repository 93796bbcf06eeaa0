/*
 * Turns delimited text into product records and hands them to the store as one batch. A file is
 * read with a size limit, its bytes are decoded to text, and the text is split into lines that
 * pass a chain of checks: field count, code, price, repeats within the file, then codes the store
 * holds. A line that fails is reported with its number and the rest go on, so one bad line does
 * not stop an import. The store is asked about codes while parsing and written to only after the
 * last line.
 */
#include "shop/ShopImport.h"

#include "model/PageTextFile.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPrice.h"

#include "platform/ImportFile.h"

#include <QHash>
#include <QRegularExpression>

ShopImport::Result ShopImport::parse(const QString &text, const std::function<QString(const QString &code)> &codeHolder)
{
    // codesOfFile holds accepted lines only, so a refused line does not reserve its code for later
    // ones.
    Result r;
    QHash<QString, QString> codesOfFile; // code, the line that holds it
    // "\r\n" stands first among the alternatives; otherwise one such break would count as two and
    // shift the reported line numbers.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n|\u2028|\u2029"));
    const QStringList lines = text.split(lineEnd);
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(u'|');
        const QString where = QStringLiteral("Line %1").arg(i + 1);
        if (f.size() < 5) {
            r.skipped << QStringLiteral("%1: fewer than five fields").arg(where);
            continue;
        }
        // The kept form of the code is used for the checks, the comparison and storage alike, so
        // two spellings with the same kept form count as a repeat.
        const QString code = ShopFolder::keptCode(f[1]);
        const QString problem = ShopFolder::codeProblem(code);
        if (!problem.isEmpty()) {
            r.skipped << QStringLiteral("%1: %2").arg(where, problem);
            continue;
        }
        // Stored as the amount the page shows and the buy button charges.
        const QString price = ShopPrice::normalized(f[4]);
        if (price.isEmpty()) {
            r.skipped << QStringLiteral("%1: \u201c%2\u201d is not a price.").arg(where, f[4]);
            continue;
        }
        if (const auto earlier = codesOfFile.constFind(code); earlier != codesOfFile.cend()) {
            r.skipped << QStringLiteral("%1: the product code \u201c%2\u201d is already used on %3.")
                             .arg(where, code, earlier->toLower());
            continue;
        }
        if (codeHolder) {
            const QString taken = codeHolder(code);
            if (!taken.isEmpty()) {
                r.skipped << QStringLiteral("%1: %2").arg(where, taken);
                continue;
            }
        }
        // Reached only after the last check; the first valid line with a code wins and later ones
        // are refused.
        codesOfFile.insert(code, where);
        ShopProduct p;
        p.Product_Name = f[0];
        p.Product_Code = code;
        p.Product_Description_Short = f[2];
        p.Product_Description = f[3];
        p.Product_Price = price;
        p.Product_Discounted_Price = QStringLiteral("");
        r.products.append(p);
    }
    return r;
}

bool ShopImport::importFile(const QString &path, SQLController &store, Result *result, QString *error)
{
    // On a failed read `result` is left untouched.
    QByteArray bytes;
    if (!ImportFile::read(path, kMaxFileBytes, &bytes, error))
        return false;
    return importData(bytes, store, result, error);
}

bool ShopImport::importData(const QByteArray &bytes, SQLController &store, Result *result, QString *error)
{
    // UTF-16 (with or without its mark), UTF-8, else Latin-1.
    const QString text = PageTextFile::decode(bytes);
    *result = parse(text, [&store](const QString &code) {
        const auto holder = store.productWithCode(code);
        return holder ? SQLController::codeTakenMessage(*holder) : QString();
    });
    // A file without a usable line is still a success; the reasons are in `skipped`, and the store
    // is not called.
    if (result->products.isEmpty())
        return true;
    if (!store.addNewProducts(result->products)) {
        if (error)
            *error = store.lastError();
        return false;
    }
    return true;
}
