// The template page documents: every category of every edition has its
// pages; each package is a sound zip with one page file and its thumbnails
// and opens with the objects of its recipe.
#include <gtest/gtest.h>
#include "ZibBuildPaths.h"
#include "ChromiumPages.h"
#include "PublishedPages.h"
#include "EditionCases.h"
#include "TestSupport.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/PageTextFile.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PreviewStaging.h"
#include "publish/PublishList.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include <QDir>
#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString kTools = QFileInfo(QStringLiteral(ZIB_SOURCE_RESOURCES)).absolutePath() + "/tools/resgen";

QJsonObject json(const QString &name)
{
    return QJsonDocument::fromJson(testsupport::readFile(kTools + '/' + name)).object();
}

// The chooser's category keys of an edition (without "all").
QStringList categoriesOf(const QString &edition)
{
    for (const QJsonValue &v : QJsonDocument::fromJson(testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES) + "/templateCategories.json")).object()["rows"].toArray()) {
        const QJsonObject row = v.toObject();
        if (!row["editions"].toArray().contains(edition))
            continue;
        QStringList keys;
        if (!row["replaces"].toBool())
            keys << "blank";
        for (const QJsonValue &k : row["categories"].toArray())
            keys << k.toArray().at(0).toString();
        return keys;
    }
    return {"blank"};
}

// The edition whose settings write a template folder: the one with the most
// chooser categories, the first of equals.
int editionOfFolder(const QString &folder)
{
    int best = -1;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (!tf || folder != QLatin1String(tf))
            continue;
        const auto count = [](int x) { return categoriesOf(QString::fromUtf8(EditionTables::row(x).displayName)).size(); };
        if (best < 0 || count(e) > count(best))
            best = e;
    }
    return best;
}

QStringList allFolders()
{
    QStringList list;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (tf && *tf && !list.contains(QString::fromUtf8(tf)))
            list << QString::fromUtf8(tf);
    }
    return list;
}

// The design each page name is built from.
QMap<QString, QString> designOfPages()
{
    QMap<QString, QString> map;
    for (const QJsonValue &v : json("templates.json")["pages"].toArray())
        map.insert(v["name"].toString(), v["design"].toString());
    const QJsonObject named = json("templates.json")["named"].toObject();
    for (auto it = named.begin(); it != named.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

// The design of the page `name` in a folder's category or path `place`: the
// first recipe that names it there, else the starter of that name.
QString designOfPageIn(const QString &folder, const QString &place, const QString &name)
{
    for (const QJsonValue &v : json("templates.json")["pages"].toArray()) {
        const QJsonArray only = v["folders"].toArray();
        if (v["name"].toString() != name || (!only.isEmpty() && !only.contains(folder)))
            continue;
        const QString category = v["category"].toString();
        if (v["path"].toString() == place || category == place || (category == "*" && place != "blank"))
            return v["design"].toString();
    }
    return json("templates.json")["named"].toObject()[name].toString();
}

int objectsOf(const QString &design)
{
    const QJsonObject d = json("templates.json")["designs"].toObject()[design].toObject();
    return d.contains("count") ? d["count"].toInt() : int(d["objects"].toArray().size());
}

struct Unpacked
{
    QTemporaryDir dir;
    QString storedPage; // the design form
    QString published;  // the page file beside the thumbnails
};

// Unpacks a package; the stored page is N/N.html in the website layout.
std::unique_ptr<Unpacked> unpack(const QString &package)
{
    auto u = std::make_unique<Unpacked>();
    if (testsupport::run("unzip", {"-q", package, "-d", u->dir.path()}).exitCode != 0)
        return nullptr;
    const QStringList files = QDir(u->dir.path()).entryList({"*.html", "*.php"}, QDir::Files);
    if (files.size() != 1)
        return nullptr;
    u->published = u->dir.path() + '/' + files.first();
    const QString base = QFileInfo(files.first()).completeBaseName();
    const QString inner = u->dir.path() + '/' + base + '/' + files.first();
    u->storedPage = QFileInfo(inner).isFile() ? inner : u->published;
    return u;
}

// unzip's own test of the packages of a folder named `*.suffix`, one run for
// them all: per package, whether it tested sound, and its entries' names.
struct TestedPackage
{
    bool sound = false;
    QStringList entries;
};
QMap<QString, TestedPackage> testPackagesOf(const QString &folder, const QString &suffix, int *exitCode, QString *output)
{
    // The folder is matched literally: unzip reads the name as a pattern.
    QString pattern;
    for (const QChar c : folder)
        pattern += (c == '[' || c == '?' || c == '*') ? QStringLiteral("[%1]").arg(c) : QString(c);
    pattern += "/*." + suffix;
    const auto r = testsupport::run("unzip", {"-t", pattern}, 120000);
    *exitCode = r.exitCode;
    *output = QString::fromLocal8Bit(r.out + r.err);
    QMap<QString, TestedPackage> tested;
    static const QRegularExpression archive(QStringLiteral("^Archive:  (.*)$"));
    static const QRegularExpression entry(QStringLiteral("^\\s+testing: (.*\\S)\\s+OK$"));
    static const QRegularExpression sound(QStringLiteral("^No errors detected in compressed data of (.*)\\.$"));
    QString current;
    for (const QString &line : output->split('\n')) {
        if (const auto m = archive.match(line); m.hasMatch())
            current = m.captured(1);
        else if (const auto e = entry.match(line); e.hasMatch() && !current.isEmpty())
            tested[current].entries << e.captured(1);
        else if (const auto s = sound.match(line); s.hasMatch())
            tested[s.captured(1)].sound = true;
    }
    return tested;
}

// "" for equal texts, else the first line where they part.
std::string firstDifference(const QString &a, const QString &b)
{
    const QStringList la = a.split('\n'), lb = b.split('\n');
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i)) {
            const QString x = la.value(i), y = lb.value(i);
            int c = 0;
            while (c < x.size() && c < y.size() && x[c] == y[c])
                ++c;
            return QStringLiteral("line %1 at %2: \"%3\" / \"%4\"").arg(i + 1).arg(c).arg(x.mid(std::max(0, c - 40), 100), y.mid(std::max(0, c - 40), 100)).toStdString();
        }
    return a == b ? "" : "line ends";
}

// The stored page a generation of `doc` gives now. Responsive saves write
// the published form first; its pass sets unit types that the design form
// then carries.
QString generatedAgain(SKTDocument &doc)
{
    GeneratorInputs inputs;
    inputs.writeFiles = false;
    inputs.cleanUpPageFolder = false;
    if (EditionSettings::shared().responsiveMode)
        PageGenerator::generateSourceCode(doc, doc.pageName(), true, false, inputs);
    return PageGenerator::generateSourceCode(doc, doc.pageName(), false, false, inputs);
}

class TemplatesTest : public ::testing::Test
{
protected:
    // The application activates the bundled fonts at start; pages name the
    // web fonts their texts really get.
    static void SetUpTestSuite() { FontActivation::activateFontsInFolder(Bundle::resourcePath() + "/fonts"); }
    void TearDown() override
    {
        EditionSettings::shared() = m_saved;
        Bundle::setDisplayName(m_name);
    }
    void useEdition(int e)
    {
        EditionSettings::shared() = m_saved;
        Bundle::setDisplayName(QString::fromUtf8(EditionTables::row(e).displayName));
        DataCentre::runAppSpecificSetups();
        EditionSettings &s = EditionSettings::shared();
        s.tempWorkFolderPath = m_temp.path() + "/work";
        s.receivedPagesFolderName = "0000Received_Pages";
        s.tempSavePath = s.tempWorkFolderPath + "/0000Received_Pages/tempSave000000";
        QDir().mkpath(s.tempSavePath);
        QDir().mkpath(s.tempWorkFolderPath + "/tempFiles");
    }
    // The row of the edition shown as `name`, or -1.
    static int editionNamed(const std::string &name)
    {
        for (int e = 0; e < EditionTables::kEditionCount; ++e)
            if (QString::fromUtf8(EditionTables::row(e).displayName) == QString::fromStdString(name))
                return e;
        return -1;
    }
    // The page documents of edition `e`'s kind in the other editions'
    // template folders, with `e` in use; none for an edition without its own
    // folder or that writes no pages.
    QStringList siblingPackagesOf(int e)
    {
        QStringList folders;
        for (int other = 0; other < EditionTables::kEditionCount; ++other)
            if (const char *tf = EditionTables::row(other).templateFolderName; tf && *tf)
                folders << QString::fromUtf8(tf);
        folders.removeDuplicates();
        const QString own = QString::fromUtf8(EditionTables::row(e).templateFolderName);
        useEdition(e);
        const EditionSettings &s = EditionSettings::shared();
        if (own.isEmpty() || s.readOnlyDocuments)
            return {};
        const QStringList kinds = {s.pageDocumentExtension, s.legacyPageDocumentExtension};
        QStringList packages;
        for (const QString &folder : folders) {
            if (folder == own)
                continue;
            QDirIterator it(Bundle::resourcePath() + '/' + folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                if (const QString path = it.next(); kinds.contains(QFileInfo(path).suffix()))
                    packages << path;
        }
        packages.sort();
        return packages;
    }
    // Every page document of a template folder, under the settings of the
    // edition that writes it.
    QStringList packagesOf(const QString &folder)
    {
        useEdition(editionOfFolder(folder));
        const EditionSettings &s = EditionSettings::shared();
        QStringList exts = {s.pageDocumentExtension, "drovikforms", "qmt"};
        if (!s.legacyPageDocumentExtension.isEmpty())
            exts << s.legacyPageDocumentExtension;
        QStringList list;
        QDirIterator it(Bundle::resourcePath() + '/' + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (exts.contains(QFileInfo(path).suffix()))
                list << path;
        }
        list.sort();
        return list;
    }
    QTemporaryDir m_temp;
    EditionSettings m_saved = EditionSettings::shared();
    QString m_name = Bundle::displayName();
};

} // namespace

TEST_F(TemplatesTest, EveryCategoryOfEveryEditionHasPagesThatOpenWithTheirRecipesObjects)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString root = Bundle::resourcePath();
    int checked = 0;
    QSet<QString> seen;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (!tf || !*tf)
            continue;
        useEdition(e);
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        for (const QString &key : categoriesOf(QString::fromUtf8(EditionTables::row(e).displayName))) {
            const QString folder = root + '/' + tf + '/' + key;
            const QStringList packages = QDir(folder).entryList({"*." + ext, "*.drovikforms"}, QDir::Files, QDir::Name);
            ASSERT_FALSE(packages.isEmpty()) << "no template in " << folder.toStdString();
            if (seen.contains(folder))
                continue;
            seen.insert(folder);
            // One unzip run per kind of package tests them all and lists their entries.
            QMap<QString, TestedPackage> tested;
            QString output;
            for (const QString &suffix : {ext, QStringLiteral("drovikforms")}) {
                if (packages.filter(QRegularExpression("\\." + suffix + '$')).isEmpty())
                    continue;
                int exitCode = -1;
                QString out;
                tested.insert(testPackagesOf(folder, suffix, &exitCode, &out));
                EXPECT_EQ(exitCode, 0) << folder.toStdString() << "/*." << suffix.toStdString() << out.toStdString();
                output += out;
            }
            for (const QString &package : packages) {
                const QString path = folder + '/' + package;
                const TestedPackage test = tested.value(path);
                EXPECT_TRUE(test.sound) << path.toStdString() << output.toStdString();
                // The package as unpacked: one page file and the large thumbnail at its top.
                QStringList pageFiles;
                for (const QString &e : test.entries)
                    if (!e.contains('/') && (e.endsWith(".html", Qt::CaseInsensitive) || e.endsWith(".php", Qt::CaseInsensitive)))
                        pageFiles << e;
                ASSERT_EQ(pageFiles.size(), 1) << path.toStdString() << ": not one page file " << test.entries.join(", ").toStdString();
                const QString base = QFileInfo(package).completeBaseName();
                EXPECT_TRUE(test.entries.contains(base + "@2x.png")) << path.toStdString();
                SKTDocument doc;
                QString error;
                ASSERT_TRUE(PageFileRead(doc).readFromURL(path, &error)) << path.toStdString() << ": " << error.toStdString();
                const QString design = designOfPageIn(QString::fromUtf8(tf), key, base);
                ASSERT_FALSE(design.isEmpty()) << base.toStdString();
                EXPECT_EQ(doc.graphics().size(), objectsOf(design)) << path.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 90);
}

// Opening a template and writing it again gives the same page, so a save
// that changes nothing leaves the package alone.
TEST_F(TemplatesTest, EveryPackageRegeneratesItsStoredPageAndAnUnchangedSaveWritesNothing)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    int checked = 0;
    for (const QString &folder : allFolders()) {
        for (const QString &package : packagesOf(folder)) {
            const std::string name = package.toStdString();
            const QString copy = m_temp.path() + "/copy/" + QFileInfo(package).fileName();
            QDir().mkpath(QFileInfo(copy).path());
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(package, copy)) << name;
            const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
            {
                QFile f(copy);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
            }
            const auto u = unpack(package);
            ASSERT_TRUE(u) << name;
            SKTDocument doc;
            QString error;
            ASSERT_TRUE(PageFileRead(doc).readFromURL(copy, &error)) << name << ": " << error.toStdString();
            EXPECT_EQ(firstDifference(generatedAgain(doc), PageTextFile::readText(u->storedPage)), "") << name;
            // What a search engine or a shared link shows of the page.
            static const QRegularExpression nullMeta(QStringLiteral("<meta [^>]*content=\"\\(null\\)\""));
            EXPECT_FALSE(PageTextFile::readText(u->storedPage).contains(nullMeta)) << name;
            const QByteArray before = testsupport::readFile(copy);
            ASSERT_TRUE(PageFileSave(doc).saveThisPage(copy, false, &error)) << name << ": " << error.toStdString();
            EXPECT_EQ(testsupport::readFile(copy), before) << name;
            EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch()) << name << " was written again";
            ++checked;
        }
    }
    EXPECT_GE(checked, 120);
}

// Every edition that offers a template folder opens its pages and saves
// them unchanged without writing: no generator line or thumbnail is redone
// for a page another edition made.
TEST_F(TemplatesTest, EveryEditionOfAFolderSavesItsUnchangedPagesWithoutWriting)
{
    int checked = 0;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (!tf || !*tf)
            continue;
        const QStringList packages = packagesOf(QString::fromUtf8(tf));
        useEdition(e);
        for (const QString &package : packages) {
            const std::string name = std::string(EditionTables::row(e).displayName) + ": " + package.toStdString();
            const QString copy = m_temp.path() + "/each/" + QString::number(e) + '/' + QFileInfo(package).fileName();
            QDir().mkpath(QFileInfo(copy).path());
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(package, copy)) << name;
            QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            const QByteArray before = testsupport::readFile(copy);
            const auto u = unpack(copy);
            ASSERT_TRUE(u) << name;
            SKTDocument doc;
            QString error;
            ASSERT_TRUE(PageFileRead(doc).readFromURL(copy, &error)) << name << ": " << error.toStdString();
            const std::string diff = firstDifference(generatedAgain(doc), PageTextFile::readText(u->storedPage));
            ASSERT_TRUE(PageFileSave(doc).saveThisPage(copy, false, &error)) << name << ": " << error.toStdString();
            EXPECT_TRUE(testsupport::readFile(copy) == before) << name << " was written again; " << diff;
            ++checked;
        }
    }
    EXPECT_GE(checked, 200);
}

// A page of its kind that a sibling edition ships (a record of the human
// editions in a vet edition, and back) is saved unchanged without writing
// too: the edition's own generation of it, not the first one after the
// read, is what an unedited save compares. One case per edition: all of
// them in one test come close to the time a test may take on two cores.
class SiblingTemplates : public TemplatesTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(SiblingTemplates, PagesOfTheEditionsKindAreSavedUnchangedWithoutWriting)
{
    const int e = editionNamed(GetParam());
    ASSERT_GE(e, 0) << GetParam();
    int checked = 0;
    for (const QString &package : siblingPackagesOf(e)) {
        const std::string name = GetParam() + ": " + QDir(Bundle::resourcePath()).relativeFilePath(package).toStdString();
        const QString copy = m_temp.path() + "/sibling/" + QString::number(checked) + '/' + QFileInfo(package).fileName();
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(package, copy)) << name;
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = testsupport::readFile(copy);
        SKTDocument doc;
        QString error;
        ASSERT_TRUE(PageFileRead(doc).readFromURL(copy, &error)) << name << ": " << error.toStdString();
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(copy, false, &error)) << name << ": " << error.toStdString();
        EXPECT_TRUE(testsupport::readFile(copy) == before) << name << " was written again";
        ++checked;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SiblingTemplates, ::testing::ValuesIn(testsupport::editionNames()),
                         testsupport::EditionCaseName());

// The editions' cases above have pages to save: a hundred at least.
TEST_F(TemplatesTest, EditionsFindAHundredPagesOfTheirKindInTheirSiblingsFolders)
{
    qsizetype found = 0;
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        found += siblingPackagesOf(e).size();
    EXPECT_GE(found, 100);
}

// A changed page saved by a regeneration's document (which keeps no drawing
// key and draws every save) writes the same files as the window's document;
// and the page it wrote is what generating its document again gives, so a
// generation left nothing for the next one to change.
TEST_F(TemplatesTest, AChangedPageSavedByARegenerationWritesWhatTheWindowsSaveWrites)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    auto filesOf = [](const QString &root) {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(root).relativeFilePath(path), testsupport::readFile(path));
        }
        return files;
    };
    int checked = 0;
    const QStringList folders = allFolders();
    for (const QString &folder : folders) {
        // Three pages spread over each edition's templates: every save is
        // made twice, and the edition decides what a generation fills in.
        const QStringList packages = packagesOf(folder);
        for (qsizetype k = 0; k < packages.size(); k += std::max<qsizetype>(1, (packages.size() + 2) / 3)) {
            const QString &package = packages.at(k);
            const std::string name = package.toStdString();
            QMap<QString, QByteArray> written[2];
            for (const bool window : {true, false}) {
                const QString copy = m_temp.path() + (window ? "/window/" : "/regeneration/") + QFileInfo(package).fileName();
                QDir().mkpath(QFileInfo(copy).path());
                QFile::remove(copy);
                ASSERT_TRUE(QFile::copy(package, copy)) << name;
                QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
                SKTDocument doc;
                PageThumbnails(doc).setKeepsThumbnailDrawingKey(window);
                QString error;
                ASSERT_TRUE(PageFileRead(doc).readFromURL(copy, &error)) << name << ": " << error.toStdString();
                // An edit, and a value the first generation fills in again.
                doc.setPageOfficialName(doc.pageOfficialName() + " (edited)");
                doc.setPublishExt(QString());
                ASSERT_TRUE(PageFileSave(doc).saveThisPage(copy, false, &error)) << name << ": " << error.toStdString();
                const auto u = unpack(copy);
                ASSERT_TRUE(u) << name;
                EXPECT_EQ(firstDifference(generatedAgain(doc), PageTextFile::readText(u->storedPage)), "") << name;
                written[window] = filesOf(u->dir.path());
            }
            EXPECT_EQ(written[false].keys(), written[true].keys()) << name;
            for (auto it = written[true].cbegin(); it != written[true].cend(); ++it)
                EXPECT_TRUE(written[false].value(it.key()) == it.value()) << name << ": " << it.key().toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, folders.size());
}

// Print templates carry the label markers of their category's stock, and
// their thumbnails have that stock's proportions.
TEST_F(TemplatesTest, PrintTemplatesNameTheirCategorysStock)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QJsonObject stocks = json("templates.json")["stocks"].toObject();
    int checked = 0;
    for (const QString &folder : allFolders()) {
        const QStringList packages = packagesOf(folder);
        const EditionSettings &s = EditionSettings::shared();
        if (s.selectedPrintStock.isEmpty() && !s.labelTemplatePages)
            continue;
        for (const QString &package : packages) {
            const QString place = QFileInfo(package).dir().dirName();
            QString stock = stocks.value(folder + '/' + place).toString(stocks.value(folder).toString(s.selectedPrintStock));
            if (stock.isEmpty() && s.defaultLabelTemplate)
                stock = s.defaultLabelTemplate->templateDescription;
            std::shared_ptr<LabelHelper> row;
            for (const auto &r : PrintStockCatalogue::shared())
                if (r->printDescription == stock)
                    row = r;
            ASSERT_TRUE(row) << package.toStdString() << ": " << stock.toStdString();
            const auto u = unpack(package);
            ASSERT_TRUE(u);
            const QString text = PageTextFile::readText(u->storedPage);
            // Editions that read the stock back from the page carry it in the markers.
            if (s.labelTemplatePages) {
                EXPECT_TRUE(text.contains("\n//====LABEL_TEMPLATEDESCRIPTION_START==" + stock + "==LABEL_TEMPLATEDESCRIPTION_END\n"))
                    << package.toStdString() << " lacks " << stock.toStdString();
            }
            const QImage thumb(u->published.section('.', 0, -2) + ".png");
            ASSERT_FALSE(thumb.isNull()) << package.toStdString();
            const bool turned = row->rotateDegree == 90;
            const double want = turned ? double(row->canvasHeight) / row->canvasWidth : double(row->canvasWidth) / row->canvasHeight;
            EXPECT_NEAR(double(thumb.width()) / thumb.height(), want, 0.03) << package.toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 30);
}

// The starters of the label sheets' categories are designs of their own:
// no two thumbnails look alike.
TEST_F(TemplatesTest, LabelSheetStartersAreDifferentDesigns)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    QList<QImage> thumbs;
    const QStringList categories = {"classic", "labels", "personalized"};
    for (const QString &category : categories) {
        const auto u = unpack(Bundle::resourcePath() + "/labels_templates/" + category + "/Starter.pressvane");
        ASSERT_TRUE(u) << category.toStdString();
        const QImage thumb(u->published.section('.', 0, -2) + ".png");
        ASSERT_FALSE(thumb.isNull()) << category.toStdString();
        thumbs << thumb.convertToFormat(QImage::Format_RGB32).scaled(210, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    for (int a = 0; a < thumbs.size(); ++a)
        for (int b = a + 1; b < thumbs.size(); ++b) {
            int differing = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 210; ++x) {
                    const QColor p = thumbs[a].pixelColor(x, y), q = thumbs[b].pixelColor(x, y);
                    if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 90)
                        ++differing;
                }
            // A fifth of the picture at least: more than a changed word.
            EXPECT_GT(differing, 210 * 80 / 5) << categories[a].toStdString() << " and " << categories[b].toStdString();
        }
}

TEST_F(TemplatesTest, RecordSamplesCarryABlockForEveryField)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QJsonObject record = json("templates.json")["designs"].toObject()["record"].toObject()["record"].toObject();
    int checked = 0;
    for (const QString &folder : allFolders()) {
        useEdition(editionOfFolder(folder));
        const EditionSettings &s = EditionSettings::shared();
        if (s.recordFieldNames.isEmpty() || s.sampleDocumentName.isEmpty())
            continue;
        const auto u = unpack(Bundle::resourcePath() + '/' + folder + '/' + s.sampleDocumentName);
        ASSERT_TRUE(u) << folder.toStdString();
        const QString text = PageTextFile::readText(u->storedPage);
        for (const QString &field : s.recordFieldNames) {
            bool found = false;
            EXPECT_EQ(PageMarkers::grabNamedBlockValue(text, field, &found), record[field].toString()) << field.toStdString();
            EXPECT_TRUE(found) << folder.toStdString() << ": " << field.toStdString();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST_F(TemplatesTest, ShopPagesCarryTheirPlaceholders)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString folder = Bundle::resourcePath() + "/thrisk_templates/templates/";
    const struct { const char *file; QStringList marks; } pages[] = {
        {"Shop Home.qmt", {"[SHOP_NAME]", "[SHOP_TAG]", "[SHOP_DESCRIPTION]", "[PRODUCT_LISTING]"}},
        {"Shop Product.qmt", {"[PRODUCT_NAME]", "[PRODUCT_DESCRIPTION]", "[PRODUCT_PRICE]", "[PRODUCT_CODE]",
                              "[PRODUCT_DESCRIPTION_SHORT]", "[BUY_BUTTON]"}},
    };
    for (const auto &p : pages) {
        const auto u = unpack(folder + p.file);
        ASSERT_TRUE(u) << p.file;
        const QString published = PageTextFile::readText(u->published);
        for (const QString &mark : p.marks)
            EXPECT_TRUE(published.contains(mark)) << p.file << " lacks " << mark.toStdString();
    }
    // The product photo line: one line holding the picture and the marker.
    const auto u = unpack(folder + "Shop Product.qmt");
    ASSERT_TRUE(u);
    static const QRegularExpression photo(QStringLiteral("^.*<img [^\\n]*alt=\"\\[SHOP_PHOTO\\]\".*$"),
                                          QRegularExpression::MultilineOption);
    EXPECT_TRUE(photo.match(PageTextFile::readText(u->published)).hasMatch());
}

TEST_F(TemplatesTest, FormPagesAreValidPhpWithTheHandlerMarkers)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    ZIB_REQUIRE_PROGRAM("php");
    int checked = 0;
    QDirIterator it(Bundle::resourcePath(), {"*.drovikforms"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString package = it.next();
        const auto u = unpack(package);
        ASSERT_TRUE(u) << package.toStdString();
        ASSERT_TRUE(u->published.endsWith(".php")) << package.toStdString();
        const auto lint = testsupport::run("php", {"-l", u->storedPage});
        EXPECT_EQ(lint.exitCode, 0) << package.toStdString() << lint.out.toStdString() << lint.err.toStdString();
        const QString text = PageTextFile::readText(u->storedPage);
        for (const char *marker : {"//FORMREDIRECTURL", "//FORMSUBMIT", "//FORMRESPONSEMSG", "//FORMRESPONSEIPSTART=="})
            EXPECT_TRUE(text.contains(marker)) << package.toStdString() << " lacks " << marker;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST_F(TemplatesTest, NoTemplateBaseNamePrefixesAnotherInItsFolder)

{
    QDirIterator it(Bundle::resourcePath(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int folders = 0;
    while (it.hasNext()) {
        const QDir dir(it.next());
        QStringList bases;
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files))
            if (f.suffix() != "png" && f.suffix() != "js" && f.suffix() != "css" && f.suffix() != "html"
                && f.suffix() != "desktop") // launchers, looked up by their full name
                bases << f.completeBaseName();
        for (const QString &a : bases)
            for (const QString &b : bases)
                if (a != b && b.startsWith(a) && b.at(a.size()) < QChar('.'))
                    ADD_FAILURE() << dir.path().toStdString() << ": " << a.toStdString() << " / " << b.toStdString();
        ++folders;
    }
    EXPECT_GT(folders, 29);
}

// Responsive templates published offline load in Chromium without a script
// error or a missing file. Only the addresses the pages always take from the
// network (old-browser shims, web fonts) may fail there.
// Writes a page as published without the internet, beside the web libraries
// it links, and gives its path (empty when a write failed).
static QString writeTemplatePageOffline(SKTDocument &doc)
{
    GeneratorInputs offline;
    offline.internetConnection = false;
    offline.preparingPresentationFlag = true;
    offline.cleanUpPageFolder = false;
    const QString page = PageGenerator::generateSourceCode(doc, doc.pageName(), true, true, offline);
    const QString folderOut = doc.tempSavePathLocal();
    const QString path = folderOut + '/' + doc.pageName() + ".published.html";
    if (!testsupport::writeFile(path, page.toUtf8()) || !testsupport::copyWebLibraries(folderOut))
        return {};
    return path;
}

TEST_F(TemplatesTest, ResponsiveTemplatesLoadInChromiumWithoutErrors)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    ZIB_REQUIRE_PROGRAM("chromium");
    const QMap<QString, QString> designOfPage = designOfPages();
    QSet<QString> designsSeen;
    QStringList loadedPackages;
    QList<testsupport::ChromiumPage> pages;
    QList<std::shared_ptr<SKTDocument>> docs;
    for (const QString &folder : allFolders()) {
        const QStringList packages = packagesOf(folder);
        const EditionSettings &s = EditionSettings::shared();
        if (!s.responsiveMode)
            continue;
        for (const QString &package : packages) {
            const QString base = QFileInfo(package).completeBaseName();
            const QString key = designOfPage.value(base) + (s.responsiveEmailCode ? "@mail" : "@web");
            if (package.endsWith(".drovikforms") || designsSeen.contains(key))
                continue;
            designsSeen.insert(key);
            auto doc = std::make_shared<SKTDocument>();
            QString error;
            ASSERT_TRUE(PageFileRead(*doc).readFromURL(package, &error)) << package.toStdString() << error.toStdString();
            const QString path = writeTemplatePageOffline(*doc);
            ASSERT_FALSE(path.isEmpty()) << package.toStdString();
            loadedPackages << package;
            pages << testsupport::ChromiumPage(path, 1280, 1024);
            docs << doc;
        }
    }
    EXPECT_GE(pages.size(), 6);
    // One browser start for every page.
    QString why;
    const QList<testsupport::ChromiumPageResult> results = testsupport::loadInChromium(pages, &why);
    ASSERT_EQ(results.size(), pages.size()) << why.toStdString();
    static const QRegularExpression network(QStringLiteral("^failed: https://(oss\\.maxcdn\\.com|fonts\\.googleapis\\.com)/"));
    for (qsizetype i = 0; i < results.size(); ++i) {
        const std::string package = loadedPackages.at(i).toStdString();
        ASSERT_TRUE(results.at(i).loaded) << package;
        for (const QString &e : results.at(i).errors) {
            // The page's own log lines are not faults; console.error calls are.
            if (e.startsWith(QLatin1String("console.")))
                continue;
            EXPECT_TRUE(network.match(e).hasMatch()) << package << ": " << e.toStdString();
        }
    }
}

// Every responsive design, published as the Publish menu does (its upload
// list and FTP transfer, to pyftpdlib) and served by php -S, fits a wide and
// a phone-sized window (nothing wider than the window, so no sideways
// scrolling), runs its scripts without an error with every public host
// refused, and nests its elements as an HTML parser reads them (tidy finds
// no error and no element it must close or drop).
TEST_F(TemplatesTest, ResponsivePagesFitTheWindowAndNestValidly)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    ZIB_REQUIRE_PROGRAM("tidy");
    ZIB_REQUIRE_PROGRAM("php");
    testsupport::PublishedSite served(m_temp.path() + QStringLiteral("/served"));
    QString why;
    ASSERT_TRUE(served.running(&why)) << why.toStdString();
    const QMap<QString, QString> designOfPage = designOfPages();
    QSet<QString> designsSeen;
    QList<testsupport::PublishedPage> pages;
    for (const QString &folder : allFolders()) {
        const QStringList packages = packagesOf(folder);
        const EditionSettings &s = EditionSettings::shared();
        if (!s.responsiveMode || s.responsiveEmailCode)
            continue;
        for (const QString &package : packages) {
            const QString base = QFileInfo(package).completeBaseName();
            if (package.endsWith(".drovikforms") || designsSeen.contains(designOfPage.value(base)))
                continue;
            designsSeen.insert(designOfPage.value(base));
            SKTDocument doc;
            QString error;
            ASSERT_TRUE(PageFileRead(doc).readFromURL(package, &error)) << package.toStdString() << error.toStdString();
            // One name per design in the one served folder.
            if (std::any_of(pages.begin(), pages.end(), [&](const testsupport::PublishedPage &p) {
                    return QFileInfo(p.file).completeBaseName() == doc.pageName();
                })) {
                doc.setPageName(QStringLiteral("design%1").arg(pages.size()));
                doc.setPagePath(QString());
            }
            // Written with its pictures, as a responsive site's publish does.
            ASSERT_TRUE(PreviewStaging::prepForPresentation(doc, true, &error)) << package.toStdString() << error.toStdString();
            const QList<UploadItem> items = PublishList::singlePage(doc, true, PublishEnvironment::current(), &error);
            ASSERT_FALSE(items.isEmpty()) << package.toStdString() << error.toStdString();
            ASSERT_TRUE(served.upload(items, &why)) << package.toStdString() << why.toStdString();
            const QString name = items.last().remoteFileName;
            pages << testsupport::PublishedPage{package, served.folder() + u'/' + name, served.url(name)};
        }
    }
    EXPECT_GE(pages.size(), 4);
    testsupport::expectPagesFitAndNestValidly(pages);
}

// A recipe slip stops the generator with a message that names it, before
// it has drawn anything. The runs go side by side, each in its
// own folder, starting from a copy of the build's cache (the minified scripts).
TEST(TemplateRecipes, AnUnknownKeyFontOrStockStopsTheGeneratorNamed)
{
    const QString resgen = QCoreApplication::applicationDirPath() + "/resgen";
    const QString root = QFileInfo(QStringLiteral(ZIB_SOURCE_RESOURCES)).absolutePath();
    const QString good = QString::fromUtf8(testsupport::readFile(kTools + "/templates.json"));
    const struct { const char *from, *to, *message; } slips[] = {
        {"\"font\": \"Lato\"", "\"font\": \"Comic Neue Bold\"", "font \"Comic Neue Bold\" is not bundled"},
        {"\"name\": \"Newsletter\"", "\"name\": \"Newsletter\", \"colour\": \"red\"", "unknown key \"colour\""},
        {"\"flyers_templates/posters\": \"US Letter - Landscape\"", "\"flyers_templates/posters\": \"US Letter - Sideways\"",
         "unknown print stock \"US Letter - Sideways\""},
        {"\"image\": \"flower_square\"", "\"image\": \"flower_squared\"", "unknown image \"flower_squared\""},
        {"\"item\": \"zib_paragraph\"", "\"item\": \"zib_paragraf\"", "unknown palette item \"zib_paragraf\""},
        {"\"Owner First Name\": \"Marla\"", "\"Owner Nickname\": \"Marla\"", "unknown record field \"Owner Nickname\""},
    };
    const QFileInfoList cached = QDir(QCoreApplication::applicationDirPath() + "/resgen-cache").entryInfoList({"uglify-*.js"}, QDir::Files);
    QTemporaryDir work;
    std::vector<std::unique_ptr<QProcess>> runs;
    int n = 0;
    for (const auto &slip : slips) {
        const QString folder = work.path() + QString("/slip%1").arg(++n);
        const QString tools = folder + "/tools";
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto copied = testsupport::run("cp", {"-r", kTools, tools});
        ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
        QString bad = good;
        ASSERT_TRUE(bad.contains(slip.from)) << slip.from;
        bad.replace(slip.from, slip.to);
        ASSERT_TRUE(testsupport::writeFile(tools + "/templates.json", bad.toUtf8()));
        QDir().mkpath(folder + "/cache");
        for (const QFileInfo &f : cached)
            ASSERT_TRUE(QFile::copy(f.filePath(), folder + "/cache/" + f.fileName()));
        auto p = std::make_unique<QProcess>();
        p->start(resgen, {"--source", root + "/resources", "--tools", tools, "--node-modules", root + "/node_modules",
                          "--cache", folder + "/cache", "--out", folder + "/out"});
        runs.push_back(std::move(p));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess &p = *runs[i];
        const int limit = testsupport::scaledMs(300000);
        ASSERT_TRUE(p.waitForFinished(limit)) << "the generator did not stop within " << limit / 1000 << " s on " << slips[i].to;
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_FALSE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) << slips[i].to;
        EXPECT_TRUE(err.contains(slips[i].message)) << err.toStdString();
        // Stopped before the first picture or template page was drawn.
        const QString out = work.path() + QString("/slip%1/out").arg(i + 1);
        EXPECT_FALSE(QFileInfo::exists(out + "/images")) << slips[i].to;
        for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            EXPECT_FALSE(testsupport::readFile(file).startsWith("PK\x03\x04")) << slips[i].to << ": a page " << file.toStdString();
        }
    }
}
