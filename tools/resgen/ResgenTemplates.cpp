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
#include "insertion/ObjectInserter.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/ZipArchive.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace resgen {
namespace {

// Stops with the parser's message unless the text is a JSON object. Members missing from that
// object are not noticed here and take the defaults given where they are read.
QJsonObject readJson(const QString &path)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &pe);
    if (!doc.isObject())
        fail(QStringLiteral("%1: %2").arg(path, pe.errorString()));
    return doc.object();
}

// Guards against misspelt names, which would otherwise fall back to a default unseen. Required
// keys are not tested here; the code that reads them does that where it matters.
void checkKeys(const QJsonObject &o, const QStringList &allowed, const QString &where)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
}

// The four numbers are x, y, width and height, not two corners: [10, 20, 100, 40] ends at x 110
// and y 60. Scaling is left to the caller.
QRectF rectOf(const QJsonValue &v, const QString &where)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        fail(QStringLiteral("%1: bounds need four numbers").arg(where));
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

// Scales a design drawn in its frame to the canvas of a print stock.
struct Scale
{
    // With both factors at 1.0 a design keeps its own measures, which is what pages of editions
    // that do not print get.
    double x = 1.0, y = 1.0;
    // The axes scale apart from each other, so a shape may stretch. With x 0.5 and y 2, the
    // rectangle 10, 10, 100, 20 becomes 5, 20, 50, 40.
    QRectF apply(const QRectF &r) const { return QRectF(r.x() * x, r.y() * y, r.width() * x, r.height() * y); }
    // Text follows the smaller factor so that it does not outgrow the tighter axis. The result is
    // cut to a whole number and kept at 6 or more: 16 points at 0.5 and 0.75 give 8, and at 0.3
    // and 1 they give 4.8, cut to 4 and raised to 6.
    int size(int points) const { return std::max(6, int(points * std::min(x, y))); }
};

// What placing an object needs besides the page. buildTemplates fills the families and the
// pictures folder once, then copies the whole for each page and sets that page's scale in the
// copy.
struct Context
{
    QStringList families;
    QString imagesDir;
    Scale scale;
};

// An exact match on the family name is required. Qt would quietly draw with a substitute for a
// font it does not have, and the template would carry the wrong look.
void checkFont(const QString &font, const Context &c, const QString &where)
{
    if (!c.families.contains(font))
        fail(QStringLiteral("%1: font \"%2\" is not bundled").arg(where, font));
}

// Builds the text box from the recipe and the scale alone and does not touch the page; addObject
// gives it the remaining defaults and inserts it.
SKTGraphicPtr makeText(const QJsonObject &o, const Context &c, const QString &where)
{
    checkKeys(o, {"kind", "text", "bounds", "font", "size", "color", "background"}, where);
    const QString font = o.value(QStringLiteral("font")).toString();
    checkFont(font, c, where);
    auto text = std::make_shared<SKTText>();
    text->setTextType(QStringLiteral("Text"));
    text->setTextString(o.value(QStringLiteral("text")).toString());
    text->setBounds(c.scale.apply(rectOf(o.value(QStringLiteral("bounds")), where)));
    text->setFontFamily(font);
    // A size that is missing, not a number or not whole, such as 12.5, counts as 16 before
    // scaling.
    text->setFontSize(c.scale.size(o.value(QStringLiteral("size")).toInt(16)));
    // The recipe writes colours without a leading #. The model keeps the bare digits as text and a
    // QColor beside them, so both are set from the same string.
    const QString color = o.value(QStringLiteral("color")).toString(QStringLiteral("000000"));
    text->setTextHexColorString(color);
    text->setFontColor(QColor(QLatin1Char('#') + color));
    // The values a page read back gives a text box, so the first save already stores them.
    text->setBackgroundHexColorString(o.value(QStringLiteral("background")).toString(QStringLiteral("CLEAR0")));
    text->setBackgroundOpacity(1.0);
    text->setFormType(QStringLiteral(""));
    return text;
}

// Adds one design object to the page through the same inserters the canvas uses.
void addObject(SKTDocument &doc, ObjectInserter &inserter, const QJsonObject &o, const Context &c, const QString &where)
{
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("text")) {
        const SKTGraphicPtr g = makeText(o, c, where);
        // The defaults are given with the page name, so the page must be named before its objects
        // are added.
        giveFreeObjectDefaults(*g, doc.pageName());
        // Inserting at the current count appends, so the order of objects in the design is the
        // order on the page.
        doc.insertGraphic(g, doc.graphics().size());
        return;
    }
    if (kind == QLatin1String("image")) {
        checkKeys(o, {"kind", "image", "bounds", "alt"}, where);
        const QString name = o.value(QStringLiteral("image")).toString();
        const QImage image(c.imagesDir + QLatin1Char('/') + name + QStringLiteral(".png"));
        // A slash would pick a file from another folder than the bundle's pictures. A missing or
        // undecodable PNG gives a null image, and all these cases are reported as an unknown name.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || image.isNull())
            fail(QStringLiteral("%1: unknown image \"%2\"").arg(where, name));
        ImageRequest request;
        request.image = image;
        // The frame is the scaled place on the page, while pixelSize below stays the picture's own
        // size. A 400 by 200 picture may thus be shown in a frame of 100 by 50.
        request.frame = c.scale.apply(rectOf(o.value(QStringLiteral("bounds")), where));
        request.point = request.frame.topLeft();
        request.displaySize = request.frame.size();
        request.pixelSize = image.size();
        const SKTGraphicPtr g = inserter.addImageIntoArray(request);
        if (!g)
            fail(QStringLiteral("%1: the image \"%2\" was not added").arg(where, name));
        // Only a stated text is set, an empty one included; without the key the object keeps what
        // the inserter gave it.
        if (o.contains(QStringLiteral("alt")))
            g->setAltText(o.value(QStringLiteral("alt")).toString());
        return;
    }
    if (kind == QLatin1String("palette")) {
        checkKeys(o, {"kind", "item", "at"}, where);
        const QString item = o.value(QStringLiteral("item")).toString();
        const QJsonArray at = o.value(QStringLiteral("at")).toArray();
        if (at.size() != 2)
            fail(QStringLiteral("%1: \"at\" needs two numbers").arg(where));
        // The scale moves the drop point only. No size is passed on, so a palette item does not
        // shrink or grow with the print stock the way text and pictures do.
        const QPointF point(at[0].toDouble() * c.scale.x, at[1].toDouble() * c.scale.y);
        if (!inserter.dropPaletteItem(item, point))
            fail(QStringLiteral("%1: unknown palette item \"%2\"").arg(where, item));
        return;
    }
    // Each branch above returns, so only a kind that none of them knows gets here.
    fail(QStringLiteral("%1: unknown object kind \"%2\"").arg(where, kind));
}

// Unpacks and packs again with every entry dated the same, in name order;
// the entries keep their notes.
void repackWithFixedTimes(const QString &package)
{
    QTemporaryDir dir;
    QString error;
    // The notes are read from the package before it is unpacked, because the unpacked files do not
    // carry them; they are put back entry by entry below.
    const QHash<QString, ZipEntryFacts> facts = ZipArchive::entryFacts(package);
    if (ZipArchive::unzip(package, dir.path(), &error) < 0)
        fail(QStringLiteral("cannot reopen %1: %2").arg(package, error));
    // Any constant would do, but it has to stay the same: another date changes the bytes of each
    // package. UTC keeps the time zone of the building machine out of the value.
    const QDateTime fixed(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList files;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order, and the order of appending would otherwise show in the
    // bytes. The shared folder prefix does not affect the sorting.
    files.sort();
    ZipArchive zip;
    // The new archive grows beside the old one, which stays in place until the new one has been
    // written and read back.
    if (!zip.createNew(package + QStringLiteral(".repack")))
        fail(QStringLiteral("cannot write %1: %2").arg(package, zip.lastError()));
    for (const QString &file : std::as_const(files)) {
        QFile f(file);
        // The file is opened for writing because setFileTime needs an open file, and it is dated
        // and closed before appendFile packs it.
        if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(fixed, QFileDevice::FileModificationTime))
            fail(QStringLiteral("cannot date %1").arg(file));
        f.close();
        // The path inside the temporary folder is the entry name. It keeps the folder's random
        // name out of the package and is also the key under which the note was read.
        const QString entry = QDir(dir.path()).relativeFilePath(file);
        if (!zip.appendFile(file, entry))
            fail(QStringLiteral("cannot pack %1: %2").arg(file, zip.lastError()));
        zip.setEntryNote(entry, facts.value(entry).note);
    }
    if (!zip.writeAndClose())
        fail(QStringLiteral("cannot write %1: %2").arg(package, zip.lastError()));
    const QByteArray bytes = readAll(package + QStringLiteral(".repack"));
    QFile::remove(package + QStringLiteral(".repack"));
    // With the old package gone, writeIfChanged finds nothing to compare with and writes the new
    // bytes under the original name.
    QFile::remove(package);
    writeIfChanged(package, bytes);
}

struct Categories
{
    QMap<QString, QStringList> byEdition; // edition name -> category keys (no "all")
};

// Turns the rows into one key list per edition. A row lists its editions and its categories, and
// each of its editions gets the same list.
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
        // "blank" leads the list unless the row replaces it. Categories a and b give blank, a, b;
        // with "replaces" true they give a, b.
        if (!row.value(QStringLiteral("replaces")).toBool())
            keys << QStringLiteral("blank");
        // Each category is a [key, title] pair.
        for (const QJsonValue &k : row.value(QStringLiteral("categories")).toArray())
            keys << k.toArray().at(0).toString();
        for (const QJsonValue &e : row.value(QStringLiteral("editions")).toArray()) {
            if (!editionNames.contains(e.toString()))
                fail(QStringLiteral("%1: unknown edition \"%2\"").arg(path, e.toString()));
            // insert overwrites, so when two rows name the same edition the later row counts alone
            // and the lists are not joined.
            c.byEdition.insert(e.toString(), keys);
        }
    }
    return c;
}

} // namespace

namespace {

// What one template folder holds beyond its chooser categories: the starter
// pages and samples its editions open, gathered over every edition sharing it.
struct Folder
{
    // -1 means that no edition has been chosen yet; the first edition met with this folder takes
    // the place.
    int edition = -1;            // the edition whose settings write the pages
    QStringList categories;      // chooser category keys
    QStringList extraFiles;      // starters and samples, relative to the folder
};

// One page document to write: its place in the template folder, name,
// extension and design.
struct Page
{
    QString place;  // folder inside the template folder ("" for its root)
    QString name;
    QString ext;
    QString design;
    QString title;
};

// Goes from the most particular to the most general: the recipe's stock for "folder/place", the
// one for the folder, the edition's selected stock, then its default label template. With none of
// them the result is empty, and applyStock looks that up like any other name.
QString stockFor(const QJsonObject &stocks, const QString &folder, const QString &place, const EditionSettings &s)
{
    for (const QString &key : {folder + QLatin1Char('/') + place, folder})
        if (stocks.contains(key))
            return stocks.value(key).toString();
    if (!s.selectedPrintStock.isEmpty())
        return s.selectedPrintStock;
    return s.defaultLabelTemplate ? s.defaultLabelTemplate->templateDescription : QString();
}

// Either sign is enough: a selected stock or pages made from label templates. Only such editions
// go through stockFor and applyStock; the others keep a scale of 1.
bool isPrintEdition(const EditionSettings &s)
{
    return !s.selectedPrintStock.isEmpty() || s.labelTemplatePages;
}

// Gives the page the stock's label template and sizes the canvas from it;
// the scale from the design's frame to that canvas.
Scale applyStock(SKTDocument &doc, const QString &stock, const QJsonObject &design, const QString &where)
{
    // The stock's row has to be found before anything is set on the page, as the canvas and the
    // paper size come from it.
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(stock);
    if (!row)
        fail(QStringLiteral("%1: unknown print stock \"%2\"").arg(where, stock));
    // Upright, as a design is drawn; the page is on the stock's canvas, as
    // a read of it puts it.
    PrintGeometry geometry = doc.printGeometry();
    const PrintCanvas canvas = DataCentre::printCanvasFor(*row, geometry);
    // Stock, geometry and canvas are set together: the canvas was worked out from this row and
    // this geometry, and a page holding only some of them would not agree with itself.
    doc.setPrintStock(stock);
    doc.setPrintGeometry(geometry);
    doc.setPrintCanvas(canvas);
    const EditionSettings &s = EditionSettings::shared();
    // Starts with a label that has just the stock's name and paper size. If the edition offers a
    // label template with the same description, the first such one takes its place with its full
    // data.
    LabelTemplateHelper label{QString(), QString(), stock, row->paperSize};
    for (const LabelTemplateHelper &offered : s.offeredLabelTemplates)
        if (offered.templateDescription == stock) {
            label = offered;
            break;
        }
    doc.setLabelTemplateHelper(label);
    Scale scale;
    const QJsonArray frame = design.value(QStringLiteral("frame")).toArray();
    // The test also keeps a zero or missing frame from dividing; the scale then stays 1. A canvas
    // of 600 by 400 and a frame of [300, 400] give x 2 and y 1.
    if (frame.size() == 2 && frame[0].toDouble() > 0 && frame[1].toDouble() > 0) {
        scale.x = canvas.size.width() / frame[0].toDouble();
        scale.y = canvas.size.height() / frame[1].toDouble();
    }
    return scale;
}

// Gives an empty map when the design has no record or the edition has no record fields, so the
// same design can serve editions of both sorts.
QVariantMap recordOf(const QJsonObject &design, const EditionSettings &s, const QString &where)
{
    QVariantMap profile;
    if (!design.contains(QStringLiteral("record")) || s.recordFieldNames.isEmpty())
        return profile;
    const QJsonObject record = design.value(QStringLiteral("record")).toObject();
    // One sample design serves every field set; a name in none of them is a slip.
    QStringList known;
    // Checked against all three sets rather than the current edition's own fields, since a field
    // meant for another edition is not an error.
    for (int set = 1; set <= 3; ++set)
        known += EditionTables::recordFieldSet(set);
    for (auto it = record.begin(); it != record.end(); ++it)
        if (!known.contains(it.key()))
            fail(QStringLiteral("%1: unknown record field \"%2\"").arg(where, it.key()));
    // The edition's fields decide what is stored. A record with A and B for an edition with fields
    // B and C gives B its value, C an empty string, and leaves A out.
    for (const QString &field : s.recordFieldNames)
        profile.insert(field, record.value(field).toString());
    return profile;
}

// Each theme's site file: title and description, in ASCII.
void writeThemes(const Options &o, const QJsonObject &recipes, const QStringList &folderNames, const QString &recipePath)
{
    // A theme's key is a folder path below the bundle, and its site file is written there.
    const QJsonObject themes = recipes.value(QStringLiteral("themes")).toObject();
    for (auto it = themes.begin(); it != themes.end(); ++it) {
        const QJsonObject theme = it.value().toObject();
        const QString where = recipePath + QStringLiteral(" theme ") + it.key();
        checkKeys(theme, {"title", "description"}, where);
        // The first part of the path must be a template folder, and ".." is refused so that the
        // path cannot climb out of the bundle.
        if (!folderNames.contains(it.key().section(QLatin1Char('/'), 0, 0)) || it.key().contains(QStringLiteral("..")))
            fail(QStringLiteral("%1: unknown template folder").arg(where));
        // Both texts go in with one arg call. With two calls in a row, a "%2" inside the title
        // would be filled with the description.
        const QString text = QStringLiteral("##WEBSITE_TITLE_START##%1##WEBSITE_TITLE_END##\n"
                                            "##WEBSITE_DESCRIPTION_START##%2##WEBSITE_DESCRIPTION_END##")
                                 .arg(theme.value(QStringLiteral("title")).toString(),
                                      theme.value(QStringLiteral("description")).toString());
        // The whole text is tested, so toLatin1 below cannot lose or replace a character.
        for (QChar ch : text)
            if (ch.unicode() > 0x7f)
                fail(QStringLiteral("%1: the site file must be ASCII").arg(where));
        writeIfChanged(o.outDir + QLatin1Char('/') + it.key() + QStringLiteral("/site.zoza"), text.toLatin1());
    }
}

// Builds the template folders in child processes of this program, as many
// as there are processors (at most four), each given its share of folders.
// False when one process is all there is to use.
bool buildInWorkers(const Options &o, const QMap<QString, Folder> &folders)
{
    // idealThreadCount is the number of threads the machine runs at once. With one, a child
    // process would gain nothing, and the caller then builds the folders itself.
    const int workers = std::min(4, QThread::idealThreadCount());
    if (workers < 2)
        return false;
    // The largest folders first, each to the least loaded worker.
    QList<std::pair<int, QString>> bySize;
    // Categories plus extra files stand in for the work a folder takes. It is an estimate, as a
    // category may get several pages or none.
    for (auto f = folders.begin(); f != folders.end(); ++f)
        bySize.append({int(f->categories.size() + f->extraFiles.size()), f.key()});
    // Equal sizes are ordered by name, so the comparison leaves no ties between folders and the
    // shares come out the same in each run.
    std::sort(bySize.begin(), bySize.end(), [](const auto &a, const auto &b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    QList<QStringList> shares(workers);
    QList<int> load(workers, 0);
    for (const auto &[size, name] : bySize) {
        // Takes the first of the least loaded workers. Sizes 9, 6, 5 and 4 on two workers go to
        // the first, second, second and first, for loads of 13 and 11.
        const int k = int(std::min_element(load.begin(), load.end()) - load.begin());
        shares[k] << name;
        load[k] += size;
    }
    // Owns the processes until the function ends, also when fail throws; the pending list further
    // down only borrows the pointers.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList &share : std::as_const(shares)) {
        auto p = std::make_unique<QProcess>();
        // The workers' standard output goes straight to this program's own, while their standard
        // error is held back so that it can be read as the message of a failure.
        p->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--source"), o.sourceDir, QStringLiteral("--tools"), o.toolDir, QStringLiteral("--node-modules"),
                  o.nodeModules, QStringLiteral("--cache"), o.cacheDir, QStringLiteral("--out"), o.outDir,
                  QStringLiteral("--template-folders"), share.join(QLatin1Char(','))});
        running.push_back(std::move(p));
    }
    // The first worker that fails stops the others: the build ends at once
    // with its message.
    QStringList errors;
    QList<QProcess *> pending;
    for (const auto &p : running)
        pending << p.get();
    while (!pending.isEmpty() && errors.isEmpty()) {
        for (auto it = pending.begin(); it != pending.end();) {
            QProcess *p = *it;
            // Waits at most 50 ms for one worker before turning to the next, so a failure in any
            // of them is noticed soon. The wait also moves the process state on, as no event loop
            // runs here. The state is asked first because waitForFinished returns false for a
            // process that has already ended.
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(50)) {
                ++it;
                continue;
            }
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                QString message = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
                // Each line may begin with the program's own prefix; it is taken off before the
                // text is thrown on as a new failure.
                message.remove(QRegularExpression(QStringLiteral("^resgen: "), QRegularExpression::MultilineOption));
                errors << (message.isEmpty() ? QStringLiteral("a template worker failed") : message);
            }
            // erase gives the next position, so the iterator is moved on by hand only in the
            // branch that keeps the worker.
            it = pending.erase(it);
        }
    }
    // Holds workers only after an error. They are killed and waited for, so none of them is still
    // writing into the bundle when the failure is thrown.
    for (QProcess *p : std::as_const(pending)) {
        p->kill();
        p->waitForFinished(-1);
    }
    if (!errors.isEmpty())
        fail(errors.join(QLatin1Char('\n')));
    return true;
}

} // namespace

// Runs in the main process and again in each worker. Both read the recipes and gather the folders;
// the main process, with no folder list in its options, then hands the pages to workers, while a
// worker writes the pages of its own folders. If there are no workers, the main process writes
// them all in the same loop.
void buildTemplates(const Options &o)
{
    const QString recipePath = o.toolDir + QStringLiteral("/templates.json");
    const QJsonObject recipes = readJson(recipePath);
    checkKeys(recipes, {"comment", "designs", "pages", "stocks", "named", "themes"}, recipePath);
    const QJsonObject designs = recipes.value(QStringLiteral("designs")).toObject();
    for (auto it = designs.begin(); it != designs.end(); ++it) {
        const QString where = recipePath + QStringLiteral(" design ") + it.key();
        const QJsonObject d = it.value().toObject();
        checkKeys(d, {"objects", "frame", "count", "record"}, where);
        for (const QJsonValue &ov : d.value(QStringLiteral("objects")).toArray())
            if (ov.toObject().value(QStringLiteral("kind")) == QLatin1String("palette") && !d.contains(QStringLiteral("count")))
                fail(QStringLiteral("%1: a design with palette items states its object count").arg(where));
    }
    // Gives the design or stops, so an unknown name never draws an empty page. The page check
    // below calls it for that effect and drops the result.
    auto designOf = [&](const QString &name, const QString &where) {
        if (!designs.contains(name))
            fail(QStringLiteral("%1: unknown design \"%2\"").arg(where, name));
        return designs.value(name).toObject();
    };
    const QJsonArray pages = recipes.value(QStringLiteral("pages")).toArray();
    const QJsonObject stocks = recipes.value(QStringLiteral("stocks")).toObject();
    const QJsonObject named = recipes.value(QStringLiteral("named")).toObject();
    const QStringList folderNames = templateFolders();
    for (auto it = stocks.begin(); it != stocks.end(); ++it)
        if (!folderNames.contains(it.key().section(QLatin1Char('/'), 0, 0)))
            fail(QStringLiteral("%1: stock for unknown template folder \"%2\"").arg(recipePath, it.key()));
    for (const QJsonValue &pv : pages) {
        const QJsonObject page = pv.toObject();
        checkKeys(page, {"category", "path", "folders", "name", "design", "ext", "title"}, recipePath);
        designOf(page.value(QStringLiteral("design")).toString(), recipePath);
        for (const QJsonValue &f : page.value(QStringLiteral("folders")).toArray())
            if (!folderNames.contains(f.toString()))
                fail(QStringLiteral("%1: unknown template folder \"%2\"").arg(recipePath, f.toString()));
    }

    QStringList editionNames;
    // The position in this list is the edition number; useEdition and the category lookup both
    // rely on that.
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        editionNames << QString::fromUtf8(EditionTables::row(e).displayName);
    const Categories categories = readCategories(o, editionNames);

    // The display name, resource path and edition settings are shared by the whole program and are
    // changed many times below. They are kept here and put back before both returns.
    const QString savedName = Bundle::displayName();
    const QString savedRoot = Bundle::resourcePath();
    // The set-ups read the bundle being built (label templates).
    Bundle::setResourcePath(o.outDir);
    const EditionSettings savedSettings = EditionSettings::shared();
    auto useEdition = [&](int e) {
        // Each edition starts from the same settings: the set-up only sets
        // the values its edition has.
        EditionSettings::shared() = savedSettings;
        // The name goes in before the set-ups run, since it is the only thing here that tells them
        // which edition is meant.
        Bundle::setDisplayName(editionNames.at(e));
        DataCentre::runAppSpecificSetups();
    };

    // Every template folder, with the union of its editions' categories and
    // starters; the edition with the most categories (the first of equals)
    // gives the page settings.
    QMap<QString, Folder> folders;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        // An edition without a template folder adds nothing and is not set up at all.
        if (!tf || !*tf)
            continue;
        Folder &f = folders[QString::fromUtf8(tf)];
        // An edition that no row of the categories file names still has its blank category.
        const auto categoriesOf = [&](int edition) {
            return categories.byEdition.value(editionNames.at(edition), {QStringLiteral("blank")});
        };
        const QStringList own = categoriesOf(e);
        // Strictly more is needed to take over: with 3, 5 and 5 categories the second edition is
        // chosen.
        if (f.edition < 0 || own.size() > categoriesOf(f.edition).size())
            f.edition = e;
        for (const QString &k : own)
            if (!f.categories.contains(k))
                f.categories << k;
        // Must come before the settings are read: the starter and sample names belong to whichever
        // edition was set up last.
        useEdition(e);
        const EditionSettings &s = EditionSettings::shared();
        QStringList extra = s.starterPageFiles;
        extra << s.starterDocumentName << s.sampleDocumentName;
        for (const QString &file : std::as_const(extra))
            if (!file.isEmpty() && !f.extraFiles.contains(file))
                f.extraFiles << file;
    }

    // A worker has its folder list, so the first test is false and it starts no workers of its
    // own. False from buildInWorkers leads on to the loop below.
    if (o.templateFolders.isEmpty() && buildInWorkers(o, folders)) {
        EditionSettings::shared() = savedSettings;
        Bundle::setDisplayName(savedName);
        Bundle::setResourcePath(savedRoot);
        writeThemes(o, recipes, folderNames, recipePath);
        return;
    }

    // Reached only by a process that draws pages itself, so the main process does not activate the
    // fonts when workers did the job.
    const Context base{FontActivation::activateFontsInFolder(o.outDir + QStringLiteral("/fonts")),
                       o.outDir + QStringLiteral("/images"), Scale()};
    for (auto f = folders.begin(); f != folders.end(); ++f) {
        if (!o.templateFolders.isEmpty() && !o.templateFolders.contains(f.key()))
            continue;
        // The gathering loop left the settings of the last edition it set up, so the folder's
        // chosen edition is set up anew.
        useEdition(f->edition);
        EditionSettings &s = EditionSettings::shared();
        // One scratch folder for each template folder, removed with all its content at the end of
        // the round. The settings must point into it and its subfolders must exist before a page
        // is saved.
        QTemporaryDir work;
        s.tempWorkFolderPath = work.path();
        s.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        s.tempSavePath = work.path() + QStringLiteral("/0000Received_Pages/tempSave000000");
        QDir().mkpath(s.tempSavePath);
        QDir().mkpath(work.path() + QStringLiteral("/tempFiles"));
        // Viewer editions open their pages read-only; their templates are still written.
        s.readOnlyDocuments = false;
        // Taken after the paths are set, and copied back before each page, so a change one page
        // makes to the settings does not reach the next.
        const EditionSettings folderSettings = s;

        QList<Page> list;
        QSet<QString> targets;
        // The first page to claim a place, name and extension wins and later ones are dropped. The
        // recipe pages are added before the starters, so a recipe page stands over a starter with
        // the same path.
        auto add = [&](const Page &p) {
            const QString key = p.place + QLatin1Char('/') + p.name + QLatin1Char('.') + p.ext;
            if (!targets.contains(key)) {
                targets.insert(key);
                list << p;
            }
        };
        for (const QJsonValue &pv : pages) {
            const QJsonObject page = pv.toObject();
            const QJsonArray only = page.value(QStringLiteral("folders")).toArray();
            // An empty list means that the page goes to each folder.
            if (!only.isEmpty() && !only.contains(f.key()))
                continue;
            Page p{QString(), page.value(QStringLiteral("name")).toString(),
                   page.value(QStringLiteral("ext")).toString(s.pageDocumentExtension),
                   page.value(QStringLiteral("design")).toString(), page.value(QStringLiteral("title")).toString()};
            // A page with a path is written once at that place, whatever the folder's categories
            // are; its "category" is not read.
            if (page.contains(QStringLiteral("path"))) {
                p.place = page.value(QStringLiteral("path")).toString();
                add(p);
                continue;
            }
            const QString category = page.value(QStringLiteral("category")).toString();
            for (const QString &key : std::as_const(f->categories)) {
                // "*" stands for each category but "blank", which a page has to name itself. In a
                // folder with blank, a and b, "*" gives two pages.
                if (category == key || (category == QLatin1String("*") && key != QLatin1String("blank"))) {
                    p.place = key;
                    add(p);
                }
            }
        }
        for (const QString &file : std::as_const(f->extraFiles)) {
            const QFileInfo info(file);
            const QString base = info.completeBaseName();
            // The design is looked up by base name alone, so starters with the same name in
            // different subfolders share one design.
            if (!named.contains(base))
                fail(QStringLiteral("%1: no design for the starter \"%2\" of %3").arg(recipePath, file, f.key()));
            // "samples/Welcome.ext" has the place "samples"; for a file without a folder QFileInfo
            // gives ".", which becomes the empty place of the root.
            const QString place = info.path() == QLatin1String(".") ? QString() : info.path();
            add(Page{place, base, info.suffix(), named.value(base).toString(), QString()});
        }

        for (const Page &p : std::as_const(list)) {
            s = folderSettings;
            const QString target = o.outDir + QLatin1Char('/') + f.key() + QLatin1Char('/')
                + (p.place.isEmpty() ? QString() : p.place + QLatin1Char('/')) + p.name + QLatin1Char('.') + p.ext;
            const QString where = QStringLiteral("%1: %2").arg(recipePath, target);
            const QJsonObject design = designOf(p.design, where);
            const QString pageWork = work.path() + QStringLiteral("/pages/") + p.place + QLatin1Char('/') + p.name;
            // The page folder receives the originals of the pictures.
            QDir().mkpath(pageWork + QLatin1Char('/') + p.name);
            SKTDocument doc;
            doc.setTempSavePathLocal(pageWork);
            doc.setPageName(p.name);
            // The package's extension decides the kind of page inside it: php for a forms
            // document, html for the others. The file type and page path are set to match.
            const bool form = p.ext == PagePackage::kFormsDocumentExtension;
            if (form)
                doc.setPageFileType(PagePackage::kFormsDocumentExtension);
            doc.setPageFileExtension(form ? QStringLiteral("php") : QStringLiteral("html"));
            doc.setPagePath(pageWork + QLatin1Char('/') + p.name + QLatin1Char('.') + doc.pageFileExtension());
            doc.setPageOfficialName(p.title.isEmpty() ? p.name : p.title);
            doc.setEncodingType(QStringLiteral("UTF-8"));
            // A fresh copy for each page, so the scale of one print stock does not carry over to
            // the next page.
            Context c = base;
            // The stock has to be applied before any object is added, as each object is placed
            // with the scale that comes from its canvas.
            if (isPrintEdition(s))
                c.scale = applyStock(doc, stockFor(stocks, f.key(), p.place, s), design, where);
            doc.setProfileDictionary(recordOf(design, s, where));
            {
                // The block ends the inserter's life before the page is counted and saved.
                ObjectInserter inserter(&doc);
                for (const QJsonValue &ov : design.value(QStringLiteral("objects")).toArray())
                    addObject(doc, inserter, ov.toObject(), c, where);
            }
            // Without a stated count each entry of the design is taken to make one object. A
            // difference means that an inserter added more or less than the design meant.
            const int expected = design.value(QStringLiteral("count")).toInt(design.value(QStringLiteral("objects")).toArray().size());
            if (doc.graphics().size() != expected)
                fail(QStringLiteral("%1: %2 objects, the design states %3").arg(where).arg(doc.graphics().size()).arg(expected));
            QDir().mkpath(QFileInfo(target).absolutePath());
            // Saved under its final name in a staging folder: responsive
            // saves name the page after the document.
            const QString building = work.path() + QStringLiteral("/out/") + p.place + QLatin1Char('/') + p.name
                + QLatin1Char('.') + p.ext;
            QDir().mkpath(QFileInfo(building).absolutePath());
            QString error;
            // A save that reports success is still checked for a real file, as the steps after
            // this one open it.
            if (!PageFileSave(doc).saveThisPage(building, false, &error) || !QFileInfo(building).isFile())
                fail(QStringLiteral("cannot save %1: %2").arg(target, error));
            // Opened and saved once more, as a user would: the page a
            // template opens as then writes itself back unchanged.
            SKTDocument reopened;
            // Written again even when its text is the same: the thumbnails
            // show the page as it reads back (the objects as a user meets
            // them, without the guides of objects not yet placed), so a copy
            // of the page keeps them at its first save.
            const bool read = PageFileRead(reopened).readFromURL(building, &error);
            if (read)
                reopened.setDocumentChangedCounter(1);
            // The second save goes over the first, so the package that ends up in the bundle comes
            // from the page as it was read back. If the read fails, no save is tried.
            if (!read || !PageFileSave(reopened).saveThisPage(building, false, &error))
                fail(QStringLiteral("cannot reopen %1: %2").arg(target, error));
            // The count is taken again after the round trip, which catches objects lost in writing
            // or reading.
            if (reopened.graphics().size() != expected)
                fail(QStringLiteral("%1: reopens with %2 objects, the design states %3").arg(where).arg(reopened.graphics().size()).arg(expected));
            // Comes after the last save, as the entry times would differ from run to run otherwise
            // and writeIfChanged would see a new file each time.
            repackWithFixedTimes(building);
            writeIfChanged(target, readAll(building));
            QFile::remove(building);
        }
    }
    EditionSettings::shared() = savedSettings;
    Bundle::setDisplayName(savedName);
    Bundle::setResourcePath(savedRoot);

    // A worker leaves the themes alone, since the main process writes them once after all workers
    // have ended.
    if (o.templateFolders.isEmpty())
        writeThemes(o, recipes, folderNames, recipePath);
}

} // namespace resgen
