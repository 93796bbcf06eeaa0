// Template page documents from JSON recipes: every category folder of every
// template folder gets its pages, saved through the page model, generator,
// thumbnail code and zip code, then repacked with fixed entry times so two
// runs give the same bytes.
#include "ResgenSupport.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "model/FreeObjectDefaults.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/ZipArchive.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

namespace resgen {
namespace {

QJsonObject readJson(const QString &path)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &pe);
    if (!doc.isObject())
        fail(QStringLiteral("%1: %2").arg(path, pe.errorString()));
    return doc.object();
}

void checkKeys(const QJsonObject &o, const QStringList &allowed, const QString &where)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
}

QRectF rectOf(const QJsonValue &v, const QString &where)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        fail(QStringLiteral("%1: bounds need four numbers").arg(where));
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

SKTGraphicPtr makeObject(const QJsonObject &o, const QStringList &families, const QString &where)
{
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("text")) {
        checkKeys(o, {"kind", "text", "bounds", "font", "size", "color", "background"}, where);
        const QString font = o.value(QStringLiteral("font")).toString();
        if (!families.contains(font))
            fail(QStringLiteral("%1: font \"%2\" is not bundled").arg(where, font));
        auto text = std::make_shared<SKTText>();
        text->setTextType(QStringLiteral("Text"));
        text->setTextString(o.value(QStringLiteral("text")).toString());
        text->setBounds(rectOf(o.value(QStringLiteral("bounds")), where));
        text->setFontFamily(font);
        text->setFontSize(o.value(QStringLiteral("size")).toInt(16));
        const QString color = o.value(QStringLiteral("color")).toString(QStringLiteral("000000"));
        text->setTextHexColorString(color);
        text->setFontColor(QColor(QLatin1Char('#') + color));
        if (o.contains(QStringLiteral("background")))
            text->setBackgroundHexColorString(o.value(QStringLiteral("background")).toString());
        return text;
    }
    fail(QStringLiteral("%1: unknown object kind \"%2\"").arg(where, kind));
}

// Unpacks and packs again with every entry dated the same, in name order.
void repackWithFixedTimes(const QString &package)
{
    QTemporaryDir dir;
    QString error;
    if (ZipArchive::unzip(package, dir.path(), &error) < 0)
        fail(QStringLiteral("cannot reopen %1: %2").arg(package, error));
    const QDateTime fixed(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList files;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    ZipArchive zip;
    if (!zip.createNew(package + QStringLiteral(".repack")))
        fail(QStringLiteral("cannot write %1: %2").arg(package, zip.lastError()));
    for (const QString &file : std::as_const(files)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(fixed, QFileDevice::FileModificationTime))
            fail(QStringLiteral("cannot date %1").arg(file));
        f.close();
        if (!zip.appendFile(file, QDir(dir.path()).relativeFilePath(file)))
            fail(QStringLiteral("cannot pack %1: %2").arg(file, zip.lastError()));
    }
    if (!zip.writeAndClose())
        fail(QStringLiteral("cannot write %1: %2").arg(package, zip.lastError()));
    const QByteArray bytes = readAll(package + QStringLiteral(".repack"));
    QFile::remove(package + QStringLiteral(".repack"));
    QFile::remove(package);
    writeIfChanged(package, bytes);
}

struct Categories
{
    QMap<QString, QStringList> byEdition; // edition name -> category keys (no "all")
};

Categories readCategories(const Options &o, const QStringList &editionNames)
{
    Categories c;
    const QString path = o.sourceDir + QStringLiteral("/templateCategories.json");
    const QJsonObject root = readJson(path);
    checkKeys(root, {"comment", "rows"}, path);
    for (const QJsonValue &v : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = v.toObject();
        checkKeys(row, {"editions", "replaces", "opens", "categories"}, path);
        QStringList keys;
        if (!row.value(QStringLiteral("replaces")).toBool())
            keys << QStringLiteral("blank");
        // Each category is a [key, title] pair.
        for (const QJsonValue &k : row.value(QStringLiteral("categories")).toArray())
            keys << k.toArray().at(0).toString();
        for (const QJsonValue &e : row.value(QStringLiteral("editions")).toArray()) {
            if (!editionNames.contains(e.toString()))
                fail(QStringLiteral("%1: unknown edition \"%2\"").arg(path, e.toString()));
            c.byEdition.insert(e.toString(), keys);
        }
    }
    return c;
}

} // namespace

void buildTemplates(const Options &o)
{
    const QStringList families = FontActivation::activateFontsInFolder(o.outDir + QStringLiteral("/fonts"));
    const QJsonObject recipes = readJson(o.toolDir + QStringLiteral("/templates.json"));
    const QString recipePath = o.toolDir + QStringLiteral("/templates.json");
    checkKeys(recipes, {"designs", "pages"}, recipePath);
    const QJsonObject designs = recipes.value(QStringLiteral("designs")).toObject();
    for (auto it = designs.begin(); it != designs.end(); ++it)
        checkKeys(it.value().toObject(), {"objects"}, recipePath + QStringLiteral(" design ") + it.key());
    const QJsonArray pages = recipes.value(QStringLiteral("pages")).toArray();

    QStringList editionNames;
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        editionNames << QString::fromUtf8(EditionTables::row(e).displayName);
    const Categories categories = readCategories(o, editionNames);

    // Every template folder, with the union of its editions' categories; the
    // edition with the most categories (the first of equals) gives the page
    // settings.
    QMap<QString, int> firstEdition;
    QMap<QString, QStringList> keysOfFolder;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (!tf || !*tf)
            continue;
        const QString folder = QString::fromUtf8(tf);
        const QStringList own = categories.byEdition.value(editionNames.at(e), {QStringLiteral("blank")});
        if (!firstEdition.contains(folder)
            || own.size() > categories.byEdition.value(editionNames.at(firstEdition.value(folder))).size())
            firstEdition.insert(folder, e);
        QStringList &keys = keysOfFolder[folder];
        for (const QString &k : own)
            if (!keys.contains(k))
                keys << k;
    }

    const QString savedName = Bundle::displayName();
    const EditionSettings savedSettings = EditionSettings::shared();
    for (auto f = firstEdition.begin(); f != firstEdition.end(); ++f) {
        // Each edition starts from the same settings: the set-up only sets
        // the values its edition has.
        EditionSettings::shared() = savedSettings;
        Bundle::setDisplayName(editionNames.at(f.value()));
        DataCentre::runAppSpecificSetups();
        EditionSettings &s = EditionSettings::shared();
        QTemporaryDir work;
        s.tempWorkFolderPath = work.path();
        s.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        s.tempSavePath = work.path() + QStringLiteral("/0000Received_Pages/tempSave000000");
        QDir().mkpath(s.tempSavePath);
        QDir().mkpath(work.path() + QStringLiteral("/tempFiles"));
        // Viewer editions open their pages read-only; their templates are still written.
        s.readOnlyDocuments = false;
        const QString ext = s.pageDocumentExtension;
        for (const QString &key : keysOfFolder.value(f.key())) {
            for (const QJsonValue &pv : pages) {
                const QJsonObject page = pv.toObject();
                checkKeys(page, {"category", "name", "design"}, recipePath);
                const QString category = page.value(QStringLiteral("category")).toString();
                if (category != key && !(category == QLatin1String("*") && key != QLatin1String("blank")))
                    continue;
                const QString designName = page.value(QStringLiteral("design")).toString();
                if (!designs.contains(designName))
                    fail(QStringLiteral("%1: unknown design \"%2\"").arg(recipePath, designName));
                const QString name = page.value(QStringLiteral("name")).toString();
                const QString pageWork = work.path() + QStringLiteral("/pages/") + key;
                QDir().mkpath(pageWork);
                SKTDocument doc;
                doc.setTempSavePathLocal(pageWork);
                doc.setPageName(name);
                doc.setPageFileExtension(QStringLiteral("html"));
                doc.setPagePath(pageWork + QLatin1Char('/') + name + QStringLiteral(".html"));
                doc.setPageOfficialName(name);
                doc.setEncodingType(QStringLiteral("UTF-8"));
                int index = 0;
                for (const QJsonValue &ov : designs.value(designName).toObject().value(QStringLiteral("objects")).toArray()) {
                    const SKTGraphicPtr g =
                        makeObject(ov.toObject(), families, QStringLiteral("%1 design %2").arg(recipePath, designName));
                    giveFreeObjectDefaults(*g, name);
                    doc.insertGraphic(g, index++);
                }
                const QString target = o.outDir + QLatin1Char('/') + f.key() + QLatin1Char('/') + key + QLatin1Char('/')
                    + name + QLatin1Char('.') + ext;
                QDir().mkpath(QFileInfo(target).absolutePath());
                // Saved under its final name in a staging folder: responsive
                // saves name the page after the document.
                const QString building = work.path() + QStringLiteral("/out/") + key + QLatin1Char('/') + name
                    + QLatin1Char('.') + ext;
                QDir().mkpath(QFileInfo(building).absolutePath());
                QString error;
                if (!doc.saveThisPage(building, false, &error) || !QFileInfo(building).isFile())
                    fail(QStringLiteral("cannot save %1: %2").arg(target, error));
                repackWithFixedTimes(building);
                writeIfChanged(target, readAll(building));
                QFile::remove(building);
            }
        }
    }
    EditionSettings::shared() = savedSettings;
    Bundle::setDisplayName(savedName);
}

} // namespace resgen
