/*
 * Builds the list of template categories for one edition. It starts from two built-in entries and
 * lets the first table row that lists the edition extend or replace them. The table is the
 * caller's, or the bundled JSON file when that is empty, and no result is kept, so such a call
 * reads the file again.
 */
#include "app/TemplateCategories.h"

#include "platform/Bundle.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace TemplateCategories {

QJsonObject bundledTable()
{
    QFile file(Bundle::pathForResource(QStringLiteral("templateCategories"), QStringLiteral("json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON gives an empty object, as an unopenable file does; the caller then finds no
    // rows and keeps the built-in entries.
    return QJsonDocument::fromJson(file.readAll()).object();
}

TemplateCategoryList prepTemplateCategories(const QString &editionName, const QJsonObject &table)
{
    TemplateCategoryList list;
    list.categories = {{QStringLiteral("all"), QStringLiteral("  All")},
                       {QStringLiteral("blank"), QStringLiteral("  Blank")}};
    const QJsonObject root = table.isEmpty() ? bundledTable() : table;
    for (const QJsonValue &v : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = v.toObject();
        if (!row.value(QStringLiteral("editions")).toArray().contains(QJsonValue(editionName)))
            continue;
        if (row.value(QStringLiteral("replaces")).toBool()) {
            // With categories [["a","A"]], a replacing row yields just a; otherwise the list is
            // all, blank, a.
            list.categories.clear();
            const QString opens = row.value(QStringLiteral("opens")).toString();
            if (!opens.isEmpty())
                list.categoryFolder = opens;
        }
        for (const QJsonValue &pair : row.value(QStringLiteral("categories")).toArray()) {
            const QJsonArray a = pair.toArray();
            list.categories.append({a.at(0).toString(), a.at(1).toString()});
        }
        break; // the first matching row applies
    }
    return list;
}

} // namespace TemplateCategories
