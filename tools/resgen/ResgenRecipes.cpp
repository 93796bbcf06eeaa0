// Checks the template recipes (tools/resgen/templates.json) before anything
// is drawn: a slip in a key, font, picture, palette item, record
// field or print stock stops the generator at once with its name, instead of
// after minutes of rendering in a template worker.
#include "ResgenSupport.h"
#include "edition/EditionTables.h"
#include "insertion/ObjectInserter.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace resgen {
namespace {

// Broken JSON and a top-level array both end in fail here, so callers hold a real object. Members
// missing from it read as undefined and turn into empty objects, arrays or strings further on.
QJsonObject readObject(const QString &path)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &pe);
    if (!doc.isObject())
        fail(QStringLiteral("%1: %2").arg(path, pe.errorString()));
    return doc.object();
}

// Compares names only: a key that is absent passes, and values are not looked at. Without this a
// misspelt "colour" in a text object would be ignored and the text drawn in the default "000000".
void onlyKeys(const QJsonObject &o, const QStringList &allowed, const QString &where)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
}

// The families of the fonts the bundle holds, read from its font files and
// taken out of the font database again: the pictures and guides drawn next
// see the fonts they always saw.
QSet<QString> bundledFamilies(const Options &o)
{
    QSet<QString> families;
    QDirIterator it(o.outDir + QStringLiteral("/fonts"), {"*.ttf", "*.otf", "*.ttc", "*.woff2", "*.TTF", "*.OTF", "*.TTC", "*.WOFF2"},
                    QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const int id = QFontDatabase::addApplicationFont(it.next());
        // A file Qt cannot load gives -1 and adds no family; a recipe that names its font then
        // stops in checkObject.
        if (id < 0)
            continue;
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            families.insert(family);
        QFontDatabase::removeApplicationFont(id);
    }
    // A web font cut at one weight ("Raleway Thin") also answers to its
    // plain family, as the pages' font activation names it.
    static const QStringList weightWords = {"Thin", "Hairline", "ExtraLight", "UltraLight", "Light",
                                            "Regular", "Book", "Medium", "SemiBold", "Bold"};
    // Walks a copy, because inserting into the set being walked would invalidate the iterators.
    for (const QString &family : QSet<QString>(families)) {
        QString base = family;
        // Takes weight words off the end one at a time. "Raleway Thin" gives "Raleway", while "Foo
        // Extra Light" gives "Foo Extra", since "Extra" alone is not in the list. The test for a
        // space keeps a family called just "Light" from being cut to nothing.
        while (weightWords.contains(base.section(QLatin1Char(' '), -1)) && base.contains(QLatin1Char(' ')))
            base = base.section(QLatin1Char(' '), 0, -2);
        families.insert(base);
    }
    return families;
}

// The picture names the bundle's images folder will hold.
QSet<QString> bundledPictures(const Options &o)
{
    QSet<QString> names;
    const QStringList lines = QString::fromUtf8(readAll(o.toolDir + QStringLiteral("/images.txt"))).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The first word of a line is the picture name and the rest is ignored here. Blank lines
        // and lines whose first word starts with # name no picture.
        const QStringList f = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!f.isEmpty() && !f.first().startsWith(QLatin1Char('#')))
            names.insert(f.first());
    }
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        if (const char *logo = EditionTables::row(e).editionLogoImage; logo && *logo)
            names.insert(QString::fromUtf8(logo));
    for (const QFileInfo &own : QDir(o.sourceDir + QStringLiteral("/images")).entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        names.insert(own.completeBaseName());
    return names;
}

// Filled once by checkRecipes before it walks the designs. checkObject reads families and
// pictures; fields serves the record check in checkRecipes itself.
struct Known
{
    QSet<QString> families;
    QSet<QString> pictures;
    QSet<QString> fields;
};

// Each kind has its own list of keys, and the branch that matches looks up the one name that can
// be wrong. Text and image objects then go on to the shared bounds check at the end.
void checkObject(const QJsonObject &o, const Known &k, const QString &where)
{
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("text")) {
        onlyKeys(o, {"kind", "text", "bounds", "font", "size", "color", "background"}, where);
        const QString font = o.value(QStringLiteral("font")).toString();
        if (!k.families.contains(font))
            fail(QStringLiteral("%1: font \"%2\" is not bundled").arg(where, font));
    } else if (kind == QLatin1String("image")) {
        onlyKeys(o, {"kind", "image", "bounds", "alt"}, where);
        const QString name = o.value(QStringLiteral("image")).toString();
        if (!k.pictures.contains(name))
            fail(QStringLiteral("%1: unknown image \"%2\"").arg(where, name));
    } else if (kind == QLatin1String("palette")) {
        onlyKeys(o, {"kind", "item", "at"}, where);
        const QString item = o.value(QStringLiteral("item")).toString();
        if (!ObjectInserter::isPaletteItem(item))
            fail(QStringLiteral("%1: unknown palette item \"%2\"").arg(where, item));
        if (o.value(QStringLiteral("at")).toArray().size() != 2)
            fail(QStringLiteral("%1: \"at\" needs two numbers").arg(where));
        // A palette item is placed by a point and has no bounds, so it must leave before the
        // bounds check below.
        return;
    } else {
        fail(QStringLiteral("%1: unknown object kind \"%2\"").arg(where, kind));
    }
    if (o.value(QStringLiteral("bounds")).toArray().size() != 4)
        fail(QStringLiteral("%1: bounds need four numbers").arg(where));
}

} // namespace

// Returns nothing: the first slip throws Failure through fail. A section absent from the file
// reads as empty and its loop does nothing.
void checkRecipes(const Options &o)
{
    const QString path = o.toolDir + QStringLiteral("/templates.json");
    const QJsonObject recipes = readObject(path);
    onlyKeys(recipes, {"comment", "designs", "pages", "stocks", "named", "themes"}, path);
    Known known{bundledFamilies(o), bundledPictures(o), {}};
    // The record fields are the union of the three sets, so one record may hold fields that only
    // some editions use.
    for (int set = 1; set <= 3; ++set)
        for (const QString &field : EditionTables::recordFieldSet(set))
            known.fields.insert(field);

    const QJsonObject designs = recipes.value(QStringLiteral("designs")).toObject();
    for (auto it = designs.begin(); it != designs.end(); ++it) {
        const QString where = path + QStringLiteral(" design ") + it.key();
        const QJsonObject d = it.value().toObject();
        onlyKeys(d, {"objects", "frame", "count", "record"}, where);
        for (const QJsonValue &ov : d.value(QStringLiteral("objects")).toArray())
            checkObject(ov.toObject(), known, where);
        const QJsonObject record = d.value(QStringLiteral("record")).toObject();
        for (auto field = record.begin(); field != record.end(); ++field)
            if (!known.fields.contains(field.key()))
                fail(QStringLiteral("%1: unknown record field \"%2\"").arg(where, field.key()));
    }

    const QStringList folders = templateFolders();
    // Shared by the pages and the named starters, which both refer to a design by its key. An
    // absent design name reads as an empty string and is looked up like any other.
    auto checkDesign = [&](const QString &name, const QString &where) {
        if (!designs.contains(name))
            fail(QStringLiteral("%1: unknown design \"%2\"").arg(where, name));
    };
    for (const QJsonValue &pv : recipes.value(QStringLiteral("pages")).toArray()) {
        const QJsonObject page = pv.toObject();
        const QString where = path + QStringLiteral(" page ") + page.value(QStringLiteral("name")).toString();
        onlyKeys(page, {"category", "path", "folders", "name", "design", "ext", "title"}, where);
        checkDesign(page.value(QStringLiteral("design")).toString(), where);
        // An absent or empty list passes, as buildTemplates takes it to mean every template
        // folder.
        for (const QJsonValue &f : page.value(QStringLiteral("folders")).toArray())
            if (!folders.contains(f.toString()))
                fail(QStringLiteral("%1: unknown template folder \"%2\"").arg(where, f.toString()));
    }
    const QJsonObject named = recipes.value(QStringLiteral("named")).toObject();
    for (auto it = named.begin(); it != named.end(); ++it)
        checkDesign(it.value().toString(), path + QStringLiteral(" named ") + it.key());

    // The catalogue rows are built once and reduced to their descriptions, the text by which a
    // recipe names its stock.
    QSet<QString> stocks;
    for (const std::shared_ptr<LabelHelper> &row : PrintStockCatalogue::buildRows())
        stocks.insert(row->printDescription);
    const QJsonObject stockOf = recipes.value(QStringLiteral("stocks")).toObject();
    for (auto it = stockOf.begin(); it != stockOf.end(); ++it) {
        // A key is a folder or a folder and a place inside it. "Cards/blank" is checked as
        // "Cards"; the part after the slash is not checked.
        if (!folders.contains(it.key().section(QLatin1Char('/'), 0, 0)))
            fail(QStringLiteral("%1: stock for unknown template folder \"%2\"").arg(path, it.key()));
        if (!stocks.contains(it.value().toString()))
            fail(QStringLiteral("%1: %2: unknown print stock \"%3\"").arg(path, it.key(), it.value().toString()));
    }

    // Only the keys inside a theme are checked here. Whether its folder exists and its text is
    // ASCII is tested in writeThemes, when the site file is made.
    const QJsonObject themes = recipes.value(QStringLiteral("themes")).toObject();
    for (auto it = themes.begin(); it != themes.end(); ++it)
        onlyKeys(it.value().toObject(), {"title", "description"}, path + QStringLiteral(" theme ") + it.key());
}

} // namespace resgen
