#pragma once
// The template categories of an edition, read from the shipped table
// "templateCategories.json".
#include <QJsonObject>
#include <QList>
#include <QString>

struct TemplateCategory
{
    QString categoryFolderName;  // sub-folder of the template folder; "all" has none
    QString categoryDescription; // button title
    bool operator==(const TemplateCategory &) const = default;
};

struct TemplateCategoryList
{
    QList<TemplateCategory> categories;
    QString categoryFolder = QStringLiteral("all"); // the category shown first
};

namespace TemplateCategories {

// The categories of `editionName` from the table (the bundle's copy when
// `table` is empty).
TemplateCategoryList prepTemplateCategories(const QString &editionName, const QJsonObject &table = {});
QJsonObject bundledTable();

} // namespace TemplateCategories
