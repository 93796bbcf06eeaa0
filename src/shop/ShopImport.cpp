#include "shop/ShopImport.h"

#include "model/PageTextFile.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"

#include <QFile>
#include <QRegularExpression>

ShopImport::Result ShopImport::parse(const QString &text)
{
    Result r;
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
        const QString problem = ShopFolder::codeProblem(f[1]);
        if (!problem.isEmpty()) {
            r.skipped << QStringLiteral("%1: %2").arg(where, problem);
            continue;
        }
        ShopProduct p;
        p.Product_Name = f[0];
        p.Product_Code = f[1];
        p.Product_Description_Short = f[2];
        p.Product_Description = f[3];
        p.Product_Price = f[4];
        p.Product_Discounted_Price = QStringLiteral("");
        r.products.append(p);
    }
    return r;
}

bool ShopImport::importFile(const QString &path, SQLController &store, Result *result, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // UTF-16 (with or without its mark), UTF-8, else Latin-1.
    const QString text = PageTextFile::decode(bytes);
    *result = parse(text);
    if (result->products.isEmpty())
        return true;
    if (!store.addNewProducts(result->products)) {
        if (error)
            *error = store.lastError();
        return false;
    }
    return true;
}
